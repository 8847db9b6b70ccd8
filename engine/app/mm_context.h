// mm_context: the engine context, handed by pointer to nearly every engine
// and game operation.
//
// Built first, as the head of mm_application_host, and destroyed last. It
// owns the window handle, the display settings, the file system, the frame's
// input, the sound device (and through it the sound engine), the two
// resource queues (and through them every queued, loaded and releasing GPU
// object) and the run flag. The current-binding pointers
// (camera, program, material, render buffer) do not own; they record what is
// bound on the GPU so that the same object is never bound twice in a row, and
// unbind_all resets them at the end of every frame.
//
// window_terminated is set by mm_window_terminate: after it no operation of
// the context, and nothing the context deletes, may make a GL call.
//
// Main thread only.
#pragma once

#include "engine/files/mm_file_system.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/app/mm_input.h"
#include "engine/app/mm_resource.h"
#include "engine/app/mm_resource_queue.h"
#include "engine/audio/mm_sound_device.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

struct GLFWwindow;
class mm_camera;
class mm_material;
class mm_render_buffer;
class mm_shader_program;
class mm_texture;

class mm_context {
public:
    mm_context();
    ~mm_context();
    mm_context(const mm_context&) = delete;
    mm_context& operator=(const mm_context&) = delete;

    // Window and input (mm_context_window.cpp).

    // Opens the window (1280 x 720, or fullscreen at the primary monitor's
    // mode when graphics_settings.fullscreen), titled name and with name as
    // its X11 class and instance, loads GL, installs the input callbacks and
    // sets the fixed GL state. False, with a printed line, when the window
    // system, the window or GL cannot be started.
    bool open_window(const char* name);
    // Cursor position from the window, deltas 0.
    void reset_input_cursor(mm_input* frame_input);
    // Polls window events and gamepad 0, then swaps the global queues into
    // frame_input.
    void poll_input(mm_input* frame_input);
    // Each value 0 unless the window system reports it positive.
    void get_window_size(uint32_t* width, uint32_t* height, uint32_t* framebuffer_width,
                         uint32_t* framebuffer_height);
    // Stores the window's measurements; true when its width or height
    // changed. With a height of 0, aspect keeps its previous value (1 when
    // there is none).
    bool update_window_size();

    // Resources and textures.

    // Hands a new resource to the resource queue, which owns it from now on.
    template <typename R>
    R* queue_load(R* resource)
    {
        resource_queue.queue_load(resource);
        return resource;
    }
    // The next normal pass calls resource's update once per call of this.
    void queue_update(mm_resource* resource);
    // The texture of (root, name) that the texture queue holds, or null. One
    // found waiting for release is taken back into the loaded set.
    mm_texture* find_texture(uint8_t root, const mm_string& name);
    // find_texture, else a new texture queued for loading. Never null; the
    // queue owns the record.
    mm_texture* get_texture(uint8_t root, const mm_string& name);

    // GPU binding with redundant-bind elimination.
    void bind_material(mm_material* material);
    void bind_render_buffer(mm_render_buffer* render_buffer);
    void unbind_all();
    // Depth test on, framebuffer 0, clear colour and depth, full viewport.
    void begin_frame();

    // Debug drawing in immediate mode with the current camera's matrices;
    // colour is 0xAABBGGRR (red in the lowest byte). Each leaves program 0 in
    // use and the material and program records null.
    void draw_line(const mm_vec3& from, const mm_vec3& to, uint32_t colour);
    void draw_triangle(const mm_vec3& a, const mm_vec3& b, const mm_vec3& c, uint32_t colour);
    void draw_box(const mm_vec3& corner, const mm_vec3& opposite, uint32_t colour);

    GLFWwindow* window;
    mm_graphics_settings graphics_settings;
    mm_file_system file_system;
    mm_input input;
    mm_sound_device sound_device;
    mm_camera* current_camera;
    mm_shader_program* current_program;
    mm_material* current_material;
    mm_render_buffer* current_render_buffer;
    uint32_t window_width;
    uint32_t window_height;
    uint32_t framebuffer_width;
    uint32_t framebuffer_height;
    uint32_t min_side;
    uint32_t max_side;
    float aspect;
    mm_resource_queue<mm_resource> resource_queue;
    mm_resource_queue<mm_texture> texture_queue;
    bool running;
    bool window_terminated;
};
