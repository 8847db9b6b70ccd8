#include "game/app/c_program.h"

#include "tests/game/app/c_collector_fixture.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "platform/system/mm_clock.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// One way the program is asked to stop from outside: a signal, and when
// second is not 0, that signal again gap_ms after the first was taken.
struct stop_request {
    const char* name;
    int first;
    int second;
    int gap_ms;
    // By the second signal, with no exit sequence: the first one's handler
    // gives the signal its default action back.
    bool ended_at_once;
};

void PrintTo(const stop_request& request, std::ostream* out)
{
    *out << request.name;
}

// The built program as it ships, a child process under the test's display
// with its own user folder, ended by signals in the middle of a chapter.
class c_program_signal : public ::testing::TestWithParam<stop_request> {
protected:
    // Starts the program in the run folder with XDG_DATA_HOME set to
    // data_home and its output in log_path. In the sanitizer build the leak
    // check stays off in the child: the GL driver it unloads at the window's
    // end leaves blocks no suppression can name once the library is gone
    // (in-process runs pin the driver, and check the program's own leaks).
    pid_t start_program(const std::string& data_home, const std::string& log_path)
    {
        std::vector<std::string> env_texts;
        std::string asan_options = "ASAN_OPTIONS=";
        for (char** e = environ; *e; ++e) {
            const std::string text = *e;
            if (text.rfind("ASAN_OPTIONS=", 0) == 0)
                asan_options = text + ":";
            else if (text.rfind("XDG_DATA_HOME=", 0) != 0)
                env_texts.push_back(text);
        }
        env_texts.push_back(asan_options + "detect_leaks=0");
        env_texts.push_back("XDG_DATA_HOME=" + data_home);
        std::vector<char*> env;
        for (std::string& text : env_texts)
            env.push_back(&text[0]);
        env.push_back(nullptr);
        char* const argv[] = {const_cast<char*>(MM_APPLICATION_FILE), nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            // Only calls that are safe between fork and exec.
            const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0 || chdir(MM_RUN_FOLDER) != 0)
                _exit(126);
            execve(MM_APPLICATION_FILE, argv, env.data());
            _exit(127);
        }
        return pid;
    }

    // Whether signal_number is set in the process's signal mask named by
    // field ("SigCgt:" those it handles, "ShdPnd:" those sent to it and not
    // yet taken).
    static bool in_mask(pid_t pid, const char* field, int signal_number)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1u;
        }
        return false;
    }
    static bool catches(pid_t pid, int signal_number)
    {
        return in_mask(pid, "SigCgt:", signal_number);
    }

    // Waits up to limit for the child to end; its wait status, or -1 when it
    // had to be killed.
    static int wait_for_exit(pid_t pid, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
};

TEST_P(c_program_signal, stop_signals_in_a_chapter_end_the_run_as_closing_the_window_does)
{
    if (!mm_gl_require_display())
        return;
    const stop_request request = GetParam();
    const int signal_number = request.first;
    mm_temp_folder data_home;
    const std::string user_folder = data_home.path() + "/VanteelOsketh/";
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    const std::string graphics = "<data fullscreen=\"false\" aniso=\"false\"/>";
    mm_temp_folder::write(user_folder + "graphics.xml", graphics.data(), graphics.size());
    // French chosen, and a start straight into chapter 3 at its checkpoint 2,
    // with the lift's floor of that checkpoint.
    const std::string seeded = "<data format_version=\"1\" lang=\"3\" is_lang_set=\"true\" current_level=\"1\""
                               " jump_to_game=\"true\" jump_level=\"3\" jump_checkpoint=\"2\">"
                               "<checkpoint_lift_data><lift value=\"1\"/></checkpoint_lift_data></data>";
    mm_temp_folder::write(user_folder + "data.xml", seeded.data(), seeded.size());

    const std::string log_path = data_home.path() + "/printed.txt";
    const pid_t pid = start_program(data_home.path(), log_path);
    ASSERT_GT(pid, 0);
    // Once its handler is in place, give the chapter time to load and run.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catches(pid, signal_number) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(catches(pid, signal_number));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(0, kill(pid, signal_number));
    auto last_signal = std::chrono::steady_clock::now();
    if (request.second) {
        // Two signals of one kind that are both pending at once count as
        // one: the second goes only once the first has been taken. A signal
        // leaves the pending set as its handler starts, and while it runs
        // on one thread another thread may take the second with the
        // handler still in place: a stop that the second signal ends at
        // once waits until the first one's handler has given its catch up,
        // which is the last thing that handler does.
        const auto taken_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto first_handled = [&] {
            return !in_mask(pid, "ShdPnd:", signal_number) && !(request.ended_at_once && catches(pid, signal_number));
        };
        while (!first_handled() && std::chrono::steady_clock::now() < taken_by)
            std::this_thread::yield();
        ASSERT_FALSE(in_mask(pid, "ShdPnd:", signal_number)) << "the first signal was never taken";
        if (request.ended_at_once)
            ASSERT_FALSE(catches(pid, signal_number)) << "the first signal's handler kept its catch";
        std::this_thread::sleep_for(std::chrono::milliseconds(request.gap_ms));
        ASSERT_EQ(0, kill(pid, request.second));
        last_signal = std::chrono::steady_clock::now();
    }
    const int status = wait_for_exit(pid, std::chrono::seconds(30));
    const auto took = std::chrono::steady_clock::now() - last_signal;

    std::ifstream printed_file(log_path);
    std::stringstream printed;
    printed << printed_file.rdbuf();
    ASSERT_NE(-1, status) << "still running 30 s after the signal\n" << printed.str();
    if (request.ended_at_once) {
        ASSERT_TRUE(WIFSIGNALED(status)) << printed.str();
        EXPECT_EQ(request.second, WTERMSIG(status)) << printed.str();
        EXPECT_LT(took, std::chrono::seconds(1)) << printed.str();
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << printed.str();
    EXPECT_EQ(0, WEXITSTATUS(status)) << printed.str();
    EXPECT_NE(std::string::npos,
              printed.str().find("c_program: signal " + std::to_string(signal_number) + ", ending the run\n"))
        << printed.str();

    std::ifstream saved_file(user_folder + "data.xml");
    std::stringstream saved;
    saved << saved_file.rdbuf();
    for (const char* value : {" current_level=\"3\" ", " current_checkpoint=\"2\" ", " lang=\"3\" ",
                              " is_lang_set=\"true\" ", "<lift value=\"1\"/>"})
        EXPECT_NE(std::string::npos, saved.str().find(value)) << value << "\n" << saved.str();
    EXPECT_EQ(std::string::npos, saved.str().find(" save_time=\"0\" ")) << saved.str();
}

INSTANTIATE_TEST_SUITE_P(
    stop_signals, c_program_signal,
    testing::Values(stop_request{"terminate", SIGTERM, 0, 0, false},
                    stop_request{"interrupt", SIGINT, 0, 0, false},
                    stop_request{"hang_up", SIGHUP, 0, 0, false},
                    // A terminal closing: the shell passes its hang-up on and the system sends one.
                    stop_request{"hang_up_twice_5_ms_apart", SIGHUP, SIGHUP, 5, false},
                    stop_request{"terminate_twice_back_to_back", SIGTERM, SIGTERM, 0, false},
                    // Ctrl+C twice: the user will not wait for the exit.
                    stop_request{"interrupt_twice", SIGINT, SIGINT, 0, true}),
    [](const testing::TestParamInfo<stop_request>& info) { return std::string(info.param.name); });

} // namespace
