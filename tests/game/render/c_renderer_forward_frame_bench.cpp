// One forward frame's preparation with the light choice: prepare_frame over
// the large lit test scene (about 2,000 group-0 parts, 40 omnis, 8 shadowed
// spots, 10 props and 10 characters) seen whole at 1280 x 720. Reported per
// frame, with the lit records collected (counter lit_items) and the time per
// lit record (us_per_lit_item).
//
// Two ways of holding the frame's lists: a fresh record per frame, as the
// renderer keeps it, and one whose lists are given last frame's capacities
// before they fill, which is what keeping the storage would save.
#include "tests/game/render/c_renderer_forward_probe_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "engine/gpu/mm_render_target.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const float VIEW_ASPECT = 1280.0f / 720.0f;

struct lit_level {
    lit_level()
    {
        c_renderer_write_lit_scene_files();
        c_renderer_lit_scene_size size;
        size.boxes = 1950;
        size.alpha_walls = 48;
        size.omnis = 40;
        size.spots = 8;
        size.props = 10;
        size.characters = 10;
        size.coins = 20;
        c_renderer_build_lit_scene(&unit.context, &scene, size);
        unit.context.aspect = VIEW_ASPECT;
        c_renderer_lit_scene_view(view, VIEW_ASPECT);
        renderer.dummy_shadow_target = &dummy;
    }

    mm_unit_context unit;
    c_scene scene;
    mm_camera_perspective view;
    mm_render_target dummy{mm_render_target::KIND_DEPTH, 32, 32};
    c_renderer_forward_probe renderer;
};

lit_level& the_level()
{
    static std::unique_ptr<lit_level> built(new lit_level);
    return *built;
}

uint32_t lit_items(const c_renderer_forward_frame& frame)
{
    return frame.opaque.count() + frame.alpha.count() + frame.models.count();
}

// items_per_second counts lit records: its inverse is the time per record.
void report(benchmark::State& state, uint32_t items)
{
    state.counters["lit_items"] = double(items);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items));
}

void c_renderer_forward_prepare_frame(benchmark::State& state)
{
    lit_level& l = the_level();
    uint32_t items = 0;
    for (auto _ : state) {
        c_renderer_forward_frame frame;
        l.renderer.prepare_frame(&l.unit.context, &l.scene, &l.view, frame);
        items = lit_items(frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    report(state, items);
}
BENCHMARK(c_renderer_forward_prepare_frame)->Unit(benchmark::kMicrosecond);

void c_renderer_forward_prepare_frame_reserved(benchmark::State& state)
{
    lit_level& l = the_level();
    uint32_t counts[12] = {};
    uint32_t items = 0;
    for (auto _ : state) {
        c_renderer_forward_frame frame;
        frame.spots.set_capacity(counts[0]);
        frame.omnis.set_capacity(counts[1]);
        frame.opaque.set_capacity(counts[2]);
        frame.alpha.set_capacity(counts[3]);
        frame.puddles.set_capacity(counts[4]);
        frame.cut.set_capacity(counts[5]);
        frame.water_surfaces.set_capacity(counts[6]);
        frame.water_volumes.set_capacity(counts[7]);
        frame.rain.set_capacity(counts[8]);
        frame.models.set_capacity(counts[9]);
        frame.additive.set_capacity(counts[10]);
        frame.particles.set_capacity(counts[11]);
        l.renderer.prepare_frame(&l.unit.context, &l.scene, &l.view, frame);
        const uint32_t now[12] = {frame.spots.count(),          frame.omnis.count(),    frame.opaque.count(),
                                  frame.alpha.count(),          frame.puddles.count(),  frame.cut.count(),
                                  frame.water_surfaces.count(), frame.water_volumes.count(), frame.rain.count(),
                                  frame.models.count(),         frame.additive.count(), frame.particles.count()};
        for (int i = 0; i < 12; ++i)
            counts[i] = now[i];
        items = lit_items(frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    report(state, items);
}
BENCHMARK(c_renderer_forward_prepare_frame_reserved)->Unit(benchmark::kMicrosecond);

} // namespace
