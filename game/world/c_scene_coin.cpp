/*
 * Finds the coins a torch beam reaches and makes the lit ones glint. The first pass narrows the
 * untaken coins by range and horizontal angle, so that a ray is cast only for those left. The
 * second pass gives each lit coin a new rotation and scale; it advances by fixed amounts per call,
 * not by elapsed time.
 */
#include "game/world/c_scene_coin.h"

#include "game/world/lights/c_scene_light_spot.h"
#include "game/world/c_scene_physics.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "platform/system/mm_random.h"
#include "engine/math/mm_vec2.h"

#include <cmath>

c_scene_coin::c_scene_coin()
    : lit(false), element(nullptr), taken(false), index(0), glint_angle(0.0f), glint_level(0.0f), cooldown(0)
{
}

namespace {

// The horizontal part of v as a unit vector, (1, 0) when it has none.
mm_vec2 floor_direction(float x, float y)
{
    float length = std::sqrt(x * x + y * y);
    if (length > 0.0f)
        return {x / length, y / length};
    return {1.0f, 0.0f};
}

} // namespace

void c_scene_coin::update_torch_light(mm_array<c_scene_coin>& coins, const c_scene_light_spot& spot,
                                      c_scene_physics& physics)
{
    const mm_camera_perspective& camera = spot.camera;
    // Only horizontal directions are compared, so the beam's pitch does not matter: a coin well
    // above or below it can still count as inside.
    mm_vec2 beam = floor_direction(camera.forward.x, camera.forward.y);
    float range_sq = spot.range * spot.range;
    float half_fov = camera.fov * 0.5f;

    for (uint32_t i = 0; i < coins.count(); ++i) {
        c_scene_coin& coin = coins[i];
        if (coin.taken)
            continue;
        mm_vec3 d = coin.transform.position - camera.position;
        // Written as a negated less-than so that a distance that is not a number is rejected too,
        // as is a coin exactly at the range.
        if (!(mm_vec3_dot(d, d) < range_sq))
            continue;
        mm_vec2 towards = floor_direction(d.x, d.y);
        if (!(std::fabs(towards.signed_angle(beam)) < half_fov))
            continue;
        mm_vec3 hit;
        if (physics.is_ray_blocked(mm_segment{camera.position, coin.transform.position}, &hit))
            continue;
        // Nothing here clears the flag, so a coin keeps glinting after the beam has moved on.
        coin.lit = true;
        if (coin.element) {
            coin.element->button_bar.is_suppressed = false;
            coin.cooldown = BUTTON_COOLDOWN;
        }
    }

    for (uint32_t i = 0; i < coins.count(); ++i) {
        c_scene_coin& coin = coins[i];
        if (!coin.lit) {
            coin.glint_level = 0.0f;
            continue;
        }
        coin.glint_angle += 0.01f;
        // Closes one hundredth of the gap to 1 per call: 0, 0.01, 0.0199, about 0.63 after 100
        // calls, never past 1.
        coin.glint_level = 1.0f - (1.0f - coin.glint_level) * 0.99f;
        float r1 = float(mm_rand()) / float(MM_RAND_MAX);
        float r2 = float(mm_rand()) / float(MM_RAND_MAX);
        // At full level the scale flickers between 0.8 and 1.
        float scale = coin.glint_level * 0.8f + r1 * 0.2f;
        float angle = coin.glint_angle + r2 * 0.1f;
        float c = std::cos(angle) * scale;
        float s = std::sin(angle) * scale;
        // A turn about z with every row of length scale; it replaces whatever rotation the coin
        // had.
        coin.transform.rotation.rows[0] = {c, s, 0.0f};
        coin.transform.rotation.rows[1] = {-s, c, 0.0f};
        coin.transform.rotation.rows[2] = {0.0f, 0.0f, scale};
    }
}
