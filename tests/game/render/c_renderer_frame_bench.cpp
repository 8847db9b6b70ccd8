// One frame per iteration of each renderer, ended by glFinish, over the same
// lit test scene (boxes, alpha walls, the cut room and its shroud, a door,
// omnis, shadowed spots, props, characters and coins, with format-117 lit
// geometry) seen whole, in a window of 1280 x 720 and of 640 x 360: frames
// per second of the deferred and of the forward path from one run, and the
// share of the deferred frame each group of passes takes. Run the Release
// build under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1.
#include "game/render/c_renderer_deferred.h"
#include "game/render/c_renderer_forward.h"
#include "tests/game/render/c_renderer_forward_scene_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_gl_calls.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>

namespace {

struct bench_world {
    mm_unit_context unit; // the working folder the content is written into
    c_scene scene;
    c_renderer_deferred deferred;
    c_renderer_forward forward;
    mm_camera_perspective camera;
};


void load_queued(mm_context* context)
{
    while (context->texture_queue.step(context->file_system) || context->resource_queue.step(context->file_system)) {
    }
    context->resource_queue.flush_updates();
}

// The window, the scene and both renderers, made once; null without a
// display.
bench_world* world()
{
    static bench_world* made = nullptr;
    static bool tried = false;
    if (tried)
        return made;
    tried = true;
    bench_world* w = new bench_world;
    for (const char* folder : {"forward", "deferred", "shaders"})
        mm_unit_context::copy_committed_content(folder);
    using namespace mm_mesh_files;
    for (const char* path : {"textures/additive/torchlight_d.bmp", "textures/particles/rain.bmp",
                             "textures/particles/coins.bmp", "textures/particles/splash.bmp",
                             "textures/puddles/puddle_r.bmp"})
        write_content(path, bmp_bytes(4, 4, [](int32_t, int32_t) { return 0x808080u; }));
    c_renderer_write_forward_lit_scene_files();

    mm_context* context = &w->unit.context;
    context->graphics_settings.fullscreen = false;
    if (!context->open_window("renderer frame bench"))
        return nullptr;
    context->update_window_size();
    c_renderer_lit_scene_size size;
    size.boxes = 300;
    size.alpha_walls = 12;
    size.omnis = 16;
    size.spots = 4;
    size.props = 2;
    size.characters = 2;
    size.coins = 4;
    c_renderer_build_lit_scene(context, &w->scene, size);
    w->deferred.init(context);
    w->forward.init(context);
    load_queued(context);
    made = w;
    return made;
}

template <typename RENDERER>
void render_frames(benchmark::State& state, RENDERER bench_world::*renderer_of)
{
    bench_world* w = world();
    if (!w) {
        state.SkipWithError("no window");
        return;
    }
    mm_context* context = &w->unit.context;
    RENDERER& renderer = w->*renderer_of;
    uint32_t width = uint32_t(state.range(0));
    uint32_t height = uint32_t(state.range(1));
    context->window_width = width;
    context->window_height = height;
    context->aspect = float(width) / float(height);
    c_renderer_lit_scene_view(w->camera, context->aspect);
    renderer.update(context);
    load_queued(context);
    mm_srand(1);
    // The driver compiles its shader variants at their first draws.
    for (int i = 0; i < 2; ++i) {
        renderer.render(context, &w->scene, &w->camera, true);
        context->unbind_all();
    }
    glFinish();
    for (auto _ : state) {
        renderer.render(context, &w->scene, &w->camera, true);
        context->unbind_all();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void deferred_frame(benchmark::State& state)
{
    render_frames(state, &bench_world::deferred);
}

void forward_frame(benchmark::State& state)
{
    render_frames(state, &bench_world::forward);
}

// The deferred frame cut at its frame-buffer binds: the GL call table's bind
// finishes the GPU's work first and charges the time since the last bind to
// the group of the frame buffer then bound. The waits cost frames, so the
// shares come from their own benchmark.
enum pass_group { GROUP_SETUP, GROUP_SHADOWS, GROUP_DEPTH, GROUP_NORMALS, GROUP_COLOR, GROUP_LIGHTS, GROUP_WINDOW, GROUP_COUNT };

const char* const group_names[GROUP_COUNT]
    = {"setup", "shadows", "depth", "normals", "color", "lights", "window"};

struct pass_timer {
    using clock = std::chrono::steady_clock;
    const c_renderer_deferred* renderer = nullptr;
    int group = GROUP_SETUP;
    clock::time_point since;
    double seconds[GROUP_COUNT] = {};

    void charge()
    {
        glFinish();
        clock::time_point now = clock::now();
        seconds[group] += std::chrono::duration<double>(now - since).count();
        since = now;
    }

    int group_of(uint32_t frame_buffer) const
    {
        if (frame_buffer == 0)
            return GROUP_WINDOW;
        if (frame_buffer == renderer->depth_frame->frame_buffer)
            return GROUP_DEPTH;
        if (frame_buffer == renderer->normal_frame->frame_buffer)
            return GROUP_NORMALS;
        if (frame_buffer == renderer->color_frame->frame_buffer)
            return GROUP_COLOR;
        if (frame_buffer == renderer->light_frame->frame_buffer)
            return GROUP_LIGHTS;
        return GROUP_SHADOWS; // the main light's map and the spots' maps
    }
};

pass_timer timer;

void timed_bind_frame_buffer(uint32_t frame_buffer)
{
    timer.charge();
    timer.group = timer.group_of(frame_buffer);
    mm_gl_calls_glew.bind_frame_buffer(frame_buffer);
}

void deferred_pass_shares(benchmark::State& state)
{
    bench_world* w = world();
    if (!w) {
        state.SkipWithError("no window");
        return;
    }
    mm_context* context = &w->unit.context;
    uint32_t width = uint32_t(state.range(0));
    uint32_t height = uint32_t(state.range(1));
    context->window_width = width;
    context->window_height = height;
    context->aspect = float(width) / float(height);
    c_renderer_lit_scene_view(w->camera, context->aspect);
    w->deferred.update(context);
    load_queued(context);
    mm_srand(1);
    for (int i = 0; i < 2; ++i) {
        w->deferred.render(context, &w->scene, &w->camera, true);
        context->unbind_all();
    }
    glFinish();

    mm_gl_calls timed = mm_gl_calls_glew;
    timed.bind_frame_buffer = timed_bind_frame_buffer;
    timer = pass_timer();
    timer.renderer = &w->deferred;
    mm_gl_set_calls(&timed);
    for (auto _ : state) {
        timer.group = GROUP_SETUP;
        timer.since = pass_timer::clock::now();
        w->deferred.render(context, &w->scene, &w->camera, true);
        context->unbind_all();
        timer.charge();
    }
    mm_gl_set_calls(nullptr);

    double total = 0.0;
    for (double s : timer.seconds)
        total += s;
    for (int g = 0; g < GROUP_COUNT; ++g)
        state.counters[group_names[g]] = total > 0.0 ? 100.0 * timer.seconds[g] / total : 0.0;
}

} // namespace

BENCHMARK(deferred_pass_shares)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(deferred_frame)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(forward_frame)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
