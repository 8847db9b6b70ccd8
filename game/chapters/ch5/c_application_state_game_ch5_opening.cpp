// Chapter 5's opening: the meeting, the lift and the roof, the capture and
// the breakout.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_graphic.h"

namespace {

const char* const INVESTIGATE = "LOC_INSTRUCTION_CH2_INVESTIGATE";
const char* const SABOTAGE = "LOC_INSTRUCTION_CH5_SABOTAGE";
// The alpha sits in the top byte, the same layout the fade in step_capture builds with alpha <<
// 24.
const uint32_t OPAQUE_BLACK = 0xff000000u;
// The fade divides by this, so the gap between CAPTURE_OSZLAN_ENTERS and CAPTURE_CLEAR has to stay
// in line with it: a longer gap would drive the alpha below zero before its cast to uint32_t.
const uint32_t FADE_TICKS = 300;
const int32_t PISTOL = 1;
// The floor step_lift_arrival waits for. setup_lift starts the lift at floor 0, so the wait ends
// only after a ride.
const uint32_t CABIN_FLOOR = 1;

// Left squared to save a square root, so callers must compare the result with limits that are
// squared too, such as FOLLOW_RUN_DISTANCE_SQ.
float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

// The cast is unchecked: a non-null element must really be a multibox. Null passes through as
// null, which callers test before they touch the buttons.
c_scene_ui_element_button_bar* bar_of(c_scene_ui_element* element)
{
    return element ? &static_cast<c_scene_ui_element_multibox*>(element)->button_bar : nullptr;
}

} // namespace

void c_application_state_game_ch5::setup_lift(mm_context* context)
{
    c_scene_ui_resources& icons = scene_ui.resources;
    lift = add_lift(context, mm_string("props/factorylift.mmm"), mm_string("props/liftroofwheel.mmm"),
                    mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                    mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                    mm_string("lift2"), false);
    add_lift_floor(context, lift, mm_string("liftfloor0"), icons.material(c_scene_ui_resources::ICON_FLOOR_0));
    // The floor icons are numbered in sequence, so floor 1's icon is one past ICON_FLOOR_0.
    add_lift_floor(context, lift, mm_string("liftfloor1"), icons.material(c_scene_ui_resources::ICON_FLOOR_0 + 1));
    if (lift)
        lift->set_floor(context, &scene.paths, 0);
}

// Hands over from the talk to the lift ride: Tobel sets off for the lift, and awaiting_lift arms
// step_lift_arrival, which acts once the lift has stopped at CABIN_FLOOR. The roof triggers are
// registered here as well, ahead of that ride.
void c_application_state_game_ch5::end_lirenne_tobel(mm_context* context, c_app_data* app_data)
{
    if (tobel)
        tobel->walk_to(get_position(mm_string("wp_lift")));
    c_chapter_helpers::show_objective(this, context, app_data, points[POI_SPEECH], INVESTIGATE);
    awaiting_lift = true;
    trigger_cooling_tower = scene.positions.add_trigger(mm_string("trigger_cooling_tower"), ROOF_TRIGGER_RADIUS);
    trigger_chimneys = scene.positions.add_trigger(mm_string("trigger_chimneys"), ROOF_TRIGGER_RADIUS);
    trigger_vents = scene.positions.add_trigger(mm_string("trigger_vents"), ROOF_TRIGGER_RADIUS);
    trigger_vehicle_factory =
        scene.positions.add_trigger(mm_string("trigger_vehicle_factory"), ROOF_TRIGGER_RADIUS);
    trigger_speech = scene.positions.add_trigger(mm_string("entity_speech"), SPEECH_TRIGGER_RADIUS);
}

void c_application_state_game_ch5::end_oszlan2(mm_context* context, c_app_data* app_data)
{
    // From the next step on, step_oszlan_leaving takes over his route and sends him to
    // wp_oszlan_1; the walk ordered below only covers the time until then.
    oszlan_leaving = true;
    if (oszlan)
        oszlan->walk_to(get_position(mm_string("wp_oszlan_2")));
    join_tobel();
    // This record serves as an identity for the button press. The button below gets the trapdoor's
    // own position and reach, so the centre at the origin does not place it.
    trigger_trapdoor = add_dummy_trigger({0.0f, 0.0f, 0.0f});
    if (!cell_trapdoor)
        return;
    c_scene_ui_element_button_bar* bar = bar_of(cell_trapdoor->ui_element);
    if (!bar)
        return;
    // The bar has to be unsuppressed and emptied before the examine button goes in, so that this
    // button is the only one on it.
    bar->is_suppressed = false;
    bar->buttons.delete_all();
    bar->add_button(new c_scene_ui_button_trigger(
        context, scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE), trigger_trapdoor,
        cell_trapdoor->transform.position, BUTTON_REACH));
}

void c_application_state_game_ch5::end_escape(mm_context* context, c_app_data* app_data)
{
    // The examine button added by end_oszlan2 is removed before the trapdoor opens, and the door
    // buttons are refreshed after it, so that they are built from the door's new state.
    if (cell_trapdoor)
        if (c_scene_ui_element_button_bar* bar = bar_of(cell_trapdoor->ui_element))
            bar->buttons.delete_all();
    open_cell_trapdoor(context);
    refresh_door_buttons(context);
    c_chapter_helpers::show_objective(this, context, app_data, points[POI_IMPORTANT_MACHINERY], SABOTAGE);
    examine_button(context, POI_IMPORTANT_MACHINERY, MACHINERYDESTRUCT1);
}

void c_application_state_game_ch5::open_cell_trapdoor(mm_context* context)
{
    c_chapter_helpers::unlock_and_open(this, context, cell_trapdoor);
    c_chapter_helpers::give_door_to_party(this, context, cell_trapdoor);
}

void c_application_state_game_ch5::step_speech_arrival(mm_context* context, c_app_data* app_data)
{
    // Lirenne having no action left is taken as her arrival. Clearing the flag afterwards makes
    // the talk start once, not on each later tick she stands idle.
    if (!awaiting_speech_arrival || !lirenne || lirenne->action != C_SCENE_CHARACTER_ACTION_NONE)
        return;
    start_dialogue(context, app_data, dialogues[OSZLAN1]);
    awaiting_speech_arrival = false;
}

// A timeline driven by one counter. Several steps test for an exact tick, so the counter must
// advance by one per call; a skipped value would lose the guard's entry, the move to the cells or
// Oszlan's entry.
void c_application_state_game_ch5::step_capture(mm_context* context, c_app_data* app_data)
{
    if (!capture_running)
        return;
    const uint32_t t = ++capture_ticks;
    auto backdrop = [&](uint32_t colour) {
        if (!title_backdrop)
            return;
        title_backdrop->quad.set_color(colour);
        // Setting the colour changes only the quad; its buffer must be queued for update for the
        // change to reach the screen.
        context->queue_update(title_backdrop->quad.buffer);
    };
    if (t == CAPTURE_GUARD_ENTERS && capture_guard) {
        // Placed first, so that the walk to wp_guard_2 starts from wp_guard_1 and not from
        // wherever he stood.
        place_character_at(capture_guard, mm_string("wp_guard_1"));
        capture_guard->visual.held_item = PISTOL;
        capture_guard->walk_to(get_position(mm_string("wp_guard_2")));
    }
    // The screen is held black up to and including CAPTURE_OSZLAN_ENTERS. CAPTURE_CELLS must fall
    // inside this span, since the move to the cells is nested in it and would otherwise not happen
    // at all.
    if (t > CAPTURE_BLACK_FROM && t <= CAPTURE_OSZLAN_ENTERS) {
        if (title_backdrop)
            title_backdrop->visible = true;
        backdrop(OPAQUE_BLACK);
        if (t == CAPTURE_CELLS) {
            place(tobel, "cell_tobel");
            place(lirenne, "cell_lirenne");
            const mm_vec3 cell = get_position(mm_string("cell_tobel"));
            // Looks one unit above the cell's waypoint for the mesh nodes to hide.
            scene.meshes.hide_nodes_at(cell.x, cell.y + 1.0f);
            refresh_door_buttons(context);
        }
    }
    // This is the last fully black tick, so Oszlan's placing and the guard's removal are done
    // before the fade begins to show the room.
    if (t == CAPTURE_OSZLAN_ENTERS) {
        if (oszlan) {
            oszlan->type = PASSENGER_TYPE;
            place(oszlan, "wp_oszlan_1");
            oszlan->walk_to(get_position(mm_string("wp_oszlan_2")));
        }
        place(capture_guard, "pos_off_screen");
    }
    if (t > CAPTURE_OSZLAN_ENTERS && t < CAPTURE_CLEAR) {
        // Truncated toward zero: 254 on the first tick, 0 on the last.
        const uint32_t alpha = uint32_t((1.0f - float(t - CAPTURE_OSZLAN_ENTERS) / float(FADE_TICKS)) * 255.0f);
        // Only the alpha varies, over black. Halfway, 150 ticks in, it is 0.5 * 255 = 127 after
        // truncation.
        backdrop(alpha << 24);
    }
    if (t >= CAPTURE_CLEAR) {
        backdrop(0);
        if (title_backdrop)
            title_backdrop->visible = false;
    }
    // Control returns and the talk starts on the first tick past CAPTURE_END. Clearing
    // capture_running keeps the timeline from starting the talk again.
    if (t > CAPTURE_END) {
        capture_running = false;
        input_locked = false;
        start_dialogue(context, app_data, dialogues[OSZLAN2]);
    }
}

void c_application_state_game_ch5::step_oszlan_leaving()
{
    if (!oszlan_leaving)
        return;
    if (!oszlan) {
        oszlan_leaving = false;
        return;
    }
    const mm_vec3 way_out = get_position(mm_string("wp_oszlan_1"));
    // Arrival is a distance test, not an exact match, so stopping a little short still counts. He
    // is then moved off screen and the step switches itself off.
    if (distance_sq(oszlan->position, way_out) < OSZLAN_ARRIVED_DISTANCE_SQ) {
        place(oszlan, "pos_off_screen");
        oszlan_leaving = false;
        return;
    }
    // The walk is ordered afresh on each tick until he arrives, so one that was interrupted or
    // sent elsewhere is put right on the next tick.
    oszlan->cancel_action();
    oszlan->walk_to(way_out);
}

void c_application_state_game_ch5::step_lift_arrival()
{
    // Being at the floor is not enough: the lift must also have no target left, so nothing happens
    // while it is still under way.
    if (!awaiting_lift || !lift || lift->current_floor != CABIN_FLOOR || lift->target)
        return;
    if (lift->cabin_element)
        lift->cabin_element->button_bar.is_suppressed = true;
    awaiting_lift = false;
    tobel_following = true;
    // Tobel is set down at the cabin's path node whether or not his walk to the lift was finished,
    // so that he can follow from the upper floor.
    c_scene_path_node* cabin = scene.paths.find_node(mm_string("lift1"));
    if (tobel && cabin)
        place_character(tobel, cabin->position);
}

void c_application_state_game_ch5::step_tobel_following()
{
    if (!tobel_following || !tobel || !lirenne)
        return;
    // Works only while the run limit is above the walk limit; otherwise the walking branch could
    // not be reached. Inside the walk limit he stops, which keeps him from crowding Lirenne.
    const float d = distance_sq(lirenne->position, tobel->position);
    if (d > FOLLOW_RUN_DISTANCE_SQ)
        tobel->run_to(lirenne->position);
    else if (d > FOLLOW_WALK_DISTANCE_SQ)
        tobel->walk_to(lirenne->position);
    else
        tobel->cancel_action();
}
