// mm_ui_widget: the small pieces every UI widget is built from (the toolkit's
// own widgets here and the game's): the hit test, centred rectangles, thick
// lines, recolouring and event posting.
//
// Hit tests take the point relative to the element's centre, as composites
// hand it down: inside when -half_width <= x <= half_width and -half_height
// < y < half_height (closed sideways, open at the top and bottom).
//
// Quads made here queue their buffers in the context, whose resource queue
// owns them; recolouring rewrites the CPU copy and queues one upload. No GL
// calls. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"

#include <cstdint>

class mm_context;
class mm_material;
class mm_quad;
struct mm_vec3;

inline bool mm_ui_point_inside(float x, float y, float half_width, float half_height)
{
    return -half_width <= x && x <= half_width && -half_height < y && y < half_height;
}

// events may be null: nothing is posted (silent state changes).
inline void mm_ui_post(mm_paged_array<int>* events, int id)
{
    if (events)
        events->add(id);
}

// A new quad from -width/2 to width/2 and -height/2 to height/2, the whole
// texture over it, every vertex colour.
void mm_ui_init_rect(mm_context* context, mm_quad& quad, mm_material* material, float width, float height,
                     uint32_t colour);
// Resizes a quad made by mm_ui_init_rect, keeping it centred, and recolours
// it; the buffer is queued for upload.
void mm_ui_set_rect(mm_context* context, mm_quad& quad, float width, float height, uint32_t colour);
// A new 8-vertex thick line from p0 to p1, half_width to each side, in colour.
void mm_ui_init_line(mm_context* context, mm_quad& quad, mm_material* material, float half_width,
                     const mm_vec3& p0, const mm_vec3& p1, uint32_t colour);
// Every vertex of the quad's buffer to colour; the buffer is queued for upload.
void mm_ui_recolor(mm_context* context, mm_quad& quad, uint32_t colour);
