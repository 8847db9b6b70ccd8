// An animated quad that steps through the cells of an 8 x 8 texture atlas,
// one cell every 4 world steps while enabled (fire, screens). Chapter scripts
// place it and switch enabled; the renderers draw quad with texture at
// transform.
//
// Owned by c_scene_position. quad (format 5: position and texture
// coordinate, 4 vertices, 6 indices) belongs to the context's resource queue;
// texture to its texture cache. Main thread.
#pragma once

#include "engine/math/mm_transform.h"

#include <cstdint>

class mm_render_buffer;
class mm_texture;

class c_scene_position_flipbook {
public:
    static const uint32_t ATLAS_COLUMNS = 8;
    static const uint32_t CELL_COUNT = ATLAS_COLUMNS * ATLAS_COLUMNS;
    static const uint32_t TICKS_PER_CELL = 4;

    mm_transform transform;
    uint32_t tick = 0;
    uint32_t frame = 0; // the atlas cell shown
    uint32_t frame_count = CELL_COUNT;
    bool enabled = true;
    mm_texture* texture = nullptr;
    mm_render_buffer* quad = nullptr;
};
