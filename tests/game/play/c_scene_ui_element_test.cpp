/*
 * Checks how the elements over the scene fade, lay themselves out and take the pointer. Each test
 * attaches an element, runs a number of ticks with a camera position, and reads back alpha,
 * vertices or posted actions. Alpha is the state most of it hangs on: it moves by 8 a tick,
 * decides whether a bar can be pressed and whether buttons are collected, and lifts the parts of a
 * multibox. Many tests therefore run 32 ticks first, the time from hidden to fully shown.
 */
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_button_bar.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_emoticon.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_status.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "tests/game/play/c_scene_ui_fixture.h"

#include <cmath>
#include <vector>

namespace {

using c_scene_ui_element_test = c_scene_ui_test;

// A segment along z through (x, y).
mm_segment ray_through(float x, float y)
{
    // Runs from z -10 to z 10, so it passes through elements standing at z 0 and its nearest
    // distance to them depends on x and y alone.
    return {{x, y, -10.0f}, {x, y, 10.0f}};
}

TEST_F(c_scene_ui_element_test, fading_moves_by_eight_and_takes_thirty_two_ticks)
{
    const struct {
        // Both ends clamp instead of wrapping in the byte: 7 fades out to 0 rather than 255, and
        // 255 fades in to 255 rather than 7. The neighbours 8 and 9, and 246 and 247, sit on
        // either side of the points where clamping starts.
        uint8_t from, in, out;
    } cases[] = {{0, 8, 0}, {7, 15, 0}, {8, 16, 0}, {9, 17, 1}, {246, 254, 238}, {247, 255, 239}, {255, 255, 247}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.from));
        EXPECT_EQ(c.in, c_scene_ui_element::fade_in(c.from));
        EXPECT_EQ(c.out, c_scene_ui_element::fade_out(c.from));
    }

    c_scene_ui_element_emoticon emoticon;
    emoticon.attach(&context, &layer.resources);
    // 31 ticks give 31 x 8 = 248, and the next one would give 256, which is held at 255. That is
    // why a full fade takes 32 ticks.
    tick(emoticon, 31);
    EXPECT_EQ(248, emoticon.box.alpha);
    tick(emoticon, 1);
    EXPECT_EQ(255, emoticon.box.alpha);
    tick(emoticon, 1, {}, true);
    EXPECT_EQ(247, emoticon.box.alpha) << "hide all fades it out";
    // Finishing fades the element out just as hiding all does. From 247 it needs 31 ticks, so 40
    // also checks that it then rests at 0.
    emoticon.is_finished = true;
    tick(emoticon, 40);
    EXPECT_EQ(0, emoticon.box.alpha);
}

TEST_F(c_scene_ui_element_test, the_bubble_box_is_a_rectangle_over_a_downward_tip)
{
    c_scene_ui_box box;
    box.init(&context, &layer.resources.color_material);
    box.set_size(&context, 3.0f, 2.0f);
    // Building the shape and then sizing it must come to a single upload.
    EXPECT_EQ(1u, uploads_of(box.shape.buffer));
    // Corners 0 to 3 run clockwise from the top left, and 4 to 6 form the tip. The rectangle's
    // lower edge stays at y 0, so a taller box grows upward and the tip keeps pointing at the
    // anchor.
    const float want[7][2] = {{-1.5f, 2.0f}, {1.5f, 2.0f}, {1.5f, 0.0f}, {-1.5f, 0.0f},
                              {-0.15f, 0.0f}, {0.15f, 0.0f}, {0.0f, -0.15f}};
    for (uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const mm_vec3 p = vertex_position(box.shape.buffer, i);
        EXPECT_FLOAT_EQ(want[i][0], p.x);
        EXPECT_FLOAT_EQ(want[i][1], p.y);
        EXPECT_EQ(0.0f, p.z);
        EXPECT_EQ(0xa0000000u, vertex_color(box.shape, i));
    }
    const uint16_t* indices = box.shape.buffer->indices.data();
    // Two triangles for the rectangle and one for the tip. With x to the right and y up, all three
    // wind counterclockwise, and a changed index order could turn one of them the other way.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 2, 0, 3, 4, 6, 5}), std::vector<uint16_t>(indices, indices + 9));
}

TEST_F(c_scene_ui_element_test, a_status_shows_its_text_for_120_ticks)
{
    c_scene_ui_element_status status;
    status.attach(&context, &layer.resources);
    EXPECT_FLOAT_EQ(12.0f, status.box.width);
    EXPECT_FLOAT_EQ(0.125f, status.text.line_height) << "the bold font's line height x 0.0125";

    status.set_text(&context, mm_string("<1>Who <2>goes there?"));
    EXPECT_EQ(120, status.timer);
    // The box is sized from the measured text plus a fixed margin, 0.15 across and 0.1 in height,
    // so it replaces the width of 12 the status starts with.
    EXPECT_FLOAT_EQ(status.text.width + 0.15f, status.box.width);
    EXPECT_FLOAT_EQ(status.text.height + 0.1f, status.box.height);
    // Starts with one entry for the state before any tick, so alpha[t] is the value after tick t.
    std::vector<int> alpha(1, 0);
    for (int t = 1; t <= 160; ++t) {
        tick(status, 1);
        alpha.push_back(status.box.alpha);
    }
    EXPECT_EQ(248, alpha[31]);
    EXPECT_EQ(255, alpha[32]) << "fully shown after 32 ticks";
    EXPECT_EQ(255, alpha[119]);
    // The tick that uses up the timer is already the first one to fade. From there 32 ticks are
    // needed, so alpha reaches 0 at tick 151 and stays there up to 160.
    EXPECT_EQ(247, alpha[120]) << "fading from tick 120";
    EXPECT_EQ(0, alpha[160]);

    status.set_text(&context, mm_string("Again"));
    tick(status, 40);
    EXPECT_EQ(255, status.box.alpha);
    // An empty text sets the timer to 0 but leaves alpha alone, so the box goes through the usual
    // fade instead of vanishing.
    status.set_text(&context, mm_string(""));
    EXPECT_EQ(0, status.timer);
    tick(status, 1);
    EXPECT_EQ(247, status.box.alpha) << "an empty text fades out at once";
}

TEST_F(c_scene_ui_element_test, a_warning_bar_fills_from_the_left_by_its_level)
{
    c_scene_ui_element_warning_bar bar;
    bar.attach(&context, &layer.resources);
    EXPECT_EQ(0, bar.level);
    EXPECT_EQ(0xff000000u, vertex_color(bar.background));
    // The bar is 0.8 wide and its right edge lies at -0.4 + 0.8 x level / 255: level 51 is a
    // fifth, giving -0.4 + 0.16 = -0.24. The rows begin with 255 because the level starts at 0,
    // and setting the same level again uploads nothing.
    const struct {
        uint8_t level;
        float right;
        float u;
    } cases[] = {{255, 0.4f, 1.0f}, {51, -0.24f, 0.2f}, {0, -0.4f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        const uint32_t before = uploads_of(bar.bar.buffer);
        bar.set_level(&context, c.level);
        EXPECT_EQ(before + 1, uploads_of(bar.bar.buffer));
        const mm_vec3 top_left = vertex_position(bar.bar.buffer, 0);
        const mm_vec3 bottom_right = vertex_position(bar.bar.buffer, 2);
        EXPECT_FLOAT_EQ(-0.4f, top_left.x);
        EXPECT_FLOAT_EQ(0.05f, top_left.y);
        EXPECT_FLOAT_EQ(c.right, bottom_right.x);
        EXPECT_FLOAT_EQ(-0.05f, bottom_right.y);
        float uv[2];
        // Vertex 1 is the top right corner. Its u shrinks along with the width, so a lower level
        // cuts the texture off instead of squeezing it.
        memcpy(uv, mm_vertex_attribute(bar.bar.buffer->vertices, 1, MM_ATTRIBUTE_COORD0), sizeof uv);
        EXPECT_FLOAT_EQ(c.u, uv[0]);
        EXPECT_FLOAT_EQ(1.0f, uv[1]);
        EXPECT_EQ(0xffffffffu, vertex_color(bar.bar, 2));

        bar.set_level(&context, c.level);
        EXPECT_EQ(before + 1, uploads_of(bar.bar.buffer)) << "an unchanged level queues nothing";
    }
}

TEST_F(c_scene_ui_element_test, a_cover_marker_shows_near_the_camera_and_dims_while_occupied)
{
    // The marker stands at (0, 0, 0); the camera moves.
    const struct {
        // A marker shows while the camera is level with it or up to 3 above, and within 5 sideways
        // along x. Depth does not count: the first row is 9 away along z and still shows.
        const char* name;
        mm_vec3 camera;
        bool shown;
    } cases[] = {
        {"level", {0.0f, 0.0f, -9.0f}, true},         {"3 below the camera", {0.0f, 3.0f, 0.0f}, true},
        {"3.1 below", {0.0f, 3.1f, 0.0f}, false},     {"above the camera", {0.0f, -0.1f, 0.0f}, false},
        {"5 sideways", {-5.0f, 0.0f, 0.0f}, true},    {"beyond 5", {5.01f, 0.0f, 0.0f}, false},
        {"hidden by all", {0.0f, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c_scene_ui_element_button_cover cover;
        cover.attach(&context, &layer.resources);
        // The row is recognised by its name and is the only one that passes the hide flag. Its
        // camera stands at the marker itself, so nothing but the flag can keep it hidden.
        tick(cover, 32, c.camera, std::string(c.name) == "hidden by all");
        EXPECT_EQ(c.shown ? 255 : 0, cover.alpha);
        const mm_vec3 corner = vertex_position(cover.quad.buffer, 1);
        // The quad grows with alpha: corner 1 lies at 0.25 when fully shown and at 0 when hidden,
        // where the quad has no width left.
        EXPECT_FLOAT_EQ(c.shown ? 0.25f : 0.0f, corner.x) << "0.5 units across at full alpha";
        EXPECT_EQ(0xffffffffu, vertex_color(cover.quad));
    }

    c_scene_ui_element_button_cover cover;
    cover.attach(&context, &layer.resources);
    tick(cover, 32);
    cover.is_occupied = true;
    tick(cover, 40);
    // Occupied markers dim by the usual 8 a tick and stop at 167, which is 11 steps below 255. The
    // remaining ticks of the 40 check that it holds there. In the colour, alpha is the top byte:
    // 167 is 0xa7.
    EXPECT_EQ(167, cover.alpha);
    EXPECT_EQ(0xa7ffffffu, vertex_color(cover.quad));
    cover.is_occupied = false;
    // No longer occupied, but 3.5 below the camera and so past the limit of 3: the marker goes on
    // from 167 down to 0 instead of brightening.
    tick(cover, 40, {0.0f, 3.5f, 0.0f});
    EXPECT_EQ(0, cover.alpha);
    EXPECT_EQ(0x00ffffffu, vertex_color(cover.quad));
    EXPECT_FLOAT_EQ(0.0f, vertex_position(cover.quad.buffer, 1).x);
}

TEST_F(c_scene_ui_element_test, a_cover_marker_takes_a_release_in_its_box_even_when_hidden)
{
    // The two points have different uses: the first is where the posted order sends the character,
    // the second is where the marker stands before it is raised by 1.
    c_scene_ui_element_button_cover* cover =
        layer.add_button_cover(&context, {7.0f, 0.0f, 0.0f}, {7.0f, 1.0f, 0.0f});
    EXPECT_EQ(2.0f, cover->transform.position.y) << "raised by 1";
    EXPECT_EQ(0, cover->alpha);
    mm_owning_list<c_scene_ui_action> actions;
    // A press is not taken even straight through the centre. The marker reacts to the release
    // alone.
    EXPECT_FALSE(cover->on_pointer_down(&context, &layer.resources, ray_through(7.0f, 2.0f), actions));
    // 0.55 from the centre along x misses, while 0.45 further down hits, which puts the side of
    // the box between the two.
    EXPECT_FALSE(cover->on_pointer_up(&context, &layer.resources, ray_through(7.55f, 2.0f), actions));
    EXPECT_FALSE(cover->on_pointer_up(&context, &layer.resources, {{7.0f, 2.0f, -5.0f}, {7.0f, 2.0f, -0.2f}},
                                      actions))
        << "both ends beyond the same face";
    EXPECT_EQ(0u, actions.count());

    EXPECT_TRUE(cover->on_pointer_up(&context, &layer.resources, ray_through(7.45f, 1.6f), actions));
    ASSERT_EQ(1u, actions.count());
    EXPECT_EQ(0, actions.head()->payload->type);
    EXPECT_EQ(7.0f, actions.head()->payload->position.x);
    // The order carries the first point, at y 0, and not the height 2 of the marker that was hit.
    EXPECT_EQ(0.0f, actions.head()->payload->position.y);
    EXPECT_EQ(20, cover->highlight_timer);
    EXPECT_EQ(0xff00ffffu, vertex_color(cover->quad));
    EXPECT_TRUE(cover->on_pointer_up(&context, &layer.resources, {{7.0f, 2.0f, 0.0f}, {7.0f, 2.0f, -5.0f}},
                                     actions))
        << "a start inside the box";

    mm_array<c_scene_ui_focus_entry> focus;
    cover->collect_buttons(focus);
    EXPECT_EQ(0u, focus.count()) << "collected only when fully shown";
    // These 32 ticks do two things: they bring alpha from 0 to 255, which collecting requires, and
    // they outlast the 20 ticks of tint.
    tick(*cover, 32, {7.0f, 2.0f, -5.0f});
    EXPECT_EQ(0xffffffffu, vertex_color(cover->quad)) << "the tint ends after 20 ticks";
    cover->collect_buttons(focus);
    ASSERT_EQ(1u, focus.count());
    EXPECT_EQ(cover, focus[0].cover);
    EXPECT_EQ(nullptr, focus[0].button);
    // The focus point lies half a unit below the marker's centre: 2 - 0.5 = 1.5.
    EXPECT_EQ(1.5f, focus[0].position.y);
}

// Shares one bar, one camera and one action list among the tests below. Each test starts with fill
// and then ticks until the bar is fully shown, since presses are refused before that.
class c_scene_ui_button_bar_test : public c_scene_ui_test {
protected:
    // A bar anchored at (0, 2, 0) holding n trigger buttons with ids 1..n.
    void fill(int n)
    {
        bar.attach(&context, &layer.resources);
        // Buttons are appended, so a test that calls fill again has to empty the bar first. The
        // number given to each fake trigger later tells from a posted action which button sent it.
        for (int i = 1; i <= n; ++i)
            bar.add_button(new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                         fake<c_scene_position_trigger>(i), {}, 2.0f));
    }
    // Counts from 1, in the order the buttons were added: button(3) follows next twice from the
    // head. The number must lie between 1 and the count of buttons in the bar.
    c_scene_ui_button* button(int i)
    {
        auto* node = bar.buttons.head();
        while (--i > 0)
            node = node->next;
        return node->payload;
    }

    c_scene_ui_element_button_bar bar;
    // One unit below the anchor's height and straight in front of it, well inside the range in
    // which the bar shows.
    const mm_vec3 camera = {0.0f, 1.0f, -8.0f};
    mm_owning_list<c_scene_ui_action> actions;
};

TEST_F(c_scene_ui_button_bar_test, buttons_sit_in_unit_cells_centred_on_the_anchor)
{
    // Cells are one unit wide, and the row is centred by starting (count - 1) / 2 to the left:
    // three buttons start at -1, two at -0.5.
    const struct {
        int count;
        std::vector<float> x;
    } cases[] = {{1, {0.0f}}, {2, {-0.5f, 0.5f}}, {3, {-1.0f, 0.0f, 1.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        bar.buttons.delete_all();
        bar.available_count = 0;
        fill(c.count);
        tick(bar, 32, camera);
        EXPECT_EQ(255, bar.box.alpha);
        EXPECT_FLOAT_EQ(float(c.count), bar.box.width);
        mm_array<c_scene_ui_focus_entry> focus;
        bar.collect_buttons(focus);
        ASSERT_EQ(c.x.size(), focus.count());
        for (uint32_t i = 0; i < focus.count(); ++i) {
            EXPECT_EQ(button(int(i) + 1), focus[i].button);
            EXPECT_FLOAT_EQ(c.x[i], focus[i].position.x);
            // The focus point lies on the anchor's height, while the pointer tests below aim at
            // the button centres half a unit higher, at y 2.5.
            EXPECT_FLOAT_EQ(2.0f, focus[i].position.y);
        }
    }
    // No tick runs after this, so alpha is still 255. The flag has to stop the collecting by
    // itself, before any fading.
    bar.is_suppressed = true;
    mm_array<c_scene_ui_focus_entry> focus;
    bar.collect_buttons(focus);
    EXPECT_EQ(0u, focus.count()) << "a suppressed bar offers nothing";
}

TEST_F(c_scene_ui_button_bar_test, the_bar_shows_only_near_the_camera)
{
    fill(1);
    // The sideways limit is on the squared distance, so the camera is put exactly at the root of
    // 28. nextafterf then moves it by the smallest step a float allows to land just outside. The 8
    // units of depth do not count, as their square alone would pass 28.
    const float side = sqrtf(28.0f);
    const struct {
        const char* name;
        mm_vec3 camera;
        bool shown;
    } cases[] = {
        {"1.5 above", {0.0f, 0.5f, -8.0f}, true},  {"1.6 above", {0.0f, 0.4f, -8.0f}, false},
        {"2.5 below", {0.0f, 4.5f, -8.0f}, true},  {"2.6 below", {0.0f, 4.6f, -8.0f}, false},
        {"d^2 = 28", {side, 2.0f, -8.0f}, true}, {"d^2 past 28", {nextafterf(side, 9.0f), 2.0f, -8.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from hidden, so a bar left shown by the row before cannot pass for a
        // shown one.
        bar.box.alpha = 0;
        tick(bar, 32, c.camera);
        EXPECT_EQ(c.shown ? 255 : 0, bar.box.alpha);
    }
}

TEST_F(c_scene_ui_button_bar_test, the_button_nearest_the_ray_within_075_is_pressed)
{
    fill(3); // centres at x -1, 0, 1 and y 2.5
    tick(bar, 31, camera);
    // After 31 ticks alpha is 248, which looks nearly solid but does not take a press yet.
    EXPECT_FALSE(bar.on_pointer_down(&context, &layer.resources, ray_through(0.0f, 2.5f), actions))
        << "no pick below alpha 255";
    tick(bar, 1, camera);

    // The distance from the ray to a button's centre must stay under 0.75, and the nearest centre
    // wins. At x 0.3 buttons 2 and 3 are both in reach, 0.3 and 0.7 away, and 2 is taken. At y
    // 3.24 the distance is 0.74, at 3.26 it is 0.76 and nothing is pressed.
    const struct {
        float x, y;
        int pressed; // 0: none
    } cases[] = {{0.3f, 2.5f, 2}, {0.6f, 2.5f, 3}, {-0.45f, 2.5f, 2}, {-0.55f, 2.5f, 1},
                 {0.0f, 3.24f, 2}, {0.0f, 3.26f, 0}, {1.74f, 2.5f, 3}, {1.76f, 2.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(c.pressed != 0, bar.on_pointer_down(&context, &layer.resources, ray_through(c.x, c.y), actions));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(i == c.pressed, button(i)->is_pressed) << i;
            // Cleared by hand because no release follows here, and a leftover flag would spoil the
            // check of the next row.
            button(i)->is_pressed = false;
        }
    }
    // A segment that ends before the button measures from its end.
    EXPECT_FALSE(bar.on_pointer_down(&context, &layer.resources, {{0.0f, 2.5f, -10.0f}, {0.0f, 2.5f, -1.0f}},
                                     actions));
    EXPECT_EQ(0u, actions.count()) << "a press posts nothing for ordinary buttons";

    // The release acts for the pressed button wherever it happens.
    EXPECT_FALSE(bar.on_pointer_up(&context, &layer.resources, ray_through(0.0f, 2.5f), actions));
    bar.on_pointer_down(&context, &layer.resources, ray_through(1.0f, 2.5f), actions);
    // Released far from every button. The trigger numbered 3 in the posted action shows that the
    // pressed button decides, not the place of the release.
    EXPECT_TRUE(bar.on_pointer_up(&context, &layer.resources, ray_through(-30.0f, 9.0f), actions));
    ASSERT_EQ(1u, actions.count());
    EXPECT_EQ(fake<c_scene_position_trigger>(3), actions.head()->payload->trigger);
}

TEST_F(c_scene_ui_button_bar_test, a_press_on_a_shown_button_ends_on_its_release_while_the_bar_fades)
{
    // The camera drifting away between press and release: one step of
    // fading still posts the order; a bar faded out drops the press, and
    // either way the release is taken (it gives no move order).
    fill(1);
    tick(bar, 32, camera);
    const mm_vec3 away = {20.0f, 1.0f, -8.0f};
    // Starting from 255, one tick leaves 247 and 31 ticks leave 7, and both still post. The 32nd
    // brings alpha to 0, and the press is dropped.
    const struct {
        int fade_ticks;
        uint32_t posted;
    } cases[] = {{1, 1}, {31, 1}, {32, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade_ticks);
        actions.delete_all();
        // Brings the bar back to full from whatever the last row left, at worst from 0. Without it
        // the press on the next line would be refused.
        tick(bar, 32, camera);
        ASSERT_TRUE(bar.on_pointer_down(&context, &layer.resources, ray_through(0.0f, 2.5f), actions));
        tick(bar, c.fade_ticks, away);
        EXPECT_TRUE(bar.on_pointer_up(&context, &layer.resources, ray_through(0.0f, 2.5f), actions));
        EXPECT_EQ(c.posted, actions.count());
        // The flag is cleared even when nothing is posted, so a dropped press cannot fire on a
        // later release.
        EXPECT_FALSE(button(1)->is_pressed);
    }
}

TEST_F(c_scene_ui_button_bar_test, a_bar_without_available_buttons_fades_out_and_takes_nothing)
{
    fill(2);
    tick(bar, 32, camera);
    // Leaves a press standing on a button that is about to become unavailable. The release further
    // down must neither be taken nor post anything for it.
    button(1)->is_pressed = true;
    for (int i = 1; i <= 2; ++i) {
        button(i)->is_bound = true;
        button(i)->character_type = 4;
    }
    tick(bar, 1, camera);
    // The tick that finds no available button also takes the first step of the fade, although the
    // camera is still in range.
    EXPECT_EQ(247, bar.box.alpha);
    EXPECT_EQ(0, bar.available_count);
    tick(bar, 31, camera);
    EXPECT_EQ(0, bar.box.alpha);
    EXPECT_FALSE(bar.on_pointer_down(&context, &layer.resources, ray_through(-0.5f, 2.5f), actions));
    // Differs from the bar that faded with distance in the test above: there the button was still
    // available and the release was taken, here it is passed on.
    EXPECT_FALSE(bar.on_pointer_up(&context, &layer.resources, ray_through(-0.5f, 2.5f), actions));
    mm_array<c_scene_ui_focus_entry> focus;
    bar.collect_buttons(focus);
    EXPECT_EQ(0u, focus.count());
    EXPECT_EQ(0u, actions.count());
}

TEST_F(c_scene_ui_element_test, a_multibox_stacks_its_parts_by_what_shows)
{
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(&layer.resources, box->resources);
    // The button bar always stands 2 above the box. The emoticon moves up by 1.2 when the bar
    // shows, and the status by 1.2 for each of the two that shows: 4.0, 5.2 or 6.4. An alpha of 8,
    // a single tick of fading in, already counts as showing.
    const struct {
        uint8_t emoticon, bar;
        float status_y, emoticon_y;
    } cases[] = {{0, 0, 4.0f, 4.0f}, {8, 0, 5.2f, 4.0f}, {0, 8, 5.2f, 5.2f}, {255, 255, 6.4f, 5.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.emoticon) << " " << int(c.bar));
        box->emoticon.box.alpha = c.emoticon;
        box->button_bar.box.alpha = c.bar;
        // Has to come after the alphas are set, because the heights are worked out from them
        // during this call.
        box->set_position(1.0f, 2.0f, 3.0f);
        EXPECT_EQ(2.0f, box->transform.position.y);
        EXPECT_FLOAT_EQ(4.0f, box->button_bar.transform.position.y);
        EXPECT_FLOAT_EQ(c.status_y, box->status.transform.position.y);
        EXPECT_FLOAT_EQ(c.emoticon_y, box->emoticon.transform.position.y);
        EXPECT_EQ(1.0f, box->status.transform.position.x);
        EXPECT_EQ(3.0f, box->emoticon.transform.position.z);
    }
}

TEST_F(c_scene_ui_element_test, a_multibox_shows_its_alert_icon_for_its_timer_and_its_bar_while_it_has_buttons)
{
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {0.0f, 0.0f, 0.0f});
    const mm_vec3 camera = {0.0f, 1.0f, -8.0f};
    box->emoticon.icon.material = icon(c_scene_ui_resources::ICON_EXCLAMATION);
    box->is_emoticon_shown = true;
    // The timer counts from the first tick, fading in included: 32 ticks to full and 8 more make
    // 40. The last of those clears the flag and already fades by one step, hence 247.
    box->emoticon_timer = 40;
    tick(*box, 32, camera);
    EXPECT_EQ(255, box->emoticon.box.alpha);
    EXPECT_EQ(0, box->button_bar.box.alpha) << "no buttons";
    tick(*box, 8, camera);
    EXPECT_FALSE(box->is_emoticon_shown);
    EXPECT_EQ(0, box->emoticon_timer);
    EXPECT_EQ(247, box->emoticon.box.alpha);

    box->button_bar.add_button(new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                             fake<c_scene_position_trigger>(1), {}, 2.0f));
    tick(*box, 32, camera);
    EXPECT_EQ(255, box->button_bar.box.alpha);
    EXPECT_FALSE(box->is_done());
    mm_owning_list<c_scene_ui_action> actions;
    // The multibox passes the pointer on to its bar, which stands at y 2, so a ray at 2.5 meets
    // the centre of its single button.
    EXPECT_TRUE(box->on_pointer_down(&context, &layer.resources, ray_through(0.0f, 2.5f), actions));
    EXPECT_TRUE(box->on_pointer_up(&context, &layer.resources, ray_through(0.0f, 2.5f), actions));
    EXPECT_EQ(1u, actions.count());
    mm_array<c_scene_ui_focus_entry> focus;
    box->collect_buttons(focus);
    EXPECT_EQ(1u, focus.count());

    // Buttons remain and the camera is near, so the flag alone turns the bar towards fading out.
    box->button_bar.is_suppressed = true;
    tick(*box, 1, camera);
    EXPECT_EQ(247, box->button_bar.box.alpha);
}

// A point of interest's marker is placed once, and its bar shows only once
// the camera comes near: a text set before then goes up with the bar.
TEST_F(c_scene_ui_element_test, a_placed_multibox_lifts_its_words_over_a_bar_that_comes_to_show)
{
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {0.0f, 0.0f, 0.0f});
    box->button_bar.add_button(new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                             fake<c_scene_position_trigger>(1), {}, 2.0f));
    box->status.set_text(&context, "Locked");
    // 20 units to the side is too far for the bar, yet the status shows at any distance. With no
    // bar to clear, the words stay at the bar's own height of 2.
    tick(*box, 32, {20.0f, 2.0f, -17.0f});
    EXPECT_EQ(0, box->button_bar.box.alpha);
    EXPECT_EQ(255, box->status.box.alpha);
    EXPECT_FLOAT_EQ(2.0f, box->status.transform.position.y);
    // set_position is not called again, so the tick itself has to lay out the parts. It does so
    // with the bar's new alpha of 8, which lifts the words to 2 + 1.2 = 3.2 in the same tick and
    // keeps them from overlapping the bar.
    tick(*box, 1, {0.0f, 2.0f, -17.0f});
    EXPECT_EQ(8, box->button_bar.box.alpha);
    EXPECT_FLOAT_EQ(3.2f, box->status.transform.position.y) << "over the bar, from the bar's first tick";
    EXPECT_FLOAT_EQ(2.0f, box->button_bar.transform.position.y);
}

} // namespace
