/*
 * Reads and writes a point light and shapes the box mesh of its volume. The box comes from
 * volume_box: update_volume puts it into the buffer, and draw_editor draws a variant of it. After
 * position, range or bounds change, update_volume has to run again for the buffer to follow.
 */
#include "game/world/lights/c_scene_light_omni.h"

#include "game/world/lights/c_scene_light_local.h"
#include "engine/gpu/mm_box_mesh.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"

#include <cstdint>

namespace {

const uint32_t BOUNDS_COLOUR = 0xff0000ff;
const float BOUNDS_HEIGHT = 20.0f;

float max_of(float a, float b)
{
    return a > b ? a : b;
}

float min_of(float a, float b)
{
    return a < b ? a : b;
}

} // namespace

c_scene_light_omni::c_scene_light_omni() = default;

c_scene_light_omni::c_scene_light_omni(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
    : color{}
{
    serialize(archive, element);
    // The box depends on position, bounds and range, so it is built after they are read.
    create_volume_buffer(context);
}

void c_scene_light_omni::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "position", &position);
    archive.bind_bounds(element, "bounds", bounds);
    archive.bind_float(element, "range", &range);
    archive.bind_vec3(element, "color", &color);
    archive.bind_float(element, "intensity", &intensity);
    archive.bind_bool(element, "volume", &volume);
}

void c_scene_light_omni::create_volume_buffer(mm_context* context)
{
    volume_buffer = context->queue_load(
        new mm_render_buffer(mm_box_mesh::VERTEX_MASK, mm_box_mesh::VERTEX_COUNT, mm_box_mesh::INDEX_COUNT));
    mm_box_mesh box;
    box.buffer = volume_buffer;
    // The indices are filled once here; update_volume later sets only the bounds.
    box.fill_indices();
    update_volume();
}

mm_aabb c_scene_light_omni::volume_box() const
{
    mm_aabb box;
    // With position (5, 5, 2), range 10 and bounds 0, 8, 0, 20 the box runs from (0, 0, 0) to (8,
    // 15, 12).
    box.min = {max_of(position.x - range, bounds[0]), max_of(position.y - range, bounds[2]),
               max_of(position.z - range, 0.0f)};
    box.max = {min_of(position.x + range, bounds[1]), min_of(position.y + range, bounds[3]), position.z + range};
    return box;
}

void c_scene_light_omni::update_volume()
{
    if (!volume_buffer)
        return;
    mm_box_mesh box;
    box.buffer = volume_buffer;
    box.set_bounds(volume_box());
}

void c_scene_light_omni::draw_editor(mm_context* context) const
{
    mm_aabb box = volume_box();
    // Undoes the clip at height 0 to show the full downward range: at z 2 and range 10 the box
    // starts at -8.
    box.min.z = position.z - range;
    const uint32_t colour = c_scene_light_colour_word(color);
    context->draw_box(box.min, box.max, colour);
    context->draw_box({bounds[0], bounds[2], 0.0f}, {bounds[1], bounds[3], BOUNDS_HEIGHT}, BOUNDS_COLOUR);
}
