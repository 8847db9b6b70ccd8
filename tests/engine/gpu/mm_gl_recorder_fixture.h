// A stand-in for the renderers' GL call table: every call becomes one line
// of text, and the state switches are tracked, so a test checks the order of
// passes and the state at each step without a display.
//
// mm_gl_recorder installs itself for its lifetime (one at a time) and puts
// the real calls back when it goes. The tracked state starts as a frame
// leaves it: depth test, depth writes, blending and face culling on,
// polygon offset off, blending (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mm_gl_recorder_state {
    bool depth_test = true;
    bool depth_write = true;
    bool blend = true;
    bool cull = true;
    bool polygon_offset = false;
    uint32_t blend_source = 0x0302; // GL_SRC_ALPHA
    uint32_t blend_destination = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    float offset_units = 0.0f;
    uint32_t depth_function = 0x0201; // GL_LESS

    // "depth_test depth_write blend cull offset" as 0s and 1s, then the
    // blend function and the offset units: "1 1 0 1 0 302/303 0".
    std::string text() const;
};

class mm_gl_recorder {
public:
    mm_gl_recorder();
    ~mm_gl_recorder();
    mm_gl_recorder(const mm_gl_recorder&) = delete;
    mm_gl_recorder& operator=(const mm_gl_recorder&) = delete;

    // Every call in order, e.g. "bind_frame_buffer 7", "draw_triangles 6".
    std::vector<std::string> calls;
    mm_gl_recorder_state state;
    // The frame buffer of each bind_frame_buffer, with the state at the bind.
    std::vector<uint32_t> frame_buffers;
    std::vector<std::string> states_at_binds;
};
