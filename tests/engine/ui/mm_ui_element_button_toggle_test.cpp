/*
 * Checks toggles, which stay on after a press until something turns them off, both alone and in a
 * group where at most one is on. Toggles join the group when constructed and leave it when
 * destroyed, so the group is declared before them and outlives them. Each step sends input to one
 * toggle but checks the state and face of all three, since turning one on may turn another off.
 * The later tests cover the release rules and the difference between setting a state silently and
 * with events.
 */
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mm_ui_element_button_toggle_test = mm_ui_widget_test;

const int TOGGLE_KEY = 81;

// Toggle i posts 10 + i when turned on and 20 + i when turned off.
int on_id(int i)
{
    return 10 + i;
}
// For three toggles the ids run from 10 to 12 and from 20 to 22, so an id tells both which toggle
// posted it and which way it went.
int off_id(int i)
{
    return 20 + i;
}

struct group_step {
    // Index of the toggle that receives the step; the others can change only through the group.
    int toggle;
    mm_ui_step step;
    // Order counts: the member being turned off posts before the one being turned on.
    std::vector<int> events;
    std::vector<bool> on; // every toggle afterwards; the face is yellow while on
};

} // namespace

TEST_F(mm_ui_element_button_toggle_test, event_sequences_of_a_group_of_three)
{
    // In the first case toggle 0 posts 10, then pressing toggle 2 posts 20 and 12. Pressing toggle
    // 2 again posts 22 and leaves the whole group off, so a group need not have a member that is
    // on. That second press comes without a release in between and still flips the toggle. The key
    // differs from mouse and gamepad: it sets the state instead of flipping it, so further
    // key-down steps post nothing.
    const struct {
        const char* name;
        bool grouped;
        std::vector<group_step> steps;
    } cases[] = {
        {"pressing another member turns the first off, then the new one on",
         true,
         {{0, mm_ui_press(0, 0), {on_id(0)}, {true, false, false}},
          {0, mm_ui_release(0, 0), {}, {true, false, false}},
          {2, mm_ui_press(0, 0), {off_id(0), on_id(2)}, {false, false, true}},
          {2, mm_ui_press(0, 0), {off_id(2)}, {false, false, false}}}},
        {"without a group each toggle is its own",
         false,
         {{0, mm_ui_press(0, 0), {on_id(0)}, {true, false, false}},
          {2, mm_ui_press(0, 0), {on_id(2)}, {true, false, true}}}},
        {"the toggle key turns on while held and off when let go",
         true,
         {{1, mm_ui_press(0, 0), {on_id(1)}, {false, true, false}},
          {0, mm_ui_key(TOGGLE_KEY, 1), {off_id(1), on_id(0)}, {true, false, false}},
          {0, mm_ui_key(TOGGLE_KEY, 2), {}, {true, false, false}},
          {0, mm_ui_key(TOGGLE_KEY, 1), {}, {true, false, false}},
          {0, mm_ui_key(TOGGLE_KEY, 0), {off_id(0)}, {false, false, false}},
          {0, mm_ui_key(TOGGLE_KEY + 1, 1), {}, {false, false, false}}}},
        {"gamepad press flips, its release does nothing",
         true,
         {{1, mm_ui_pad_press(), {on_id(1)}, {false, true, false}},
          {1, mm_ui_pad_release(), {}, {false, true, false}},
          {1, mm_ui_pad_press(), {off_id(1)}, {false, false, false}}}},
        {"a press outside does nothing", true, {{1, mm_ui_press(0.3f, 0), {}, {false, false, false}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ui_element_button_toggle::group_t group;
        // Held by pointer so that single toggles can be destroyed below while the group lives on.
        std::unique_ptr<mm_ui_element_button_toggle> toggles[3];
        for (int i = 0; i < 3; ++i) {
            // All three lie on the same spot, which does no harm because each step is played on
            // one chosen toggle.
            toggles[i].reset(new mm_ui_element_button_toggle(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font,
                                                             "t", on_id(i), off_id(i), c.grouped ? &group : nullptr));
        }
        toggles[0]->toggle_key = TOGGLE_KEY;
        EXPECT_EQ(c.grouped ? 3u : 0u, group.count());
        for (size_t n = 0; n < c.steps.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "step " << n);
            const group_step& s = c.steps[n];
            const bool handled = play(*toggles[s.toggle], s.step);
            // Only mouse steps can be handled. The table uses x = 0 for a point inside and x = 0.3
            // for one beyond the edge at 0.2, so x alone decides. This works as long as a release
            // in the table follows a press on the same toggle.
            EXPECT_EQ(s.step.kind == MM_UI_PRESS || s.step.kind == MM_UI_RELEASE ? s.step.x == 0.0f : false, handled);
            EXPECT_EQ(s.events, take_events());
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(s.on[size_t(i)], toggles[i]->on) << "toggle " << i;
                EXPECT_EQ(s.on[size_t(i)] ? 0xff00ffffu : 0xffffffffu, mm_ui_vertex_color(toggles[i]->quad, 2))
                    << "toggle " << i;
            }
        }
        // Removes the last member and then the first, so the one left must have moved to index 0.
        toggles[2].reset();
        toggles[0].reset();
        if (c.grouped) {
            ASSERT_EQ(1u, group.count()) << "destroyed toggles leave the group";
            EXPECT_EQ(toggles[1].get(), group[0]);
        }
    }
}

TEST_F(mm_ui_element_button_toggle_test, a_release_is_taken_only_after_a_press_and_posts_nothing)
{
    mm_ui_element_button_toggle toggle(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font, "t", 1, 2, nullptr);
    EXPECT_FALSE(toggle.on_mouse_release(&context, &events, 0.0f, 0.0f));
    EXPECT_TRUE(toggle.on_mouse_press(&context, &events, 0.0f, 0.0f));
    // Throws away the event of the press, so that the check below sees only what the releases
    // posted.
    take_events();
    // Taken even far outside the toggle, because the press is still open. It also closes that
    // press, so the next release is refused although it lies inside.
    EXPECT_TRUE(toggle.on_mouse_release(&context, &events, 5.0f, 5.0f));
    EXPECT_FALSE(toggle.on_mouse_release(&context, &events, 0.0f, 0.0f));
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(toggle.on);
}

TEST_F(mm_ui_element_button_toggle_test, set_state_is_silent_and_notify_posts_only_changes)
{
    mm_ui_element_button_toggle::group_t group;
    mm_ui_element_button_toggle a(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font, "a", 1, 2, &group);
    mm_ui_element_button_toggle b(0.0f, 0.0f, 0.4f, 0.2f, &context, &material, &font.font, "b", 3, 4, &group);
    take_updates();

    a.set_state(&context, true);
    b.set_state(&context, true);
    EXPECT_FALSE(a.on) << "the group is kept silently too";
    EXPECT_TRUE(b.on);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(a.quad));
    EXPECT_EQ(0xff00ffffu, mm_ui_vertex_color(b.quad));
    // One upload for a turning on, one for b turning on and one for a being turned off by the
    // group.
    EXPECT_EQ(3u, take_updates());
    EXPECT_EQ(0u, events.count());

    b.set_state_and_notify(&context, &events, true);
    EXPECT_EQ(0u, events.count()) << "no change, no event";
    EXPECT_EQ(0u, take_updates());
    a.set_state_and_notify(&context, &events, true);
    // The 4 is b's off id and the 1 is a's on id: the old member reports before the new one.
    EXPECT_EQ((std::vector<int>{4, 1}), take_events());
}
