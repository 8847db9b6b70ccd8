/*
 * Builds a spot light's shadow resources and its frustum, a pyramid with its tip at the camera.
 * Both constructors set the light's values first and then call create_shadow_resources. The shape
 * comes from corners: update_frustum writes it to the buffer in the light's own frame, while
 * is_visible and draw_editor turn and move it into the world. Later changes reach the buffer only
 * when update_frustum runs again.
 */
#include "game/world/lights/c_scene_light_spot.h"

#include "game/world/lights/c_scene_light_local.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/math/mm_transform.h"

#include <cmath>
#include <cstring>

namespace {

// Vertex 0 is the tip and 1 to 4 are the far corners: four side triangles, then two that close the
// far rectangle.
const uint16_t FRUSTUM_TRIANGLES[c_scene_light_spot::FRUSTUM_INDICES] = {0, 1, 2, 0, 2, 3, 0, 3, 4,
                                                                         0, 4, 1, 1, 3, 2, 1, 4, 3};

const uint32_t FAR_RECTANGLE_COLOUR = 0xff7777ff;

} // namespace

c_scene_light_spot::c_scene_light_spot(mm_context* context, float range_, float fov)
    : range(range_), max_range(range_), color{1.0f, 1.0f, 1.0f}, intensity(8.0f)
{
    camera.fov = fov;
    create_shadow_resources(context);
}

c_scene_light_spot::c_scene_light_spot(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
    create_shadow_resources(context);
}

void c_scene_light_spot::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_float(element, "fov", &camera.fov);
    archive.bind_float(element, "range", &range);
    archive.bind_float(element, "max_range", &max_range);
    archive.bind_vec3(element, "color", &color);
    archive.bind_float(element, "intensity", &intensity);
    // The camera keeps rotation and position as separate members, so a temporary carries them:
    // filled beforehand for writing, copied back afterwards for reading.
    mm_transform transform;
    transform.rotation = camera.rotation;
    transform.position = camera.position;
    archive.bind_transform(element, "transform", &transform);
    camera.rotation = transform.rotation;
    camera.position = transform.position;
    archive.bind_bool(element, "volume", &volume);
}

void c_scene_light_spot::create_shadow_resources(mm_context* context)
{
    // A max_range below 1, such as 0, falls back to range before reach() is used.
    if (max_range < 1.0f)
        max_range = range;
    camera.near = 0.2f;
    camera.far = reach();
    shadow_target = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, SHADOW_SIZE, SHADOW_SIZE));
    shadow_frame_buffer = context->queue_load(new mm_frame_buffer(SHADOW_SIZE, SHADOW_SIZE, nullptr, shadow_target));
    frustum_buffer = context->queue_load(new mm_render_buffer(1, FRUSTUM_VERTICES, FRUSTUM_INDICES));
    memcpy(frustum_buffer->indices.data(), FRUSTUM_TRIANGLES, sizeof FRUSTUM_TRIANGLES);
    update_frustum();
}

void c_scene_light_spot::corners(mm_vec3 out[FRUSTUM_VERTICES]) const
{
    const float r = reach();
    // fov is the full angle in radians. At a right angle the half width equals the reach, so a
    // reach of 10 puts corner 1 at (-10, 10, 10).
    const float t = tanf(camera.fov * 0.5f) * r;
    out[0] = {0.0f, 0.0f, 0.0f};
    out[1] = {-t, t, r};
    out[2] = {t, t, r};
    out[3] = {t, -t, r};
    out[4] = {-t, -t, r};
}

void c_scene_light_spot::update_frustum()
{
    if (!frustum_buffer)
        return;
    mm_vec3 local[FRUSTUM_VERTICES];
    corners(local);
    // Format 1 holds the position alone: the vertices are packed floats.
    float* out = reinterpret_cast<float*>(frustum_buffer->vertices.data());
    for (uint32_t i = 0; i < FRUSTUM_VERTICES; ++i) {
        out[3 * i] = local[i].x;
        out[3 * i + 1] = local[i].y;
        out[3 * i + 2] = local[i].z;
    }
}

bool c_scene_light_spot::is_visible(const mm_array<mm_plane>& planes) const
{
    mm_vec3 world[FRUSTUM_VERTICES];
    corners(world);
    for (uint32_t i = 0; i < FRUSTUM_VERTICES; ++i)
        world[i] = camera.position + world[i] * camera.rotation;
    // The spot is hidden only when a single plane has all five corners behind or on it. With
    // normal (1, 0, 0) and d = 3, corners with x up to 3 hide it, but one at 3.1 keeps it visible.
    // A spot outside the volume yet not wholly behind one plane still counts as visible, as does
    // any spot when there are no planes.
    for (uint32_t p = 0; p < planes.count(); ++p) {
        const mm_plane& plane = planes[p];
        uint32_t behind = 0;
        while (behind < FRUSTUM_VERTICES && plane.d >= mm_vec3_dot(plane.normal, world[behind]))
            ++behind;
        if (behind == FRUSTUM_VERTICES)
            return false;
    }
    return true;
}

void c_scene_light_spot::draw_editor(mm_context* context) const
{
    mm_vec3 world[FRUSTUM_VERTICES];
    corners(world);
    for (uint32_t i = 0; i < FRUSTUM_VERTICES; ++i)
        world[i] = camera.position + world[i] * camera.rotation;
    const uint32_t colour = c_scene_light_colour_word(color);
    for (uint32_t i = 1; i < FRUSTUM_VERTICES; ++i)
        context->draw_line(world[0], world[i], colour);
    // i % 4 + 1 closes the loop: 1 to 2, 2 to 3, 3 to 4, 4 to 1.
    for (uint32_t i = 1; i < FRUSTUM_VERTICES; ++i)
        context->draw_line(world[i], world[i % 4 + 1], FAR_RECTANGLE_COLOUR);
}
