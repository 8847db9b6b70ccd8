// A warm start of the whole program straight into the main menu, on the real
// window system over the shipped backdrop: from the start of the run to the
// first frame with the backdrop loaded, the menu's frame rate over a run of
// frames (and the renderer it would hand a chapter), and from the quit event
// to the end of the run with no collector listening.
//
// Run it from a built run folder (build/<config>/run) under a display, for
// instance: cd build/release/run && xvfb-run -a -s "-screen 0 1280x720x24"
// ../tests/c_application_state_menu_bench
#include "game/states/c_application_state_menu.h"
#include "tests/game/app/c_collector_fixture.h"
#include "game/app/c_program.h"

#include "platform/net/mm_socket.h"
#include "platform/system/mm_user_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace {

typedef std::chrono::steady_clock bench_clock;

const int MEASURED_FRAMES = 120;

struct timed_run {
    bench_clock::time_point start;
    bench_clock::time_point first_frame;
    bench_clock::time_point quit;
    int idle_passes = 0;
    int passes = 0;
    int menu_frames = -1; // frames since the first loaded one, -1 before it
    int width = 0;
    int height = 0;
    int engine_fps = 0;
    bool forward = false;
};

bool is_menu(c_program_host* host)
{
    const auto* state = host->app.current_state.get();
    return state && typeid(*state) == typeid(c_application_state_menu);
}

// Stores the language so that the following starts open the menu directly.
bool choose_english(c_program_host* host, void*)
{
    host->app.app_data.save_data.lang = 2;
    host->app.app_data.save_data.is_lang_set = true;
    host->app.app_data.next_state_id = 0;
    host->app.app_data.change_state = true;
    return true;
}

bool time_menu(c_program_host* host, void* user)
{
    timed_run* run = static_cast<timed_run*>(user);
    const bool idle = !host->context.resource_queue.has_work() && !host->context.texture_queue.has_work();
    run->idle_passes = idle ? run->idle_passes + 1 : 0;
    if (is_menu(host) && run->menu_frames < 0 && run->idle_passes >= 2) {
        // The pass after the one that emptied the queues drew the backdrop.
        run->first_frame = bench_clock::now();
        run->menu_frames = 0;
    } else if (run->menu_frames >= 0 && ++run->menu_frames == MEASURED_FRAMES) {
        run->quit = bench_clock::now();
        run->width = int(host->context.framebuffer_width);
        run->height = int(host->context.framebuffer_height);
        run->engine_fps = g_frames_per_second;
        run->forward = c_application_state_menu::use_forward_renderer(
            int(MEASURED_FRAMES / std::chrono::duration<double>(run->quit - run->first_frame).count()), false);
        static_cast<c_application_state_menu*>(host->app.current_state.get())->ui.events.add(12);
    }
    return ++run->passes < 5000;
}

double ms(bench_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_menu_start(benchmark::State& state)
{
    char pattern[] = "/tmp/c_menu_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string user = std::string(pattern) + "/";
    mm_user_folder_set_override(user.c_str());
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, c_collector_closed_port());
    if (std::system(("echo '<data fullscreen=\"false\" aniso=\"false\"/>' > '" + user + "graphics.xml'").c_str()) != 0) {
        state.SkipWithError("cannot prepare the user folder");
        return;
    }
    c_program_run(nullptr, choose_english, nullptr);
    double first_frame_ms = 0.0;
    double fps = 0.0;
    double exit_ms = 0.0;
    timed_run last;
    for (auto _ : state) {
        timed_run run;
        run.start = bench_clock::now();
        c_program_run(nullptr, time_menu, &run);
        const bench_clock::time_point end = bench_clock::now();
        if (run.menu_frames < MEASURED_FRAMES) {
            state.SkipWithError("the menu was never drawn (run from a run folder, with a display)");
            break;
        }
        first_frame_ms += ms(run.first_frame - run.start);
        fps += MEASURED_FRAMES / std::chrono::duration<double>(run.quit - run.first_frame).count();
        exit_ms += ms(end - run.quit);
        state.SetIterationTime(std::chrono::duration<double>(end - run.start).count());
        last = run;
    }
    state.counters["first_frame_ms"] = benchmark::Counter(first_frame_ms, benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(fps, benchmark::Counter::kAvgIterations);
    state.counters["exit_ms"] = benchmark::Counter(exit_ms, benchmark::Counter::kAvgIterations);
    state.counters["width"] = last.width;
    state.counters["height"] = last.height;
    state.counters["engine_fps"] = last.engine_fps;
    state.counters["forward"] = last.forward ? 1 : 0;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
    mm_user_folder_set_override(nullptr);
    if (std::system(("rm -rf '" + std::string(pattern) + "'").c_str()) != 0)
        state.SkipWithError("cannot remove the user folder");
}
BENCHMARK(BM_menu_start)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
