/*
 * Checks how a push button turns mouse, hot key and gamepad input into a press event and a click
 * event, and what it draws meanwhile. The tests build a 0.4 by 0.2 button on the fixture's
 * context, material and font, feed it input by direct calls or through play(), and drain the
 * posted events with take_events(). The sequence test runs each case on a fresh button, so a
 * step's expectation builds on the earlier steps of its own case.
 */
#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mm_ui_element_button_push_test = mm_ui_widget_test;

const int PRESS_ID = 11;
const int CLICK_ID = 12;
const int HOT_KEY = 65;

// One input and what must hold right after it. The event queue is drained after each step, so
// events lists just what this step posted, in order.
struct expected_step {
    mm_ui_step step;
    // What play() must return: true where the button consumes the input. In the table this is so
    // for mouse steps alone; key and gamepad steps return false even when they post an event.
    bool handled;
    std::vector<int> events;
    bool pressed; // also the face: yellow while pressed, white otherwise
};

} // namespace

// The button spans x from -0.2 to 0.2 and y from -0.1 to 0.1. A point at x = 0.2 counts as a hit
// and one at y = 0.1 does not, so the two axes need different comparisons.
TEST_F(mm_ui_element_button_push_test, hits_are_closed_at_the_sides_and_open_at_top_and_bottom)
{
    mm_ui_element_button_push button(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font, "ok", PRESS_ID,
                                     CLICK_ID);
    struct {
        float x, y;
        bool inside;
    } points[] = {{-0.2f, 0.0f, true}, {0.2f, 0.0f, true}, {0.0f, 0.1f, false}, {0.0f, -0.1f, false},
                  {0.0f, 0.0999f, true}, {0.2001f, 0.0f, false}, {0.2f, -0.0999f, true}};
    // One button serves all points: a hit is pressed and released again, and a miss leaves nothing
    // pressed, so no state carries over to the next point.
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        EXPECT_EQ(p.inside, button.on_mouse_press(&context, &events, p.x, p.y));
        EXPECT_EQ(p.inside, button.on_mouse_release(&context, &events, p.x, p.y));
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(p.inside ? (std::vector<int>{PRESS_ID, CLICK_ID}) : (std::vector<int>{}), take_events());
    }
}

TEST_F(mm_ui_element_button_push_test, event_sequences)
{
    // The second argument of mm_ui_key is 1 for down, 2 for repeat and 0 for up. A hot key that is
    // already down posts nothing more, while a second gamepad press posts PRESS_ID again. In the
    // last case the key release clears the pressed state, so the mouse release that follows finds
    // nothing to end and is not handled.
    const struct {
        const char* name;
        std::vector<expected_step> steps;
    } cases[] = {
        {"click",
         {{mm_ui_press(0.0f, 0.0f), true, {PRESS_ID}, true}, {mm_ui_release(0.1f, 0.05f), true, {CLICK_ID}, false}}},
        {"dragging off cancels the click but takes the release",
         {{mm_ui_press(0.0f, 0.0f), true, {PRESS_ID}, true}, {mm_ui_release(0.5f, 0.0f), true, {}, false}}},
        {"release without a press", {{mm_ui_release(0.0f, 0.0f), false, {}, false}}},
        {"press outside", {{mm_ui_press(0.3f, 0.0f), false, {}, false}}},
        {"hot key held and repeated posts once, never consumed",
         {{mm_ui_key(HOT_KEY, 1), false, {PRESS_ID}, true},
          {mm_ui_key(HOT_KEY, 2), false, {}, true},
          {mm_ui_key(HOT_KEY, 1), false, {}, true},
          {mm_ui_key(HOT_KEY, 0), false, {CLICK_ID}, false},
          {mm_ui_key(HOT_KEY, 0), false, {}, false}}},
        {"other keys", {{mm_ui_key(HOT_KEY + 1, 1), false, {}, false}, {mm_ui_key(0, 1), false, {}, false}}},
        {"gamepad acts whatever the state",
         {{mm_ui_pad_press(), false, {PRESS_ID}, true},
          {mm_ui_pad_press(), false, {PRESS_ID}, true},
          {mm_ui_pad_release(), false, {CLICK_ID}, false},
          {mm_ui_pad_release(), false, {CLICK_ID}, false}}},
        {"a key release ends a mouse press with a click",
         {{mm_ui_press(0.0f, 0.0f), true, {PRESS_ID}, true}, {mm_ui_key(HOT_KEY, 0), false, {CLICK_ID}, false},
          {mm_ui_release(0.0f, 0.0f), false, {}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ui_element_button_push button(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font, "ok", PRESS_ID,
                                         CLICK_ID);
        // Set by hand because the constructor leaves hot_key at 0.
        button.hot_key = HOT_KEY;
        // Drops the uploads made by construction, so that the first step counts only its own.
        take_updates();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const expected_step& s = c.steps[i];
            // Read before play(), which may change it.
            const bool was_pressed = button.pressed;
            EXPECT_EQ(s.handled, play(button, s.step));
            EXPECT_EQ(s.events, take_events());
            EXPECT_EQ(s.pressed, button.pressed);
            // Colours are packed with alpha in the top byte, then blue, green and red, so
            // 0xff00ffff is opaque yellow.
            EXPECT_EQ(s.pressed ? 0xff00ffffu : 0xffffffffu, mm_ui_vertex_color(button.quad, 3));
            // Every change of the face is uploaded.
            if (!s.events.empty() || was_pressed != s.pressed)
                EXPECT_EQ(1u, take_updates());
            else
                EXPECT_EQ(0u, take_updates());
        }
    }
}

TEST_F(mm_ui_element_button_push_test, face_and_label_are_built_and_collected)
{
    mm_ui_element_button_push button(0.5f, -0.25f, 0.4f, 0.2f, &context, &material, &font.font, "ok", PRESS_ID,
                                     CLICK_ID);
    EXPECT_EQ(4, button.anchor);
    EXPECT_TRUE(button.visible);
    EXPECT_EQ(0.5f, button.x);
    EXPECT_EQ(-0.25f, button.y);
    EXPECT_EQ(0, button.hot_key);
    EXPECT_EQ(&material, button.quad.material);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(button.quad));
    // The button sits at (0.5, -0.25), yet its first corner is at (-0.2, 0.1): vertices are
    // relative to the button's own centre.
    EXPECT_FLOAT_EQ(-0.2f, mm_vertex_get_vec3(button.quad.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).x);
    EXPECT_FLOAT_EQ(0.1f, mm_vertex_get_vec3(button.quad.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).y);
    // The label: centred, white, 0.0012 units a pixel, lines up to 100 wide.
    EXPECT_EQ(1, button.label.slot_count);
    EXPECT_EQ(4, button.label.anchor);
    EXPECT_FLOAT_EQ(100.0f, button.label.max_width);
    EXPECT_FLOAT_EQ(10 * 0.0012f, button.label.line_height);
    // Two glyphs of 4 pixels each make the 8.
    EXPECT_FLOAT_EQ(8 * 0.0012f, button.label.width);
    EXPECT_EQ(2, button.label.slots[0].batch.count);

    mm_paged_array<mm_ui_button_position*> list;
    // Four different numbers, so that a swapped pair of coordinates would show.
    button.collect_buttons(1.0f, 2.0f, 3.0f, 4.0f, &list, nullptr);
    ASSERT_EQ(1u, list.count());
    EXPECT_EQ(&button, list[0]->element);
    EXPECT_EQ(1.0f, list[0]->x);
    EXPECT_EQ(2.0f, list[0]->y);
    EXPECT_EQ(3.0f, list[0]->local_x);
    EXPECT_EQ(4.0f, list[0]->local_y);
    // The list holds plain pointers, so the collected records have to be deleted here.
    list.delete_all();
}
