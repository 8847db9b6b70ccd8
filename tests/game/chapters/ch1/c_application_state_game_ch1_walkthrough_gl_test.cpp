// Chapter 1 played from its start to the telephone box by the driver alone:
// clicks on the ground, on in-world buttons and on the dialogue panel, the
// cycle button; no member, flag or position is set by the test. Under each
// seed the optional looks are had or passed by, in any order, and who
// fetches the library key and who walks ahead varies.
#include "game/chapters/ch1/c_application_state_game_ch1.h"

#include "game/play/c_scene_ui_button_add_key.h"
#include "game/play/c_scene_ui_button_open_door.h"
#include "game/play/c_scene_ui_button_unlock_door.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_save_data.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using ch1 = c_application_state_game_ch1;

class c_application_state_game_ch1_walkthrough : public c_chapter_driver_test,
                                                 public ::testing::WithParamInterface<uint32_t> {
protected:
    ch1* chapter() { return static_cast<ch1*>(state.get()); }

    c_scene_ui_element* point(ch1::point_id id) { return chapter()->points[id]->element; }

    // The first button of type T on the element's bar.
    template <typename T>
    bool press_a(c_scene_ui_element* element, const char* what)
    {
        for (c_scene_ui_button* b : buttons_of(element))
            if (dynamic_cast<T*>(b))
                return press(element, b);
        ADD_FAILURE() << "no " << what << " button";
        return false;
    }

    c_scene_ui_element* door(const char* name)
    {
        c_scene_door_object* d = state->scene.doors.find(mm_string(name));
        return d ? d->ui_element : nullptr;
    }

    // Walks to the side of the door given by the node (0 or 1) and presses
    // its button of type T, unless a click on the way pressed it already
    // (done says so).
    template <typename T>
    bool use_door(const char* name, int side, const char* what)
    {
        c_scene_door_object* d = state->scene.doors.find(mm_string(name));
        if (!d) {
            ADD_FAILURE() << "no door " << name;
            return false;
        }
        const bool unlock = std::is_same<T, c_scene_ui_button_unlock_door>::value;
        const c_scene_path_node* node = side == 0 ? d->path_node_0 : d->path_node_1;
        if (!walk_to_point(node->position, name) ||
            !wait_for([this]() { return !state->pending_active; }, WALK_TICKS, "the order given on the way"))
            return false;
        if (unlock ? !d->is_locked : d->is_open)
            return true;
        return press_a<T>(d->ui_element, what);
    }

    // The key pick-up lying at the named marker.
    c_scene_ui_element* key_at(const char* name)
    {
        for (auto* e = state->scene.entities.entities.head(); e; e = e->next)
            if (strcmp(e->payload->name.data(), name) == 0)
                for (c_scene_ui_button* b : buttons_of(e->payload->element))
                    if (dynamic_cast<c_scene_ui_button_add_key*>(b))
                        return e->payload->element;
        return nullptr;
    }

    // The talk of the element's button, played where the walker stands. A
    // click toward the spot that landed on the button's disc, shown over
    // it, has already asked for the talk: it starts on arrival.
    bool talk_here(c_scene_ui_element* element)
    {
        if (!wait_for([this]() { return !state->pending_active; }, WALK_TICKS, "the order given on the way"))
            return false;
        if (!state->dialogue_active && !press_first(element))
            return false;
        return finish_dialogue();
    }

    // Walks near the talk's point and plays the talk.
    bool talk_at(const char* position, c_scene_ui_element* element)
    {
        return walk_to(position) && talk_here(element);
    }

    // The optional looks of the named points, each had or passed by, in an
    // order drawn from the seed.
    bool look_around(std::vector<ch1::point_id> looks)
    {
        for (ch1::point_id id : in_any_order(looks))
            if (choose(2) && !talk_at(ch1::POINT_NAMES[id], point(id)))
                return false;
        return true;
    }

    // Both walked to the named position, in either order.
    bool both_to(const char* position)
    {
        for (const char* name : in_any_order<const char*>({"brask", "tunnick"}))
            if (!select(name) || !walk_to(position))
                return false;
        return true;
    }

    // The current character picks the key up at the named marker.
    bool take_key(const char* name)
    {
        c_scene_ui_element* key = key_at(name);
        if (!walk_to(name) ||
            !wait_for([this]() { return !state->pending_active; }, WALK_TICKS, "the order given on the way"))
            return false;
        // A click on the way may have picked it up.
        return !key_at(name) || press_first(key);
    }
};

} // namespace

TEST_P(c_application_state_game_ch1_walkthrough, the_chapter_plays_from_the_prologue_to_the_telephone_box)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    enter_at(new ch1, 1, 0);
    ch1* c = chapter();
    ASSERT_TRUE(c->brask && c->tunnick);
    // In-world buttons take clicks once the prologue's black screen is gone.
    ASSERT_TRUE(wait_for([c]() { return !c->prologue; }, 4000, "the prologue to end"));

    // The bar and the rooms upstairs.
    ASSERT_TRUE(look_around({ch1::POLICENOTICE, ch1::NEWSPAPER, ch1::BRASK01, ch1::BRASK02}));
    // The key by the bar's west door, taken or left; it opens that door.
    if (choose(2)) {
        ASSERT_TRUE(take_key("key01"));
        ASSERT_TRUE(use_door<c_scene_ui_button_unlock_door>("door01", 1, "unlock"));
        ASSERT_TRUE(use_door<c_scene_ui_button_open_door>("door01", 1, "open"));
    }
    ASSERT_TRUE(talk_at("bartender", point(ch1::BARTENDER)));
    ASSERT_TRUE(dismiss_tutorial());
    ASSERT_TRUE(talk_at("phone", point(ch1::PHONE)));
    ASSERT_TRUE(use_door<c_scene_ui_button_open_door>("lirenne_door", 0, "open"));
    ASSERT_TRUE(talk_at("lirenne", point(ch1::LIRENNE)));

    // Down through both hatches into the cellar, out by the alley.
    ASSERT_TRUE(use_door<c_scene_ui_button_open_door>("start_hatch1", 0, "open"));
    ASSERT_TRUE(use_door<c_scene_ui_button_open_door>("start_hatch2", 0, "open"));
    ASSERT_TRUE(walk_to("restaurant_cellar"));
    ASSERT_TRUE(dismiss_tutorial());
    ASSERT_TRUE(look_around({ch1::BRASK03}));
    ASSERT_TRUE(walk_to("restaurant_alley"));
    ASSERT_TRUE(dismiss_tutorial());
    ASSERT_TRUE(look_around({ch1::BRASK04}));
    ASSERT_TRUE(walk_to("back_entrance"));

    // Tunnick joins; one of the two fetches the library key and opens the
    // library.
    ASSERT_TRUE(walk_to_point(c->tunnick->position, "Tunnick"));
    ASSERT_TRUE(talk_here(c->tunnick->overhead_element));
    ASSERT_TRUE(dismiss_tutorial());
    ASSERT_EQ(c->tunnick, state->current_character);
    ASSERT_TRUE(select(choose(2) ? "brask" : "tunnick"));
    ASSERT_TRUE(take_key("key02"));
    ASSERT_TRUE(use_door<c_scene_ui_button_unlock_door>("librarydoor", 0, "unlock"));
    ASSERT_TRUE(use_door<c_scene_ui_button_open_door>("librarydoor", 0, "open"));
    ASSERT_TRUE(both_to("federaldocuments"));
    ASSERT_TRUE(talk_here(point(ch1::FEDERALDOCUMENTS)));

    // The clock tower together; the blackout; the key on the tower.
    ASSERT_TRUE(both_to("clock_tower"));
    ASSERT_TRUE(talk_here(point(ch1::CLOCK_TOWER)));
    ASSERT_TRUE(wait_for([c]() { return !c->blackout; }, 500, "the blackout"));
    ASSERT_EQ(c->brask, state->current_character);
    ASSERT_TRUE(talk_at("key03", point(ch1::KEY03)));

    // The sewers, the look at the water and the telephone box.
    ASSERT_TRUE(walk_to("sewer_entrance"));
    ASSERT_TRUE(look_around({ch1::BRASK05}));
    ASSERT_TRUE(talk_at("phonebox", point(ch1::PHONEBOX)));
    ASSERT_TRUE(state->chapter_complete);

    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), saved_checkpoints);
    // The outro's 321st step leaves the chapter.
    ASSERT_LE(state->complete_ticks, 320);
    tick(320 - state->complete_ticks);
    EXPECT_FALSE(app_data.change_state);
    tick();
    EXPECT_EQ(321, state->complete_ticks);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(2, app_data.save_data.current_level);
    EXPECT_GE(app_data.save_data.completed_levels, 1);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(1);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch1_walkthrough, ::testing::ValuesIn(walkthrough_seeds()));
