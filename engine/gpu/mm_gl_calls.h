// The GL calls of the renderers' frame (state switches, frame-buffer binds,
// clears, texture units, buffer binds and draws) behind one table of functions.
//
// The program uses mm_gl_calls_glew (GLEW's entry points, so a GL context
// must be current). Tests install a recorder with mm_gl_set_calls and check
// the order of passes and the state at each step without a display. Uniform
// uploads and resource loads do not pass through here. The table in use is
// process-wide; change it only between frames.
//
// Main thread only.
#pragma once

#include <cstdint>

struct mm_gl_calls {
    // The GL calls of the same names, with GL's enums.
    void (*enable)(uint32_t capability);
    void (*disable)(uint32_t capability);
    void (*depth_mask)(bool write);
    void (*blend_func)(uint32_t source, uint32_t destination);
    void (*polygon_offset)(float factor, float units);
    void (*depth_func)(uint32_t function);
    void (*bind_frame_buffer)(uint32_t frame_buffer);
    void (*viewport)(int x, int y, int width, int height);
    void (*clear_color)(float r, float g, float b, float a);
    void (*clear)(uint32_t mask);
    void (*active_texture)(uint32_t unit); // GL_TEXTURE0 + n
    void (*bind_texture)(uint32_t target, uint32_t texture);
    void (*tex_parameter)(uint32_t target, uint32_t name, int value);
    void (*bind_buffer)(uint32_t target, uint32_t buffer);
    // Triangles from the bound 16-bit index buffer.
    void (*draw_triangles)(int index_count);
};

extern const mm_gl_calls mm_gl_calls_glew;

const mm_gl_calls& mm_gl();
// Null restores mm_gl_calls_glew.
void mm_gl_set_calls(const mm_gl_calls* calls);

// Texture unit n made active and texture bound there as the 2D texture.
void mm_gl_bind_texture_unit(int unit, uint32_t texture);
