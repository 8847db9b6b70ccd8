/*
 * Turns the stored noises and torch spots into a rise of a listener's level and a point to attend
 * to. Both methods skip ignored factions, then test the range, and add more the closer the
 * stimulus is. Levels add up over several stimuli, while point keeps the last one that passed, not
 * the strongest.
 */
#include "game/world/noise/c_scene_noise.h"

#include "game/world/c_scene_physics.h"

namespace {

// The ear is this far above the feet; height differences count this many
// times over, so noises from other floors carry less.
const float EAR_HEIGHT = 1.5f;
// Applied before squaring, so one unit of height weighs as much as 2.4 units sideways.
const float HEIGHT_WEIGHT = 2.4f;
const float TORCH_SIGHT_SQ = 64.0f;

bool is_ignored(c_scene_faction source, c_scene_faction listener)
{
    return source == listener || source == c_scene_faction::bystanders;
}

} // namespace

void c_scene_noise::listen(const mm_vec3& position, const mm_vec3& facing, c_scene_faction faction, mm_vec3& point,
                           float& level) const
{
    float listener_along = mm_vec3_dot(facing, position);
    for (uint32_t i = 0; i < events.count(); ++i) {
        const c_scene_noise_event& event = events[i];
        if (is_ignored(event.faction, faction))
            continue;
        float dx = event.position.x - position.x;
        float dy = (event.position.y - position.y - EAR_HEIGHT) * HEIGHT_WEIGHT;
        float dz = event.position.z - position.z;
        float distance_sq = dx * dx + dy * dy + dz * dz;
        // Also rejects a zero radius, which keeps the division below from dividing by zero.
        if (!(event.radius_sq > distance_sq))
            continue;
        // A noise ahead counts double one behind or exactly level with the listener.
        float factor = mm_vec3_dot(facing, event.position) > listener_along ? 0.4f : 0.2f;
        point = event.position;
        // Radius 10, distance 5, ahead, strength 1: (1 - 25 / 100) * 0.4 adds 0.3.
        level += (1.0f - distance_sq / event.radius_sq) * factor * event.strength;
    }
}

void c_scene_noise::watch_torch_spots(c_scene_physics& physics, const mm_vec3& position, const mm_vec3& facing,
                                      c_scene_faction faction, mm_vec3& point, float& level) const
{
    for (uint32_t i = 0; i < torch_spots.count(); ++i) {
        const c_scene_torch_spot& spot = torch_spots[i];
        if (is_ignored(spot.faction, faction))
            continue;
        mm_vec3 d = spot.point - position;
        float distance_sq = mm_vec3_dot(d, d);
        if (!(distance_sq < TORCH_SIGHT_SQ) || !(mm_vec3_dot(facing, d) > 0.0f))
            continue;
        mm_vec3 hit;
        if (physics.is_ray_blocked(mm_segment{position, spot.point}, &hit))
            continue;
        point = spot.source;
        // A spot 4 units away adds (1 - 16 / 64) * 0.08 = 0.06.
        level += (1.0f - distance_sq / TORCH_SIGHT_SQ) * 0.08f;
    }
}
