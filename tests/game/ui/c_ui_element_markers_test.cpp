// The objective and move-order markers and the blinking image.
#include "game/ui/c_ui_element_blinking_image.h"
#include "game/ui/c_ui_element_move_order.h"
#include "game/ui/c_ui_element_objective.h"

#include "tests/engine/ui/mm_ui_widget_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

const float PI = 3.14159265f;

// A camera at the origin looking along +z with a 90-degree view: a point
// (x, y, z) projects to (x / z / aspect, y / z).
class c_ui_element_marker_test : public mm_ui_widget_test {
protected:
    // The base fixture is set up first, so the field of view and aspect written here are the
    // values the test bodies see.
    void SetUp() override
    {
        mm_ui_widget_test::SetUp();
        camera.fov = PI / 2.0f;
        context.aspect = 1.7778f;
    }

    // The quad's width, from its corners.
    static float quad_width(const mm_quad& quad)
    {
        // The width is read from the vertex buffer, not from a field of the element, so the tests
        // measure the quad that would be drawn. It is signed: vertex 1 has to lie to the right of
        // vertex 0 for a positive result.
        return mm_vertex_get_vec3(quad.buffer->vertices, 1, MM_ATTRIBUTE_POSITION).x -
               mm_vertex_get_vec3(quad.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).x;
    }

    mm_camera_perspective camera;
};

using c_ui_element_objective_test = c_ui_element_marker_test;
using c_ui_element_move_order_test = c_ui_element_marker_test;
using c_ui_element_blinking_image_test = mm_ui_widget_test;

} // namespace

TEST_F(c_ui_element_objective_test, the_marker_keeps_to_the_screen_and_its_label_moves_inwards)
{
    // The gap between the pin and a label beside it is 0.7 of the arrow's width of 0.12, which
    // makes 0.084.
    const float side = 0.12f * 0.7f;
    struct {
        const char* name;
        mm_vec3 goal;
        // Marker positions are in HUD units, where x runs from -aspect to aspect and y from -1 to
        // 1. The aspect therefore cancels out: the goal (5, -5, 10) is expected at (5 / 10, -5 /
        // 10) = (0.5, -0.5).
        float x, y;
        float label_x, label_y; // label_x in label widths / 2 plus side (sign only)
        // Angle 0 is the arrow pointing down, positive turns go to the right, and a goal on screen
        // keeps 0. For a goal off screen the angle follows its direction from the screen's centre:
        // (1, 100) gives pi - atan(1 / 100) = 3.13159. The marker slides along the same line, so
        // at the top limit y = 0.9 its x is 0.9 / 100 = 0.009.
        float target_angle;
    } cases[] = {
        {"centre", {0, 0, 10}, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f},
        {"on screen", {5, -5, 10}, 0.5f, -0.5f, 0.0f, 0.1f, 0.0f},
        // The rectangle: half sizes (aspect - 0.1, 0.85) around (0, 0.05).
        {"far right", {100, 0, 1}, 1.6778f, 0.0f, -1.0f, 0.0f, PI / 2.0f},
        {"far left", {-100, 0, 1}, -1.6778f, 0.0f, 1.0f, 0.0f, -PI / 2.0f},
        // Straight up would be a tie between the two turns: a little to the right.
        {"above", {1, 100, 1}, 0.009f, 0.9f, 0.0f, -0.08f, 3.1315930f},
        {"below", {0, -100, 1}, 0.0f, -0.8f, 0.0f, 0.08f, 0.0f},
        {"just inside the bottom margin", {0, -7.9f, 10}, 0.0f, -0.79f, 0.0f, 0.1f, 0.0f},
        {"just past the side margin", {1.7f, 0, 1}, 1.6778f, 0.0f, -1.0f, 0.0f, PI / 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_material box_material;
        // Each case gets a fresh marker, because the angle is carried from one update to the next
        // and the expected fractions below count from an angle of 0.
        c_ui_element_objective objective(&context, &material, &box_material, &font.font);
        objective.set_text(&context, "go");
        objective.goal = c.goal;
        objective.active = true;
        objective.update_position(&context, camera);
        EXPECT_NEAR(c.x, objective.x, 1e-4f);
        EXPECT_NEAR(c.y, objective.y, 1e-4f);
        // The label's sideways offset depends on its measured width, so the text is set before the
        // update. With label_x = -1 the label's centre lies half its width plus 0.084 left of the
        // pin, which leaves its near edge 0.084 away.
        const float expected_label_x = c.label_x * (objective.label.width / 2.0f + side);
        EXPECT_NEAR(expected_label_x, objective.label_offset.x, 1e-6f);
        EXPECT_NEAR(c.label_y, objective.label_offset.y, 1e-6f);
        EXPECT_NEAR(c.target_angle * 0.1f, objective.angle, 1e-4f) << "a tenth of the way each step";
        objective.update_position(&context, camera);
        // The second step covers a tenth of what is left: 0.1 + 0.9 x 0.1 = 0.19. For a target of
        // pi / 2 the angle goes from 0 to about 0.157 and then to about 0.298.
        EXPECT_NEAR(c.target_angle * 0.19f, objective.angle, 1e-4f);
    }
}

TEST_F(c_ui_element_objective_test, a_long_label_stays_whole_on_screen_wherever_the_goal_is)
{
    // The camera sees x up to 10 x 1.7778 and y up to 10 at depth 10.
    struct {
        const char* name;
        mm_vec3 goal;
        // The goals marked true lie just within the marker's limits, such as -16 / 10 = -1.6
        // against -1.6778 and 8.9 / 10 = 0.89 against 0.9. The pin may not move there, so the
        // label alone has to give way.
        bool on_screen; // the pin then stands at the goal's projection
    } cases[] = {
        {"centre", {0, 0, 10}, true},
        {"near the left edge", {-16.0f, 0, 10}, true},
        {"near the right edge", {16.0f, 0, 10}, true},
        {"near the top edge", {0, 8.9f, 10}, true},
        {"near the bottom edge", {0, -7.9f, 10}, true},
        {"near the top left corner", {-16.0f, 8.9f, 10}, true},
        {"near the bottom right corner", {16.0f, -7.9f, 10}, true},
        {"left of the view", {-100, 0, 10}, false},
        {"right of the view", {100, 3, 10}, false},
        {"above the view", {0, 100, 10}, false},
        {"below the view", {0, -100, 10}, false},
        {"above and right", {60, 100, 10}, false},
        {"above and left", {-60, 100, 10}, false},
        {"below and left", {-25, -100, 10}, false},
        {"below and right, steeply", {10, -100, 10}, false},
    };
    const float aspect = context.aspect;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_material box_material;
        c_ui_element_objective objective(&context, &material, &box_material, &font.font);
        objective.set_text(&context, "Meet the tall woman in her room upstairs past the landing");
        // With a short label the edge cases would pass without any shifting, so the test stops
        // here if the text is too narrow to prove anything.
        ASSERT_GT(objective.label.width, 0.3f) << "a label long enough to reach over an edge";
        objective.goal = c.goal;
        objective.active = true;
        for (int step = 0; step < 3; ++step)
            objective.update_position(&context, camera);
        if (c.on_screen) {
            EXPECT_NEAR(c.goal.x / c.goal.z, objective.x, 1e-4f);
            EXPECT_NEAR(c.goal.y / c.goal.z, objective.y, 1e-4f);
        } else {
            // Off screen the pin is only required to be within the view; its exact place at the
            // edge is checked by the test above.
            EXPECT_LE(std::fabs(objective.x), aspect);
            EXPECT_LE(std::fabs(objective.y), 1.0f);
        }
        // The label offset is relative to the pin, so the box's centre on the screen is the sum of
        // the two. The box is tested rather than the text, since it is the wider of the two by its
        // margin.
        const float cx = objective.x + objective.label_offset.x;
        const float cy = objective.y + objective.label_offset.y;
        const float half_width = quad_width(objective.box) / 2.0f;
        const float half_height = objective.box_height / 2.0f;
        // The box may touch an edge of the view but not cross it; 1e-5 allows for float rounding.
        EXPECT_GE(cx - half_width, -aspect - 1e-5f);
        EXPECT_LE(cx + half_width, aspect + 1e-5f);
        EXPECT_GE(cy - half_height, -1.0f - 1e-5f);
        EXPECT_LE(cy + half_height, 1.0f + 1e-5f);
    }
}

TEST_F(c_ui_element_objective_test, under_a_floor_the_pin_keeps_off_what_it_would_cover_and_stands_beside_it)
{
    // The camera at the origin sees depth 10 at one HUD unit per world unit
    // over 10. The goal is a figure's head at height 1, depth 10; a talk
    // button stands over it or beside it. A floor's underside at height 2.2,
    // its near edge at depth 9, leaves room for the arrow under it, not over
    // the button.
    const float aspect = context.aspect;
    const mm_vec3 eye = camera.position;
    // Dividing by the distance from the eye brings rectangles at different depths onto one plane
    // at distance 1, where they can be compared as seen. The first button, -0.5 to 0.5 by 1.2 to
    // 2.0 at depth 10, becomes -0.05 to 0.05 by 0.12 to 0.20.
    const auto view_of = [&](const c_scene_ui_rect& r) {
        const float d = r.z - eye.z;
        return c_scene_ui_rect {r.left / d, r.right / d, r.bottom / d, r.top / d, 1.0f};
    };
    struct {
        const char* name;
        float goal_x;
        float ceiling_y; // FLT_MAX: none
        c_scene_ui_rect button;
    } cases[] = {
        {"a button over the head, a floor close over it", 0.0f, 2.2f, {-0.5f, 0.5f, 1.2f, 2.0f, 10.0f}},
        {"a button beside the head, a floor close over it", 0.0f, 2.2f, {0.2f, 1.2f, 0.9f, 1.7f, 10.0f}},
        {"a button over a head at the screen's right edge, a floor close over it", 16.0f, 2.2f,
         {15.5f, 16.5f, 1.2f, 2.0f, 10.0f}},
        {"a button over the head, no floor", 0.0f, FLT_MAX, {-0.5f, 0.5f, 1.2f, 2.0f, 10.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_material box_material;
        c_ui_element_objective objective(&context, &material, &box_material, &font.font);
        objective.set_text(&context, "Speak to Lirenne");
        objective.goal = {c.goal_x, 1.0f, 10.0f};
        objective.active = true;
        objective.ceiling = {c.goal_x, c.ceiling_y, 9.0f};
        mm_array<c_scene_ui_rect> kept;
        *kept.add() = c.button;
        for (int step = 0; step < 3; ++step) {
            // The order matters within a step: update_position places the pin from the goal, and
            // keep_clear then moves that placing off the kept rectangles. Repeating the pair shows
            // that the result holds when each step starts from the last one's state.
            objective.update_position(&context, camera);
            objective.keep_clear(kept, camera, aspect);
        }
        // Even the goal at x = 16 projects to 1.6, inside the side limit of 1.6778, so each case
        // here is about a pin at its goal and not one held at the edge.
        ASSERT_TRUE(objective.goal_on_screen);
        const c_scene_ui_rect button = view_of(c.button);
        // Arrow and label are checked one by one, because a single rectangle around both could
        // overlap the button while neither part does.
        for (const c_scene_ui_rect& part : {objective.arrow_area(camera), objective.label_area(camera)}) {
            const c_scene_ui_rect seen = view_of(part);
            // The comparisons are strict, so a part that merely touches the button's edge does not
            // count as covering it.
            EXPECT_FALSE(seen.left < button.right && button.left < seen.right && seen.bottom < button.top &&
                         button.bottom < seen.top)
                << "the pin covers the button: [" << seen.left << ", " << seen.right << "] x [" << seen.bottom
                << ", " << seen.top << "]";
            // The underside at height 2.2 is seen at 2.2 / 9 = 0.244 at its near edge but at 2.2 /
            // 10 = 0.22 over the goal, so 0.22 is the limit.
            if (c.ceiling_y != FLT_MAX) {
                // The underside over the goal, as seen, is the lower line.
                EXPECT_LE(seen.top, c.ceiling_y / 10.0f + 1e-4f) << "the pin rises over the floor's edge";
            }
            // Both sides are scaled to depth 10, so the tolerance of 1e-3 amounts to 1e-4 in HUD
            // units.
            EXPECT_GE(seen.left * 10.0f, -aspect * 10.0f - 1e-3f);
            EXPECT_LE(seen.right * 10.0f, aspect * 10.0f + 1e-3f);
        }
    }
}

TEST_F(c_ui_element_objective_test, off_screen_the_arrow_at_the_edge_keeps_off_words_running_past_it)
{
    // A figure's words at depth 10 run past the screen's right edge, over
    // the lower half of where the arrow to a goal right of the view stands.
    const float aspect = context.aspect;
    const mm_vec3 eye = camera.position;
    mm_material box_material;
    c_ui_element_objective objective(&context, &material, &box_material, &font.font);
    objective.set_text(&context, "Speak to Lirenne");
    objective.goal = {100, 0.5f, 10};
    objective.active = true;
    // This first update only finds out where the arrow stands with nothing in its way; the words
    // are then laid out around that point.
    objective.update_position(&context, camera);
    ASSERT_FALSE(objective.goal_on_screen);
    // The offsets are in HUD units and the factor 10 carries them to depth 10. The goal projects
    // to (10, 0.05), which puts the arrow near (1.678, 0.008), so the words span roughly 1.628 to
    // 1.978 across and -0.092 to 0.028 up.
    const c_scene_ui_rect words = {(objective.x - 0.05f) * 10.0f, (aspect + 0.2f) * 10.0f,
                                   (objective.y - 0.1f) * 10.0f, (objective.y + 0.02f) * 10.0f, 10.0f};
    mm_array<c_scene_ui_rect> kept;
    *kept.add() = words;
    for (int step = 0; step < 3; ++step) {
        objective.update_position(&context, camera);
        objective.keep_clear(kept, camera, aspect);
    }
    const c_scene_ui_rect arrow = objective.arrow_area(camera);
    EXPECT_FALSE(arrow.meets(words, eye)) << "the arrow at (" << objective.x << ", " << objective.y
                                          << ") covers the words";
    // Dodging the words must not push the arrow out through the top or the right edge.
    EXPECT_LE(objective.y + objective.height / 2.0f, 1.0f);
    EXPECT_LE(objective.x + objective.width / 2.0f, aspect);
}

TEST_F(c_ui_element_objective_test, inactive_or_unprojectable_goals_leave_the_marker_alone)
{
    mm_material box_material;
    c_ui_element_objective objective(&context, &material, &box_material, &font.font);
    objective.goal = {100, 0, 1};
    // An active marker would go to x = 1.6778 for this goal. Staying at 0 with no pulse counted
    // shows that an inactive one returns before doing either.
    objective.update_position(&context, camera);
    EXPECT_EQ(0.0f, objective.x);
    EXPECT_EQ(0, objective.pulse_count);

    objective.active = true;
    objective.update_position(&context, camera);
    const float x = objective.x;
    const float angle = objective.angle;
    // In the camera's own plane the projection is not finite.
    objective.goal = {0, 5, 0};
    // With z = 0 the division gives 0 / 0 across and 5 / 0 up. The last good position and angle
    // have to stay, since a NaN in the eased angle would survive every later step.
    objective.update_position(&context, camera);
    EXPECT_EQ(x, objective.x);
    EXPECT_EQ(angle, objective.angle);
    EXPECT_FALSE(std::isnan(objective.label_offset.x));
    EXPECT_EQ(2, objective.pulse_count) << "the arrow keeps pulsing";
    objective.goal = {0, 0, 10};
    // A hundred steps shrink the angle by 0.9 to the power of 100, from about 0.157 to a few
    // millionths, far below the tolerance.
    for (int i = 0; i < 100; ++i)
        objective.update_position(&context, camera);
    EXPECT_NEAR(0.0f, objective.angle, 1e-3f) << "the arrow turns back once the goal projects again";
}

TEST_F(c_ui_element_objective_test, the_arrow_pulses_and_the_box_fits_the_label)
{
    mm_material box_material;
    c_ui_element_objective objective(&context, &material, &box_material, &font.font);
    EXPECT_FLOAT_EQ(0.12f, objective.width);
    // Before any text is set the box has no width, and its black carries an alpha of 0xaa; after
    // set_text the alpha read is 0xff.
    EXPECT_FLOAT_EQ(0.0f, quad_width(objective.box));
    EXPECT_EQ(0xaa000000u, mm_ui_vertex_color(objective.box));
    EXPECT_FLOAT_EQ(0.00192f, objective.label.slots[0].scale);
    EXPECT_FLOAT_EQ(10 * 0.0012f, objective.label.line_height) << "the line height stays at the regular size";

    objective.set_text(&context, "goal");
    // Four glyphs of 4 pixels at scale 0.00192 make 0.03072, and the box adds 0.02 in all around
    // them.
    EXPECT_FLOAT_EQ(4 * 4 * 0.00192f + 0.02f, quad_width(objective.box));
    EXPECT_EQ(0xff000000u, mm_ui_vertex_color(objective.box, 3));

    objective.active = true;
    objective.goal = {0, 0, 10};
    // Updates counted during construction and set_text are taken away here, so the final count
    // covers the three steps alone.
    take_updates();
    for (int step = 1; step <= 3; ++step) {
        objective.update_position(&context, camera);
        // The pulse factor swings between 0.8 and 1.0, so the arrow never exceeds its nominal
        // width. The first step gives 0.12 x 0.905 = 0.1086. The goal straight ahead keeps the
        // angle at 0.
        EXPECT_NEAR(0.12f * (sinf(float(step) / 20.0f) * 0.1f + 0.9f), quad_width(objective.arrow), 1e-6f);
    }
    EXPECT_EQ(3u, take_updates());
}

TEST_F(c_ui_element_move_order_test, fades_in_pulses_and_fades_out_over_its_target)
{
    c_ui_element_move_order marker(&context, &material);
    EXPECT_FLOAT_EQ(0.12f, marker.width);
    marker.target = {0, -5, 10};
    marker.update_position(&context, camera);
    EXPECT_EQ(0.0f, marker.fade) << "inactive: nothing moves";

    marker.active = true;
    float expected_fade = 0.0f;
    for (int step = 1; step <= 40; ++step) {
        marker.update_position(&context, camera);
        // The expected value is summed the same way, step by step and capped at 1: 33 steps reach
        // 0.99 and the 34th is cut from 1.02 to exactly 1.
        expected_fade = std::min(1.0f, expected_fade + 0.03f);
        ASSERT_NEAR(expected_fade, marker.fade, 1e-5f) << "step " << step;
        // The pulse keeps the scale between 0.58 and 0.62, and the fade multiplies it. At step 1
        // the width is 0.12 x 0.601 x 0.03, about 0.0022.
        const float k = sinf(float(step) / 20.0f) * 0.02f + 0.6f;
        ASSERT_NEAR(0.12f * k * expected_fade, quad_width(marker.quad), 1e-5f) << "step " << step;
    }
    EXPECT_EQ(1.0f, marker.fade) << "full after 34 steps";
    EXPECT_FLOAT_EQ(0.0f, marker.x);
    // The target projects to -5 / 10 = -0.5, and the marker floats 0.05 above it.
    EXPECT_FLOAT_EQ(-0.5f + 0.05f, marker.y);

    marker.fading_out = true;
    for (int step = 0; step < 40; ++step)
        marker.update_position(&context, camera);
    // The fade has to stop at exactly 0, because a negative value would turn the quad inside out
    // and make it grow again.
    EXPECT_EQ(0.0f, marker.fade);
    EXPECT_FLOAT_EQ(0.0f, quad_width(marker.quad));
}

TEST_F(c_ui_element_blinking_image_test, the_glow_rises_and_falls_over_sixty_steps)
{
    mm_material glow;
    c_ui_element_blinking_image image(0.73f, 0.58f, 0.15f, 0.15f, &context, &material, &glow);
    EXPECT_EQ(&material, image.image.material);
    EXPECT_EQ(&glow, image.blink.material);
    std::vector<uint32_t> alphas;
    // Sixty-two steps run past one full cycle, so the start of the next rise is covered too.
    for (int step = 0; step < 62; ++step) {
        image.update(&context, 0);
        alphas.push_back(mm_ui_vertex_color(image.blink, 1) >> 24);
        // Only the top byte, the alpha, may change; the glow's colour stays white.
        ASSERT_EQ(0xffffffu, mm_ui_vertex_color(image.blink, 3) & 0xffffffu);
    }
    // The alpha rises by 8 a step to 240 at the thirtieth, then falls by 8 a step: index 58 holds
    // 240 - 29 x 8 = 8, index 59 holds 0, and index 60 starts the next rise at 8.
    EXPECT_EQ(8u, alphas[0]);
    EXPECT_EQ(16u, alphas[1]);
    EXPECT_EQ(240u, alphas[29]);
    EXPECT_EQ(232u, alphas[30]);
    EXPECT_EQ(8u, alphas[58]);
    EXPECT_EQ(0u, alphas[59]);
    EXPECT_EQ(8u, alphas[60]);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(image.image)) << "the image itself is never recoloured";
}
