// The game's image and text buttons.
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_push_text.h"
#include "game/ui/c_ui_element_button_toggle_image.h"

#include "tests/engine/ui/mm_ui_widget_fixture.h"
#include "engine/ui/mm_ui_button_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using c_ui_element_button_toggle_image_test = mm_ui_widget_test;
using c_ui_element_button_push_image_test = mm_ui_widget_test;
using c_ui_element_button_push_text_test = mm_ui_widget_test;

// Set as the hot key of the buttons that are driven by keys. HOT_KEY + 1 serves as a key the
// toggle must ignore.
const int HOT_KEY = 82;

// One input and what must hold right after it: the value play returns, the events sent by this
// step alone, and the button's state.
struct button_step {
    mm_ui_step step;
    bool handled;
    std::vector<int> events;
    bool state; // on for the toggle, pressed for the push buttons
};

// Counts the button positions an element offers for focus. The list holds pointers, so its entries
// are given up with delete_all before it goes out of scope, and the count is read before that.
uint32_t collected(mm_ui_element& element)
{
    mm_paged_array<mm_ui_button_position*> list;
    element.collect_buttons(0.0f, 0.0f, 0.0f, 0.0f, &list, nullptr);
    uint32_t n = list.count();
    list.delete_all();
    return n;
}

} // namespace

TEST_F(c_ui_element_button_toggle_image_test, event_sequences)
{
    const int ON = 1;
    const int OFF = 2;
    // The toggle flips on the press. The release that follows is handled but sends nothing, and a
    // second release is not handled because no press is outstanding. At the limit itself the axes
    // differ: x at -0.1 hits, y at 0.1 misses. Key action 1 turns on, 0 turns off and 2 changes
    // nothing; keys and gamepad report false even when they send an event.
    const struct {
        const char* name;
        std::vector<button_step> steps;
    } cases[] = {
        // Drawn 0.1 wide, it is hit up to 0.1 from its centre.
        {"hit area twice the image",
         {{mm_ui_press(0.09f, 0.0f), true, {ON}, true},
          {mm_ui_release(0.09f, 0.0f), true, {}, true},
          {mm_ui_release(0.0f, 0.0f), false, {}, true},
          {mm_ui_press(-0.1f, 0.099f), true, {OFF}, false},
          {mm_ui_press(0.0f, 0.1f), false, {}, false},
          {mm_ui_press(0.1001f, 0.0f), false, {}, false}}},
        {"hot key down turns on, up turns off, only on a change",
         {{mm_ui_key(HOT_KEY, 1), false, {ON}, true},
          {mm_ui_key(HOT_KEY, 1), false, {}, true},
          {mm_ui_key(HOT_KEY, 2), false, {}, true},
          {mm_ui_key(HOT_KEY, 0), false, {OFF}, false},
          {mm_ui_key(HOT_KEY, 0), false, {}, false},
          {mm_ui_key(HOT_KEY + 1, 1), false, {}, false}}},
        {"gamepad press flips",
         {{mm_ui_pad_press(), false, {ON}, true},
          {mm_ui_pad_release(), false, {}, true},
          {mm_ui_pad_press(), false, {OFF}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second material, so that swapped on and off images would be noticed. The toggle keeps
        // its address, so it is declared first and outlives the toggle.
        mm_material on_material;
        c_ui_element_button_toggle_image toggle(0.0f, 0.0f, 0.1f, 0.1f, &context, &material, &on_material, ON, OFF);
        toggle.hot_key = HOT_KEY;
        EXPECT_EQ(&material, toggle.off_image.material);
        EXPECT_EQ(&on_material, toggle.on_image.material);
        // The steps share one toggle, so each starts from the state the last one left. Events are
        // taken after every step, or they would show up in the next step's list.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            EXPECT_EQ(c.steps[i].handled, play(toggle, c.steps[i].step));
            EXPECT_EQ(c.steps[i].events, take_events());
            EXPECT_EQ(c.steps[i].state, toggle.on);
        }
        EXPECT_EQ(1u, collected(toggle));
        EXPECT_EQ(0u, take_updates()) << "the images are never recoloured";
    }
}

TEST_F(c_ui_element_button_push_image_test, event_sequences)
{
    const int PRESS = 5;
    const int CLICK = 6;
    // With hit_scale 2 the 0.2 by 0.1 button reaches 0.2 sideways and 0.1 up or down, so a press
    // at (0.19, -0.099) hits. With hit_scale 1 it reaches 0.1 sideways, so 0.11 misses and 0.1
    // still hits. A repeated hot key down sends nothing, whereas the gamepad sends PRESS again on
    // a second press and CLICK on a release without a press.
    const struct {
        const char* name;
        float hit_scale;
        std::vector<button_step> steps;
    } cases[] = {
        {"a release anywhere clicks",
         2.0f,
         {{mm_ui_press(0.19f, -0.099f), true, {PRESS}, true}, {mm_ui_release(5.0f, 5.0f), true, {CLICK}, false},
          {mm_ui_release(0.0f, 0.0f), false, {}, false}}},
        {"hit area follows hit_scale",
         1.0f,
         {{mm_ui_press(0.11f, 0.0f), false, {}, false}, {mm_ui_press(0.1f, 0.0f), true, {PRESS}, true}}},
        {"hot key", 2.0f,
         {{mm_ui_key(HOT_KEY, 1), false, {PRESS}, true},
          {mm_ui_key(HOT_KEY, 1), false, {}, true},
          {mm_ui_key(HOT_KEY, 0), false, {CLICK}, false},
          {mm_ui_key(HOT_KEY, 0), false, {}, false}}},
        {"gamepad whatever the state",
         2.0f,
         {{mm_ui_pad_release(), false, {CLICK}, false}, {mm_ui_pad_press(), false, {PRESS}, true},
          {mm_ui_pad_press(), false, {PRESS}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c_ui_element_button_push_image button(0.0f, 0.0f, 0.2f, 0.1f, &context, &material, CLICK);
        EXPECT_EQ(0, button.press_event) << "0 unless the owner sets it";
        // The constructor takes only the click event, so the press event is set afterwards, once
        // its default has been checked.
        button.press_event = PRESS;
        button.hot_key = HOT_KEY;
        button.hit_scale = c.hit_scale;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            EXPECT_EQ(c.steps[i].handled, play(button, c.steps[i].step));
            EXPECT_EQ(c.steps[i].events, take_events());
            EXPECT_EQ(c.steps[i].state, button.pressed);
            // The colour must change in the same step as the state: 0xff00ffff while pressed,
            // 0xffffffff otherwise.
            EXPECT_EQ(c.steps[i].state ? 0xff00ffffu : 0xffffffffu, mm_ui_vertex_color(button.quad, 2));
        }
        EXPECT_EQ(1u, collected(button));
    }
}

TEST_F(c_ui_element_button_push_text_test, only_an_enabled_and_available_entry_takes_clicks_and_focus)
{
    // Event 0 is still delivered: an active button's press is expected to yield a list holding one
    // 0, not an empty list.
    const int PRESS = 0;
    const int CLICK = 9;
    struct {
        bool enabled, available;
    } flags[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& f : flags) {
        SCOPED_TRACE(testing::Message() << "enabled " << f.enabled << ", available " << f.available);
        c_ui_element_button_push_text button(0.0f, 0.0f, 0.52f, 0.1f, &context, &material, &font.font, "menu",
                                             PRESS, CLICK);
        button.hot_key = HOT_KEY;
        button.enabled = f.enabled;
        button.available = f.available;
        const bool active = f.enabled && f.available;
        // The press lands on the button's own position, so only the flags can make it fail. A
        // refused press sends no event and leaves the colour at 0xffffffff.
        EXPECT_EQ(active, button.on_mouse_press(&context, &events, 0.0f, 0.0f));
        EXPECT_EQ(active ? (std::vector<int>{PRESS}) : (std::vector<int>{}), take_events());
        EXPECT_EQ(active ? 0xff00ffffu : 0xffffffffu, mm_ui_vertex_color(button.quad, 4));
        // With the flags off, no press was accepted above, so this release is not handled and
        // sends no click.
        EXPECT_EQ(active, button.on_mouse_release(&context, &events, 9.0f, 9.0f)) << "released anywhere";
        EXPECT_EQ(active ? (std::vector<int>{CLICK}) : (std::vector<int>{}), take_events());
        EXPECT_EQ(active ? 1u : 0u, collected(button));
        // Keys and the gamepad act as on a push button whatever the flags.
        button.on_key(&context, &events, HOT_KEY, 1);
        // Up has to follow down, as a hot key acts only on a change. The four events are then
        // taken together, which also checks their order.
        button.on_key(&context, &events, HOT_KEY, 0);
        button.gamepad_press(&context, &events);
        button.gamepad_release(&context, &events);
        EXPECT_EQ((std::vector<int>{PRESS, CLICK, PRESS, CLICK}), take_events());
    }
}

TEST_F(c_ui_element_button_push_text_test, underline_and_label_are_laid_out_at_once)
{
    // Nothing is drawn or updated between construction and the checks, so the constructor itself
    // must have built the underline and the label.
    c_ui_element_button_push_text button(0.0f, 0.0f, 0.52f, 0.1f, &context, &material, &font.font, "menu", 0, 9);
    // From -0.1 to 0.1 at y -0.05, 0.0038 to each side and past each end.
    ASSERT_EQ(8u, button.quad.buffer->vertices.count());
    // Vertices 0 and 7 are opposite corners of the underline, and reading the latter relies on the
    // count of eight asserted above. The left end is -0.1 - 0.0038 = -0.1038, and the upper edge
    // is -0.05 + 0.0038 = -0.0462.
    const mm_vec3 start = mm_vertex_get_vec3(button.quad.buffer->vertices, 0, MM_ATTRIBUTE_POSITION);
    const mm_vec3 end = mm_vertex_get_vec3(button.quad.buffer->vertices, 7, MM_ATTRIBUTE_POSITION);
    EXPECT_FLOAT_EQ(-0.1038f, start.x);
    EXPECT_FLOAT_EQ(0.1038f, end.x);
    EXPECT_FLOAT_EQ(-0.05f + 0.0038f, end.y);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(button.quad, 5));
    EXPECT_EQ(4, button.label.anchor);
    // Four, matching the four letters of "menu".
    EXPECT_EQ(4, button.label.slots[0].batch.count);
    EXPECT_FLOAT_EQ(0.0012f, button.label.slots[0].scale);
}
