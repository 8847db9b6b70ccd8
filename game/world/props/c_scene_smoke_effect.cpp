#include "game/world/props/c_scene_smoke_effect.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"

#include <cmath>

void c_scene_smoke_effect::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "filename", &filename);
    archive.bind_vec3(element, "position", &position);
    archive.bind_float(element, "width", &width);
    archive.bind_float(element, "height", &height);
    archive.bind_float(element, "texture_aspect", &texture_aspect);
    scroll_speed = fabsf(scroll_speed);
    archive.bind_float(element, "scroll_speed", &scroll_speed);
    scroll_speed = fabsf(scroll_speed);
}

void c_scene_smoke_effect::load(mm_context* context)
{
    create_quad(context);
    texture = context->get_texture(mm_file_system::ROOT_CONTENT, filename);
}

void c_scene_smoke_effect::create_quad(mm_context* context)
{
    quad.init(context, nullptr, VERTEX_MASK);
    resize();
}

void c_scene_smoke_effect::resize()
{
    quad.set_positions(-width, width, -height, height);
    update_uvs();
}

void c_scene_smoke_effect::update_uvs()
{
    // A zero height or aspect (a sheet fresh from the editor) repeats the
    // texture no times rather than infinitely often.
    float repeats = height != 0.0f && texture_aspect != 0.0f ? width / height / texture_aspect : 0.0f;
    if (!std::isfinite(repeats))
        repeats = 0.0f;
    quad.set_uvs(scroll_offset, scroll_offset + repeats, 0.0f, 1.0f);
}

void c_scene_smoke_effect::update(mm_context* context)
{
    scroll_offset = fmodf(scroll_offset + scroll_speed, 1.0f);
    // A speed that is not a number would keep the offset so for ever.
    if (!std::isfinite(scroll_offset))
        scroll_offset = 0.0f;
    update_uvs();
    context->queue_update(quad.buffer);
}
