/*
 * Builds and draws a bubble from one rectangle and one tip triangle sharing a single buffer. init
 * allocates and fills it, set_size rewrites the corner positions and queues the upload, and draw
 * only rescales the transform, so fading never touches the vertices.
 */
#include "game/play/c_scene_ui_box.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstring>

// Corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left, then tip 4, 5, 6; all three
// triangles wind counter-clockwise.
static const uint16_t g_box_indices[c_scene_ui_box::INDEX_COUNT] = {0, 2, 1, 2, 0, 3, 4, 6, 5};

void c_scene_ui_box::init(mm_context* context, mm_material* material)
{
    shape.material = material;
    shape.buffer = context->queue_load(new mm_render_buffer(mm_quad::VERTEX_MASK, VERTEX_COUNT, INDEX_COUNT));
    // layout writes positions alone, so the remaining attributes need a defined start.
    memset(shape.buffer->vertices.data(), 0, size_t(shape.buffer->vertices.byte_size()));
    memcpy(shape.buffer->indices.data(), g_box_indices, sizeof g_box_indices);
    layout();
    shape.set_color(COLOR);
}

void c_scene_ui_box::set_size(mm_context* context, float new_width, float new_height)
{
    width = new_width;
    height = new_height;
    layout();
    context->queue_update(shape.buffer);
}

void c_scene_ui_box::layout()
{
    if (!shape.buffer)
        return;
    const float w = width / 2.0f;
    const float points[VERTEX_COUNT][3] = {{-w, height, 0.0f},    {w, height, 0.0f},   {w, 0.0f, 0.0f},
                                           {-w, 0.0f, 0.0f},      {-TIP_DEPTH, 0.0f, 0.0f}, {TIP_DEPTH, 0.0f, 0.0f},
                                           {0.0f, -TIP_DEPTH, 0.0f}};
    mm_vertex_array& vertices = shape.buffer->vertices;
    const uint32_t offset = vertices.format().offset(0);
    // Stepping by stride leaves the colours intact on a resize.
    for (uint32_t i = 0; i < VERTEX_COUNT; ++i)
        memcpy(vertices.data() + size_t(i) * vertices.stride() + offset, points[i], sizeof points[i]);
}

void c_scene_ui_box::draw(mm_context* context, const mm_transform& transform)
{
    if (alpha == 0)
        return;
    const float scale = float(alpha) / 255.0f;
    mm_transform scaled = transform;
    // Only the rotation rows shrink, so the anchor stays put; alpha 51 gives a fifth of full size.
    for (mm_vec3& row : scaled.rotation.rows)
        row = row * scale;
    shape.draw(context, scaled);
}

c_scene_ui_rect c_scene_ui_box::area(const mm_vec3& anchor) const
{
    c_scene_ui_rect r;
    r.left = anchor.x - width / 2.0f;
    r.right = anchor.x + width / 2.0f;
    r.bottom = anchor.y - TIP_DEPTH;
    r.top = anchor.y + height;
    r.z = anchor.z;
    return r;
}
