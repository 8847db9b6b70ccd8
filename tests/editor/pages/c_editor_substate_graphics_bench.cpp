// The graphics page over a level of 2,000 placed cubes: one pick click (a
// left press with no mode on, which boxes every mesh against the cursor ray)
// and one armed motion (which rebuilds every object's instances), each
// played in as the main loop delivers input.
//
// Run under a display, for instance:
// xvfb-run -a -s "-screen 0 1280x720x24" build/release/tests/c_editor_substate_graphics_bench
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_graphics.h"

#include <benchmark/benchmark.h>

namespace {

const int MESH_COLUMNS = 50;
const int MESH_ROWS = 40; // 2,000 meshes
const float MESH_SPACING = 2.0f;

// The page harness outside a test run: set up once per benchmark.
class graphics_bench_editor : public c_editor_page_test {
public:
    bool start()
    {
        SetUp();
        if (skipped || HasFatalFailure())
            return false;
        for (int row = 0; row < MESH_ROWS; ++row)
            for (int column = 0; column < MESH_COLUMNS; ++column) {
                mm_transform at;
                at.position = {MESH_SPACING * float(column - MESH_COLUMNS / 2),
                               MESH_SPACING * float(row - MESH_ROWS / 2), 0.0f};
                editor->view.scene.meshes.add_mesh(context.get(), "cube.mmm", at);
            }
        if (!click_control("graphics"))
            return false;
        move_to(WINDOW_WIDTH / 2, WINDOW_HEIGHT / 2);
        frame();
        return true;
    }
    void stop() { TearDown(); }
    void TestBody() override {}

    void press() { button(BUTTON_LEFT, PRESS); }
    void release_left() { button(BUTTON_LEFT, RELEASE); }
    void move(int dx, int dy) { move_by(dx, dy); }
    c_editor_substate_graphics& page() { return editor->graphics_page; }
    size_t mesh_count() { return editor->view.scene.meshes.objects.count(); }
};

void BM_graphics_page_pick_click(benchmark::State& state)
{
    graphics_bench_editor bench;
    if (!bench.start()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        bench.press();
        bench.release_left();
    }
    state.counters["meshes"] = double(bench.mesh_count());
    state.counters["selected"] = bench.page().selected_mesh ? 1.0 : 0.0;
    bench.stop();
}
BENCHMARK(BM_graphics_page_pick_click)->Unit(benchmark::kMicrosecond);

void BM_graphics_page_armed_motion(benchmark::State& state)
{
    graphics_bench_editor bench;
    if (!bench.start()) {
        state.SkipWithError("no display");
        return;
    }
    // A click selects the mesh under the window's centre and arms the page.
    bench.press();
    bench.release_left();
    if (!bench.page().selected_mesh) {
        bench.stop();
        state.SkipWithError("nothing under the centre");
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        bench.move(direction, 0);
        direction = -direction;
    }
    state.counters["meshes"] = double(bench.mesh_count());
    bench.stop();
}
BENCHMARK(BM_graphics_page_armed_motion)->Unit(benchmark::kMicrosecond);

} // namespace
