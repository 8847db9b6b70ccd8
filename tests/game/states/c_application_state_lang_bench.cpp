// The first start of the whole program, warm, on the real window system:
// from the start of the run to the first frame of the language choice with
// every flag loaded, and from the quit to the end of the run with no
// collector listening (the exit's flush waits out its time limit).
//
// Run it from a built run folder (build/<config>/run) under a display, for
// instance: cd build/release/run && xvfb-run -a -s "-screen 0 1280x720x24"
// ../tests/c_application_state_lang_bench
#include "game/states/c_application_state_lang.h"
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

struct timed_run {
    bench_clock::time_point start;
    bench_clock::time_point first_frame;
    bench_clock::time_point quit;
    int idle_passes = 0;
    int passes = 0;
    bool shown = false;
};

bool quit_at_first_frame(c_program_host* host, void* user)
{
    timed_run* run = static_cast<timed_run*>(user);
    const auto* state = host->app.current_state.get();
    const bool idle = !host->context.resource_queue.has_work() && !host->context.texture_queue.has_work();
    run->idle_passes = idle ? run->idle_passes + 1 : 0;
    // The pass after the one that emptied the queues drew the flags.
    if (!run->shown && state && typeid(*state) == typeid(c_application_state_lang) && run->idle_passes >= 2) {
        run->shown = true;
        run->first_frame = bench_clock::now();
        host->app.app_data.next_state_id = 0;
        host->app.app_data.change_state = true;
        run->quit = bench_clock::now();
    }
    return ++run->passes < 1000;
}

double ms(bench_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_first_start(benchmark::State& state)
{
    char pattern[] = "/tmp/c_lang_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string user = std::string(pattern) + "/";
    mm_user_folder_set_override(user.c_str());
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, c_collector_closed_port());
    double first_frame_ms = 0.0;
    double exit_ms = 0.0;
    for (auto _ : state) {
        // A new installation every time: no data.xml, a windowed start.
        if (std::system(("rm -f '" + user + "data.xml'").c_str()) != 0 ||
            std::system(("echo '<data fullscreen=\"false\" aniso=\"false\"/>' > '" + user + "graphics.xml'").c_str()) != 0) {
            state.SkipWithError("cannot prepare the user folder");
            break;
        }
        timed_run run;
        run.start = bench_clock::now();
        c_program_run(nullptr, quit_at_first_frame, &run);
        const bench_clock::time_point end = bench_clock::now();
        if (!run.shown) {
            state.SkipWithError("the language choice was never drawn (run from a run folder, with a display)");
            break;
        }
        first_frame_ms += ms(run.first_frame - run.start);
        exit_ms += ms(end - run.quit);
        state.SetIterationTime(std::chrono::duration<double>(end - run.start).count());
    }
    state.counters["first_frame_ms"] = benchmark::Counter(first_frame_ms, benchmark::Counter::kAvgIterations);
    state.counters["exit_ms"] = benchmark::Counter(exit_ms, benchmark::Counter::kAvgIterations);
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
    mm_user_folder_set_override(nullptr);
    if (std::system(("rm -rf '" + std::string(pattern) + "'").c_str()) != 0)
        state.SkipWithError("cannot remove the user folder");
}
BENCHMARK(BM_first_start)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
