// Records the context's debug drawing (lines and triangles) while it lives,
// in place of GL. Drawing still needs the context's current camera: the
// recorder's own camera is there to be set as current_camera.
#pragma once

#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/app/mm_debug_draw_sink.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>
#include <vector>

struct recorded_line {
    mm_vec3 from;
    mm_vec3 to;
    uint32_t colour;
};

struct recorded_triangle {
    mm_vec3 a, b, c;
    uint32_t colour;
};

// A box drawn by mm_context::draw_box: the least and greatest corners of its
// twelve lines and their colour.
struct recorded_box {
    mm_vec3 min;
    mm_vec3 max;
    uint32_t colour;
};

class draw_recorder {
public:
    draw_recorder();
    ~draw_recorder();
    draw_recorder(const draw_recorder&) = delete;
    draw_recorder& operator=(const draw_recorder&) = delete;

    // The lines taken twelve at a time as boxes (the count must be a
    // multiple of twelve).
    std::vector<recorded_box> boxes() const;

    std::vector<recorded_line> lines;
    std::vector<recorded_triangle> triangles;
    mm_camera_orthographic camera;

private:
    mm_debug_draw_sink m_sink;
    const mm_debug_draw_sink* m_saved;
};
