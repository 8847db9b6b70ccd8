// Chapter 6's story: the checkpoint table, which talks may start and what
// their ends change, the power switch, the stage lifts' balance and the
// sandbags carried between the platforms.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/states/game/c_floor_riders.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"

#include <cmath>

namespace {

using ch6 = c_application_state_game_ch6;
using helpers = c_chapter_helpers;

// Talks at a shared point need both characters strictly closer than this.
const float TALK_DISTANCE = 5.0f;
// This one reach is handed to both the trigger buttons and the chat buttons made here. It is
// separate from TALK_DISTANCE, which measures how far the characters stand from a point.
const float BUTTON_REACH = 2.0f;
// The mood that silences every mood loop.
const int32_t SILENT_MOOD = 3;

// One row holds all that setup_checkpoint needs to resume: where to put the two characters, which
// talk's end to replay and which doors earlier talks had already opened. Checkpoint 0, the
// chapter's start, has no row and is handled apart.
struct checkpoint_place {
    int32_t checkpoint;
    const char* fennick_at;
    const char* lirenne_at;
    ch6::dialogue_id replayed;
    // The doors as the talks before the replayed one left them: the inner
    // doors given at the end of "dialogue2", the exit opened at the end of
    // "dialogue4".
    bool inner_doors_given;
    bool exit_open;
};
// Checkpoints 1 to 5: where the two stand, the talk whose end rebuilds the
// state (checkpoint 3 then switches the power on again) and the doors.
const checkpoint_place CHECKPOINTS[] = {
    {1, "cp_fennick_f", "cp_fennick_l", ch6::DIALOGUE1, false, false},
    {2, "cp_lifts_f", "cp_lifts_l", ch6::DIALOGUE3, true, false},
    {3, "cp_power_f", "cp_lifts_l", ch6::DIALOGUE3, true, false},
    {4, "cp_office_f", "cp_office_l", ch6::DIALOGUE4, true, false},
    {5, "cp_kovrin_f", "cp_kovrin_l", ch6::DIALOGUE5, true, true},
};

// The cast is unchecked, so an entity passed here must have either no element or a multibox. A
// missing entity or element gives null, which callers have to test.
c_scene_ui_element_button_bar* bar_of(c_scene_entity_object* entity)
{
    if (!entity || !entity->element)
        return nullptr;
    return &static_cast<c_scene_ui_element_multibox*>(entity->element)->button_bar;
}

// A trigger button (action 10) with the id record at the point's position.
void add_trigger_button(mm_context* context, c_scene_entity_object* entity, mm_material* material,
                        c_scene_position_trigger* id)
{
    // A null id adds nothing. Because on_trigger nulls the slots of the one-time ids, this test
    // also keeps a used power switch or free sandbag from being offered again.
    c_scene_ui_element_button_bar* bar = bar_of(entity);
    if (bar && id)
        bar->add_button(new c_scene_ui_button_trigger(context, material, id, entity->position, BUTTON_REACH));
}

void add_chat(mm_context* context, c_scene_entity_object* entity, c_dialogue_sequence* dialogue,
              mm_material* material)
{
    // The same talk may be put on several points, as "dialogue2" is on both accesses.
    // can_start_dialogue then has to clear every one of them.
    if (entity && dialogue)
        c_scene_ui_button_chat::create_for_entity(context, entity, dialogue, material, BUTTON_REACH);
}

// Unlike the together() check in can_start_dialogue, this one only answers and shows the player
// nothing. It compares squares to save a root and counts height too: an offset of (3, 0, 4) gives
// 25, which is not below 25, so that character is not near.
bool near(const c_scene_character_object* character, const c_scene_entity_object* entity)
{
    if (!character || !entity)
        return false;
    const mm_vec3 d = character->position - entity->position;
    return d.x * d.x + d.y * d.y + d.z * d.z < TALK_DISTANCE * TALK_DISTANCE;
}

void silence_moods(c_scene& scene)
{
    if (scene.audio.active_mood != SILENT_MOOD)
        scene.audio.active_mood = SILENT_MOOD;
}

} // namespace

// Nothing is stored about buttons or objectives; they come back by running the same
// on_dialogue_end and on_trigger code as in play. A change to either of those therefore changes
// what resuming produces as well. A number with no row in the table leaves the level as it was
// loaded.
void c_application_state_game_ch6::setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint)
{
    if (checkpoint == 0) {
        remove_from_party(context, app_data, fennick, false);
        helpers::show_objective(this, context, app_data, points[PHONE_BOX], "LOC_INSTRUCTION_CH6_USE_PHONE");
        add_chat(context, points[PHONE_BOX], dialogues[PHONE1],
                 scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT));
        return;
    }
    for (const checkpoint_place& c : CHECKPOINTS) {
        if (c.checkpoint != checkpoint)
            continue;
        if (fennick)
            place_character_at(fennick, mm_string(c.fennick_at));
        if (lirenne)
            place_character_at(lirenne, mm_string(c.lirenne_at));
        // The replayed end of DIALOGUE1 adds Fennick to the party, so he has to be out of it
        // first, as he was when that talk was played.
        if (checkpoint == 1)
            remove_from_party(context, app_data, fennick, false);
        if (c.inner_doors_given)
            open_inner_doors(context);
        // Set only for checkpoint 5. At checkpoint 4 the replayed end of DIALOGUE4 opens the exit
        // itself, so that row says false to avoid doing it twice.
        if (c.exit_open)
            open_exit(context);
        // For checkpoint 3 this replays DIALOGUE3, which puts the button on the power switch. The
        // trigger call below then acts as its press: it removes that button and offers the lifts,
        // the sandbags and the exit talk.
        on_dialogue_end(context, app_data, dialogues[c.replayed]);
        if (checkpoint == 3)
            on_trigger(context, app_data, ids[ID_POWER]);
    }
}

// This is more than a question: a talk that is allowed also loses its buttons and may save a
// checkpoint. Each branch makes its distance check before any of that, so a refusal leaves
// buttons, objective and save untouched and the player can try again. Talks without a branch, such
// as the plain observations, may start at any time.
bool c_application_state_game_ch6::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    if (!dialogue)
        return false;
    c_scene_character_object* const pair[2] = {lirenne, fennick};
    // Both characters are tested against one point, whoever is being controlled. A refusal goes
    // through the helper with the "not near" key, so call this only where a failure should be
    // shown.
    auto together = [&](point_id point) {
        const c_scene_entity_object* at = points[point];
        return helpers::all_near_point(this, context, app_data, pair, 2, at ? &at->position : nullptr,
                                       TALK_DISTANCE, helpers::NOT_NEAR_KEY);
    };
    auto hide = [&]() {
        if (objective)
            objective->active = false;
    };

    if (dialogue == dialogues[PHONE1]) {
        hide();
        helpers::clear_buttons(points[PHONE_BOX]);
    } else if (dialogue == dialogues[DIALOGUE1]) {
        hide();
        helpers::clear_buttons(points[FENNICK]);
        // The save is made as the talk begins, but resuming replays its end, so a player who loads
        // it continues after the talk instead of hearing it again. The other saves in this method
        // work the same way.
        save_checkpoint(context, app_data, 1);
    } else if (dialogue == dialogues[DIALOGUE2]) {
        // Either access will do; the refusal shows once, for neither.
        const bool at_first = near(lirenne, points[ACCESS_1]) && near(fennick, points[ACCESS_1]);
        // Both must stand at the same access. The silent test of ACCESS_1 comes first, and
        // together() runs only if that fails; asking together() about both would show a refusal to
        // a pair standing correctly at the second access.
        if (!at_first && !together(ACCESS_2))
            return false;
        hide();
        helpers::clear_buttons(points[ACCESS_1]);
        helpers::clear_buttons(points[ACCESS_2]);
    } else if (dialogue == dialogues[DIALOGUE3]) {
        if (!together(LIFTER_BUTTON_1))
            return false;
        hide();
        helpers::clear_buttons(points[LIFTER_BUTTON_1]);
        save_checkpoint(context, app_data, 2);
    } else if (dialogue == dialogues[DIALOGUE4]) {
        if (!together(EXIT))
            return false;
        hide();
        helpers::clear_buttons(points[EXIT]);
        save_checkpoint(context, app_data, 4);
    } else if (dialogue == dialogues[DIALOGUE5]) {
        if (!together(KOVRIN))
            return false;
        hide();
        helpers::clear_buttons(points[KOVRIN]);
        save_checkpoint(context, app_data, 5);
        // The end of this talk silences the moods again, because resuming checkpoint 5 runs only
        // on_dialogue_end and never passes through here.
        silence_moods(scene);
    } else if (dialogue == dialogues[STREETOBSERVATIONFINAL]) {
        if (!together(ESCAPE))
            return false;
        hide();
        helpers::clear_buttons(points[ESCAPE]);
    }
    return true;
}

// It runs after a talk and also from setup_checkpoint on a freshly loaded level, so a branch must
// not rely on anything that only playing the earlier talks would have left behind. Whatever it
// does need, such as open doors, has to be added to the checkpoint table.
void c_application_state_game_ch6::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    if (!dialogue)
        return;
    mm_material* const chat = scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    mm_material* const examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    mm_material* const door_closed = scene_ui.resources.material(c_scene_ui_resources::ICON_DOOR_CLOSED);

    if (dialogue == dialogues[PHONE1]) {
        helpers::show_objective(this, context, app_data, points[FENNICK], "LOC_CHARACTER_NAME_FENNICK");
        add_chat(context, points[FENNICK], dialogues[DIALOGUE1], chat);
    } else if (dialogue == dialogues[DIALOGUE1]) {
        helpers::show_objective(this, context, app_data, points[LIFTER_BUTTON_1],
                                "LOC_INSTRUCTION_CH6_ACCESS_OPERA_HOUSE");
        // Both accesses offer the same talk, and the next step needs both characters there, which
        // is why Fennick becomes a playable party member in this same branch.
        add_chat(context, points[ACCESS_1], dialogues[DIALOGUE2], door_closed);
        add_chat(context, points[ACCESS_2], dialogues[DIALOGUE2], door_closed);
        if (fennick) {
            party.add(fennick);
            fennick->playable = true;
        }
    } else if (dialogue == dialogues[DIALOGUE2]) {
        open_inner_doors(context);
        helpers::show_objective(this, context, app_data, points[LIFTER_BUTTON_1], "LOC_INSTRUCTION_CH6_ACCESS_ROOF");
        add_chat(context, points[LIFTER_BUTTON_1], dialogues[DIALOGUE3], examine);
    } else if (dialogue == dialogues[DIALOGUE3]) {
        // The lift buttons are not offered yet. They appear when on_trigger receives this id.
        add_trigger_button(context, points[POWER_SWITCH], examine, ids[ID_POWER]);
        helpers::show_objective(this, context, app_data, points[POWER_SWITCH], "LOC_INSTRUCTION_CH6_ACTIVATE_POWER");
    } else if (dialogue == dialogues[DIALOGUE4]) {
        open_exit(context);
        helpers::show_objective(this, context, app_data, points[KOVRIN], "LOC_INSTRUCTION_CH6_ASSASSINATE_OSZLAN");
        add_chat(context, points[KOVRIN], dialogues[DIALOGUE5], chat);
        if (fennick)
            fennick->faction = c_scene_faction::party;
    } else if (dialogue == dialogues[DIALOGUE5]) {
        helpers::show_objective(this, context, app_data, points[ESCAPE], "LOC_INSTRUCTION_CH2_ESCAPE");
        add_chat(context, points[ESCAPE], dialogues[STREETOBSERVATIONFINAL], examine);
        silence_moods(scene);
    } else if (dialogue == dialogues[STREETOBSERVATIONFINAL]) {
        // The last talk offers nothing further; it raises the completion flag and starts its tick
        // count from zero.
        chapter_complete = true;
        complete_ticks = 0;
    }
}

void c_application_state_game_ch6::open_inner_doors(mm_context* context)
{
    for (door_id d : {OPH_DOOR_1, OPH_DOOR_2})
        helpers::give_door_to_party(this, context, doors[d]);
}

// The door is unlocked and opened before it is given to the party, and the door buttons are
// refreshed last so that they are made from its final state.
void c_application_state_game_ch6::open_exit(mm_context* context)
{
    helpers::unlock_and_open(this, context, doors[OPH_EXIT]);
    helpers::give_door_to_party(this, context, doors[OPH_EXIT]);
    refresh_door_buttons(context);
}

// The pressed button is recognised by comparing its id record's address with the slots in ids, and
// the first match ends the call. Sandbag actions apply to the current character and are ignored if
// that character has no carrying flag; the power switch and the lifts work for anyone.
void c_application_state_game_ch6::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // Used ids are set to null in their slots, so without this test a null trigger would match one
    // of them and run its action again.
    if (!trigger)
        return;
    bool* carrying = carrying_of(current_character);

    if (trigger == ids[ID_POWER]) {
        ids[ID_POWER] = nullptr;
        helpers::clear_buttons(points[POWER_SWITCH]);
        mm_material* const call = &material_call_lift;
        // The two buttons of a pair share one id, so pressing either moves both platforms.
        add_trigger_button(context, points[LIFTER_BUTTON_1], call, ids[ID_PAIR_A]);
        add_trigger_button(context, points[LIFTER_BUTTON_2], call, ids[ID_PAIR_A]);
        add_trigger_button(context, points[LIFTER_BUTTON_3], call, ids[ID_PAIR_B]);
        add_trigger_button(context, points[LIFTER_BUTTON_4], call, ids[ID_PAIR_B]);
        refresh_sandbag_buttons(context);
        helpers::show_objective(this, context, app_data, points[EXIT], "LOC_INSTRUCTION_CH6_ACCESS_ROOF");
        add_chat(context, points[EXIT], dialogues[DIALOGUE4],
                 scene_ui.resources.material(c_scene_ui_resources::ICON_DOOR_CLOSED));
        // When checkpoint 3 is resumed this branch runs as part of the replay, and the test keeps
        // it from writing the same save again.
        if (app_data->save_data.current_checkpoint < 3)
            save_checkpoint(context, app_data, 3);
        return;
    }

    for (int id = ID_PLATFORM_1; id <= ID_PLATFORM_4; ++id) {
        if (trigger != ids[id])
            continue;
        // Platform ids run from 5 to 8, so id 7 means platform 3. refresh_sandbag_buttons does the
        // reverse sum and the two must agree.
        c_stage_lift* lift = platform(id - 4);
        if (!carrying || !lift->sandbag_model)
            return;
        // The model's visible flag is the record of whether the platform holds a sandbag. A press
        // that fits neither case, full hands at a loaded platform or empty hands at an empty one,
        // changes nothing.
        if (lift->sandbag_model->visible && !*carrying) {
            *carrying = true;
            lift->sandbag_model->visible = false;
            refresh_sandbag_buttons(context);
        } else if (!lift->sandbag_model->visible && *carrying) {
            *carrying = false;
            lift->sandbag_model->visible = true;
            refresh_sandbag_buttons(context);
        }
        return;
    }

    const struct {
        trigger_id id;
        point_id point;
        c_scene_mesh_model_instance* model;
    } free_sandbags[] = {{ID_SANDBAG_A, SANDBAG_A, free_sandbag_a}, {ID_SANDBAG_B, SANDBAG_B, free_sandbag_b}};
    for (const auto& f : free_sandbags) {
        if (trigger != ids[f.id])
            continue;
        if (!carrying)
            return;
        // The refusal comes before the slot is nulled, so a sandbag refused now can still be taken
        // later.
        if (*carrying) {
            helpers::show_status(this, context, app_data, "LOC_INSTRUCTION_CH6_ALREADY_CARRYING");
            return;
        }
        // From here this sandbag can't be picked up at its first place again; it lives on as the
        // carrying flag or as a platform's visible model.
        ids[f.id] = nullptr;
        helpers::show_status(this, context, app_data, "LOC_INSTRUCTION_CH6_PICKED_UP");
        *carrying = true;
        helpers::clear_buttons(points[f.point]);
        if (f.model)
            f.model->visible = false;
        // This must follow both the flag and the hidden model, since it reads them to replace the
        // pick-up buttons with drop buttons on the empty platforms.
        refresh_sandbag_buttons(context);
        return;
    }

    const struct {
        trigger_id id;
        c_stage_lift_pair* pair;
        int first_platform;
    } pairs[] = {{ID_PAIR_A, &pair_a, 1}, {ID_PAIR_B, &pair_b, 3}};
    // The balance is weighed only at the moment of the press. Weight that shifts during the ride
    // does not stop it.
    for (const auto& p : pairs) {
        if (trigger != ids[p.id])
            continue;
        const float first = platform_weight(p.first_platform);
        const float second = platform_weight(p.first_platform + 1);
        if (fabsf(first - second) < BALANCE_TOLERANCE) {
            // Whoever stands in a platform's way off is left on the side he
            // stands: only who stands on it rides.
            const c_floor_riders riders(scene, platforms);
            // toggle refuses a pair in motion, so nobody is moved off for a press that will have
            // no effect.
            if (!p.pair->first.moving && !p.pair->second.moving)
                for (c_stage_lift* lift : {&p.pair->first, &p.pair->second}) {
                    // Read before toggle flips it, at_upper still names the stop the platform is
                    // at, and so the landing beside it.
                    const bool up = lift->at_upper != 0;
                    riders.leave_behind_off_floor(lift->platform_node_1,
                                                  up ? lift->upper_landing_1 : lift->lower_landing_1);
                    riders.leave_behind_off_floor(lift->platform_node_2,
                                                  up ? lift->upper_landing_2 : lift->lower_landing_2);
                }
            p.pair->toggle(context, &scene);
        } else
            helpers::show_status(this, context, app_data, "LOC_INSTRUCTION_CH6_PLATFORM_NOT_BALANCED");
        return;
    }
}

// The buttons reflect whoever is current and the flags at the time of the call, so it has to run
// again after any of these change. Everything is cleared first, otherwise repeated calls would
// stack buttons on the same points.
void c_application_state_game_ch6::refresh_sandbag_buttons(mm_context* context)
{
    helpers::clear_buttons(points[SANDBAG_A]);
    helpers::clear_buttons(points[SANDBAG_B]);
    for (int k = 1; k <= PLATFORM_COUNT; ++k)
        helpers::clear_buttons(platform(k)->carried_point);

    const bool* carrying = carrying_of(current_character);
    // A current character without a carrying flag counts as empty-handed.
    const bool carries = carrying && *carrying;
    mm_material* const weight = &material_weight;
    if (!carries) {
        if (free_sandbag_a && free_sandbag_a->visible)
            add_trigger_button(context, points[SANDBAG_A], weight, ids[ID_SANDBAG_A]);
        if (free_sandbag_b && free_sandbag_b->visible)
            add_trigger_button(context, points[SANDBAG_B], weight, ids[ID_SANDBAG_B]);
    }
    // A button is added when visible and carries differ: a loaded platform for empty hands, an
    // empty one for full hands. Platform 3 gets ids[5 + 3 - 1], slot 7.
    for (int k = 1; k <= PLATFORM_COUNT; ++k) {
        const c_stage_lift* lift = platform(k);
        if (!lift->sandbag_model)
            continue;
        // Carrying: drop on the empty platforms; not carrying: take from
        // the loaded ones.
        if (lift->sandbag_model->visible != carries)
            add_trigger_button(context, lift->carried_point, weight, ids[ID_PLATFORM_1 + k - 1]);
    }
}
