// The executable-relative program's platform set: every file and sound
// beside the executable, whatever the working folder.
#include "platform/system/mm_platform_program.h"

#include "game/app/c_app_data.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "platform/system/mm_directory.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/net/mm_http_message_queue.h"
#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "tests/platform/macos/mm_run_folder_fixture.h"
#include "platform/net/mm_socket.h"
#include "engine/audio/mm_sound_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using mm_platform_program_test = mm_run_folder_test;

// The whole content of an open file, which is then closed.
std::string drain(FILE* file)
{
    std::string bytes;
    char block[256];
    size_t n;
    // Only the n bytes just read are appended, so a short last block adds no stale bytes and zero
    // bytes in the file are kept.
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    fclose(file);
    return bytes;
}

// The same relative name holds "beside" in the run folder and "working" in the working folder, so
// the bytes that come back tell which folder was used.
TEST_F(mm_platform_program_test, files_open_beside_the_executable_printing_each_full_path)
{
    write_run_file("data/rom/a.xml", "beside");
    mm_temp_folder::write("data/rom/a.xml", "working", 7);
    const std::string long_name(1100, 'n');
    // At 5 + 1020 = 1025 characters this folder is refused before any joining, so its message
    // names only the relative path. With long_name the folder itself fits and the message shows
    // the joined path.
    const std::string long_folder = "/tmp/" + std::string(1020, 'f');

    struct open_case {
        const char* what;
        const char* folder; // null: the run folder
        std::string path;
        const char* content; // null: nothing opens
        std::string printed;
    };
    // The full path is printed even when nothing opens. A folder has to give null too, although
    // fopen can succeed on one for reading.
    const open_case cases[] = {
        {"found", nullptr, "data/rom/a.xml", "beside", run_folder + "/data/rom/a.xml\n"},
        {"missing", nullptr, "data/rom/b.xml", nullptr, run_folder + "/data/rom/b.xml\n"},
        {"a folder", nullptr, "data/rom", nullptr, run_folder + "/data/rom\n"},
        {"joined path too long", nullptr, long_name, nullptr,
         "mm_platform_open_file: path too long: " + run_folder + "/" + long_name + "\n"},
        {"folder too long", long_folder.c_str(), "data/rom/a.xml", nullptr,
         "mm_platform_open_file: path too long: data/rom/a.xml\n"},
    };
    for (const open_case& c : cases) {
        // Set anew for each case because the override stays in force until it is replaced.
        // TearDown clears the one the last case leaves.
        mm_program_folder_set_override(c.folder ? c.folder : run_folder.c_str());
        testing::internal::CaptureStdout();
        FILE* file = mm_platform_open_file(c.path.c_str(), "rb");
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.what;
        if (!c.content) {
            EXPECT_EQ(nullptr, file) << c.what;
            if (file)
                fclose(file);
            continue;
        }
        // An assertion that ends the test here keeps drain from reading a null file.
        ASSERT_NE(nullptr, file) << c.what;
        EXPECT_EQ(c.content, drain(file)) << c.what;
    }
}

TEST_F(mm_platform_program_test, file_system_reads_and_writes_beside_the_executable_without_an_archive)
{
    write_run_file("data/rom/tnh/scene.xml", "beside");
    // The name is relative, so this makes the folder in the working folder. write_run_file makes
    // its own folders, but mm_temp_folder::write is given a path whose folder already stands.
    ASSERT_EQ(0, mkdir("data/rom/tnh", 0755));
    mm_temp_folder::write("data/rom/tnh/scene.xml", "working", 7);
    // The capture covers the constructor alone. Opening a file prints its path, so empty output
    // shows that no file was tried.
    testing::internal::CaptureStdout();
    mm_file_system files;
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "no archive is looked for";
    EXPECT_STREQ("", files.roots[mm_file_system::ROOT_CONTENT].first.data());

    // Both roots have to reach the same file under data/rom. The name is given with a backslash
    // and the printed path has a slash, so the separator is converted on the way.
    for (uint8_t root : {mm_file_system::ROOT_CONTENT, mm_file_system::ROOT_CONTENT_FOLDER}) {
        mm_string text;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(files.read_text(root, mm_string("tnh\\scene.xml"), text));
        EXPECT_EQ(run_folder + "/data/rom/tnh/scene.xml\n", testing::internal::GetCapturedStdout());
        EXPECT_STREQ("beside", text.data());
    }

    // data.xml and graphics.xml have no user folder in front: root 4 puts
    // them beside the executable.
    char user_folder[16] = "x";
    // The buffer starts as "x", so an empty string afterwards proves that the call wrote to it.
    EXPECT_TRUE(mm_platform_user_folder(user_folder, sizeof user_folder));
    EXPECT_STREQ("", user_folder);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(files.write(mm_file_system::ROOT_ABSOLUTE, mm_string("data.xml"), mm_string("<data/>")));
    EXPECT_EQ(run_folder + "/data.xml\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("<data/>", read_file(run_folder + "/data.xml"));
    // A relative path here is looked up in the working folder, which must not have received a
    // copy.
    EXPECT_EQ("<missing>", read_file("data.xml"));

    mm_graphics_settings settings;
    settings.fullscreen = false;
    testing::internal::CaptureStdout();
    mm_graphics_settings::save(&settings, &files);
    // The output is fetched only to end the capture, since a second capture cannot start while one
    // is running. The check below is on the saved file.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, read_file(run_folder + "/graphics.xml").find("fullscreen"));
}

TEST_F(mm_platform_program_test, sound_path_is_the_folder_data_rom_and_the_name)
{
    char path[1024];
    testing::internal::CaptureStdout();
    // No such file exists in the run folder, so the path is built without looking for the sound.
    // The space in the name stays as it is.
    ASSERT_TRUE(mm_platform_get_sound_path("vo/line 1.ogg", path, sizeof path));
    EXPECT_EQ(run_folder + "/data/rom/vo/line 1.ogg", path);
    EXPECT_EQ(std::string(path) + "\n", testing::internal::GetCapturedStdout());

    // The log stands outside the inner scope so that it outlives the device, whose engine writes
    // its calls there.
    fake_sound_log log;
    {
        mm_sound_device device(fake_sound_engine_create(&log));
        mm_sound_instance instance;
        testing::internal::CaptureStdout();
        device.play(&instance, device.find_or_add_name("door.wav"), false);
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ("play " + run_folder + "/data/rom/door.wav looped=0 paused=0 -> 1", log.calls[0]);
    }

    // The name alone is longer than the 1024 bytes of path. That buffer still holds the earlier
    // result, so the empty string below shows that a failure clears it.
    const std::string long_name(1100, 'n');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mm_platform_get_sound_path(long_name.c_str(), path, sizeof path));
    EXPECT_STREQ("", path);
    EXPECT_EQ("mm_platform_get_sound_path: path too long: " + long_name + "\n", testing::internal::GetCapturedStdout());
}

TEST_F(mm_platform_program_test, usage_queues_are_stepped_not_purged_and_say_platform_two)
{
    c_app_data data;
    const mm_http_message* event = data.post_event(1);
    // Index 1 is read next, so there must be at least two parameters.
    ASSERT_LT(1u, event->params.count());
    EXPECT_STREQ("platform_id", event->params[1].first.data());
    EXPECT_STREQ("2", event->params[1].second.data());

    mm_socket_set_redirect(0x7F000001u, 80, mm_loopback_server::unused_port());
    mm_http_message_queue queue;
    for (int n = 0; n < 3; ++n)
        queue.post(mm_string("127.0.0.1"), mm_string("/analytics/push.php"));
    // One step takes one of the three messages into flight and leaves 3 - 1 = 2 pending. A purge
    // would have left neither.
    mm_platform_tend_message_queue(&queue);
    // The redirect lasts beyond the test unless it is taken back, and there is no
    // mm_loopback_server object here whose destructor would do it.
    mm_socket_set_redirect(0, 0, 0);
    EXPECT_NE(nullptr, queue.in_flight.get());
    EXPECT_EQ(2u, queue.pending.count());
}

} // namespace
