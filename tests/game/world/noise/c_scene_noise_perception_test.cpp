// What a guard makes of the step's stimuli: noises by distance from its ear,
// in front or behind; torch spots in front of it in clear view.
#include "game/world/c_scene.h"
#include "game/world/noise/c_scene_noise.h"

#include <gtest/gtest.h>

namespace {

// The feet stand off the origin, so world positions and offsets from the feet give different
// numbers. The rows below hold offsets and add FEET to them.
const mm_vec3 FEET = {10, 0, 0};
const mm_vec3 FACING_PLUS_X = {1, 0, 0};
const mm_vec3 UNTOUCHED = {-7, -7, -7};
// Not zero, so a result that replaced the level instead of adding to it would show. 0.25 is exact
// in a float.
const float START_LEVEL = 0.25f;

// Preset before each call because point and level go in by reference: with nothing heard or
// noticed, both must come back as they were.
struct heard {
    mm_vec3 point = UNTOUCHED;
    float level = START_LEVEL;
};

heard listen_to(const c_scene_noise& noise, const mm_vec3& facing = FACING_PLUS_X)
{
    heard h;
    noise.listen(FEET, facing, c_scene_faction::guards, h.point, h.level);
    return h;
}

// The ear is 1.5 above the feet. A heard noise adds (1 - d²/r²) * strength * 0.4 in front, or *
// 0.2 otherwise. At radius 4 and distance 2 that is (1 - 4/16) * 0.4 = 0.3 per unit of strength.
// Height differences are stretched by 2.4: a shot at floor level is 1.5 below the ear and counts
// as 3.6, so 29.78² + 3.6² = 899.81 is still under 30² = 900, while 29.79 gives 900.40.
TEST(c_scene_noise, a_guard_hears_noises_strictly_within_their_radius_from_its_ear_louder_in_front)
{
    struct row {
        const char* what;
        mm_vec3 position; // relative to the feet
        float radius;
        c_scene_faction faction;
        float strength;
        float added; // 0: not heard
    } rows[] = {
        {"radius 4, 2 in front at ear height", {2, 1.5f, 0}, 4, c_scene_faction::party, 0.5f, 0.3f * 0.5f},
        {"radius 4, 2 behind at ear height", {-2, 1.5f, 0}, 4, c_scene_faction::party, 0.5f, 0.15f * 0.5f},
        {"the guard's own faction", {2, 1.5f, 0}, 4, c_scene_faction::guards, 1.0f, 0},
        {"a bystander's", {2, 1.5f, 0}, 4, c_scene_faction::bystanders, 1.0f, 0},
        {"radius 3 at exactly 3", {3, 1.5f, 0}, 3, c_scene_faction::party, 1.0f, 0},
        {"radius 3 just inside 3", {2.99f, 1.5f, 0}, 3, c_scene_faction::party, 1.0f,
         (1.0f - 2.99f * 2.99f / 9.0f) * 0.4f},
        {"a shot on the same floor 29.78 away", {29.78f, 0, 0}, 30, c_scene_faction::party, 1.0f,
         (1.0f - (29.78f * 29.78f + 3.6f * 3.6f) / 900.0f) * 0.4f},
        {"a shot on the same floor 29.79 away", {29.79f, 0, 0}, 30, c_scene_faction::party, 1.0f, 0},
        {"one above the ear counts 2.4, straight above is not in front", {0, 2.5f, 0}, 3, c_scene_faction::party,
         1.0f, (1.0f - 5.76f / 9.0f) * 0.2f},
        {"depth counts in full", {0, 1.5f, 2}, 3, c_scene_faction::party, 1.0f, (1.0f - 4.0f / 9.0f) * 0.2f},
    };
    for (const row& r : rows) {
        c_scene_noise noise;
        mm_vec3 at = FEET + r.position;
        noise.add_noise(at.x, at.y, at.z, r.radius, r.faction, r.strength);
        heard h = listen_to(noise);
        EXPECT_NEAR(START_LEVEL + r.added, h.level, 1e-5f) << r.what;
        // The point is the noise's own position, not the guard's offset to it. This also tells the
        // shot at 29.78 from silence, since it adds only about 0.000085.
        EXPECT_EQ(r.added > 0 ? at.x : UNTOUCHED.x, h.point.x) << r.what;
    }
}

TEST(c_scene_noise, heard_noises_add_up_and_the_last_one_heard_gives_the_point)
{
    c_scene_noise noise;
    noise.add_noise(12, 1.5f, 0, 4, c_scene_faction::party, 1.0f);
    noise.add_noise(8, 1.5f, 0, 4, c_scene_faction::party, 1.0f);
    // Pushed last but not heard, so the point must stay with the noise at 8, although that one is
    // the quieter of the two heard.
    noise.add_noise(40, 1.5f, 0, 4, c_scene_faction::party, 1.0f); // out of reach
    heard h = listen_to(noise);
    EXPECT_NEAR(START_LEVEL + 0.3f + 0.15f, h.level, 1e-6f);
    EXPECT_EQ(8.0f, h.point.x);

    heard turned = listen_to(noise, {-1, 0, 0});
    EXPECT_NEAR(START_LEVEL + 0.15f + 0.3f, turned.level, 1e-6f) << "facing -x, the noise at 8 is in front";
}

// Here the distance runs from the feet to the lit spot, not from the ear: 5 along and 1 up gives
// 25 + 1 = 26 of 8² = 64, so (1 - 26/64) * 0.08 = 0.0475 is added.
TEST(c_scene_noise, a_guard_notices_torch_spots_within_8_in_front_in_clear_view_and_turns_to_the_bearer)
{
    // The bearer is 20 away from the guard, well beyond the reach of 8, so the limit applies to
    // the spot while the point comes from the bearer.
    const mm_vec3 bearer = {30, 2, 0};
    struct row {
        const char* what;
        mm_vec3 lit; // relative to the feet
        c_scene_faction faction;
        bool wall;
        float added; // 0: not noticed
    } rows[] = {
        {"5 in front", {5, 1, 0}, c_scene_faction::party, false, (1.0f - 26.0f / 64.0f) * 0.08f},
        {"5 behind", {-5, 1, 0}, c_scene_faction::party, false, 0},
        {"exactly 8 in front", {8, 0, 0}, c_scene_faction::party, false, 0},
        {"straight above, neither in front nor behind", {0, 3, 0}, c_scene_faction::party, false, 0},
        {"the guard's own faction", {5, 1, 0}, c_scene_faction::guards, false, 0},
        {"a bystander's beam", {5, 1, 0}, c_scene_faction::bystanders, false, 0},
        {"behind a wall", {5, 1, 0}, c_scene_faction::party, true, 0},
    };
    for (const row& r : rows) {
        c_scene scene;
        if (r.wall) {
            mm_transform wall;
            // Halfway between the feet and the spot 5 in front, so it cuts the line of sight.
            wall.position = FEET + mm_vec3{2.5f, 0, 0};
            scene.physics.add_box(0.0f, {0.2f, 3, 3}, wall);
        }
        mm_vec3 at = FEET + r.lit;
        scene.noise.add_torch_spot(bearer.x, bearer.y, bearer.z, at.x, at.y, at.z, r.faction);
        heard h;
        scene.noise.watch_torch_spots(scene.physics, FEET, FACING_PLUS_X, c_scene_faction::guards, h.point, h.level);
        EXPECT_NEAR(START_LEVEL + r.added, h.level, 1e-6f) << r.what;
        EXPECT_EQ(r.added > 0 ? bearer.x : UNTOUCHED.x, h.point.x) << r.what;
    }
}

} // namespace
