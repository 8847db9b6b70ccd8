// One frame per iteration of each renderer, ended by glFinish, over the same
// lit test scene (boxes, alpha walls, the cut room and its shroud, a door,
// omnis, shadowed spots, props, characters and coins, with format-117 lit
// geometry) seen whole, in a window of 1280 x 720 and of 640 x 360: frames
// per second of the deferred and of the forward path from one run. Run the
// Release build under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1.
#include "c_renderer_deferred.h"
#include "c_renderer_forward.h"
#include "c_renderer_forward_scene_fixture.h"
#include "c_renderer_lit_scene_fixture.h"
#include "c_scene.h"
#include "c_scene_mesh_files_fixture.h"
#include "mm_camera_perspective.h"
#include "mm_context.h"
#include "mm_random.h"
#include "mm_texture.h"
#include "mm_unit_context_fixture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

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

void copy_shaders(const std::string& folder)
{
    std::string path = std::string(MM_SOURCE_DIR) + "/data/rom/" + folder + "/";
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] == '.')
            continue;
        FILE* f = fopen((path + name).c_str(), "rb");
        if (!f)
            continue;
        std::string text;
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0)
            text.append(block, n);
        fclose(f);
        mm_unit_context::write_content(folder + "/" + name, text);
    }
    closedir(dir);
}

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
        copy_shaders(folder);
    using namespace mm_mesh_files;
    for (const char* path : {"textures/additive/torchlight_d.bmp", "textures/particles/rain.bmp",
                             "textures/particles/coins.bmp", "textures/particles/splash.bmp",
                             "textures/puddles/puddle_r.bmp"})
        write_content(path, bmp_bytes(4, 4, [](int32_t, int32_t) { return 0x808080u; }));
    c_renderer_write_forward_lit_scene_files();

    mm_context* context = &w->unit.context;
    context->graphics_settings.fullscreen = false;
    if (!context->open_window())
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

} // namespace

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
