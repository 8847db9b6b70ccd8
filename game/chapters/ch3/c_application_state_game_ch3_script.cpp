// Chapter 3's script: which talks may start, what each talk's end changes,
// the two trigger ids and the seven per-tick watches.
#include "game/chapters/ch3/c_application_state_game_ch3.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/states/game/c_floor_riders.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_dialogue_sequence.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "platform/system/mm_random.h"

namespace {

const char* const WRONG_CHARACTER_KEY = "LOC_INSTRUCTION_GAME_WRONG_CHARACTER";
const char* const ALL_NEAR_KEY = "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR";
const char* const BOTH_NEAR_KEY = "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR";

// Shared talks: both Brask and Lirenne strictly closer than distance to the
// talk's point of interest.
struct near_rule {
    c_application_state_game_ch3::dialogue_id dialogue;
    c_application_state_game_ch3::point_id point;
    float distance;
};
// D_DIALOGUE6, for example, is refused unless Brask and Lirenne are both closer than 8 to
// P_POS_HOTEL_DOOR. A talk with no row and no case, such as D_DIALOGUE4, has no distance
// condition.
const near_rule NEAR_POINT_RULES[] = {
    {c_application_state_game_ch3::D_DIALOGUE5, c_application_state_game_ch3::P_HOTEL_SIGN, 5.0f},
    {c_application_state_game_ch3::D_DIALOGUE6, c_application_state_game_ch3::P_POS_HOTEL_DOOR, 8.0f},
    {c_application_state_game_ch3::D_DIALOGUE7, c_application_state_game_ch3::P_GUESTBOOK, 6.0f},
    {c_application_state_game_ch3::D_DIALOGUE8, c_application_state_game_ch3::P_KOVRIN_ROOM, 5.0f},
    {c_application_state_game_ch3::D_DIALOGUE10, c_application_state_game_ch3::P_CEMETERY_ENTRANCE, 6.0f},
    {c_application_state_game_ch3::D_TURKISHBATH, c_application_state_game_ch3::P_TURKISHBATH, 5.0f},
};
// The talks with a character: the bellhop and Kovrin.
const float CHARACTER_TALK_DISTANCE = 5.0f;
// All three strictly closer than this to the library position.
const float LIBRARY_DISTANCE = 5.0f;

// Checkpoints saved when these talks are allowed to start.
struct save_rule {
    c_application_state_game_ch3::dialogue_id dialogue;
    int checkpoint;
};
// These are applied as the last step of can_start_dialogue, so a refused talk saves nothing. At
// most one row matches a given talk, and talks such as D_DIALOGUE7 have none.
const save_rule SAVES[] = {
    {c_application_state_game_ch3::D_DIALOGUE2, 1},  {c_application_state_game_ch3::D_DIALOGUE4, 2},
    {c_application_state_game_ch3::D_DIALOGUE6, 3},  {c_application_state_game_ch3::D_DIALOGUE8, 4},
    {c_application_state_game_ch3::D_DIALOGUE9, 5},  {c_application_state_game_ch3::D_DIALOGUE10, 6},
};

// The story talks that hide the objective when they start. The optional
// looks leave it showing, as do "dialogue2", the toolbox, the switch box and
// the baths.
const c_application_state_game_ch3::dialogue_id OBJECTIVE_HIDING_TALKS[] = {
    c_application_state_game_ch3::D_LIFTOBSERVATION2, c_application_state_game_ch3::D_DIALOGUE3,
    c_application_state_game_ch3::D_DIALOGUE4,        c_application_state_game_ch3::D_DIALOGUE5,
    c_application_state_game_ch3::D_DIALOGUE6,        c_application_state_game_ch3::D_DIALOGUE7,
    c_application_state_game_ch3::D_DIALOGUE8,        c_application_state_game_ch3::D_DIALOGUE9,
    c_application_state_game_ch3::D_DIALOGUE10,       c_application_state_game_ch3::D_DIALOGUE11A,
    c_application_state_game_ch3::D_DIALOGUE11,       c_application_state_game_ch3::D_DIALOGUE12,
};

} // namespace

// The point may be null: callers pass null when the entity or character it belongs to is missing
// and leave that case to all_near_point. The pair is always Brask and Lirenne, so Tobel's position
// has no effect on these talks.
bool c_application_state_game_ch3::both_near(mm_context* context, c_app_data* app_data, const mm_vec3* point,
                                             float distance)
{
    c_scene_character_object* const pair[2] = {brask, lirenne};
    return c_chapter_helpers::all_near_point(this, context, app_data, pair, 2, point, distance, BOTH_NEAR_KEY);
}

bool c_application_state_game_ch3::tobel_only(mm_context* context, c_app_data* app_data)
{
    // The first test matters when Tobel is missing: with both pointers null, the comparison alone
    // would let the talk start.
    if (tobel && current_character == tobel)
        return true;
    c_chapter_helpers::show_status(this, context, app_data, WRONG_CHARACTER_KEY);
    return false;
}

// Decides whether a talk may start and, if so, makes the changes that go with its start. It works
// in two stages: the first switch only tests and may refuse, and everything after it only changes
// state. A new condition therefore belongs in the first switch, because a refusal further down
// would leave the objective hidden or buttons cleared for a talk that never began.
bool c_application_state_game_ch3::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    int id = 0;
    // Empty slots are skipped, so a null dialogue can't match one and ends up at DIALOGUE_COUNT
    // like any unlisted talk.
    while (id < DIALOGUE_COUNT && (!dialogues[id] || dialogues[id] != dialogue))
        ++id;
    // A talk outside the table is allowed without any condition, and nothing is hidden, cleared or
    // saved for it.
    if (id == DIALOGUE_COUNT)
        return true;

    // The conditions first: a refused talk changes nothing.
    switch (id) {
    // These three depend on who is being controlled, not on where anyone stands.
    case D_LIFTOBSERVATION2:
    case D_TOOLS1:
    case D_TOOLS2:
        if (!tobel_only(context, app_data))
            return false;
        break;
    case D_DIALOGUE3: {
        c_scene_character_object* const all[3] = {brask, tobel, lirenne};
        if (!c_chapter_helpers::all_near_point(this, context, app_data, all, 3, &library_position,
                                               LIBRARY_DISTANCE, ALL_NEAR_KEY))
            return false;
        break;
    }
    case D_DIALOGUE9:
        // The position is read at the moment of the attempt, so the distance is measured to where
        // the bellhop stands now. Both talks with Kovrin work the same way.
        if (!both_near(context, app_data, bellhop ? &bellhop->position : nullptr, CHARACTER_TALK_DISTANCE))
            return false;
        break;
    case D_DIALOGUE11A:
    case D_DIALOGUE11:
        if (!both_near(context, app_data, kovrin ? &kovrin->position : nullptr, CHARACTER_TALK_DISTANCE))
            return false;
        break;
    default:
        // Talks without a row, such as D_DIALOGUE2 and D_DIALOGUE12, fall through this loop
        // untouched and are allowed.
        for (const near_rule& rule : NEAR_POINT_RULES) {
            if (rule.dialogue == id &&
                !both_near(context, app_data, points[rule.point] ? &points[rule.point]->position : nullptr,
                           rule.distance))
                return false;
        }
        break;
    }

    for (dialogue_id hiding : OBJECTIVE_HIDING_TALKS) {
        if (hiding == id)
            objective->active = false;
    }
    // From here on the talk is accepted, so its entity loses its buttons. Because a refusal
    // returns earlier, the button is still there for another try.
    switch (id) {
    case D_LIFTOBSERVATION2:
        c_chapter_helpers::clear_buttons(points[P_BROKEN_LIFT]);
        break;
    case D_DIALOGUE3:
        c_chapter_helpers::clear_buttons(points[P_LIBRARY]);
        break;
    case D_DIALOGUE4:
        c_chapter_helpers::clear_buttons(tobel);
        break;
    case D_DIALOGUE5:
        c_chapter_helpers::clear_buttons(points[P_HOTEL_SIGN]);
        break;
    case D_DIALOGUE6:
        c_chapter_helpers::clear_buttons(points[P_POS_HOTEL_DOOR]);
        break;
    case D_DIALOGUE7:
        c_chapter_helpers::clear_buttons(points[P_GUESTBOOK]);
        break;
    case D_DIALOGUE8:
        c_chapter_helpers::clear_buttons(points[P_KOVRIN_ROOM]);
        break;
    case D_DIALOGUE9:
        c_chapter_helpers::clear_buttons(bellhop);
        // While bellhop_follow is set, update_level moves the chat button through
        // bellhop_chat_button every tick. Both have to be reset together with the buttons, or it
        // would go on writing to a button that has been cleared.
        bellhop_follow = false;
        bellhop_chat_button = nullptr;
        break;
    case D_DIALOGUE10:
        c_chapter_helpers::clear_buttons(points[P_CEMETERY_ENTRANCE]);
        break;
    case D_DIALOGUE11A:
        c_chapter_helpers::clear_buttons(kovrin);
        break;
    case D_DIALOGUE11:
        c_chapter_helpers::clear_buttons(kovrin);
        // Only D_DIALOGUE11 changes the mood; D_DIALOGUE11A leaves it as it was.
        if (scene.audio.active_mood != SILENT_MOOD)
            scene.audio.active_mood = SILENT_MOOD;
        break;
    case D_DIALOGUE12:
        c_chapter_helpers::clear_buttons(lirenne);
        break;
    case D_TOOLS1:
        c_chapter_helpers::clear_buttons(points[P_ELEVATOR_TOOLBOX]);
        break;
    case D_TOOLS2:
        c_chapter_helpers::clear_buttons(points[P_ELEVATOR_SWITCHBOX]);
        break;
    default:
        break;
    }
    for (const save_rule& rule : SAVES) {
        if (rule.dialogue == id)
            save_checkpoint(context, app_data, rule.checkpoint);
    }
    return true;
}

// Called from whichever of the two tool talks ends last. The broken lift still carries the
// D_LIFTOBSERVATION button given at the end of D_DIALOGUE2, so that is cleared first; otherwise
// the old look and the repair talk would be offered side by side.
void c_application_state_game_ch3::repair_step(mm_context* context)
{
    c_chapter_helpers::clear_buttons(points[P_BROKEN_LIFT]);
    examine_button(context, P_BROKEN_LIFT, D_LIFTOBSERVATION2, c_scene_ui_resources::ICON_REPAIR);
}

// Moves the story on: each case prepares what leads to the next talk, which may be a button, an
// objective, a trigger or a flag that update_level watches. D_DIALOGUE2, for instance, gets no
// button here, because step_lift_watch starts it when the lift breaks down. A talk that isn't in
// the table ends at DIALOGUE_COUNT and changes nothing.
void c_application_state_game_ch3::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    int id = 0;
    while (id < DIALOGUE_COUNT && (!dialogues[id] || dialogues[id] != dialogue))
        ++id;
    switch (id) {
    case D_DIALOGUE1:
        objective_at(context, app_data, P_LIBRARY, "LOC_INSTRUCTION_CH3_REACH_LIBRARY");
        // The door and the cabin's buttons stay suppressed until on_trigger accepts lift_trigger
        // and releases both.
        suppress_door(DOOR_SIS01, true);
        if (lift && lift->cabin_element)
            lift->cabin_element->button_bar.is_suppressed = true;
        // The pointer is kept because on_trigger recognises this trigger by comparing against it.
        if (points[P_LIFT_BASE] && points[P_LIFT_BASE]->element)
            lift_trigger = add_entity_trigger(context, points[P_LIFT_BASE],
                                              scene_ui.resources.material(c_scene_ui_resources::ICON_FLOOR_0 + 3),
                                              LIFT_BUTTON_REACH);
        break;
    case D_DIALOGUE2:
        objective_at(context, app_data, P_BROKEN_LIFT, "LOC_INSTRUCTION_CH3_REPAIR_LIFT");
        examine_button(context, P_BROKEN_LIFT, D_LIFTOBSERVATION, c_scene_ui_resources::ICON_REPAIR);
        examine_button(context, P_ELEVATOR_TOOLBOX, D_TOOLS1, c_scene_ui_resources::ICON_EXAMINE);
        examine_button(context, P_ELEVATOR_SWITCHBOX, D_TOOLS2, c_scene_ui_resources::ICON_EXAMINE);
        break;
    case D_TOOLS1:
        // The two tool talks can come in either order, as each sets its own flag and then tests
        // the other's. If the switch box comes first, toolbox_read is still false and nothing more
        // happens; the toolbox talk then finds switchbox_read true and runs repair_step.
        toolbox_read = true;
        if (switchbox_read)
            repair_step(context);
        break;
    case D_TOOLS2:
        switchbox_read = true;
        if (toolbox_read)
            repair_step(context);
        break;
    case D_LIFTOBSERVATION2:
        objective_at(context, app_data, P_LIBRARY, "LOC_INSTRUCTION_CH3_REACH_LIBRARY");
        examine_button(context, P_LIBRARY, D_DIALOGUE3, c_scene_ui_resources::ICON_EXAMINE);
        // Clearing lift_broken stops update_level from removing the lift's buttons each tick, and
        // lift_repaired makes step_lift_watch return at once, so later rides to CALLED_FLOOR are
        // no longer diverted.
        lift_broken = false;
        lift_repaired = true;
        if (lift)
            c_floor_riders(scene, platforms).call_lift(context, lift, BREAK_FLOOR);
        break;
    case D_DIALOGUE3:
        // Tobel's next talk depends on a fixed countdown in update_level, not on his arrival.
        // Lirenne's walk after D_DIALOGUE11 differs: there her action is watched.
        waiting_for_tobel = true;
        tobel_countdown = TOBEL_COUNTDOWN_TICKS;
        if (tobel) {
            remove_from_party(context, app_data, tobel, true);
            c_chapter_helpers::walk_apart(this, tobel, library_position);
        }
        break;
    case D_DIALOGUE4:
        objective_at(context, app_data, P_HOTEL_SIGN, "LOC_INSTRUCTION_CH3_ENTER_HOTEL");
        examine_button(context, P_HOTEL_SIGN, D_DIALOGUE5, c_scene_ui_resources::ICON_EXAMINE);
        show_door(context, DOOR_GATE_1);
        break;
    case D_DIALOGUE5:
        objective_at(context, app_data, P_POS_HOTEL_DOOR, "LOC_INSTRUCTION_CH3_ENTER_HOTEL");
        examine_button(context, P_POS_HOTEL_DOOR, D_DIALOGUE6, c_scene_ui_resources::ICON_EXAMINE);
        break;
    case D_DIALOGUE6:
        examine_button(context, P_GUESTBOOK, D_DIALOGUE7, c_scene_ui_resources::ICON_EXAMINE);
        open_hotel_front(context);
        objective_at(context, app_data, P_GUESTBOOK, "LOC_INSTRUCTION_GAME_GET_INFORMATION");
        refresh_door_buttons(context);
        break;
    case D_DIALOGUE7:
        examine_button(context, P_KOVRIN_ROOM, D_DIALOGUE8, c_scene_ui_resources::ICON_EXAMINE);
        break;
    case D_DIALOGUE8:
        objective_over(context, app_data, bellhop, "LOC_INSTRUCTION_GAME_GET_INFORMATION");
        // The button is remembered so that update_level can move it with the bellhop. If it can't
        // be made, the pointer keeps its earlier value and the objective marker still follows him.
        if (bellhop && dialogues[D_DIALOGUE9])
            bellhop_chat_button = bellhop->add_chat_button(context, dialogues[D_DIALOGUE9]);
        bellhop_follow = true;
        break;
    case D_DIALOGUE9:
        objective_at(context, app_data, P_CEMETERY_ENTRANCE, "LOC_INSTRUCTION_CH3_ENTER_THE_CEMETERY");
        examine_button(context, P_CEMETERY_ENTRANCE, D_DIALOGUE10, c_scene_ui_resources::ICON_EXAMINE);
        show_door(context, DOOR_GATE_2);
        break;
    case D_DIALOGUE10:
        objective_over(context, app_data, kovrin, "LOC_INSTRUCTION_CH3_CONFRONT_KOVRIN");
        chat_button(context, kovrin, D_DIALOGUE11A);
        // With this flag set, update_level replaces the D_DIALOGUE11A button by D_DIALOGUE11 as
        // soon as no bodyguard is alive. If they are already dead, that happens on its next run,
        // whether or not D_DIALOGUE11A was heard.
        kovrin_waiting = true;
        break;
    case D_DIALOGUE11A:
        alarm_bodyguards(context);
        bodyguard_objective = true;
        break;
    case D_DIALOGUE11:
        if (lirenne) {
            remove_from_party(context, app_data, lirenne, false);
            // update_level waits for her action to return to none before it offers D_DIALOGUE12.
            lirenne_walking = true;
            c_chapter_helpers::walk_apart(this, lirenne, church_lower_position);
        }
        break;
    case D_DIALOGUE12:
        chapter_complete = true;
        complete_ticks = 0;
        break;
    default:
        break;
    }
}

// Picks an x beside Kovrin on the side where the guard already stands, so a guard isn't sent past
// him. The draw is scaled to 0..1 and spread between the two limits: with Kovrin at 10 and the
// guard at 7, a draw of 0 gives 10 - BODYGUARD_CLEARANCE and a draw of MM_RAND_MAX gives 10 -
// BODYGUARD_SCATTER. A guard at exactly Kovrin's x goes to the higher side.
float c_application_state_game_ch3::bodyguard_lookout_x(float kovrin_x, float guard_x, int32_t draw)
{
    const float side = guard_x < kovrin_x ? -1.0f : 1.0f;
    // The draw is converted to float before dividing; integer division would give 0 for nearly
    // every draw.
    const float spread = float(draw) / float(MM_RAND_MAX) * (BODYGUARD_SCATTER - BODYGUARD_CLEARANCE);
    return kovrin_x + side * (BODYGUARD_CLEARANCE + spread);
}

void c_application_state_game_ch3::alarm_bodyguards(mm_context* context)
{
    if (!kovrin)
        return;
    for (uint32_t i = 0; i < bodyguards.count(); ++i) {
        c_scene_character_object* guard = bodyguards[i];
        // Skipped before mm_rand is called, so a dead guard uses up no random number.
        if (guard->dead)
            continue;
        guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
        const float x = bodyguard_lookout_x(kovrin->position.x, guard->position.x, mm_rand());
        // Only x varies between guards; y and z are Kovrin's own. guard_stop then turns this point
        // into the place handed to investigate.
        guard->last_known_point = {x, kovrin->position.y, kovrin->position.z};
        guard->investigate(scene.characters.guard_stop(*guard, guard->last_known_point, false), false);
    }
}

void c_application_state_game_ch3::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // intro_trigger is null once used and lift_trigger may not have been made yet, so a null
    // trigger would otherwise match one of them.
    if (!trigger)
        return;
    if (trigger == intro_trigger) {
        if (dialogues[D_DIALOGUE1])
            start_dialogue(context, app_data, dialogues[D_DIALOGUE1]);
        // Forgetting the pointer makes the intro a one-time event.
        intro_trigger = nullptr;
        return;
    }
    if (trigger != lift_trigger)
        return;
    c_scene_character_object* const all[3] = {brask, tobel, lirenne};
    const mm_vec3* base = points[P_LIFT_BASE] ? &points[P_LIFT_BASE]->position : nullptr;
    // A refusal returns with lift_trigger still set, so it can be tried again once all three have
    // gathered.
    if (!c_chapter_helpers::all_near_point(this, context, app_data, all, 3, base, LIFT_BASE_RADIUS, ALL_NEAR_KEY))
        return;
    // Before the repair this ride doesn't reach CALLED_FLOOR: step_lift_watch sees that target and
    // sends the lift to BREAK_FLOOR.
    if (lift)
        c_floor_riders(scene, platforms).call_lift(context, lift, CALLED_FLOOR);
    suppress_door(DOOR_SIS01, false);
    if (lift && lift->cabin_element)
        lift->cabin_element->button_bar.is_suppressed = false;
}

// Stages the breakdown in two steps over several ticks. First, a lift heading for CALLED_FLOOR is
// redirected to BREAK_FLOOR; later, when its target is null again, it counts as broken and
// D_DIALOGUE2 starts. Once lift_repaired is set, neither step runs.
void c_application_state_game_ch3::step_lift_watch(mm_context* context, c_app_data* app_data)
{
    if (lift_repaired || !lift)
        return;
    if (lift->target && lift->target_floor == CALLED_FLOOR) {
        // The floor number and the pointer describe the same destination and have to change
        // together.
        lift->target_floor = BREAK_FLOOR;
        lift->target = &lift->floors[BREAK_FLOOR];
        lift_redirected = true;
    } else if (lift_redirected && !lift->target) {
        // Reset first so that one redirected ride causes one breakdown; without it, the sound and
        // the talk would start again on the next tick.
        lift_redirected = false;
        lift_broken = true;
        lift->clear_buttons();
        if (lift->cabin)
            scene.audio.elevator_break.play_at(context, scene.audio.listener_position.x,
                                               scene.audio.listener_position.y, &lift->cabin->transform.position);
        if (dialogues[D_DIALOGUE2])
            start_dialogue(context, app_data, dialogues[D_DIALOGUE2]);
    }
}

void c_application_state_game_ch3::update_level(mm_context* context, c_app_data* app_data)
{
    // Repeated every tick, so buttons added to the lift while it is broken don't last.
    if (lift_broken && lift)
        lift->clear_buttons();

    if (waiting_for_tobel) {
        // The button comes on the tick after the count reaches zero: from 2, two ticks count down
        // and the third offers D_DIALOGUE4.
        if (tobel_countdown > 0) {
            --tobel_countdown;
        } else {
            waiting_for_tobel = false;
            objective_over(context, app_data, tobel, "LOC_INSTRUCTION_CH2_SPEAK_TO_TOBEL");
            chat_button(context, tobel, D_DIALOGUE4);
        }
    }

    // Lirenne gets her button only when she has stopped. Clearing the flag afterwards keeps a new
    // button from being added every tick.
    if (lirenne_walking && lirenne && lirenne->action == C_SCENE_CHARACTER_ACTION_NONE) {
        objective_over(context, app_data, lirenne, "LOC_INSTRUCTION_CH3_SPEAK_TO_LIRENNE");
        chat_button(context, lirenne, D_DIALOGUE12);
        lirenne_walking = false;
    }

    if (bellhop_follow && bellhop) {
        // The objective marker sits OBJECTIVE_RAISE above the bellhop, while the button is placed
        // at his position itself.
        const mm_vec3& p = bellhop->position;
        objective->goal = {p.x, p.y + OBJECTIVE_RAISE, p.z};
        if (bellhop_chat_button)
            bellhop_chat_button->position = p;
    }

    step_lift_watch(context, app_data);

    if (kovrin_waiting && !first_living_bodyguard()) {
        kovrin_waiting = false;
        // Kovrin may still carry the D_DIALOGUE11A button if the guards fell before that talk was
        // used.
        c_chapter_helpers::clear_buttons(kovrin);
        chat_button(context, kovrin, D_DIALOGUE11);
    }

    if (bodyguard_objective) {
        // Looked up again each tick, so when one guard dies the marker passes to the next living
        // one. When none is left, the flag is cleared and the objective goes to Kovrin once.
        if (c_scene_character_object* guard = first_living_bodyguard()) {
            objective_over(context, app_data, guard, "LOC_INSTRUCTION_CH3_TAKE_DOWN_BODYGUARD");
        } else {
            bodyguard_objective = false;
            objective_over(context, app_data, kovrin, "LOC_INSTRUCTION_CH3_CONFRONT_KOVRIN");
        }
    }
}
