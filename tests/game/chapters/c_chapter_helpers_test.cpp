// The chapter helpers on the step harness's level: Brask on node 2 (x 4),
// Tobel on node 1 (x 2), Lirenne on node 4 (x 8), Brask current.
#include "game/chapters/c_chapter_helpers.h"

#include "game/play/c_scene_ui_button_chat.h"
#include "game/records/c_dialogue_sequence.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "tests/game/states/game/c_application_state_game_step_fixture.h"

#include <cstring>

namespace {

// Adds to the step harness what the helpers write to: an objective marker on the HUD panel, a few
// known texts and one entity with a multibox of its own. The tests call the helpers directly and
// read the outcome from those objects, the characters' overhead elements and the voice, with no
// chapter state involved.
class c_chapter_helpers_test : public c_game_step_test {
protected:
    void SetUp() override
    {
        c_game_step_test::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this test
        // the lines below would go on with a harness half built.
        if (HasFatalFailure())
            return;
        mm_context* c = &unit.context;
        game.objective = new c_ui_element_objective(c, &game.material_dot, &game.material_color, &regular.font);
        game.panel_hud->add_child(game.objective);
                // LOC_MISSING must stay out of this table: the typed-line test uses it as the key
                // that has no text.
                app_data.local_table.texts.insert(mm_string(c_chapter_helpers::NOT_NEAR_KEY), mm_string("Come closer"));
        app_data.local_table.texts.insert(mm_string("LOC_GO"), mm_string("Go there"));
        app_data.local_table.texts.insert(mm_string("LOC_LINE"), mm_string("It was raining"));
        entity = game.scene.entities.add_entity("docs", 4.0f, 0.0f, 0.0f);
        // The near tests measure from this entity's position, and the clearing test casts the
        // element back to a multibox to count its buttons, so it has to be one.
        entity->element = game.scene_ui.add_multibox(c, entity->position);
    }

    // The refusal is judged by its timer alone: above zero counts as shown, whatever the text
    // says. The answer is a string so that a failed comparison prints a word.
    std::string status_of(c_scene_character_object* c)
    {
        return c->overhead_element->status.timer > 0 ? "shown" : "";
    }

    c_scene_entity_object* entity = nullptr;
};

} // namespace

// Strictly closer than 3 counts; any null (a name the level lacks) fails,
// and every failure shows the refusal over the current character.
TEST_F(c_chapter_helpers_test, near_tests_need_everyone_strictly_inside_three_units)
{
    // One row places Tobel along x while Brask and the entity stay at x 4, so the distance is
    // tobel_x less 4: 6.99 gives 2.99 and passes, 7 gives exactly 3 and is refused. The two null
    // flags drop the entity or Tobel from the call.
    struct near_case {
        const char* name;
        float tobel_x;
        bool null_entity;
        bool null_character;
        bool near;
    };
    const near_case cases[] = {
        {"both at the point", 4.0f, false, false, true},
        {"2.99 away", 6.99f, false, false, true},
        {"exactly 3 away", 7.0f, false, false, false},
        {"far", 20.0f, false, false, false},
        {"missing point", 4.0f, true, false, false},
        {"missing character", 4.0f, false, true, false},
    };
    for (const near_case& k : cases) {
        SCOPED_TRACE(k.name);
        // A refusal left over from an earlier row would still read as shown, and could hide that
        // this row raised none.
        brask->overhead_element->status.timer = 0;
        tobel->position = {k.tobel_x, 0.0f, 0.0f};
        brask->position = {4.0f, 0.0f, 0.0f};
        const bool near = c_chapter_helpers::both_near(&game, &unit.context, &app_data, brask,
                                                       k.null_character ? nullptr : tobel,
                                                       k.null_entity ? nullptr : entity);
        EXPECT_EQ(k.near, near);
        EXPECT_EQ(k.near ? "" : "shown", status_of(brask));
    }

    c_scene_character_object* three[] = {brask, tobel, lirenne};
    // Brask still stands on the entity from the last row. Tobel is 1 away and Lirenne 2.5 away,
    // straight up, so all three are inside the limit.
    tobel->position = {5.0f, 0.0f, 0.0f};
    lirenne->position = {4.0f, 2.5f, 0.0f};
    EXPECT_TRUE(c_chapter_helpers::all_near(&game, &unit.context, &app_data, three, 3, entity));
    // No single axis reaches 3 here, but the root of 2 x 2 + 2.3 x 2.3 is about 3.05. A test of
    // each axis alone, or of the ground distance alone, would wrongly accept her.
    lirenne->position = {4.0f, 2.0f, 2.3f}; // 3.04 away in 3D
    EXPECT_FALSE(c_chapter_helpers::all_near(&game, &unit.context, &app_data, three, 3, entity));
}

// The steps share one objective and depend on their order: Lirenne's goal must be set before the
// calls with nothing, because it is what those calls have to leave in place.
TEST_F(c_chapter_helpers_test, the_objective_is_raised_above_things_and_skipped_for_missing_ones)
{
    c_chapter_helpers::show_objective(&game, &unit.context, &app_data, entity, "LOC_GO");
    EXPECT_TRUE(game.objective->active);
    // The entity stands at y 0, so the goal's height is the bare lift of 3.6; the character below
    // gets the same lift on top of her own y.
    EXPECT_FLOAT_EQ(3.6f, game.objective->goal.y);

    c_chapter_helpers::show_objective(&game, &unit.context, &app_data, lirenne, "LOC_GO");
    EXPECT_FLOAT_EQ(lirenne->position.x, game.objective->goal.x);
    EXPECT_FLOAT_EQ(lirenne->position.y + 3.6f, game.objective->goal.y);

    // The casts say which kind of thing is missing, which a bare nullptr would not, so the
    // entity's and the character's forms are both tried.
    c_chapter_helpers::show_objective(&game, &unit.context, &app_data, static_cast<c_scene_entity_object*>(nullptr),
                                      "LOC_GO");
    c_chapter_helpers::show_objective(&game, &unit.context, &app_data,
                                      static_cast<c_scene_character_object*>(nullptr), "LOC_GO");
    EXPECT_FLOAT_EQ(lirenne->position.x, game.objective->goal.x) << "a missing thing leaves it";

    // With a plain point the caller gives the lift: 2.0 + 1.6 makes 3.6.
    c_chapter_helpers::show_objective(&game, &unit.context, &app_data, {1.0f, 2.0f, 3.0f}, 1.6f, "LOC_GO");
    EXPECT_FLOAT_EQ(3.6f, game.objective->goal.y);
}

// The entity gets two buttons, so a clearing that stopped after the first would leave a count of
// 1. The call with no entity must simply return.
TEST_F(c_chapter_helpers_test, clearing_deletes_every_button_of_the_marker)
{
    // The buttons are given this sequence's address; the bars are empty again before it goes out
    // of scope.
    c_dialogue_sequence talk;
    mm_material* icon = game.scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    c_scene_ui_button_chat::create_for_entity(&unit.context, entity, &talk, icon, 2.0f);
    c_scene_ui_button_chat::create_for_entity(&unit.context, entity, &talk, icon, 2.0f);
    c_scene_ui_button_chat::create(&unit.context, &tobel->overhead_element->button_bar, &game.scene_ui.resources,
                                   tobel, tobel->position, &talk);
    c_chapter_helpers::clear_buttons(entity);
    c_chapter_helpers::clear_buttons(tobel);
    c_chapter_helpers::clear_buttons(static_cast<c_scene_entity_object*>(nullptr));
    EXPECT_EQ(0u, static_cast<c_scene_ui_element_multibox*>(entity->element)->button_bar.buttons.count());
    EXPECT_EQ(0u, tobel->overhead_element->button_bar.buttons.count());
}

// A line's text is typed (a key the table lacks types an empty line, never
// the key); a voiced line stops the voice playing and plays its own, a
// silent one leaves the voice alone; no line does nothing.
TEST_F(c_chapter_helpers_test, a_typed_line_types_its_text_and_replaces_the_voice)
{
    c_ui_element_vidi_printer* printer = new c_ui_element_vidi_printer(0.0f, 0.65f, 1.4f, 0.5f, &unit.context,
                                                                       &regular.font, &bold.font, &regular.font, false);
    game.panel_hud->add_child(printer);
    c_dialogue_line line;
    line.dialogue = "LOC_LINE";
    line.audio = "prologue_01.ogg";
    sound_log.take();
    c_chapter_helpers::type_line(&game, &unit.context, &app_data, printer, &line);
    // Fatal, because the next line reads the queue's head, which an empty queue does not have.
    ASSERT_EQ(1u, printer->queue.count());
    EXPECT_NE(nullptr, strstr(printer->queue.head()->payload.data(), "It was raining"));
    ASSERT_NE(nullptr, game.voice_name);
    // The line names only the file; the helper puts the voice folder before it, so prologue_01.ogg
    // is played as vo/prologue_01.ogg.
    EXPECT_STREQ("vo/prologue_01.ogg", game.voice_name->data());
    EXPECT_EQ(1, plays_of("vo/prologue_01.ogg"));

    line.dialogue = "LOC_MISSING";
    line.audio = "prologue_02.ogg";
    c_chapter_helpers::type_line(&game, &unit.context, &app_data, printer, &line);
    EXPECT_STREQ("vo/prologue_02.ogg", game.voice_name->data());
    EXPECT_EQ(1, plays_of("vo/prologue_02.ogg"));
    // The whole queue is walked, since the raw key would be wrong in whichever entry it turned up.
    for (mm_list<mm_string>::node* n = printer->queue.head(); n; n = n->next)
        EXPECT_EQ(nullptr, strstr(n->payload.data(), "LOC_MISSING"));

    line.audio = "";
    // The name is compared by pointer, not by text: a silent line must leave the very string that
    // is playing, not set an equal one.
    mm_string* playing = game.voice_name;
    c_chapter_helpers::type_line(&game, &unit.context, &app_data, printer, &line);
    EXPECT_EQ(playing, game.voice_name);
    c_chapter_helpers::type_line(&game, &unit.context, &app_data, printer, nullptr);
    game.voice.release();
}

// A door the story keeps shut, or whose buttons alone it withholds, offers
// none through any rebuild of the doors' buttons, and what the chapter hangs
// on its marker stays; given to the party, it is unlocked and offers its
// own again.
TEST_F(c_chapter_helpers_test, withheld_door_buttons_stay_withheld_until_the_door_is_given_to_the_party)
{
    // Both helpers empty the bar, but only keep_door_shut also locks the door, which is what the
    // locked column tells apart.
    struct withhold_case {
        const char* name;
        void (*withhold)(c_scene_door_object*);
        bool locked;
    };
    const withhold_case cases[] = {
        {"kept shut", c_chapter_helpers::keep_door_shut, true},
        {"buttons withheld", c_chapter_helpers::withhold_door_buttons, false},
    };
    c_dialogue_sequence talk;
    for (const withhold_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass adds a door of its own, so the second helper starts from one that the first
        // has not touched.
        c_scene_door_object* door =
            game.scene.doors.add_door(&unit.context, "cellar", "doors/leaf.mmm", 13.0f, 0.0f, 0.0f);
        auto* box = game.scene_ui.add_multibox(&unit.context, door->transform.position);
        // The marker must be set before the buttons are built, as the door's buttons go on its
        // bar.
        door->ui_element = box;
        game.build_door_buttons(&unit.context, door);
        // If the door offered nothing to begin with, the empty bar after withholding would prove
        // nothing.
        ASSERT_NE(0u, box->button_bar.buttons.count());

        c.withhold(door);
        EXPECT_EQ(c.locked, door->is_locked);
        EXPECT_EQ(0u, box->button_bar.buttons.count());
        // The door keeps its own pointers to its buttons beside the bar's list, so both have to be
        // cleared or a slot would point at a button that is gone.
        for (c_scene_ui_button* slot : door->buttons)
            EXPECT_EQ(nullptr, slot);
        c_scene_ui_button_chat::create(&unit.context, &box->button_bar, &game.scene_ui.resources, nullptr,
                                       door->transform.position, &talk);
        // Both ways of rebuilding are tried, the one given no door and the one for this door. A
        // count of 2 or more would mean a door button came back, and 0 that the chapter's button
        // was lost.
        game.refresh_door_buttons(&unit.context);
        game.build_door_buttons(&unit.context, door);
        EXPECT_EQ(1u, box->button_bar.buttons.count()) << "the chapter's button alone";
        for (c_scene_ui_button* slot : door->buttons)
            EXPECT_EQ(nullptr, slot);

        // One call undoes either kind of withholding: the lock where there was one, the bar's
        // suppression and the empty slots, with no separate rebuild by the test.
        c_chapter_helpers::give_door_to_party(&game, &unit.context, door);
        EXPECT_FALSE(door->is_locked);
        EXPECT_FALSE(box->button_bar.is_suppressed);
        EXPECT_NE(nullptr, door->buttons[1]) << "the open button of a shut door";
    }
}
