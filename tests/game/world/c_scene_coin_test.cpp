// Coins in torch beams: which coins a beam lights, their glint, their collect
// buttons, several torches in one step; and the records' defaults.
#include "game/world/c_scene.h"
#include "game/world/c_scene_coin.h"
#include "game/world/c_scene_sprite.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "tests/game/world/c_world_fixture.h"
#include "platform/system/mm_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// As a field of view this makes the half angle a right angle, so a coin straight above a beam
// along +x sits exactly on the edge.
const float PI = 3.14159265f;

class c_scene_coin_test : public c_world_test {
protected:
    // A torch with the spot a lit torch gets: range 18, field of view 1.
    c_scene_light_spot* add_torch(const mm_vec3& position, const mm_vec3& forward, float fov = 1.0f)
    {
        c_scene_light_spot* spot = scene.lights.add_spot(18.0f, fov, context());
        spot->camera.position = position;
        spot->camera.forward = forward;
        return spot;
    }

    c_scene_coin* add_coin(const mm_vec3& position, bool with_element = false)
    {
        c_scene_coin* coin = scene.coins.add();
        // The new coin is already counted, so the first one gets index 0 and the second 1,
        // matching its place in the array.
        coin->index = int32_t(scene.coins.count()) - 1;
        coin->transform.position = position;
        if (with_element) {
            // The coin holds only a raw pointer. Each box is allocated by itself, so growth of the
            // vector moves the owning pointers and leaves the boxes where they are.
            elements.emplace_back(new c_scene_ui_element_multibox);
            coin->element = elements.back().get();
            // Starts hidden, so a button found showing later was shown by the torch test, as step
            // itself only hides them.
            coin->element->button_bar.is_suppressed = true;
        }
        return coin;
    }

    // One step as the game state runs it: lit flags cleared, buttons of
    // coins whose cooldown ran out hidden, other cooldowns counted down, then
    // the test once per torch in order.
    void step(std::initializer_list<c_scene_light_spot*> torches)
    {
        for (uint32_t i = 0; i < scene.coins.count(); ++i) {
            c_scene_coin& coin = scene.coins[i];
            coin.lit = false;
            // The cooldown is tested before it is counted down: the step that takes it from 1 to 0
            // leaves the button showing, and the next step hides it. A coin without an element
            // still has its cooldown counted down.
            if (coin.element && !coin.cooldown)
                coin.element->button_bar.is_suppressed = true;
            else if (coin.cooldown)
                --coin.cooldown;
        }
        for (c_scene_light_spot* torch : torches)
            c_scene_coin::update_torch_light(scene.coins, *torch, scene.physics);
    }

    c_scene scene;
    std::vector<std::unique_ptr<c_scene_ui_element_multibox>> elements;
};

TEST(c_scene_coin, a_new_coin_and_a_new_sprite_take_their_defaults)
{
    c_scene_coin coin;
    EXPECT_FALSE(coin.lit);
    EXPECT_FALSE(coin.taken);
    EXPECT_EQ(nullptr, coin.element);
    EXPECT_EQ(0, coin.index);
    EXPECT_EQ(0.0f, coin.glint_angle);
    EXPECT_EQ(0.0f, coin.glint_level);
    EXPECT_EQ(0, coin.cooldown);
    EXPECT_EQ(0.0f, coin.transform.position.x);
    EXPECT_EQ(1.0f, coin.transform.rotation.rows[0].x);
    EXPECT_EQ(1.0f, coin.transform.rotation.rows[2].z);

    c_scene_sprite sprite;
    EXPECT_TRUE(sprite.visible);
    EXPECT_EQ(nullptr, sprite.quad);
    EXPECT_EQ(nullptr, sprite.texture);
    EXPECT_EQ(0.0f, sprite.centre.y);
    EXPECT_EQ(1.0f, sprite.radius);
    EXPECT_EQ(1.0f, sprite.transform.rotation.rows[1].y);

    mm_array<c_scene_coin> coins;
    // A constructed transform has 1 on the diagonal of its rotation, which memory that was merely
    // zeroed would not show.
    EXPECT_EQ(1.0f, coins.add()->transform.rotation.rows[0].x) << "coins added to the array are constructed";
}

// The rows fit an angle taken in the x-y plane and a distance taken over x, y and z. With a field
// of view of 1 the limit is 0.5 radians: offset (5, -1.5) lies 0.29 off the beam and is lit, (3,
// 3) lies 0.79 off and is not. Offset (17, 0, 6) is 18.03 away, just past the range of 18. A beam
// along z has no x or y part, and its angle then counts as 0, which is +x.
TEST_F(c_scene_coin_test, a_beam_lights_coins_strictly_within_its_range_and_half_its_field_of_view)
{
    const mm_vec3 torch = {0, 2, 0};
    struct row {
        const char* what;
        mm_vec3 offset;
        mm_vec3 forward;
        float fov;
        bool lit;
    } rows[] = {
        {"ahead", {5, 0, 0}, {1, 0, 0}, 1.0f, true},
        {"ahead and a little below", {5, -1.5f, 0}, {1, 0, 0}, 1.0f, true},
        {"just inside the range", {17.99f, 0, 0}, {1, 0, 0}, 1.0f, true},
        {"exactly at the range", {18, 0, 0}, {1, 0, 0}, 1.0f, false},
        {"at the range counted over all three axes", {17, 0, 6}, {1, 0, 0}, 1.0f, false},
        {"behind", {-5, 0, 0}, {1, 0, 0}, 1.0f, false},
        {"exactly at half the field of view", {0, 5, 0}, {1, 0, 0}, PI, false},
        {"just inside half the field of view", {0.01f, 5, 0}, {1, 0, 0}, PI, true},
        {"outside half the field of view", {3, 3, 0}, {1, 0, 0}, 1.0f, false},
        {"no offset across the floor plane, beam along +x", {0, 0, 5}, {1, 0, 0}, 1.0f, true},
        {"no offset across the floor plane, beam along -x", {0, 0, 5}, {-1, 0, 0}, 1.0f, false},
        {"a beam along z counts as +x", {5, 0, 0}, {0, 0, 1}, 1.0f, true},
        {"a beam along z counts as +x, coin at -x", {-5, 0, 0}, {0, 0, -1}, 1.0f, false},
        {"a beam turned steeply down misses a coin level with the torch", {5, 0, 0}, {0.6f, -0.8f, 0}, 1.0f, false},
        {"a beam turned slightly down still lights it", {5, 0, 0}, {0.96f, -0.28f, 0}, 1.0f, true},
    };
    for (const row& r : rows) {
        c_scene_light_spot* spot = add_torch(torch, r.forward, r.fov);
        c_scene_coin* coin = add_coin(torch + r.offset);
        step({spot});
        EXPECT_EQ(r.lit, coin->lit) << r.what;
        // The coin is read before its array is emptied. Without the clearing here and the removal
        // below, the next row would run with this row's coin and torch still in the scene.
        scene.coins.clear();
        scene.lights.remove_spot(context(), spot);
    }
}

TEST_F(c_scene_coin_test, a_box_between_torch_and_coin_and_a_taken_coin_stay_dark)
{
    mm_transform wall;
    wall.position = {3, 2, 0};
    // The half width of 0.2 makes the wall reach from x 2.8 to 3.2, so it stands before the coin
    // at 5 and behind the one at 2.
    scene.physics.add_box(0.0f, {0.2f, 3, 3}, wall);
    c_scene_light_spot* spot = add_torch({0, 2, 0}, {1, 0, 0});
    c_scene_coin* hidden = add_coin({5, 2, 0});
    c_scene_coin* open = add_coin({2, 2, 0});
    c_scene_coin* taken = add_coin({1, 2, 0});
    // This coin is the nearest to the torch and straight ahead of it, so only the flag can keep it
    // dark.
    taken->taken = true;

    step({spot});
    EXPECT_FALSE(hidden->lit);
    EXPECT_TRUE(open->lit);
    EXPECT_FALSE(taken->lit);
}

TEST_F(c_scene_coin_test, the_glint_rises_as_one_minus_0_99_to_the_steps_lit_with_a_random_scale_and_turn)
{
    c_scene_light_spot* spot = add_torch({0, 2, 0}, {1, 0, 0});
    c_scene_coin* coin = add_coin({5, 2, 0});

    // Seed 1 draws 41, then 18467: the scale takes the first, the turn the second.
    step({spot});
    // One step from a level of 0 gives 1 - 0.99 = 0.01, and the angle advances by the same amount.
    EXPECT_NEAR(0.01f, coin->glint_level, 1e-7f);
    EXPECT_FLOAT_EQ(0.01f, coin->glint_angle);
    // The level gives up to 0.8 of the scale and the random draw up to 0.2: 0.008 + 0.00025 =
    // 0.00825 here.
    float scale = coin->glint_level * 0.8f + 41.0f / 32767.0f * 0.2f;
    // The draw adds at most 0.1 radians to the stored angle: 0.01 + 0.0564 = 0.0664. It goes into
    // the matrix only, since glint_angle is still 0.01 above.
    float turn = 0.01f + 18467.0f / 32767.0f * 0.1f;
    const mm_mat3& rows = coin->transform.rotation;
    // The matrix is a turn about z with every axis scaled alike, its rows being (cos, sin, 0),
    // (-sin, cos, 0) and (0, 0, 1) times the scale.
    EXPECT_FLOAT_EQ(scale * std::cos(turn), rows.rows[0].x);
    EXPECT_FLOAT_EQ(scale * std::sin(turn), rows.rows[0].y);
    EXPECT_FLOAT_EQ(-scale * std::sin(turn), rows.rows[1].x);
    EXPECT_FLOAT_EQ(scale * std::cos(turn), rows.rows[1].y);
    EXPECT_FLOAT_EQ(scale, rows.rows[2].z);
    EXPECT_EQ(0.0f, rows.rows[0].z);
    EXPECT_EQ(5.0f, coin->transform.position.x) << "the glint leaves the position alone";

    // Starts at 2 because the step above was the first. From here the draws are not known one by
    // one, so scale and turn are held to the bounds a draw between 0 and 1 allows.
    for (int n = 2; n <= 200; ++n) {
        step({spot});
        float level = coin->glint_level;
        ASSERT_NEAR(1.0 - std::pow(0.99, n), level, 1e-5) << "after " << n << " steps";
        const mm_vec3& x = coin->transform.rotation.rows[0];
        // The squares of sine and cosine add up to 1, so the length of the first row is the scale
        // alone, whatever the turn.
        float s = std::sqrt(x.x * x.x + x.y * x.y);
        ASSERT_GE(s, 0.8f * level - 1e-6f) << n;
        ASSERT_LE(s, 0.8f * level + 0.2f + 1e-6f) << n;
        float g = std::atan2(x.y, x.x);
        // atan2 answers within half a turn either way, so the stored angle and the differences
        // below are wrapped the same way before they are compared.
        float base = std::remainder(coin->glint_angle, 2.0f * PI);
        ASSERT_GE(std::remainder(g - base, 2.0f * PI), -1e-4f) << n;
        ASSERT_LE(std::remainder(g - base, 2.0f * PI), 0.1f + 1e-4f) << n;
    }
}

TEST_F(c_scene_coin_test, a_coin_out_of_the_beam_loses_its_glint_at_once_but_keeps_its_button_for_the_cooldown)
{
    c_scene_light_spot* spot = add_torch({0, 2, 0}, {1, 0, 0});
    c_scene_coin* coin = add_coin({5, 2, 0}, true);
    step({spot});
    step({spot});
    EXPECT_GT(coin->glint_level, 0.0f);
    EXPECT_FALSE(coin->element->button_bar.is_suppressed);
    // The second step first counted the cooldown down, then found the coin lit and set it to 60
    // again; otherwise this would be 59.
    EXPECT_EQ(60, coin->cooldown);

    spot->camera.forward = {-1, 0, 0};
    step({spot});
    EXPECT_FALSE(coin->lit);
    EXPECT_EQ(0.0f, coin->glint_level);
    EXPECT_FALSE(coin->element->button_bar.is_suppressed);
    EXPECT_EQ(59, coin->cooldown);

    // The step that darkened the coin is counted already. From 59 the cooldown needs 59 more steps
    // to reach 0, and one further step hides the button, which makes 61. The bound of 100 ends the
    // loop if the button never hides.
    int shown = 1;
    while (!coin->element->button_bar.is_suppressed && shown < 100) {
        step({spot});
        ++shown;
    }
    EXPECT_EQ(61, shown) << "steps the button showed after the coin went dark";
    EXPECT_EQ(0, coin->cooldown);
}

TEST_F(c_scene_coin_test, two_torches_in_one_step_test_the_coins_in_turn)
{
    c_scene_light_spot* first = add_torch({0, 2, 0}, {1, 0, 0});
    c_scene_light_spot* second = add_torch({0, 2, 0}, {-1, 0, 0});
    c_scene_coin* ahead_of_first = add_coin({5, 2, 0});
    c_scene_coin* ahead_of_second = add_coin({-5, 2, 0});

    for (int i = 0; i < 3; ++i)
        step({first, second});
    // The first torch's coin glints twice a step; the second torch's coin is
    // put out by the first run of each step before the second lights it.
    EXPECT_NEAR(1.0 - std::pow(0.99, 6), ahead_of_first->glint_level, 1e-6);
    // The angle grows by 0.01 for each lit test: two torch runs in each of three steps count this
    // coin six times.
    EXPECT_FLOAT_EQ(0.06f, ahead_of_first->glint_angle);
    EXPECT_NEAR(0.01f, ahead_of_second->glint_level, 1e-7f);
    // Going dark resets the level but not the angle, so three lit tests add up to 0.03 while the
    // level stands at the 0.01 of a single one.
    EXPECT_FLOAT_EQ(0.03f, ahead_of_second->glint_angle);
    EXPECT_TRUE(ahead_of_second->lit);
}

} // namespace
