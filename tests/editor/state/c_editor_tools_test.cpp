// The editor's shared rules called directly: the camera rows, reset, orbit
// and pan, the ground point, the snapped screen-centre point, the whole-step
// drag and the bounded step.
#include "editor/state/c_editor_tools.h"

#include "editor/state/c_editor_view.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An absolute tolerance, fit for values of a few units; checks on lengths of tens of units or on
// points found through the window pass 1e-3 instead.
const float EPSILON = 1e-5f;

void expect_vec3(const mm_vec3& want, const mm_vec3& seen, float tolerance = EPSILON)
{
    EXPECT_NEAR(want.x, seen.x, tolerance);
    EXPECT_NEAR(want.y, seen.y, tolerance);
    EXPECT_NEAR(want.z, seen.z, tolerance);
}

float length(const mm_vec3& v)
{
    return sqrtf(mm_vec3_dot(v, v));
}

class c_editor_tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        mm_context& c = unit.context;
        c.window_width = c.framebuffer_width = 1280;
        c.window_height = c.framebuffer_height = 720;
        c.aspect = 1280.0f / 720.0f;
        c_editor_reset_view(&view);
    }

    mm_unit_context unit;
    c_editor_view view;
};

} // namespace

TEST_F(c_editor_tools, the_reset_view_turns_0_2_both_ways_and_stands_40_back_along_the_view)
{
    // cos 0.2 and sin 0.2 worked into the three rows by hand.
    const float c = 0.98006658f;
    const float s = 0.19866933f;
    EXPECT_FLOAT_EQ(0.2f, view.pitch);
    EXPECT_FLOAT_EQ(0.2f, view.yaw);
    const mm_vec3* rows = view.camera.rotation.rows;
    expect_vec3({c, 0.0f, -s}, rows[0]);
    expect_vec3({s * s, c, c * s}, rows[1]);
    expect_vec3({s * c, -s, c * c}, rows[2]);
    // Row 2 is the viewing direction, so standing 40 back along it puts the origin on the line of
    // sight. The ground point test below relies on that.
    expect_vec3(rows[2] * -40.0f, view.camera.position);
}

TEST_F(c_editor_tools, an_orbit_keeps_the_distance_to_the_pivot_and_stops_the_pitch_at_1_3)
{
    const mm_vec3 pivot = {3.0f, -2.0f, 5.0f};
    const float distance = length(view.camera.position - pivot);
    c_editor_orbit(&view, pivot, 40, 100);
    EXPECT_NEAR(0.2f + 40 * 0.002f, view.yaw, EPSILON);
    EXPECT_NEAR(0.2f + 100 * 0.002f, view.pitch, EPSILON);
    EXPECT_NEAR(distance, length(view.camera.position - pivot), 1e-3f);

    // 100000 pixels would add 200 radians; the pitch stops at 1.3, short of straight up or down at
    // about 1.57. The way back of -200000 pixels stops at -1.3 in the same way.
    c_editor_orbit(&view, pivot, 0, 100000);
    EXPECT_FLOAT_EQ(1.3f, view.pitch);
    c_editor_orbit(&view, pivot, 0, -200000);
    EXPECT_FLOAT_EQ(-1.3f, view.pitch);
    EXPECT_NEAR(distance, length(view.camera.position - pivot), 1e-3f);
}

TEST_F(c_editor_tools, a_pan_moves_0_05_per_pixel_across_and_up_the_view)
{
    const mm_vec3 start = view.camera.position;
    const mm_vec3 up = view.camera.rotation.rows[1];
    const mm_vec3 side = mm_vec3_cross(view.camera.rotation.rows[2], up);
    c_editor_pan(&view, 10, 0);
    expect_vec3(start + side * 0.5f, view.camera.position);
    // The -10 takes back the first 0.5 along the side and the 20 adds 20 * 0.05 = 1 along up, so
    // only the upward part remains.
    c_editor_pan(&view, -10, 20);
    expect_vec3(start + up * 1.0f, view.camera.position);
}

TEST_F(c_editor_tools, the_ground_point_exists_only_for_a_segment_running_toward_plus_z)
{
    struct ground_case {
        const char* name;
        mm_segment segment;
        bool exists;
        mm_vec3 point;
    };
    // These two falls bracket the smallest one that is refused. Both are powers of two, and 1 -
    // 2^-22 is exact in a float, so rounding cannot move a case across the limit.
    const float below_margin = -1.0f / 4194304.0f; // -2^-22
    const float within_margin = -1.0f / 16777216.0f; // -2^-24
    // Rising from z = -10 to 10 meets z = 0 halfway, at (5, 2, 0). The last case rises by only
    // 1e24 from -1e30, so it needs about 1e6 times its length and x would come to 1e44, past the
    // largest float.
    const ground_case cases[] = {
        {"rising", {{0.0f, 0.0f, -10.0f}, {10.0f, 4.0f, 10.0f}}, true, {5.0f, 2.0f, 0.0f}},
        {"flat", {{0.0f, 0.0f, -10.0f}, {10.0f, 0.0f, -10.0f}}, false, {}},
        {"falling past the margin", {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f + below_margin}}, false, {}},
        {"falling within the margin", {{2.0f, 0.0f, 0.0f}, {2.0f, 1.0f, within_margin}}, true, {2.0f, 0.0f, 0.0f}},
        {"starting on the plane", {{3.0f, 4.0f, 0.0f}, {5.0f, 5.0f, 5.0f}}, true, {3.0f, 4.0f, 0.0f}},
        {"crossing beyond float range", {{0.0f, 0.0f, -1e30f}, {1e38f, 0.0f, -1e30f + 1e24f}}, false, {}},
    };
    for (const ground_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused segment must leave the output as it was, which these sevens show.
        const mm_vec3 untouched = {7.0f, 7.0f, 7.0f};
        mm_vec3 point = untouched;
        EXPECT_EQ(c.exists, c_editor_segment_ground_point(c.segment, &point));
        expect_vec3(c.exists ? c.point : untouched, point);
    }
}

TEST_F(c_editor_tools, the_screen_centre_point_is_snapped_to_the_step_or_is_the_origin)
{
    // In steps of 0.5 the parts are 4.8, 2.26 and -1.4 steps, which round to 5, 2 and -1.
    const mm_vec3 snapped = c_editor_snap({2.4f, 1.13f, -0.7f}, 0.5f);
    expect_vec3({2.5f, 1.0f, -0.5f}, snapped);

    // The reset view looks at the origin: move it so that it looks at
    // (2.4, 1.13, 0).
    view.camera.position = view.camera.position + mm_vec3{2.4f, 1.13f, 0.0f};
    expect_vec3({2.5f, 1.0f, 0.0f}, c_editor_ground_point(&unit.context, &view, 0.5f));
    mm_vec3 centre;
    ASSERT_TRUE(c_editor_ground_point_at(&unit.context, &view, 640, 360, &centre));
    expect_vec3({2.4f, 1.13f, 0.0f}, centre, 1e-3f);
    // The cursor is in window pixels: a frame buffer twice the window's size
    // (a high-density screen) picks the same point.
    unit.context.framebuffer_width = 2560;
    unit.context.framebuffer_height = 1440;
    ASSERT_TRUE(c_editor_ground_point_at(&unit.context, &view, 640, 360, &centre));
    expect_vec3({2.4f, 1.13f, 0.0f}, centre, 1e-3f);

    // Turned to look back toward -z, the centre has no ground point.
    view.yaw = 3.14159265f;
    view.pitch = 0.0f;
    // Yaw and pitch were written directly, so the rotation rows have to be rebuilt from them
    // before they are used.
    c_editor_set_rotation(&view);
    // Half a turn of yaw makes row 2 point to -z, and from z = -5 that leads away from the plane z
    // = 0.
    view.camera.position = {2.4f, 1.13f, -5.0f};
    expect_vec3({0.0f, 0.0f, 0.0f}, c_editor_ground_point(&unit.context, &view, 0.5f));
}

TEST_F(c_editor_tools, a_drag_moves_in_whole_steps_and_undoes_itself_back_at_the_press_point)
{
    struct drag_case {
        float d; // offset from the press point along x
        float step;
        float change; // what this motion applies
    };
    // One drag, motion after motion: n = floor(d / step + 0.5).
    const drag_case motions[] = {
        {0.4f, 1.0f, 0.0f},  {0.6f, 1.0f, 1.0f},  {2.4f, 1.0f, 1.0f},   {0.0f, 1.0f, -2.0f},
        {-0.5f, 1.0f, 0.0f}, {-0.51f, 1.0f, -1.0f}, {-1.5f, 1.0f, 0.0f}, {-1.51f, 1.0f, -1.0f},
        {0.0f, 1.0f, 2.0f},
    };
    // The counts hold the steps applied so far and carry over from motion to motion; each call
    // returns the new n less the old one. From 2 steps back to d = 0 gives 0 - 2 = -2.
    int counts[3] = {0, 0, 0};
    float total = 0.0f;
    for (const drag_case& m : motions) {
        SCOPED_TRACE(m.d);
        const mm_vec3 change = c_editor_step_change({m.d, 0.0f, 0.0f}, m.step, counts);
        EXPECT_FLOAT_EQ(m.change, change.x);
        EXPECT_FLOAT_EQ(0.0f, change.y);
        total += change.x;
    }
    EXPECT_FLOAT_EQ(0.0f, total);

    // Quarter steps count in quarters; a point far out stays countable.
    int quarter_counts[3] = {0, 0, 0};
    // 5.2 steps round to 5 and -1.6 to -2, giving 1.25 and -0.5; 0.4 rounds to 0.
    expect_vec3({1.25f, -0.5f, 0.0f}, c_editor_step_change({1.3f, -0.4f, 0.1f}, 0.25f, quarter_counts));
    int far_counts[3] = {0, 0, 0};
    // 1e30 in steps of 1/1024 is about 1e33 steps, far more than an int count can hold, so the
    // count has to be limited before it is converted.
    const mm_vec3 far = c_editor_step_change({1e30f, -1e30f, 0.0f}, 1.0f / 1024.0f, far_counts);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
}

TEST_F(c_editor_tools, the_step_halves_and_doubles_within_2_to_the_10)
{
    float step = 1.0f;
    EXPECT_TRUE(c_editor_step_down(&step));
    EXPECT_FLOAT_EQ(0.5f, step);
    EXPECT_TRUE(c_editor_step_up(&step));
    EXPECT_TRUE(c_editor_step_up(&step));
    EXPECT_FLOAT_EQ(2.0f, step);

    float smallest = 1.0f / 1024.0f;
    EXPECT_FALSE(c_editor_step_down(&smallest));
    EXPECT_FLOAT_EQ(1.0f / 1024.0f, smallest);
    float largest = 1024.0f;
    EXPECT_FALSE(c_editor_step_up(&largest));
    EXPECT_FLOAT_EQ(1024.0f, largest);
    // 150 presses either way stay within the bounds.
    float pressed = 1.0f;
    // Unbounded, 150 halvings would reach 2^-150, which a float rounds to zero, and a drag divides
    // by the step.
    for (int i = 0; i < 150; ++i)
        c_editor_step_down(&pressed);
    EXPECT_FLOAT_EQ(1.0f / 1024.0f, pressed);
}
