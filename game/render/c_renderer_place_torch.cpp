/*
 * Swings a character's torch beam from side to side and carries its glow along, by rewriting the
 * rotation and position of the spot's camera.
 */
#include "game/render/c_renderer_place_torch.h"

#include "game/world/characters/c_scene_character_object.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"

#include <cmath>

void c_renderer_place_torch(mm_context* context, c_scene_character_object* character, bool facing, float sign)
{
    c_scene_light_spot* spot = character->torch_spot;
    if (!spot)
        return;
    const float angle = float(character->anim_clock) * 2.0f * 3.1415927f / 65535.0f;
    const float sway = 0.25f * std::sin(angle);
    // The sway runs from -0.25 to 0.25 radians, so t stays within -0.5 to 0 when facing and 0 to
    // 0.5 otherwise.
    const float t = facing ? sway - 0.25f : sway + 0.25f;
    const float c = std::cos(t);
    const float s = std::sin(t);
    const mm_transform& beam = character->visual.beam_transform;
    for (int row = 0; row < 3; ++row) {
        const mm_vec3& v = beam.rotation.rows[row];
        spot->camera.rotation.rows[row] = {v.x * c + sign * v.z * s, v.y, -v.x * s + sign * v.z * c};
    }
    spot->camera.position = beam.position;
    c_scene_light_omni* glow = character->torch_glow;
    if (!glow)
        return;
    glow->position = beam.position;
    // The box has to be refitted after the move and before the upload is queued.
    glow->update_volume();
    if (glow->volume_buffer)
        context->queue_update(glow->volume_buffer);
}
