// Chapter 2's script: which talk may start, what each talk's end and each
// trigger does, and the per-tick steps: the boat's fade, the fire alarm, the
// crane hooking and dropping the cargo, the cargo settling and the
// reservoir draining.
#include "game/chapters/ch2/c_application_state_game_ch2.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// Shown when a talk needs just Brask and Tobel; ALL_NEAR is for those that need Lirenne as well.
const char* const BOTH_NEAR = "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR";
const char* const ALL_NEAR = "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR";
const char* const WRONG_CHARACTER = "LOC_INSTRUCTION_GAME_WRONG_CHARACTER";
const char* const NO_CANISTERS = "LOC_INSTRUCTION_CH2_CANT_LEAVE_WITHOUT_CANISTERS";
const char* const INVESTIGATE = "LOC_INSTRUCTION_CH2_INVESTIGATE";
const int32_t TOBEL_TYPE = 4;
// The top byte is alpha, so this is full cover with no colour; step_boat_fade builds its growing
// alpha in the same byte.
const uint32_t OPAQUE_BLACK = 0xff000000u;

// Squared, to spare the root; compare it with the limits whose names end in _SQ.
float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

// Reads the live position from the rigid body, which the physics moves. The box and its body must
// both exist.
mm_vec3 body_position(const c_scene_physics_box* box)
{
    const btVector3& p = box->body->getCenterOfMassPosition();
    return {p.x(), p.y(), p.z()};
}

} // namespace

// ---- Talks ----

bool c_application_state_game_ch2::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    // Brask and Tobel (and Lirenne with all) strictly closer than distance
    // to the point; else the refusal over the current character. A missing
    // point fails as a missing character does.
    auto near = [&](const mm_vec3* point, float distance, bool with_lirenne) {
        // Lirenne must stay last: a count of 2 leaves her out and checks the two leads alone.
        c_scene_character_object* const cast[3] = {brask, tobel, lirenne};
        return c_chapter_helpers::all_near_point(this, context, app_data, cast, with_lirenne ? 3 : 2, point, distance,
                                                 with_lirenne ? ALL_NEAR : BOTH_NEAR);
    };
    auto at = [&](int point) { return points[point] ? &points[point]->position : nullptr; };
    auto hide = [&] {
        if (objective)
            objective->active = false;
    };
    auto clear_point = [&](int point) { c_chapter_helpers::clear_buttons(points[point]); };
    // The talks that need both leads at a point of interest, each saving
    // its checkpoint (or none).
    const struct {
        int dialogue;
        int point;
        float distance;
        // 0 means that nothing is saved.
        int checkpoint;
    } at_points[] = {
        {TOBELDOCKS2, DOCKS_BARRELS, 8.0f, 1},        {TOBELDIST1, BASEMENT_TANK, 5.0f, 2},
        {TOBELDIST2, EQUIPMENT_ROOM1_PIPE, 5.0f, 3},  {TOBELDIST3, EQUIPMENT_ROOM1, 5.0f, 4},
        {TOBELDIST3B, EQUIPMENT_ROOM2, 5.0f, 5},      {TOBELDIST4, EQUIPMENT_ROOM3, 5.0f, 0},
    };
    // With no dialogue there is nothing to refuse. Returning here also keeps a null from matching
    // a missing entry in dialogues.
    if (!dialogue)
        return true;
    if (dialogue == dialogues[TOBELDOCKS1]) {
        hide();
        return true;
    }
    // Nearness is tested before anything is changed. A refused talk therefore keeps its objective
    // and button and can be tried again, and the checkpoint is saved just when the talk is really
    // about to start.
    for (const auto& row : at_points) {
        if (dialogue != dialogues[row.dialogue])
            continue;
        if (!near(at(row.point), row.distance, false))
            return false;
        hide();
        clear_point(row.point);
        if (row.checkpoint)
            save_checkpoint(context, app_data, row.checkpoint);
        return true;
    }
    if (dialogue == dialogues[LIRENNEDIST1]) {
        // Lirenne herself is the meeting point. She is not yet in the party, so just Brask and
        // Tobel have to be within 6 units of her.
        if (!near(lirenne ? &lirenne->position : nullptr, 6.0f, false))
            return false;
        hide();
        c_chapter_helpers::clear_buttons(lirenne);
        save_checkpoint(context, app_data, 6);
        return true;
    }
    if (dialogue == dialogues[LIRENNEDIST3]) {
        // By now she is in the party, and all three must be within 5 units.
        if (!near(at(LAB1), 5.0f, true))
            return false;
        hide();
        clear_point(LAB1);
        save_checkpoint(context, app_data, 8);
        return true;
    }
    // No nearness test here: on_trigger made it before the boat's fade began, and step_boat_fade
    // starts this talk when the fade is over.
    if (dialogue == dialogues[DIALOGUE12]) {
        hide();
        clear_point(BOAT);
        if (points[BOAT])
            scene.audio.start_boat_engine(context, &points[BOAT]->position);
    }
    // The remaining talks, such as the examine ones for the barrel and the equipment, have no
    // condition and change nothing.
    return true;
}

// Runs both when a talk ends in play and when setup_checkpoint replays one, so whatever is done
// here must also make sense straight after set-up.
void c_application_state_game_ch2::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    // Entries of dialogues are null for sequences the script lacks, so a null let through would
    // match the first missing one and run its effects.
    if (!dialogue)
        return;
    c_scene_ui_resources& icons = scene_ui.resources;
    auto objective_at = [&](c_scene_entity_object* point, const char* key) {
        c_chapter_helpers::show_objective(this, context, app_data, point, key);
    };
    // Each of the basement's talks leads to the next place to look into.
    const struct {
        int ended;
        int next_point;
        int next_dialogue;
    } chain[] = {
        {TOBELDOCKS1, DOCKS_BARRELS, TOBELDOCKS2},     {TOBELDOCKS2, BASEMENT_TANK, TOBELDIST1},
        {TOBELDIST1, EQUIPMENT_ROOM1_PIPE, TOBELDIST2}, {TOBELDIST2, EQUIPMENT_ROOM1, TOBELDIST3},
        {TOBELDIST3, EQUIPMENT_ROOM2, TOBELDIST3B},    {TOBELDIST3B, EQUIPMENT_ROOM3, TOBELDIST4},
    };
    // When TOBELDIST1 ends, for example, the objective moves to EQUIPMENT_ROOM1_PIPE and a button
    // for TOBELDIST2 appears there; can_start_dialogue later removes that button and saves
    // checkpoint 3.
    for (const auto& link : chain) {
        if (dialogue != dialogues[link.ended])
            continue;
        objective_at(points[link.next_point],
                     link.ended == TOBELDOCKS1 ? "LOC_INSTRUCTION_CH2_INSPECT_DOCK" : INVESTIGATE);
        examine_button(context, link.next_point, link.next_dialogue);
        // Both gates open together here. Checkpoints past this talk don't replay it and open them
        // through last_gate instead.
        if (link.ended == TOBELDOCKS2) {
            open_gate(context, GATE_1A);
            open_gate(context, GATE_1B);
        }
        return;
    }
    // The last equipment room leads to a person and not to a point, so the next talk's button goes
    // on Lirenne herself.
    if (dialogue == dialogues[TOBELDIST4]) {
        c_chapter_helpers::show_objective(this, context, app_data, lirenne, INVESTIGATE);
        if (lirenne && dialogues[LIRENNEDIST1])
            lirenne->add_chat_button(context, dialogues[LIRENNEDIST1]);
        open_gate(context, GATE_2);
    } else if (dialogue == dialogues[LIRENNEDIST1]) {
        // Reached again when checkpoint 6 or 7 is resumed, which is how she gets into the party
        // there.
        if (lirenne) {
            lirenne->playable = true;
            party.add(lirenne);
            current_character = lirenne;
        }
        objective_at(points[LAB1], INVESTIGATE);
        examine_button(context, LAB1, LIRENNEDIST3);
        // The trigger shares its position with the place where checkpoint 7 puts Tobel.
        toplift_trigger = scene.positions.add_trigger(mm_string("cp_toplift_t"), TRIGGER_RADIUS);
    } else if (dialogue == dialogues[LIRENNEDIST3]) {
        objective_at(points[BOAT], "LOC_INSTRUCTION_CH2_ESCAPE");
        // The button is there at once, but on_trigger refuses it until may_leave is set.
        if (points[BOAT])
            boat_button = add_entity_trigger(context, points[BOAT],
                                             icons.material(c_scene_ui_resources::ICON_EXAMINE), BUTTON_REACH);
        attachable = true;
        if (points[RES_VALVE])
            valve_button = add_entity_trigger(context, points[RES_VALVE],
                                              icons.material(c_scene_ui_resources::ICON_VALVE), BUTTON_REACH);
    } else if (dialogue == dialogues[DIALOGUE12]) {
        chapter_complete = true;
        complete_ticks = OUTRO_START_TICKS;
    }
}

// ---- Triggers ----

void c_application_state_game_ch2::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // Trigger members are null while not in play, and a null trigger would otherwise match
    // boat_button.
    if (!trigger)
        return;
    const c_local_table& table = app_data->local_table;
    auto status = [&](const char* key) {
        if (current_character && current_character->overhead_element)
            current_character->overhead_element->status.set_text(context, table.get_text(key));
    };
    if (trigger == boat_button) {
        // Set once the cargo has been delivered and the reservoir drained.
        if (!may_leave) {
            status(NO_CANISTERS);
            return;
        }
        c_scene_character_object* const cast[3] = {brask, tobel, lirenne};
        if (c_chapter_helpers::all_near_point(this, context, app_data, cast, 3,
                                              points[BOAT] ? &points[BOAT]->position : nullptr, BOAT_DISTANCE, ALL_NEAR)) {
            // The fade ends the chapter: the party is the scene's, not the
            // player's (nor the guards').
            boat_ticks = BOAT_FADE_TICKS;
            input_locked = true;
        }
    } else if (trigger == intro_trigger) {
        if (dialogues[TOBELDOCKS1])
            start_dialogue(context, app_data, dialogues[TOBELDOCKS1]);
        // Forgotten even when the talk is missing, so the intro is tried a single time.
        intro_trigger = nullptr;
    } else if (trigger == alarm_button) {
        // The button is gone while the alarm sounds; reset_alarm makes a new one.
        alarm_button = nullptr;
        c_chapter_helpers::clear_buttons(points[FIRE_ALARM]);
        alarm_ticks = ALARM_TICKS;
        if (alarm_loop)
            alarm_loop->muted = false;
        if (alarm_guard) {
            const mm_vec3 alarm = get_position(mm_string("fire_alarm"));
            // step_alarm takes a guard near the alarm with any other alert level as having calmed
            // down, so without this a guard already standing there could end the alarm on the next
            // tick.
            alarm_guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
            alarm_guard->last_known_point = alarm;
            alarm_guard->investigate(alarm, false);
        }
    } else if (trigger == valve_button) {
        // The second test covers a level without Tobel, where two null pointers would compare
        // equal. After a refusal the button stays, so the player can switch to Tobel and try
        // again.
        if (current_character != tobel || !tobel) {
            status(WRONG_CHARACTER);
            return;
        }
        valve_button = nullptr;
        if (c_scene_entity_object* valve = points[RES_VALVE]) {
            c_chapter_helpers::clear_buttons(valve);
            const mm_vec3 ear = scene.audio.listener_position;
            scene.audio.reservoir_valve.play_at(context, ear.x, ear.y, &valve->position);
            scene.audio.reservoir_empty.play_at(context, ear.x, ear.y, &valve->position);
        }
        // From here step_draining does the work, a little each tick.
        draining = true;
    } else if (trigger == toplift_trigger) {
        save_checkpoint(context, app_data, 7);
    }
}

// ---- Every tick ----

void c_application_state_game_ch2::update_level(mm_context* context, c_app_data* app_data)
{
    // The order lets one step's result reach the next within the same tick. A cargo released by
    // step_dropping gets its first settling count at once, and when settling ends, step_draining
    // already treats the cargo as having no body.
    step_boat_fade(context, app_data);
    step_alarm(context);
    step_hooking(context);
    step_dropping(context);
    step_settling();
    step_draining(context);
}

void c_application_state_game_ch2::step_boat_fade(mm_context* context, c_app_data* app_data)
{
    if (boat_ticks <= 0)
        return;
    // Counts down from 120, and 0 means idle.
    --boat_ticks;
    if (title_backdrop) {
        title_backdrop->visible = true;
        // Multiplying before dividing matters, as the integer division would otherwise give 0
        // until the end. The alpha is 2 after the first tick (255 / 120), 127 halfway and 255 on
        // the last.
        title_backdrop->quad.set_color(uint32_t((BOAT_FADE_TICKS - boat_ticks) * 255 / BOAT_FADE_TICKS) << 24);
        context->queue_update(title_backdrop->quad.buffer);
    }
    if (boat_ticks != 0)
        return;
    // The second backdrop goes fully black before the talk starts, so that it is in place when the
    // talk begins.
    if (dialogue_backdrop) {
        dialogue_backdrop->visible = true;
        dialogue_backdrop->quad.set_color(OPAQUE_BLACK);
        context->queue_update(dialogue_backdrop->quad.buffer);
    }
    if (dialogues[DIALOGUE12])
        start_dialogue(context, app_data, dialogues[DIALOGUE12]);
}

// Shared by both ways an alarm can end: the guard calming down beside it, or the time running out.
void c_application_state_game_ch2::reset_alarm(mm_context* context)
{
    alarm_ticks = 0;
    if (alarm_light)
        alarm_light->intensity = ALARM_LIGHT_REST;
    // on_trigger dropped the old button, so a new one is needed for the alarm to be used again.
    if (points[FIRE_ALARM])
        alarm_button = add_entity_trigger(context, points[FIRE_ALARM],
                                          scene_ui.resources.material(c_scene_ui_resources::ICON_ALARM),
                                          BUTTON_REACH);
    if (alarm_loop)
        alarm_loop->muted = true;
}

void c_application_state_game_ch2::step_alarm(mm_context* context)
{
    if (alarm_ticks <= 0)
        return;
    --alarm_ticks;
    // The guard is back once he has calmed down beside the alarm.
    if (alarm_guard && alarm_guard->alert_level != C_SCENE_CHARACTER_ALERT_SUSPICIOUS &&
        distance_sq(alarm_guard->position, get_position(mm_string("fire_alarm"))) < GUARD_BACK_DISTANCE_SQ) {
        reset_alarm(context);
        return;
    }
    // The time limit ends the alarm when the guard has not come back, or when there is no guard.
    // Until then the lamp swings by 20 around 21.7, from 1.7 to 41.7, and its lowest value is also
    // its resting one. At 0.25 radians a tick one swing takes about 25 ticks.
    if (alarm_ticks == 0)
        reset_alarm(context);
    else if (alarm_light)
        alarm_light->intensity = ALARM_LIGHT_BASE + ALARM_LIGHT_SWING * sinf(float(alarm_ticks) * ALARM_LIGHT_RATE);
}

void c_application_state_game_ch2::step_hooking(mm_context* context)
{
    // The cargo's body is also null once it has settled on the boat, so a delivered cargo can't be
    // picked up again.
    if (!attachable || !crane || !crane->hook_body || !cargo || !cargo->body)
        return;
    const mm_vec3 hook = body_position(crane->hook_body);
    // The limit is squared: 0.3 means the hook has to come within about 0.55 units.
    if (distance_sq(hook, hook_point) >= HOOK_DISTANCE_SQ)
        return;
    c_chapter_helpers::hang_load(scene.physics.world, crane, cargo);
    attachable = false;
    attached = true;
    const mm_vec3 at = body_position(cargo->body);
    const mm_vec3 ear = scene.audio.listener_position;
    scene.audio.winch_pickup.play_at(context, ear.x, ear.y, &at);
}

void c_application_state_game_ch2::step_dropping(mm_context* context)
{
    if (!attached || !crane || !crane->hook_body || !cargo || !cargo->body)
        return;
    // It is the hook's distance that counts, not the cargo's, and the cargo must be almost still.
    // At 0.8 units (0.64 squared) and a speed of 0.4 (0.16) it is released; at a speed of 0.6
    // (0.36) it stays on the hook until it stops swinging.
    if (distance_sq(body_position(crane->hook_body), drop_point) >= DROP_DISTANCE_SQ ||
        cargo->body->body->getLinearVelocity().length2() >= DROP_SPEED_SQ)
        return;
    c_chapter_helpers::release_load(scene.physics.world, crane);
    attached = false;
    delivered = true;
    // When the water is still draining, step_draining sets may_leave at its end instead.
    if (drained)
        may_leave = true;
    const mm_vec3 at = body_position(cargo->body);
    const mm_vec3 ear = scene.audio.listener_position;
    scene.audio.winch_putdown.play_at(context, ear.x, ear.y, &at);
    settling = true;
}

void c_application_state_game_ch2::step_settling()
{
    if (!settling)
        return;
    // Gives the released cargo 30 ticks of physics to come to rest on the boat; the tick of the
    // release counts as the first.
    if (++settle_ticks < SETTLE_TICKS)
        return;
    // The cargo keeps its last frame from now on.
    if (cargo)
        cargo->body = nullptr;
    settling = false;
}

void c_application_state_game_ch2::step_draining(mm_context* context)
{
    if (!draining)
        return;
    // At 1/420 a tick the level passes 1 after about 420 ticks, in which the steps of DRAIN_DROP
    // add up to about 4.9 units.
    drain_level += DRAIN_STEP;
    // The rest of the method still runs on this final tick, so the last drop is applied too.
    if (drain_level > 1.0f) {
        drained = true;
        drain_level = 1.0f;
        draining = false;
        set_reservoir_links_passable(true);
        if (delivered)
            may_leave = true;
    }
    // A settled cargo has no body for the physics to carry, so its mesh is lowered by hand at the
    // same rate as the boat. While it still has one, the physics moves it.
    if (cargo && !cargo->body && cargo->target)
        cargo->target->transform.position.y -= DRAIN_DROP;
    for (c_scene_mesh_object* mesh : reservoir_meshes) {
        if (!mesh)
            continue;
        mesh->transform.position.y -= DRAIN_DROP;
        // Called after each move so that the mesh's instances follow its new position.
        scene.meshes.rebuild_instances(mesh);
    }
    // The boat's box is lowered with its mesh, and its rigid body is taken out of the world and
    // made anew, so that what stands on the boat keeps its support at the right height.
    if (boat_box && boat_box->body) {
        boat_box->transform.position.y -= DRAIN_DROP;
        scene.physics.world->removeRigidBody(boat_box->body);
        boat_box->create_body(scene.physics.world);
    }
    // Bullet puts resting bodies to sleep, and a sleeping cargo would stay in the air as the boat
    // sinks beneath it.
    if (cargo && cargo->body && cargo->body->body)
        cargo->body->body->activate(true);
    // Keeps the drop point level with the boat: with the reservoir empty, the hook has to come
    // about 4.9 units lower than at first.
    drop_point.y -= DRAIN_DROP;
}

bool c_application_state_game_ch2::is_closing() const
{
    // The fade counts as closing from its first tick; once it reaches 0 the answer is the base
    // class's again.
    return boat_ticks > 0 || c_application_state_game::is_closing();
}
