// Every chapter at each checkpoint it resumes: every button of every bar in
// the in-world layer draws with one of the layer's own materials (by
// address) or an icon the game state or its chapter owns, and the cranes' arrows, the
// lifts' floors and the chapters' named buttons (alarms, the boat, the
// valves) carry the icons their tables name.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/play/c_scene_ui_button_call_lift.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>
#include <string>
#include <vector>

namespace {

using res = c_scene_ui_resources;
using ch2 = c_application_state_game_ch2;
using ch5 = c_application_state_game_ch5;

// The icon of each crane control.
const struct {
    int control;
    // An index into the layer's materials, not a material: r.material(icon) gives the address a
    // button is compared with.
    uint32_t icon;
} CRANE_ICONS[] = {
    {c_scene_crane::CONTROL_MOVE_LEFT, res::ICON_ARROW_LEFT},
    {c_scene_crane::CONTROL_MOVE_RIGHT, res::ICON_ARROW_RIGHT},
    {c_scene_crane::CONTROL_RAISE, res::ICON_ARROW_UP},
    {c_scene_crane::CONTROL_LOWER, res::ICON_ARROW_DOWN},
};

// A chapter's trigger whose button shows a named icon.
struct named_trigger {
    int32_t level;
    // Also the key under which check_layer records the trigger as seen, so it must differ from the
    // other names used for the same chapter.
    const char* what;
    // Casts the state to the row's chapter without a check, so it may be called only on a state of
    // that level; check_layer compares the levels first. The result may be null at a checkpoint
    // where the chapter has no such trigger.
    c_scene_position_trigger* (*get)(c_application_state_game* state);
    uint32_t icon;
};

// A row added here must also turn up on a bar at some checkpoint of its chapter, or the test fails
// at its end. Of chapter 5's valves the first and the last stand for the row.
const named_trigger NAMED[] = {
    {2, "ch2 fire alarm", [](c_application_state_game* s) { return static_cast<ch2*>(s)->alarm_button; },
     res::ICON_ALARM},
    {2, "ch2 boat", [](c_application_state_game* s) { return static_cast<ch2*>(s)->boat_button; },
     res::ICON_EXAMINE},
    {2, "ch2 valve", [](c_application_state_game* s) { return static_cast<ch2*>(s)->valve_button; },
     res::ICON_VALVE},
    {5, "ch5 fire alarm", [](c_application_state_game* s) { return static_cast<ch5*>(s)->trigger_fire_alarm; },
     res::ICON_ALARM},
    {5, "ch5 valve wheels", [](c_application_state_game* s) { return static_cast<ch5*>(s)->trigger_valve_wheels; },
     res::ICON_VALVE},
    {5, "ch5 first valve", [](c_application_state_game* s) { return static_cast<ch5*>(s)->trigger_valves[0]; },
     res::ICON_NOVALVE},
    {5, "ch5 last valve",
     [](c_application_state_game* s) { return static_cast<ch5*>(s)->trigger_valves[ch5::VALVE_COUNT - 1]; },
     res::ICON_NOVALVE},
};

// The game state's own icons a button may show.
mm_material_basic_color_texture c_application_state_game::* const STATE_ICONS[] = {
    &c_application_state_game::material_call_lift, &c_application_state_game::material_coincollect,
    &c_application_state_game::material_glow,      &c_application_state_game::material_dot,
    &c_application_state_game::material_walk,      &c_application_state_game::material_run,
    &c_application_state_game::material_torchoff,  &c_application_state_game::material_torchon,
    &c_application_state_game::material_dropper,   &c_application_state_game::material_checkpoint,
};

// The chapters' own icons: chapter 4's tickets, chapter 6's weight.
const mm_material* chapter_icon(int32_t level, c_application_state_game* state)
{
    // The cast rests on level alone, so it must be the chapter the state was made for. The address
    // lies inside the state and is good only as long as the state lives.
    if (level == 4)
        return &static_cast<c_application_state_game_ch4*>(state)->material_tickets;
    if (level == 6)
        return &static_cast<c_application_state_game_ch6*>(state)->material_weight;
    // Null stands for a chapter with no icon of its own. The caller leaves it out of the allowed
    // set, where it would let a button without a material pass.
    return nullptr;
}

// A bar is found in two ways: as the member of a multibox, or as the element itself. An element
// that is neither gives null and has no buttons to check.
c_scene_ui_element_button_bar* bar_in(c_scene_ui_element* element)
{
    if (auto* box = dynamic_cast<c_scene_ui_element_multibox*>(element))
        return &box->button_bar;
    return dynamic_cast<c_scene_ui_element_button_bar*>(element);
}

// The parameter is the chapter's number. check_layer examines the state just entered, and the set
// it fills outlives the single checkpoint, so the test can tell a right icon from a button that
// never appeared.
class c_chapter_icons_test : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        // Skipping during set-up also keeps the test's body from running, so nothing below has to
        // ask for the window again.
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // Serves the failure messages only. It looks the material up by address and gives the file at
    // the same index, so one of the game state's own icons is also reported as none of the
    // layer's.
    std::string name_of(const mm_material* material) const
    {
        const res& r = state->scene_ui.resources;
        for (uint32_t i = 0; i < res::MATERIAL_COUNT; ++i)
            if (material == r.material(i))
                return res::material_files[i];
        return "a material that is none of the layer's";
    }

    // Checks every button in the layer; counts what it named.
    void check_layer(std::set<std::string>* seen)
    {
        const int32_t level = GetParam();
        const res& r = state->scene_ui.resources;
        // The set holds addresses, so a copy of a layer material with the same texture would still
        // fail.
        std::set<const mm_material*> allowed;
        for (uint32_t i = 0; i < res::MATERIAL_COUNT; ++i)
            allowed.insert(r.material(i));
        // These are pointers to members, turned here into the addresses they have inside this one
        // state.
        for (auto icon : STATE_ICONS)
            allowed.insert(&(state.get()->*icon));
        if (const mm_material* own = chapter_icon(level, state.get()))
            allowed.insert(own);

        int index = 0;
        // The index advances in the loop's header, so elements skipped for want of a bar are
        // counted too and the number in a message is the place in the layer's list.
        for (auto* n = state->scene_ui.elements.head(); n; n = n->next, ++index) {
            if (auto* cover = dynamic_cast<c_scene_ui_element_button_cover*>(n->payload)) {
                EXPECT_EQ(r.material(res::ICON_COVER), cover->quad.material) << "cover marker " << index;
            }
            c_scene_ui_element_button_bar* bar = bar_in(n->payload);
            if (!bar)
                continue;
            for (auto* b = bar->buttons.head(); b; b = b->next) {
                c_scene_ui_button* button = b->payload;
                const mm_material* material = button->quad.material;
                // The broad rule for whatever button it is; the casts below then hold the kinds
                // that have a set icon to that very one.
                EXPECT_EQ(1u, allowed.count(material)) << "element " << index << " button " << typeid(*button).name();
                if (auto* arrow = dynamic_cast<c_scene_ui_button_crane_control*>(button)) {
                    for (const auto& c : CRANE_ICONS)
                        if (c.control == arrow->control) {
                            EXPECT_EQ(r.material(c.icon), material)
                                << "crane control " << c.control << " shows " << name_of(material);
                            seen->insert("crane arrow " + std::to_string(c.control));
                        }
                }
                if (auto* trigger = dynamic_cast<c_scene_ui_button_trigger*>(button)) {
                    for (const named_trigger& row : NAMED) {
                        // The order matters: the level is compared before get casts the state, and
                        // a button without a trigger is dropped before the comparison, as it would
                        // otherwise match a row whose trigger is null at this checkpoint.
                        if (row.level != level || !trigger->trigger || trigger->trigger != row.get(state.get()))
                            continue;
                        EXPECT_EQ(r.material(row.icon), material) << row.what << " shows " << name_of(material);
                        // Recorded even when the icon was wrong, as the expectation above does not
                        // stop the function; a wrong icon is then not reported a second time as
                        // never offered.
                        seen->insert(row.what);
                    }
                }
                if (auto* call = dynamic_cast<c_scene_ui_button_call_lift*>(button)) {
                    // These are fatal because the lines after them follow the pointer and index
                    // the floors. A failure ends check_layer for this checkpoint, not the whole
                    // test.
                    ASSERT_TRUE(call->lift);
                    // The cast covers negative floors as well: -1 becomes 4294967295 and fails the
                    // bound.
                    ASSERT_LT(uint32_t(call->floor), call->lift->floors.count());
                    // The same kind of button shows two icons depending on where it hangs: on the
                    // cabin's own bar the icon of the floor it goes to, on any other bar the call
                    // icon.
                    const bool in_cabin = &call->lift->cabin_element->button_bar == bar;
                    const mm_material* expected = in_cabin ? call->lift->floors[uint32_t(call->floor)].button_material
                                                           : &state->material_call_lift;
                    EXPECT_EQ(expected, material) << "lift button for floor " << call->floor;
                }
            }
        }
        for (auto* n = state->scene.machinery.lifts.head(); n; n = n->next) {
            const c_scene_lift& lift = *n->payload;
            for (uint32_t i = 0; i < lift.floors.count(); ++i) {
                // The floor icons must stay consecutive in the layer's list, since floor 2 is
                // expected to show ICON_FLOOR_0 + 2. The floors are checked on the lift itself,
                // whether or not a button for them is on a bar now.
                EXPECT_EQ(r.material(res::ICON_FLOOR_0 + i), lift.floors[i].button_material)
                    << "lift floor " << i << " shows " << name_of(lift.floors[i].button_material);
                seen->insert("lift floor " + std::to_string(i));
            }
        }
    }
};

// Runs once for each chapter and resumes it afresh at checkpoint 0 up to and including the last,
// while seen gathers names over all of them.
TEST_P(c_chapter_icons_test, every_in_world_button_draws_with_its_named_icon_at_each_checkpoint)
{
    const int32_t level = GetParam();
    std::set<std::string> seen;
    for (int32_t checkpoint = 0; checkpoint <= last_checkpoint(level); ++checkpoint) {
        SCOPED_TRACE("chapter " + std::to_string(level) + " checkpoint " + std::to_string(checkpoint));
        enter_at(make_chapter(level), level, checkpoint);
        step();
        check_layer(&seen);
        // The valves are offered once their wheels are turned.
        if (level == 5 && static_cast<ch5*>(state.get())->trigger_valve_wheels) {
            // The wheels are turned by a direct call, not a click, and only where the chapter has
            // their trigger. The second pass goes over the whole layer again, which does no harm
            // as seen is a set.
            static_cast<ch5*>(state.get())->press_valve_wheels(context(), &app_data);
            check_layer(&seen);
        }
        // What seen keeps are names, not addresses, so it stays good after the state they were
        // read from has been left.
        leave();
    }
    // Each named row was offered at some checkpoint.
    for (const named_trigger& row : NAMED) {
        if (row.level != level)
            continue;
        EXPECT_EQ(1u, seen.count(row.what)) << row.what << " was never offered";
    }
    // Cranes and lifts are checked wherever they occur, but only these two chapters are required
    // to have them. Floor 1 is counted from zero, so it asks for a lift with at least two floors.
    if (level == 2 || level == 5) {
        for (const auto& c : CRANE_ICONS)
            EXPECT_EQ(1u, seen.count("crane arrow " + std::to_string(c.control)));
        EXPECT_EQ(1u, seen.count("lift floor 1"));
    }
}

// Range leaves out its end, so the 1 added to CHAPTER_COUNT brings in chapter 7: the cases are 1
// to 7.
INSTANTIATE_TEST_SUITE_P(chapters, c_chapter_icons_test, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             // The suffix has to be unique and made of plain letters and digits,
                             // as the test framework requires; chapter 3 becomes ch3.
                             return "ch" + std::to_string(info.param);
                         });

} // namespace
