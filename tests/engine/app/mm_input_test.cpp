/*
 * Feeds the input callbacks and the gamepad reader by hand and checks the records they build. The
 * callbacks write to the global record; poll_input then moves its queues and sums into the frame's
 * own record and leaves the global ones empty. Queues are compared as pairs of code and action in
 * order of arrival, which also shows duplicates and gaps. The fixture empties the global record
 * before each test, so counts can be checked as absolute numbers.
 */
#include "engine/app/mm_context.h"
#include "tests/engine/app/mm_fake_window_fixture.h"
#include "engine/app/mm_input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class mm_input_test : public mm_fake_window_fixture {
};

using code_action = std::pair<int, int>;

// Turns the queued event pointers into plain values, so a whole queue can be compared at once. The
// queue itself keeps its events.
std::vector<code_action> events_of(const mm_paged_array<mm_input_event*>& queue)
{
    std::vector<code_action> out;
    for (uint32_t i = 0; i < queue.count(); ++i)
        out.push_back({queue[i]->code, queue[i]->action});
    return out;
}

// These are the action values that GLFW passes to key and mouse button callbacks.
const int k_press = 1;
const int k_release = 0;
const int k_repeat = 2;

} // namespace

TEST_F(mm_input_test, a_held_key_gives_one_press_and_one_release)
{
    mm_input_on_key(nullptr, 'W', 17, k_press, 0);
    // Repeats arrive while the key is held and are dropped, so the four key calls leave two
    // events.
    mm_input_on_key(nullptr, 'W', 17, k_repeat, 0);
    mm_input_on_key(nullptr, 'W', 17, k_repeat, 0);
    mm_input_on_key(nullptr, 'W', 17, k_release, 0);
    mm_input_on_mouse_button(nullptr, 1, k_press, 0);
    EXPECT_EQ(events_of(mm_input_global.key_events), (std::vector<code_action>{{'W', 1}, {'W', 0}}));
    EXPECT_EQ(events_of(mm_input_global.mouse_button_events), (std::vector<code_action>{{1, 1}}));
}

TEST_F(mm_input_test, a_typed_character_keeps_its_low_byte)
{
    mm_input_on_char(nullptr, 'a');
    mm_input_on_char(nullptr, 0x20AC); // the euro sign
    ASSERT_EQ(mm_input_global.characters.count(), 2u);
    EXPECT_EQ(mm_input_global.characters[0], 'a');
    // 0x20AC keeps only its low byte 0xAC; the 0x20 is lost.
    EXPECT_EQ(mm_input_global.characters[1], 0xAC);
}

TEST_F(mm_input_test, cursor_motion_sums_rounded_steps)
{
    mm_input_global.cursor_x = 10;
    mm_input_global.cursor_y = 10;
    // Both sums come to 5 by different steps: x goes 10, 12, 15 with steps 2 and 3, and y goes 10,
    // 11, 15 with steps 1 and 4. The half in 14.5 goes up.
    mm_input_on_cursor_pos(nullptr, 12.0, 10.6);
    mm_input_on_cursor_pos(nullptr, 14.5, 15.2);
    EXPECT_EQ(mm_input_global.cursor_dx, 5);
    EXPECT_EQ(mm_input_global.cursor_dy, 5);
    EXPECT_EQ(mm_input_global.cursor_x, 15);
    EXPECT_EQ(mm_input_global.cursor_y, 15);
}

TEST_F(mm_input_test, scroll_offsets_round_half_up_in_single_precision)
{
    // Half up means floor(offset + 0.5): 2.5 gives 3, -0.6 gives floor(-0.1) = -1, and -0.5 gives
    // 0, where rounding halves away from zero would give -1.
    const struct {
        double offset;
        int steps;
    } cases[] = {{1.0, 1}, {0.4, 0}, {-0.6, -1}, {-0.5, 0}, {2.5, 3}, {-1.0, -1}};
    for (const auto& c : cases) {
        mm_input_global.wheel = 0;
        // The horizontal offset of 7.0 must not show in the wheel; only the vertical one counts.
        mm_input_on_scroll(nullptr, 7.0, c.offset);
        EXPECT_EQ(mm_input_global.wheel, c.steps) << "offset " << c.offset;
    }
}

TEST_F(mm_input_test, gamepad_buttons_queue_changes_of_their_remapped_codes)
{
    mm_gamepad_state state = {};
    // The events are cleared before each read, so the result holds just the changes of that read.
    // The state carries over between reads, which is why a held button gives nothing the second
    // time.
    auto read = [&](std::vector<unsigned char> buttons) {
        mm_input_global.clear_events();
        mm_input_read_gamepad(&state, nullptr, 0, buttons.data(), int(buttons.size()));
        return events_of(mm_input_global.gamepad_button_events);
    };
    std::vector<unsigned char> buttons(16, 0);

    buttons[13] = 1;
    EXPECT_EQ(read(buttons), (std::vector<code_action>{{0, 1}}));
    EXPECT_EQ(read(buttons), std::vector<code_action>{});
    buttons[13] = 0;
    EXPECT_EQ(read(buttons), (std::vector<code_action>{{0, 0}}));

    // Buttons 6, 14 and 15 share code 15: it is pressed while any of them is.
    buttons[6] = 1;
    EXPECT_EQ(read(buttons), (std::vector<code_action>{{15, 1}}));
    EXPECT_EQ(read(buttons), std::vector<code_action>{});
    // Button 14 takes over from button 6 within one read. Code 15 is pressed before and after, so
    // neither a release nor a press is queued.
    buttons[14] = 1;
    buttons[6] = 0;
    EXPECT_EQ(read(buttons), std::vector<code_action>{});
    buttons[14] = 0;
    EXPECT_EQ(read(buttons), (std::vector<code_action>{{15, 0}}));
    EXPECT_EQ(state.buttons[15], 0);

    // Every index maps as the table says; codes 11 and 13 never appear.
    std::vector<unsigned char> all(16, 1);
    // Everything is released at this point, so each code gives one press in order of button index:
    // index 0 gives 4 and index 13 gives 0. Indexes 14 and 15 add nothing, because index 6 has
    // already pressed code 15.
    std::vector<code_action> pressed = read(all);
    std::vector<int> codes;
    for (const code_action& e : pressed)
        codes.push_back(e.first);
    EXPECT_EQ(codes, (std::vector<int>{4, 5, 6, 7, 10, 12, 15, 14, 8, 9, 1, 2, 3, 0}));
}

TEST_F(mm_input_test, a_large_gamepad_is_read_as_sixteen_buttons_and_eight_axes)
{
    mm_gamepad_state state = {};
    std::vector<float> axes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    std::vector<unsigned char> buttons(20, 1);
    // What lies past 16 buttons and 8 axes is ignored. The 16 buttons read give 14 events, since
    // three of them share a code.
    mm_input_read_gamepad(&state, axes.data(), int(axes.size()), buttons.data(), int(buttons.size()));
    EXPECT_EQ(state.axis_count, 8u);
    EXPECT_EQ(state.button_count, 16u);
    EXPECT_FLOAT_EQ(state.axes[7], 0.8f);
    EXPECT_EQ(mm_input_global.gamepad_button_events.count(), 14u);
}

TEST_F(mm_input_test, poll_moves_the_global_queues_into_the_frame_record)
{
    mm_context context;
    context.window = mm_fake_window_handle();
    fake.cursor_x = 99.6;
    fake.cursor_y = 20.2;
    context.reset_input_cursor(&context.input);
    EXPECT_EQ(context.input.cursor_x, 100);
    EXPECT_EQ(context.input.cursor_y, 20);

    fake.joystick_present = 1;
    fake.axes = {0.5f, -0.5f};
    fake.buttons = std::vector<unsigned char>(4, 0);
    fake.buttons[0] = 1;
    // Runs inside the poll, so these events enter the global record and reach the frame record
    // within the same poll_input call.
    fake.on_poll = [] {
        mm_input_on_key(nullptr, 'A', 0, 1, 0);
        mm_input_on_char(nullptr, 'a');
        mm_input_on_cursor_pos(nullptr, 103.0, 18.0);
        mm_input_on_scroll(nullptr, 0.0, -1.0);
    };
    context.poll_input(&context.input);
    mm_input& frame = context.input;
    EXPECT_EQ(events_of(frame.key_events), (std::vector<code_action>{{'A', 1}}));
    EXPECT_EQ(events_of(frame.gamepad_button_events), (std::vector<code_action>{{4, 1}}));
    ASSERT_EQ(frame.characters.count(), 1u);
    // Motion is measured from the reset position, not from (0, 0).
    EXPECT_EQ(frame.cursor_dx, 3);
    EXPECT_EQ(frame.cursor_dy, -2);
    EXPECT_EQ(frame.wheel, -1);
    EXPECT_EQ(frame.cursor_x, 103);
    EXPECT_TRUE(frame.gamepad.present);
    EXPECT_EQ(frame.gamepad.axis_count, 2u);
    // The global queues must be empty now, or the next poll would deliver the same events again.
    EXPECT_EQ(mm_input_global.key_events.count(), 0u);
    EXPECT_EQ(mm_input_global.gamepad_button_events.count(), 0u);
    EXPECT_EQ(mm_input_global.characters.count(), 0u);
    EXPECT_EQ(mm_input_global.cursor_dx, 0);
    EXPECT_EQ(mm_input_global.wheel, 0);

    // A gamepad that goes away keeps its last axes and buttons.
    frame.clear_events();
    fake.joystick_present = 0;
    fake.on_poll = nullptr;
    context.poll_input(&context.input);
    EXPECT_FALSE(frame.gamepad.present);
    EXPECT_EQ(frame.gamepad.axis_count, 2u);
    EXPECT_FLOAT_EQ(frame.gamepad.axes[1], -0.5f);
    // The buttons of an absent gamepad are not read, so the held button gives no release: code 4
    // stays at 1 and nothing is queued.
    EXPECT_EQ(frame.gamepad.buttons[4], 1);
    EXPECT_EQ(frame.gamepad_button_events.count(), 0u);
    EXPECT_EQ(frame.cursor_dx, 0);
}
