// A GL frame buffer object drawing into an optional colour target and an
// optional depth target.
//
// The targets are not owned; their owner queues them for loading before the
// frame buffer, so their textures exist when load attaches them. A depth-only
// frame buffer (a shadow map) draws and reads no colour buffer. load leaves
// the frame buffer bound and prints "framebuffer fail <status>" when it is
// not complete; it stays in use, and drawing into it does nothing. Owned by
// the resource queue like every mm_resource; constructor and destructor
// make no GL call. Main thread only.
#pragma once

#include "engine/app/mm_resource.h"

#include <cstdint>

class mm_render_target;

class mm_frame_buffer : public mm_resource {
public:
    mm_frame_buffer(int width, int height, mm_render_target* color, mm_render_target* depth);

    // "frame buffer"
    mm_string describe() const override;
    void load(mm_file_system& file_system) override;
    void unload() override;

    // Binds the frame buffer with a viewport of its size and clears its
    // colour to color_rgba (packed RGBA8, red in the low byte) and, when asked,
    // its depth. The clear colour is left at (0, 0, 0, 0).
    void bind_and_clear(uint32_t color_rgba, bool clear_depth);

    uint32_t frame_buffer = 0; // GL frame buffer name, 0 when none
    int width; // viewport size while bound
    int height;
    mm_render_target* color; // colour attachment 0, or null
    mm_render_target* depth; // depth attachment, or null
};
