// c_renderer_base: what the game, menu and editor states see of a renderer.
// The state builds one (forward or deferred), calls init once, update in each
// of its fixed 16 ms steps (the editor never does) and render once per frame
// after making its view camera current.
//
// The owner deletes its renderer through this base with an ordinary delete.
// A renderer's destructor only resets its materials: its GPU objects belong
// to the context's resource queues. Main thread only; render needs the GL
// context current.
#pragma once

#include "engine/core/mm_string.h"

#include <cstdint>

class c_scene;
class mm_camera;
class mm_context;

class c_renderer_base {
public:
    c_renderer_base() = default;
    virtual ~c_renderer_base() = default;
    c_renderer_base(const c_renderer_base&) = delete;
    c_renderer_base& operator=(const c_renderer_base&) = delete;

    // GPU resources and materials; once, after construction.
    virtual void init(mm_context* context) = 0;
    virtual void update(mm_context* context) = 0;
    // One frame of scene seen by camera; the shroud is drawn only when
    // draw_shroud is set (the editor clears it).
    virtual void render(mm_context* context, c_scene* scene, mm_camera* camera, bool draw_shroud) = 0;
    // Statistics text of the last frame.
    virtual mm_string get_stats() = 0;
    virtual void next_debug_view() = 0;
    // The debug image shown, 0 for normal output.
    virtual int32_t get_debug_view() = 0;
};
