// The executable-relative program run in process on the real window system:
// its executable folder is a temporary run folder, its working folder
// another one.
#include "programs/application-macos/mm_platform_run.h"

#include "game/states/c_application_state_lang.h"
#include "platform/system/mm_clock.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "tests/platform/macos/mm_run_folder_fixture.h"
#include "tests/engine/app/mm_silent_sound_fixture.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int64_t k_now_s = 2000000000;

// A 24-bit BMP of one grey pixel: the two headers, then one padded row.
std::string one_pixel_bmp()
{
    const unsigned char bytes[] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        128, 128, 128, 0, // the pixel and its row padding
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class mm_platform_run_gl : public mm_run_folder_test {
protected:
    void SetUp() override
    {
        mm_run_folder_test::SetUp();
        if (!mm_gl_require_display()) {
            skipped = true;
            return;
        }
        for (const char* name : {"basic_shader_color.glslv", "basic_shader_color.glslf",
                                 "basic_shader_color_texture.glslv", "basic_shader_color_texture.glslf"}) {
            std::ifstream in(std::string(MM_SOURCE_DIR) + "/data/system/shaders/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            std::stringstream bytes;
            bytes << in.rdbuf();
            write_run_file(std::string("data/system/shaders/") + name, bytes.str());
        }
        // The first start shows the language choice: one grey pixel stands
        // for each flag.
        for (const char* flag : c_application_state_lang::flag_files)
            write_run_file(std::string("data/rom/") + flag, one_pixel_bmp());
        // A graphics.xml that would be read from the working folder or from
        // beside the executable; this program reads neither.
        write_run_file("graphics.xml", "<data fullscreen=\"false\" aniso=\"false\"/>");
        mm_time_set_source([] { return k_now_s; });
    }
    void TearDown() override
    {
        mm_socket_set_redirect(0x7F000001u, 80, 0);
        mm_time_set_source(nullptr);
        mm_run_folder_test::TearDown();
    }

    bool skipped = false;
    mm_silent_sound silent;
};

// "event_id=N" of each maker event the collector got, in order.
std::vector<int> maker_event_ids(const std::vector<std::string>& requests)
{
    std::vector<int> ids;
    for (const std::string& request : requests) {
        if (request.find("/analytics/push.php ") == std::string::npos)
            continue;
        const size_t at = request.find("event_id=");
        ids.push_back(at == std::string::npos ? -1 : atoi(request.c_str() + at + 9));
    }
    return ids;
}

struct run_record {
    mm_loopback_server* collector = nullptr;
    std::string run_folder;
    int passes = 0;
    bool saved = false;
    bool quit_asked = false;
    std::string data_xml; // as the save wrote it
    uint32_t most_taken_in_a_pass = 0;
    uint32_t waiting_before = 0;
    std::chrono::steady_clock::time_point deadline;
};

uint32_t waiting_maker_events(c_program_host* host)
{
    const mm_http_message_queue& queue = host->app.app_data.save_data.messages;
    return queue.pending.count();
}

// Pass 1: a save as the menu's does it, and three events queued. Then the
// passes go on until the collector has every event, and the run asks for
// state 0 with three more events waiting.
bool drive(c_program_host* host, void* user)
{
    run_record* run = static_cast<run_record*>(user);
    c_app_data& data = host->app.app_data;
    // Before the quit no pass switches state, so each renders (or shows
    // the loading bar) once and steps the queue once.
    const uint32_t waiting = waiting_maker_events(host);
    if (run->passes > 0 && run->waiting_before > waiting && run->waiting_before - waiting > run->most_taken_in_a_pass)
        run->most_taken_in_a_pass = run->waiting_before - waiting;
    ++run->passes;
    if (run->passes == 1) {
        mm_gl_keep_driver_loaded();
        data.save_data.save(&host->context);
        run->saved = true;
        run->data_xml = mm_run_folder_test::read_file(run->run_folder + "/data.xml");
        for (int i = 0; i < 3; ++i)
            data.track_menu_enter(&host->context);
    }
    const bool all_arrived = maker_event_ids(run->collector->requests()).size() >= 4;
    if (all_arrived && !run->quit_asked) {
        for (int i = 0; i < 3; ++i)
            data.track_menu_exit(&host->context);
        data.next_state_id = 0;
        data.change_state = true;
        run->quit_asked = true;
    }
    run->waiting_before = waiting_maker_events(host);
    if (!all_arrived && std::chrono::steady_clock::now() < run->deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::chrono::steady_clock::now() < run->deadline || run->quit_asked;
}

TEST_F(mm_platform_run_gl, runs_beside_its_executable_steps_its_queues_and_quits_without_flush_or_save)
{
    if (skipped)
        return;
    mm_loopback_server collector([](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    collector.redirect_port_80();
    run_record run;
    run.collector = &collector;
    run.run_folder = run_folder;
    run.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, mm_platform_run(nullptr, drive, &run));
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(run.quit_asked) << printed;

    EXPECT_EQ(0u, printed.find("osx starting...\n")) << printed;
    EXPECT_NE(std::string::npos, printed.find(run_folder + "/data/system/shaders/basic_shader_color.glslv\n"))
        << printed;
    EXPECT_EQ(std::string::npos, printed.find("file not found")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("graphics.xml")) << "graphics.xml is not read: " << printed;

    // The save went beside the executable, and the quit wrote nothing more.
    EXPECT_NE(std::string::npos, run.data_xml.find(" save_time=\"2000000000\" ")) << run.data_xml;
    EXPECT_EQ(run.data_xml, read_file(run_folder + "/data.xml"));
    EXPECT_EQ("<missing>", read_file("data.xml"));

    // The start event and the three queued in the run arrived in order, one
    // a step; of the three waiting at the quit, only what the switch's one
    // step sent can have gone: nothing flushed them.
    EXPECT_EQ(1u, run.most_taken_in_a_pass);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<int> ids = maker_event_ids(collector.requests());
    ASSERT_GE(ids.size(), 4u) << printed;
    EXPECT_EQ((std::vector<int>{1, 5, 5, 5}), std::vector<int>(ids.begin(), ids.begin() + 4));
    EXPECT_LE(ids.size(), 5u) << "at most one of the events waiting at the quit was sent";
    for (size_t i = 4; i < ids.size(); ++i)
        EXPECT_EQ(6, ids[i]);
}

} // namespace
