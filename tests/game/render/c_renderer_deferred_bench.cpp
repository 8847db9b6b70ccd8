// One deferred frame per iteration, ended by glFinish, in a 1280 x 720
// window and with the G-buffer at 640 x 360: frames per second for a scene
// with no geometry and 8 omni lights and 4 shadowed spots in view, so the
// figure is the full-screen cost of the passes (shadow clears, G-buffer
// clears, main light, light volumes, post pass, light cones). Run the
// Release build under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1.
#include "c_renderer_deferred.h"
#include "c_scene.h"
#include "mm_camera_perspective.h"
#include "mm_context.h"
#include "mm_random.h"
#include "mm_sound_device.h"
#include "mm_texture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct bench_frame {
    mm_context* context = nullptr;
    c_scene* scene = nullptr;
    c_renderer_deferred* renderer = nullptr;
    mm_camera_perspective camera;
};

void load_queued(mm_context* context)
{
    while (context->resource_queue.step(context->file_system)) {
    }
    while (context->texture_queue.step(context->file_system)) {
    }
}

// The window, the scene and the renderer, made once; null without a display.
bench_frame* frame()
{
    static bench_frame* made = nullptr;
    static bool tried = false;
    if (tried)
        return made;
    tried = true;
    // The committed shaders are read from the source tree's data/ folder.
    if (chdir(MM_SOURCE_DIR) != 0)
        return nullptr;
    mm_sound_device_set_engine_factory(mm_sound_engine_none);
    bench_frame* f = new bench_frame;
    f->context = new mm_context;
    f->context->graphics_settings.fullscreen = false;
    if (!f->context->open_window())
        return nullptr;
    f->context->update_window_size();
    f->scene = new c_scene;
    f->renderer = new c_renderer_deferred;
    f->renderer->init(f->context);
    for (int i = 0; i < 8; ++i) {
        c_scene_light_omni* omni = f->scene->lights.add_omni(f->context);
        omni->position = {float(i % 4) * 3.0f - 4.5f, float(i / 4) * 3.0f - 1.5f, 8.0f};
        omni->bounds[0] = -100.0f;
        omni->bounds[1] = 100.0f;
        omni->bounds[2] = -100.0f;
        omni->bounds[3] = 100.0f;
        omni->update_volume();
    }
    for (int i = 0; i < 4; ++i) {
        c_scene_light_spot* spot = f->scene->lights.add_spot(12.0f, 0.8f, f->context);
        spot->camera.position = {float(i) * 4.0f - 6.0f, 0.0f, 2.0f};
        spot->update_frustum();
    }
    load_queued(f->context);
    f->camera.fov = 1.0f;
    f->camera.position = {0.0f, 0.0f, -10.0f};
    made = f;
    return made;
}

void render_frame(benchmark::State& state)
{
    bench_frame* f = frame();
    if (!f) {
        state.SkipWithError("no window");
        return;
    }
    uint32_t width = uint32_t(state.range(0));
    uint32_t height = uint32_t(state.range(1));
    f->context->window_width = width;
    f->context->window_height = height;
    f->context->aspect = float(width) / float(height);
    f->renderer->update(f->context);
    load_queued(f->context);
    mm_srand(1);
    // The driver compiles its shader variants at their first draws.
    for (int i = 0; i < 2; ++i) {
        f->renderer->render(f->context, f->scene, &f->camera, true);
        f->context->unbind_all();
    }
    glFinish();
    for (auto _ : state) {
        f->renderer->render(f->context, f->scene, &f->camera, true);
        f->context->unbind_all();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(render_frame)->Args({1280, 720})->Args({640, 360})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
