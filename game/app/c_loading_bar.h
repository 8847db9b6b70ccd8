// c_loading_bar: the frame shown while the resource queues work and at every
// state switch: a black backdrop and a white bar whose length is the share
// of queue work done.
//
// The bar keeps its program and its two render buffers itself, outside the
// context's queues, so no state switch releases them; they live until the
// application is destroyed. init loads them at once into the context's open
// window and remembers the context. GL calls happen only while that window
// is open: without a window (context->window null) init and draw do nothing,
// and once mm_window_terminate has run (context->window_terminated) the
// destructor leaves the GL objects to the ended window system.
//
// Main thread only.
#pragma once

#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/math/mm_transform.h"

#include <cstdint>

class mm_context;

class c_loading_bar {
public:
    c_loading_bar();
    ~c_loading_bar();
    c_loading_bar(const c_loading_bar&) = delete;
    c_loading_bar& operator=(const c_loading_bar&) = delete;

    // Creates the GPU objects; called once, with the window open.
    void init(mm_context* context);
    // One whole frame: clear, backdrop, bar, swap, unbind.
    void draw(mm_context* context);

    // Share of the work done: 0 with nothing waiting, else
    // 1 - (pending_loads + 1) / (pending_loads + pending_releases + loaded),
    // held within [0, 1].
    static float get_progress(uint32_t pending_loads, uint32_t pending_releases, uint32_t loaded);

    mm_camera_perspective camera;
    mm_shader_program_color program;
    mm_material_basic_color material;
    mm_quad backdrop;
    mm_quad bar;
    mm_transform transform;

private:
    mm_render_buffer m_backdrop_buffer;
    mm_render_buffer m_bar_buffer;
    mm_context* m_context; // the context init loaded into; null before
};
