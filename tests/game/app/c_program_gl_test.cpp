#include "game/app/c_program.h"

#include "tests/game/app/c_collector_fixture.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "platform/system/mm_clock.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int64_t k_now_s = 2000000000;

// A whole run in process on the real window system, in a work folder with
// the colour shaders and a user folder that asks for a window, not the
// whole screen.
class c_program_gl : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        if (!mm_gl_require_display()) {
            skipped = true;
            return;
        }
        ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
        write_file(user_folder + "graphics.xml", "<data fullscreen=\"false\" aniso=\"false\"/>");
        ASSERT_EQ(0, mkdir("data/system/shaders", 0755));
        for (const char* name : {"basic_shader_color.glslv", "basic_shader_color.glslf"}) {
            std::ifstream in(std::string(MM_SOURCE_DIR) + "/data/system/shaders/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            std::stringstream bytes;
            bytes << in.rdbuf();
            write_file(std::string("data/system/shaders/") + name, bytes.str());
        }
        mm_time_set_source([] { return k_now_s; });
    }
    void TearDown() override
    {
        mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
        mm_time_set_source(nullptr);
        mm_work_folder_test::TearDown();
    }

    bool skipped = false;
};

struct quit_run {
    int passes = 0;
    std::chrono::steady_clock::time_point last_pass; // when the hook last ran
};

// Asks for state id 0 on the first pass; gives up after a bounded number.
bool quit_on_first_pass(c_program_host* host, void* user)
{
    quit_run* run = static_cast<quit_run*>(user);
    run->last_pass = std::chrono::steady_clock::now();
    if (run->passes++ == 0) {
        mm_gl_keep_driver_loaded();
        host->app.app_data.next_state_id = 0;
        host->app.app_data.change_state = true;
    }
    return run->passes < 50;
}

TEST_F(c_program_gl, a_quit_through_state_0_sends_the_end_events_and_writes_data_xml)
{
    if (skipped)
        return;
    c_collector collectors;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, collectors.port);
    quit_run run;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, c_program_run(nullptr, quit_on_first_pass, &run));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, run.passes) << printed;
    const std::string saved = read_file(user_folder + "data.xml");
    EXPECT_NE(std::string::npos, saved.find(" save_time=\"2000000000\" ")) << saved;
    EXPECT_NE(std::string::npos, saved.find(" install_time=\"2000000000\" ")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<messages/>")) << "everything was delivered: " << saved;

    // Only what was queued after the loop: the maker's end event, then the
    // measurement end hit (the start event went with the first frame).
    const std::vector<std::string> requests = collectors.requests();
    ASSERT_EQ(2u, requests.size()) << printed;
    EXPECT_EQ(0u, requests[0].find("POST http://127.0.0.1/analytics/push.php ")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("event_id=2&")) << requests[0];
    EXPECT_EQ(0u, requests[1].find("POST http://127.0.0.1/collect ")) << requests[1];
    EXPECT_NE(std::string::npos, requests[1].find("sc=end&")) << requests[1];
}

TEST_F(c_program_gl, without_a_collector_the_exit_ends_in_time_and_keeps_the_end_event)
{
    if (skipped)
        return;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, c_collector_closed_port());
    quit_run run;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, c_program_run(nullptr, quit_on_first_pass, &run));
    // From the last pass that went on: the switch to no state, then the exit.
    const auto took = std::chrono::steady_clock::now() - run.last_pass;
    const std::string printed = testing::internal::GetCapturedStdout();
    // A refused connection ends each queue's flush at once: what is left is
    // closing the window and writing data.xml.
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << printed;
    const std::string saved = read_file(user_folder + "data.xml");
    EXPECT_NE(std::string::npos, saved.find("<param name=\"event_id\" value=\"2\"/>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("<param name=\"event_id\" value=\"1\"/>")) << saved;
}

} // namespace
