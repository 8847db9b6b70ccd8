/*
 * Sets up one flash as a coloured quad plus, when a light set is given, an omni light at the same
 * spot.
 */
#include "game/world/c_scene_muzzle_flash_object.h"

#include "game/world/lights/c_scene_light.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"

namespace {

const float LIGHT_RANGE = 5.0f;
const mm_vec3 LIGHT_COLOR = {0.6f, 0.5f, 0.3f};

} // namespace

void c_scene_muzzle_flash_object::init(mm_context* context, mm_material* material, c_scene_light* light_set)
{
    age = 0;
    quad.init(context, material);
    quad.set_positions(0.0f, 1.0f, -0.25f, 0.25f);
    quad.set_color(0xFFFFFFFFu);
    quad.set_uvs(0.05f, 0.95f, 0.05f, 0.95f);

    if (!light_set)
        return;
    light = light_set->add_omni(context);
    light->volume = false;
    // The caller must set transform before init, as the light copies its position here and is not
    // moved afterwards.
    const mm_vec3& at = transform.position;
    light->position = at;
    light->range = LIGHT_RANGE;
    light->color = LIGHT_COLOR;
    // Square in x and y around the muzzle: at x = 12 the first two bounds are 7 and 17.
    light->bounds[0] = at.x - LIGHT_RANGE;
    light->bounds[1] = at.x + LIGHT_RANGE;
    light->bounds[2] = at.y - LIGHT_RANGE;
    light->bounds[3] = at.y + LIGHT_RANGE;
    light->update_volume();
    if (light->volume_buffer)
        context->queue_update(light->volume_buffer);
}
