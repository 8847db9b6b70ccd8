// The main program's platform set: content relative to the working folder,
// the content archive, data.xml in the user folder, and usage messages that
// wait only for the exit.
#include "platform/system/mm_platform_program.h"

#include "engine/net/mm_http_message_queue.h"
#include "platform/system/mm_user_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(mm_platform_program, main_program_works_from_the_working_folder_and_the_user_folder)
{
    EXPECT_STREQ("rom.zip", mm_platform_content_archive_name());
    EXPECT_STREQ("1", mm_platform_get_platform_id());

    char path[32];
    // Capture starts before both lookups, so the exact comparison below also shows that the
    // successful one prints nothing.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mm_platform_get_sound_path("door.wav", path, sizeof path));
    EXPECT_STREQ("data/rom/door.wav", path);
    // The joined path has 36 characters and needs 37 bytes with its terminator, more than the 32
    // in path. The call fails, leaves an empty string instead of a cut path, and prints the whole
    // path it could not store.
    EXPECT_FALSE(mm_platform_get_sound_path("a_name_that_is_too_long.wav", path, sizeof path));
    EXPECT_STREQ("", path);
    EXPECT_EQ("mm_platform_get_sound_path: path too long: data/rom/a_name_that_is_too_long.wav\n",
              testing::internal::GetCapturedStdout());

    mm_user_folder_set_override("/tmp/mm_user");
    char folder[64];
    EXPECT_TRUE(mm_platform_user_folder(folder, sizeof folder));
    mm_user_folder_set_override(nullptr);
    EXPECT_STREQ("/tmp/mm_user/", folder);
}

TEST(mm_platform_program, waiting_usage_messages_are_deleted_and_nothing_is_sent)
{
    mm_http_message_queue queue;
    for (int n = 0; n < 3; ++n)
        queue.post(mm_string("127.0.0.1"), mm_string("/analytics/push.php"));
    // One call empties the queue of all three messages. With in_flight and request both still
    // null, no message was taken up for sending.
    mm_platform_tend_message_queue(&queue);
    EXPECT_EQ(0u, queue.pending.count());
    EXPECT_EQ(nullptr, queue.in_flight.get());
    EXPECT_EQ(nullptr, queue.request.get());
}

} // namespace
