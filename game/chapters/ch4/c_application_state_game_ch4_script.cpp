// Chapter 4's script: the checkpoints, which talks may start and what their
// ends change, the ticket search, the triggers and the per-tick steps.
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_resources.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "platform/system/mm_random.h"

#include <cmath>

namespace {

// Runs the chapter as a chain of talks. The start of a talk checks who stands near, clears the
// used button and saves a checkpoint; its end sets the stage flags, changes the party and puts up
// the button of the next talk. The per-tick steps read those flags to move the trains, close the
// ticket search and walk Vimsel, while the passengers wander throughout. A resumed checkpoint
// joins the same chain by replaying the end of a talk, so whatever later stages rely on has to be
// set there or in resume_checkpoint.
const char* const MEET_BRUNETH = "LOC_INSTRUCTION_CH4_MEET_BRUNETH";
const char* const RETRIEVE_CERTIFICATES = "LOC_INSTRUCTION_CH4_RETRIEVE_CERTIFICATES";
const char* const REACH_PLATFORM = "LOC_INSTRUCTION_CH4_REACH_PLATFORM";
const char* const REACH_UNDERGROUND = "LOC_INSTRUCTION_CH4_REACH_UNDERGROUND";
const char* const TICKET_FOUND = "LOC_INSTRUCTION_CH4_TICKET_FOUND";
const char* const TICKET_WRONG_TYPE = "LOC_INSTRUCTION_CH4_TICKET_WRONG_TYPE";
const char* const TICKET_ALREADY_SEARCHED = "LOC_INSTRUCTION_CH4_TICKET_ALREADY_SEARCHED";
const char* const NOT_ALL_NEAR = "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR";

// Only Lirenne (type 1) is offered the ticket buttons.
const int32_t SEARCHER_TYPE = 1;
// The scene's mood value that fades all three loops out.
const int32_t MOOD_SILENT = 3;
// Divisor that turns an mm_rand draw into a fraction: a draw of 0 gives 0 and a draw of 32767
// gives 1.
const float RAND_MAX_DRAW = 32767.0f;

void show_status(mm_context* context, c_app_data* app_data, c_scene_character_object* character, const char* key)
{
    // Without a character or an overhead element the message is dropped, so callers may pass
    // lirenne unchecked.
    if (character && character->overhead_element)
        character->overhead_element->status.set_text(context, app_data->local_table.get_text(key));
}

void move_instance_x(c_scene_mesh_model_instance* instance, float x)
{
    // The centre moves by the same step as the position and must be updated first, while the old
    // position is still there to subtract. With position 10, centre 12 and x 15 the centre goes to
    // 17; in the other order the step would come out as 0 and the centre would stay behind.
    instance->centre.x += x - instance->transform.position.x;
    instance->transform.position.x = x;
}

} // namespace

// ---- Checkpoints ----

void c_application_state_game_ch4::resume_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint)
{
    struct placement {
        c_scene_character_object* character;
        const char* position;
    };
    const placement at_print_shop[] = {{brask, "cp_print_brask"},
                                       {lirenne, "cp_print_lirenne"},
                                       {kovrin, "cp_print_kovrin"},
                                       {vimsel, "cp_print_vimsel"}};
    // Differs from the print shop list in Brask's place alone, since by then he has walked to the
    // certificates without the others.
    const placement at_certificates[] = {{brask, "cp_cert_brask"},
                                         {lirenne, "cp_print_lirenne"},
                                         {kovrin, "cp_print_kovrin"},
                                         {vimsel, "cp_print_vimsel"}};
    // Kovrin and Vimsel are left out because the replayed end of dialogue6 puts them at the train
    // itself.
    const placement at_platform[] = {{brask, "cp_platform_brask"}, {lirenne, "cp_platform_lirenne"}};
    auto place = [&](const placement* list, int count) {
        for (int i = 0; i < count; ++i) {
            if (list[i].character)
                place_character_at(list[i].character, mm_string(list[i].position));
        }
    };

    // A checkpoint is saved as its talk starts, but resuming treats that talk as already held: the
    // characters are placed, then the talk's end is replayed to set flags, party, objective and
    // button.
    c_dialogue_sequence* replayed = nullptr;
    switch (checkpoint) {
    case 0:
        // A fresh start has nothing to replay; on_trigger begins dialogue1 once this trigger
        // fires.
        trigger_intro = scene.positions.add_trigger(mm_string("trigger_intro"), INTRO_RADIUS);
        return;
    case 1:
        replayed = dialogue1;
        break;
    case 2:
        place(at_print_shop, 4);
        replayed = dialogue2;
        break;
    case 3:
        place(at_certificates, 4);
        // Only the end of documents is replayed, so Lirenne's leaving, which normally comes with
        // the end of dialogue2, has to be repeated by hand.
        remove_from_party(context, app_data, lirenne, false);
        // Kovrin is no member here: nothing changes.
        remove_from_party(context, app_data, kovrin, false);
        replayed = documents;
        break;
    case 4:
        place(at_print_shop, 4);
        // Lirenne is taken out first because the replayed end of dialogue3 joins her again and
        // then takes Brask out.
        remove_from_party(context, app_data, lirenne, false);
        replayed = dialogue3;
        break;
    case 5:
        place(at_platform, 2);
        replayed = dialogue6;
        break;
    default:
        return;
    }
    // A talk the script lacks is null here, and the resume then stops after the placing.
    if (replayed)
        on_dialogue_end(context, app_data, replayed);
}

// ---- Talks ----

bool c_application_state_game_ch4::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    // Called only once a talk is certain to start, so a refused talk keeps its objective on
    // screen.
    auto hide = [this]() {
        if (objective)
            objective->active = false;
    };
    // Has to come before the comparisons: a talk missing from the script is a null member, and a
    // null argument would match it.
    if (!dialogue)
        return true;
    if (dialogue == dialogue1) {
        save_checkpoint(context, app_data, 1);
    } else if (dialogue == dialogue2) {
        // The nearness test comes before any change. When someone is too far off, the function
        // leaves with the button, the objective and the saved checkpoint untouched, and the player
        // can try again.
        c_scene_character_object* const three[] = {brask, kovrin, lirenne};
        if (!c_chapter_helpers::all_near_point(this, context, app_data, three, 3,
                                               entity_bruneth ? &entity_bruneth->position : nullptr, BRUNETH_DISTANCE, NOT_ALL_NEAR))
            return false;
        hide();
        c_chapter_helpers::clear_buttons(entity_bruneth);
        save_checkpoint(context, app_data, 2);
    } else if (dialogue == documents) {
        hide();
        c_chapter_helpers::clear_buttons(entity_certificates);
        save_checkpoint(context, app_data, 3);
    } else if (dialogue == dialogue3) {
        hide();
        c_chapter_helpers::clear_buttons(entity_bruneth);
        save_checkpoint(context, app_data, 4);
    } else if (dialogue == dialogue6) {
        c_scene_character_object* const three[] = {brask, kovrin, lirenne};
        if (!c_chapter_helpers::all_near_point(this, context, app_data, three, 3,
                                               entity_platform ? &entity_platform->position : nullptr, PLATFORM_DISTANCE, NOT_ALL_NEAR))
            return false;
        c_chapter_helpers::clear_buttons(entity_platform);
        hide();
        save_checkpoint(context, app_data, 5);
    } else if (dialogue == dialogue7) {
        // Only two are asked for, as Kovrin left the party at the end of dialogue6. This talk
        // saves no checkpoint, so a resume during the ending goes back to the last one saved.
        c_scene_character_object* const two[] = {brask, lirenne};
        if (!c_chapter_helpers::all_near_point(this, context, app_data, two, 2,
                                               entity_underground ? &entity_underground->position : nullptr, PLATFORM_DISTANCE, NOT_ALL_NEAR))
            return false;
        c_chapter_helpers::clear_buttons(entity_underground);
        hide();
        if (scene.audio.active_mood != MOOD_SILENT)
            scene.audio.active_mood = MOOD_SILENT;
    }
    return true;
}

// Each branch sets up the whole stage that follows its talk, and resume_checkpoint calls it too. A
// branch therefore sets its flags outright, even those that normal play has set already, such as
// Vimsel's leader after dialogue3.
void c_application_state_game_ch4::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    mm_material* chat = scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    // Skips the button when the level lacks the place or the script lacks the talk.
    auto button = [&](c_scene_entity_object* entity, c_dialogue_sequence* next, mm_material* icon) {
        if (entity && next)
            c_scene_ui_button_chat::create_for_entity(context, entity, next, icon, BUTTON_REACH);
    };
    if (!dialogue)
        return;
    if (dialogue == dialogue1) {
        vimsel_follows_lirenne = true;
        join_party(kovrin);
        c_chapter_helpers::show_objective(this, context, app_data, entity_bruneth, MEET_BRUNETH);
        button(entity_bruneth, dialogue2, chat);
    } else if (dialogue == dialogue2) {
        c_chapter_helpers::show_objective(this, context, app_data, entity_certificates, RETRIEVE_CERTIFICATES);
        button(entity_certificates, documents, examine);
        vimsel_follows_kovrin = true;
        // vimsel_leader tests Lirenne's flag first, so if it stayed set Vimsel would go on
        // following her in spite of Kovrin's flag.
        vimsel_follows_lirenne = false;
        remove_from_party(context, app_data, lirenne, false);
        remove_from_party(context, app_data, kovrin, true);
    } else if (dialogue == documents) {
        c_chapter_helpers::show_objective(this, context, app_data, entity_bruneth, MEET_BRUNETH);
        button(entity_bruneth, dialogue3, chat);
    } else if (dialogue == dialogue3) {
        // The flag opens both on_trigger's passenger loop and step_ticket_search_end; the buttons
        // alone would do nothing without it.
        ticket_search = true;
        vimsel_follows_kovrin = true;
        vimsel_follows_lirenne = false;
        start_ticket_search(context);
        // Lirenne joins before Brask leaves, so with her present the party is not empty between
        // the two calls.
        join_party(lirenne);
        remove_from_party(context, app_data, brask, true);
    } else if (dialogue == dialogue6) {
        remove_from_party(context, app_data, kovrin, false);
        if (kovrin)
            place_character_at(kovrin, mm_string("train_i"));
        if (vimsel)
            place_character_at(vimsel, mm_string("train_e"));
        // From here step_train carries the train off by itself; the flag drops once the train is
        // far enough away.
        train_departing = true;
        train_sound.play(context);
        c_chapter_helpers::show_objective(this, context, app_data, entity_underground, REACH_UNDERGROUND);
        button(entity_underground, dialogue7, examine);
    } else if (dialogue == dialogue7) {
        // Starts the countdown in step_ending, while the underground train eases in and Brask
        // walks to his last place with the input locked.
        ending = true;
        input_locked = true;
        underground_arriving = true;
        remove_from_party(context, app_data, brask, false);
        c_chapter_helpers::walk_apart(this, brask, get_position(mm_string("wp_brask_end")));
        for (c_scene_character_object* c : {brask, lirenne}) {
            if (c)
                c->faction = c_scene_faction::bystanders;
        }
        scene.characters.threat_level = 0;
        scene.characters.threat_hold = 0;
    }
}

// ---- The ticket search ----

void c_application_state_game_ch4::start_ticket_search(mm_context* context)
{
    // A passenger without an overhead element has no bar to hold a button and is passed over, so
    // he cannot be searched.
    for (uint32_t i = 0; i < passengers.count(); ++i) {
        passenger& p = passengers[i];
        if (!p.character || !p.character->overhead_element)
            continue;
        c_scene_position_trigger* trigger = new c_scene_position_trigger;
        // Centre and radius stay zero because this trigger is an identity for the button, matched
        // by pointer in on_trigger, and not a place to walk into.
        trigger->centre = {0.0f, 0.0f, 0.0f};
        trigger->radius_sq = 0.0f;
        scene.positions.triggers.add(trigger);
        p.trigger = trigger;
        c_scene_ui_button_trigger* ticket =
            new c_scene_ui_button_trigger(context, &material_tickets, trigger, p.character->position, BUTTON_REACH);
        ticket->is_bound = true;
        ticket->character_type = SEARCHER_TYPE;
        ticket->follows = p.character;
        p.character->overhead_element->button_bar.add_button(ticket);
        p.ticket_button = ticket;
    }
}

// Empties the passengers' bars, which deletes the ticket buttons. The pointers have to be nulled
// along with that, or step_passengers would write a position into a deleted button on its next
// pass.
void c_application_state_game_ch4::end_ticket_search()
{
    for (uint32_t i = 0; i < passengers.count(); ++i) {
        passenger& p = passengers[i];
        if (p.character && p.character->overhead_element)
            p.character->overhead_element->button_bar.buttons.delete_all();
        p.trigger = nullptr;
        p.ticket_button = nullptr;
    }
}

void c_application_state_game_ch4::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    if (trigger && trigger == trigger_intro) {
        // Forgotten before the talk starts, so the intro can begin only once.
        trigger_intro = nullptr;
        if (dialogue1)
            start_dialogue(context, app_data, dialogue1);
    }
    if (!ticket_search || !trigger)
        return;
    // Passengers without a trigger hold null and cannot match, because a null trigger has already
    // been turned away above.
    for (uint32_t i = 0; i < passengers.count(); ++i) {
        passenger& p = passengers[i];
        if (p.trigger != trigger)
            continue;
        // A second search of the same passenger only shows a message: it makes no noise and cannot
        // count his ticket twice.
        if (p.searched) {
            show_status(context, app_data, lirenne, TICKET_ALREADY_SEARCHED);
            continue;
        }
        // The noise is made whether or not the search succeeds, so each wrong guess costs as much
        // as a hit. With four ticket holders among eight, the worst run is four misses and two
        // hits, six noises in all.
        if (lirenne) {
            const mm_vec3& at = lirenne->position;
            scene.noise.add_noise(at.x, at.y, at.z, SEARCH_NOISE_RADIUS, lirenne->faction, SEARCH_NOISE_STRENGTH);
        }
        if (p.has_ticket) {
            // Only counted here. The search is closed by step_ticket_search_end, as ending it
            // inside this loop would clear the triggers and buttons still being walked through.
            ++tickets_found;
            show_status(context, app_data, lirenne, TICKET_FOUND);
        } else {
            show_status(context, app_data, lirenne, TICKET_WRONG_TYPE);
        }
        p.searched = true;
    }
}

// ---- Every tick ----

void c_application_state_game_ch4::update_level(mm_context* context, c_app_data* app_data)
{
    // The first four steps return at once unless their flag is set, so a talk turns one on by
    // setting a flag. The last two run through the whole chapter.
    step_ending();
    step_underground_train();
    step_train();
    step_ticket_search_end(context, app_data);
    step_vimsel();
    step_passengers();
}

// Counts from 0 to 600 over 600 ticks and completes the chapter on the call after that. Clearing
// the flag keeps the completion from being set again on later ticks.
void c_application_state_game_ch4::step_ending()
{
    if (!ending)
        return;
    if (ending_ticks < ENDING_TICKS) {
        ++ending_ticks;
        return;
    }
    ending = false;
    chapter_complete = true;
    complete_ticks = 0;
}

// Scales the offset by 1 + UNDERGROUND_EASING on each tick, so the steps shrink with the distance
// left. An easing of -0.5, say, would take an offset of 100 to 50 and then 25. The offset must
// start away from zero, since zero stays zero.
void c_application_state_game_ch4::step_underground_train()
{
    if (!underground_arriving)
        return;
    underground_offset += underground_offset * UNDERGROUND_EASING;
    if (underground_train)
        move_instance_x(underground_train, underground_base_x + underground_offset);
}

void c_application_state_game_ch4::step_train()
{
    if (!train_departing)
        return;
    // The speed grows before it is added, so the train moves on its first tick already. With an
    // acceleration of 0.01 the speeds are 0.01, 0.02 and 0.03, and the offset after three ticks is
    // 0.06.
    train_speed += TRAIN_ACCELERATION;
    train_offset += train_speed;
    if (train)
        move_instance_x(train, train_base_x + train_offset);
    // The nodes have no stored base and are pushed along by this tick's speed, the same step the
    // train takes, so they keep their places relative to it.
    for (c_scene_path_node* node : {train_node1, train_node2}) {
        if (node)
            node->position.x += train_speed;
    }
    if (train_offset > TRAIN_GONE_OFFSET)
        train_departing = false;
}

// Closes the search on the first tick that finds enough tickets. The flag is cleared as well, or
// the objective, the button and the two joins would be repeated on every tick.
void c_application_state_game_ch4::step_ticket_search_end(mm_context* context, c_app_data* app_data)
{
    if (!ticket_search || tickets_found < TICKETS_NEEDED)
        return;
    end_ticket_search();
    ticket_search = false;
    c_chapter_helpers::show_objective(this, context, app_data, entity_platform, REACH_PLATFORM);
    if (entity_platform && dialogue6)
        c_scene_ui_button_chat::create_for_entity(context, entity_platform, dialogue6,
                                                  scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE),
                                                  BUTTON_REACH);
    // Lirenne has been in the party since dialogue3; these two bring it to the three that
    // dialogue6 wants near the platform.
    join_party(brask);
    join_party(kovrin);
}

c_scene_character_object* c_application_state_game_ch4::vimsel_leader() const
{
    if (vimsel_follows_lirenne)
        return lirenne;
    if (vimsel_follows_kovrin)
        return kovrin;
    return nullptr;
}

// Picks one of three bands by squared distance to the leader: run when far, walk when nearer, stop
// when close. A stop that leaves him crowded turns into a short walk to free ground, and
// vimsel_making_room keeps later ticks from cancelling that walk before it ends.
void c_application_state_game_ch4::step_vimsel()
{
    c_scene_character_object* leader = vimsel_leader();
    if (!vimsel)
        return;
    // Without a leader the distance is a mere placeholder, as the function returns before the
    // bands are tested.
    const float d2 = leader ? vimsel->distance_sq(*leader) : 0.0f;
    // While he follows within his stopping reach, he makes room himself:
    // nobody of the party gives way to him. Further off he only walks after
    // his leader, and where that walk leaves him standing (his leader up
    // the lift, out of his way) he is given way to like anyone else.
    vimsel->makes_room_itself = leader != nullptr && d2 <= VIMSEL_WALK_SQ;
    if (!leader)
        return;
    // He never walks into a cabin his leader rides or walks into: he keeps
    // beside it, however near his leader, and never stops in its doorway.
    bool beside_floor = false;
    const mm_vec3 follow = c_chapter_helpers::follow_point(this, vimsel, leader, &beside_floor);
    if (d2 > VIMSEL_RUN_SQ) {
        c_chapter_helpers::walk_apart(this, vimsel, follow, true);
        // Following again drops the unfinished sidestep, so the next stop is checked for crowding
        // afresh.
        vimsel_making_room = false;
    } else if (d2 > VIMSEL_WALK_SQ || beside_floor) {
        c_chapter_helpers::walk_apart(this, vimsel, follow);
        vimsel_making_room = false;
    } else if (!vimsel_making_room || !vimsel->moving) {
        // Close enough he stops, though never inside someone who stands
        // there: past anyone else he walks on to a free spot beside his
        // leader within his stopping reach (never onto the leader's own
        // spot), and from beside his leader, or with no such spot, to the
        // nearest free spot.
        vimsel->cancel_action();
        vimsel_making_room = false;
        // Nobody stands in his place, so the stop is final for this tick; the test is repeated on
        // the next.
        if (!crowded(vimsel))
            return;
        if (d2 > VIMSEL_BESIDE_SQ) {
            // order_goal may move the spot away from the follow point, so its distance to the
            // leader is measured again before he is sent there.
            const mm_vec3 beside = order_goal(vimsel, follow);
            const mm_vec3 off = beside - leader->position;
            const float off_sq = mm_vec3_dot(off, off);
            if (off_sq > VIMSEL_ONTO_SQ && off_sq <= VIMSEL_WALK_SQ) {
                vimsel->walk_to(beside);
                // Taken from moving, not simply set to true: if walk_to did not get him going, the
                // flag stays false and step_aside is tried below.
                vimsel_making_room = vimsel->moving;
            }
        }
        // Where he stops again, within his stopping reach of his leader.
        if (!vimsel_making_room)
            vimsel_making_room = step_aside(vimsel, &leader->position, std::sqrt(VIMSEL_WALK_SQ));
    }
}

// Each passenger alternates between two states told apart by wait: 0 means walking to the target,
// anything above counts down the pause. Arriving draws a pause, and the tick that brings it to 0
// picks a new target.
void c_application_state_game_ch4::step_passengers()
{
    for (uint32_t i = 0; i < passengers.count(); ++i) {
        passenger& p = passengers[i];
        c_scene_character_object* c = p.character;
        if (!c)
            continue;
        if (p.wait == 0) {
            const float dx = c->position.x - p.target.x;
            const float dy = c->position.y - p.target.y;
            const float dz = c->position.z - p.target.z;
            // Standing idle counts as arrived too, so a walk that ended short of its target cannot
            // leave him stuck. The pause runs from 100 to 699 ticks, as the remainder lies between
            // 0 and 599.
            if (dx * dx + dy * dy + dz * dz < PASSENGER_ARRIVED_SQ || c->action == C_SCENE_CHARACTER_ACTION_NONE)
                p.wait = PASSENGER_WAIT_MIN + mm_rand() % PASSENGER_WAIT_RANGE;
        } else if (--p.wait == 0) {
            const int r = mm_rand();
            // The index runs from 0 to 4, so waypoints must hold at least five entries before the
            // first pause runs out.
            const mm_vec3& w = waypoints[uint32_t(mm_rand() % WAYPOINT_COUNT)];
            // Spreads the passengers along x around the waypoint: a draw of 0 lands half of
            // WANDER_SPREAD below it and a draw of 32767 half above. The other two axes stay on
            // the waypoint.
            p.target = {w.x + float(r) / RAND_MAX_DRAW * WANDER_SPREAD - WANDER_SPREAD * 0.5f, w.y, w.z};
            // The old action is cancelled before the new one is written, so the cancel cannot wipe
            // it out.
            c->cancel_action();
            c->action = C_SCENE_CHARACTER_ACTION_WALK_TO;
            c->action_target = p.target;
            c->go_to(p.target);
        }
        // The button holds a position of its own, so it is copied over on each tick to stay with
        // the wandering passenger; outside the search the pointer is null.
        if (p.ticket_button)
            p.ticket_button->position = c->position;
    }
}
