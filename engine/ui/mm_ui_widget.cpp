/*
 * Creates and changes the quads that widgets draw. The init functions give a quad its buffer and
 * run first; resizing and recolouring rewrite that buffer's data and must queue it again, or the
 * change would not be uploaded.
 */
#include "engine/ui/mm_ui_widget.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_vec3.h"

void mm_ui_init_rect(mm_context* context, mm_quad& quad, mm_material* material, float width, float height,
                     uint32_t colour)
{
    quad.init(context, material);
    quad.set_positions(-width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f);
    quad.set_uvs(0.0f, 1.0f, 0.0f, 1.0f);
    quad.set_color(colour);
}

void mm_ui_set_rect(mm_context* context, mm_quad& quad, float width, float height, uint32_t colour)
{
    // The UVs are left alone, so the whole texture stretches over the new size.
    quad.set_positions(-width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f);
    quad.set_color(colour);
    context->queue_update(quad.buffer);
}

void mm_ui_init_line(mm_context* context, mm_quad& quad, mm_material* material, float half_width,
                     const mm_vec3& p0, const mm_vec3& p1, uint32_t colour)
{
    quad.material = material;
    // The buffer is assigned before the calls below, which write the line's indices, positions and
    // colour into it.
    quad.buffer = context->queue_load(
        new mm_render_buffer(mm_quad::VERTEX_MASK, mm_quad::LINE_VERTEX_COUNT, mm_quad::LINE_INDEX_COUNT));
    quad.fill_line_indices();
    quad.set_line_positions(half_width, p0, p1);
    quad.set_color(colour);
}

void mm_ui_recolor(mm_context* context, mm_quad& quad, uint32_t colour)
{
    quad.set_color(colour);
    context->queue_update(quad.buffer);
}
