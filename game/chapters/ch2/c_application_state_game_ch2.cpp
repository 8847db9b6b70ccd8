// Chapter 2's level, set-up and checkpoints.
#include "game/chapters/ch2/c_application_state_game_ch2.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"

#include <cstdio>

namespace {

const char* const LEVEL_FILE = "dsy/scene.xml";
const char* const SCRIPT_FILE = "script/ch2.xml";
const char* const ALARM_LOOP = "audio/misc/jh_alarm_lp.wav";

// The order must match the dialogue enum, because setup_level stores the sequence for
// DIALOGUE_NAMES[i] in dialogues[i] and the script then reads it by enumerator: LIRENNEDIST3 is 8,
// and the ninth name here is "Lirennedist3". A name put in the middle needs its enumerator in the
// same place.
const char* const DIALOGUE_NAMES[c_application_state_game_ch2::DIALOGUE_COUNT] = {
    "Tobeldocks1", "Tobeldocks2",  "Tobeldist1", "Tobeldist2",  "Tobeldist3",      "Tobeldist3b",
    "Tobeldist4",  "Lirennedist1", "Lirennedist3", "dialogue12", "Dockscargo1",    "Barrel",
    "Tobelequipment1", "Tobelequipment2",
};
// Kept in step with the points enum in the same way: FIRE_ALARM is 8 and "fire_alarm" is the ninth
// name.
const char* const POINT_NAMES[c_application_state_game_ch2::POINT_COUNT] = {
    "docks_barrels", "basement_tank", "equipment_room1_pipe", "equipment_room1", "equipment_room2",
    "equipment_room3", "lab1", "boat", "fire_alarm", "crane_control", "res_valve", "dockscargo1", "barrel",
    "tobelequipment", "tobelequipment2",
};
// The three gates come first and in the order they open, since setup_checkpoint opens them by
// counting up from GATE_1A. Lirenne's door stays last, outside that count.
const char* const DOOR_NAMES[c_application_state_game_ch2::DOOR_COUNT] = {"gate_1a", "gate_1b", "gate_2",
                                                                           "door_lirenne"};
// The boat must stay last: setup_level takes the final entry as the boat when it looks for the
// boat's physics box.
const char* const RESERVOIR_MESHES[c_application_state_game_ch2::RESERVOIR_MESH_COUNT] = {
    "dsy/watersurface_reservoir.mmm", "dsy/waterbody_reservoir.mmm", "props/motorboat.mmm"};
// Each from a bed node up to its bank.
const char* const RESERVOIR_LINKS[c_application_state_game_ch2::RESERVOIR_LINK_COUNT][2] = {
    {"res_a2a", "res_a1"}, {"res_a2b", "res_a1"}, {"res_b2", "res_b1"}};

// The crane's four arrows in the order of the bar: left, up, down, right.
const struct {
    int control;
    uint32_t icon;
} CRANE_ARROWS[] = {
    {c_scene_crane::CONTROL_MOVE_LEFT, c_scene_ui_resources::ICON_ARROW_LEFT},
    {c_scene_crane::CONTROL_RAISE, c_scene_ui_resources::ICON_ARROW_UP},
    {c_scene_crane::CONTROL_LOWER, c_scene_ui_resources::ICON_ARROW_DOWN},
    {c_scene_crane::CONTROL_MOVE_RIGHT, c_scene_ui_resources::ICON_ARROW_RIGHT},
};
const int32_t TOBEL_TYPE = 4;

// Where each checkpoint puts the party on resume: Tobel, Lirenne (or null)
// and Brask; and the dialogue whose end it replays.
struct checkpoint_place {
    const char* tobel;
    // Null leaves her where the level has put her.
    const char* lirenne;
    const char* brask;
    // An index into dialogues; its end is run again on resume to restore the objective, buttons
    // and triggers that follow that talk.
    int replayed;
    int last_gate; // gates on up to this one, or -1
};
// Indexed by the saved checkpoint number, so rows may not be reordered. Row 0 is a filler, as
// setup_checkpoint returns before reading it. Row 1 opens no gate itself because the end of
// TOBELDOCKS2, which it replays, opens both first gates; the later rows replay talks that open
// none and so list theirs.
const checkpoint_place CHECKPOINTS[] = {
    {nullptr, nullptr, nullptr, -1, -1},
    {"cp_dockside_t", nullptr, "cp_dockside_b", c_application_state_game_ch2::TOBELDOCKS2, -1},
    {"cp_basement_t", nullptr, "cp_basement_b", c_application_state_game_ch2::TOBELDIST1,
     c_application_state_game_ch2::GATE_1B},
    {"cp_room1a_t", nullptr, "cp_room1a_b", c_application_state_game_ch2::TOBELDIST2,
     c_application_state_game_ch2::GATE_1B},
    {"cp_room1b_t", nullptr, "cp_room1b_b", c_application_state_game_ch2::TOBELDIST3,
     c_application_state_game_ch2::GATE_1B},
    {"cp_room2_t", nullptr, "cp_room2_b", c_application_state_game_ch2::TOBELDIST3B,
     c_application_state_game_ch2::GATE_1B},
    {"cp_lirenne_t", "cp_lirenne_l", "cp_lirenne_b", c_application_state_game_ch2::LIRENNEDIST1,
     c_application_state_game_ch2::GATE_2},
    {"cp_toplift_t", "cp_toplift_l", "cp_toplift_b", c_application_state_game_ch2::LIRENNEDIST1,
     c_application_state_game_ch2::GATE_2},
    {"cp_lab_t", "cp_lab_l", "cp_lab_b", c_application_state_game_ch2::LIRENNEDIST3,
     c_application_state_game_ch2::GATE_2},
};
// Replaying the end of LIRENNEDIST3 does not bring Lirenne into the party, as the end of
// LIRENNEDIST1 does for checkpoints 6 and 7, so setup_checkpoint has to add her for this row.
const int LAB_CHECKPOINT = 8;

} // namespace

c_application_state_game_ch2::c_application_state_game_ch2()
{
    hook_point = {0.0f, 0.0f, 0.0f};
    drop_point = {0.0f, 0.0f, 0.0f};
}

// Must run before setup_level, which looks up its characters, meshes, paths and sequences by name
// in what is loaded here.
void c_application_state_game_ch2::load_level(mm_context* context, c_app_data* app_data)
{
    scene.load(context, mm_string(LEVEL_FILE));
    script.load(context, mm_string(SCRIPT_FILE));
}

void c_application_state_game_ch2::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    // The assignment replaces whatever the text held; the act, the chapter and the chapter's name
    // then stand on a line each.
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT1");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER2").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH2").data());
}

// The steps build on one another: the examine buttons need the dialogues and points, the crane's
// arrows need the crane and its control point, and the checkpoint comes last because replaying a
// talk's end uses nearly all of it.
void c_application_state_game_ch2::setup_level(mm_context* context, c_app_data* app_data)
{
    c_scene_ui_resources& icons = scene_ui.resources;

    // 1. The cast; Brask and Tobel lead.
    brask = scene.characters.find(mm_string("brask"), true);
    tobel = scene.characters.find(mm_string("tobel"), true);
    lirenne = scene.characters.find(mm_string("lirenne"), true);
    alarm_guard = scene.characters.find(mm_string("fire_alarm_guard"), true);
    c_chapter_helpers::mark_needed({brask, tobel, lirenne});
    // Lirenne is left out here; she joins when LIRENNEDIST1 ends, or in setup_checkpoint when the
    // laboratory's checkpoint is resumed.
    for (c_scene_character_object* lead : {brask, tobel}) {
        if (!lead)
            continue;
        lead->playable = true;
        party.add(lead);
    }
    // Resuming checkpoint 6 or 7 changes this to Lirenne, through the replayed end of
    // LIRENNEDIST1.
    current_character = brask;

    // 2. Dialogues and trigger ids.
    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(DIALOGUE_NAMES[i]);
    // A null member stands for a trigger that is not in play. on_trigger turns away a null trigger
    // first, so these can't match by accident.
    intro_trigger = alarm_button = valve_button = toplift_trigger = boat_button = nullptr;
    boat_ticks = 0;

    // 3, 4. Points of interest and the examine buttons; Tobel's own two
    // are his alone.
    for (int i = 0; i < POINT_COUNT; ++i)
        points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
    examine_button(context, DOCKSCARGO1_POINT, DOCKSCARGO1);
    examine_button(context, BARREL_POINT, BARREL);
    for (c_scene_ui_button_chat* own : {examine_button(context, TOBELEQUIPMENT_POINT, TOBELEQUIPMENT1),
                                        examine_button(context, TOBELEQUIPMENT2_POINT, TOBELEQUIPMENT2)}) {
        // Null when the point, its element or the dialogue is missing.
        if (!own)
            continue;
        own->is_bound = true;
        own->character_type = TOBEL_TYPE;
    }

    // 5. The lift, standing at the ground floor.
    lift = add_lift(context, mm_string("props/industriallift.mmm"), mm_string("props/liftroofwheel.mmm"),
                    mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                    mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                    mm_string("lift2"), true);
    add_lift_floor(context, lift, mm_string("floor0"), icons.material(c_scene_ui_resources::ICON_FLOOR_0));
    // Relies on the icon of floor 1 directly following that of floor 0.
    add_lift_floor(context, lift, mm_string("floor1"), icons.material(c_scene_ui_resources::ICON_FLOOR_0 + 1));
    if (lift)
        lift->set_floor(context, &scene.paths, 0);

    // 6. The crane and its cargo; the hook and drop points.
    crane = add_winch(context, mm_string("props/gantrycrane.mmm"), mm_string("props/cranehook.mmm"), true);
    cargo = add_physics_prop(context, mm_string("props/cannisterplatform.mmm"));
    // The hook point stays fixed, while step_draining lowers the drop point along with the water.
    hook_point = get_position(mm_string("cargo_connect"));
    drop_point = get_position(mm_string("cargo_disconnect"));
    settling = false;
    settle_ticks = 0;

    // 7. The crane's arrows, Tobel's alone.
    c_scene_entity_object* control = points[CRANE_CONTROL];
    if (crane && control && control->element) {
        // The cast is not checked at run time, so the control point's element has to be a
        // multibox.
        c_scene_ui_element_button_bar& bar = static_cast<c_scene_ui_element_multibox*>(control->element)->button_bar;
        // The buttons are added in table order, which is what sets their order on the bar.
        for (const auto& arrow : CRANE_ARROWS) {
            auto* button = new c_scene_ui_button_crane_control(context, icons.material(arrow.icon));
            button->crane = crane;
            button->control = arrow.control;
            button->position = control->position;
            button->is_bound = true;
            button->character_type = TOBEL_TYPE;
            bar.add_button(button);
        }
    }

    // 8. The reservoir, full; its bed closed.
    for (int i = 0; i < RESERVOIR_MESH_COUNT; ++i) {
        reservoir_meshes[i] = scene.meshes.find_next(mm_string(RESERVOIR_MESHES[i]), nullptr);
        // A missing mesh is reported and stays null; the steps that use the array pass over it.
        if (!reservoir_meshes[i])
            printf("c_scene_mesh: unable to find mesh %s\n", RESERVOIR_MESHES[i]);
    }
    boat_box = nullptr;
    if (c_scene_mesh_object* boat = reservoir_meshes[RESERVOIR_MESH_COUNT - 1]) {
        float nearest = 0.0f;
        // The boat's box is found by position, not by name: the box nearest to the boat mesh wins,
        // however far off it is. Squared distances are enough for comparing, and the first box is
        // taken unconditionally. With squared distances of 9, 4 and 6 the second box is kept.
        for (auto* n = scene.physics.boxes.head(); n; n = n->next) {
            const mm_vec3 d = n->payload->transform.position - boat->transform.position;
            const float distance = mm_vec3_dot(d, d);
            if (!boat_box || distance < nearest) {
                boat_box = n->payload;
                nearest = distance;
            }
        }
    }
    // Runs from 0, full, to 1, empty.
    drain_level = 0.0f;
    draining = false;
    for (int i = 0; i < RESERVOIR_LINK_COUNT; ++i) {
        reservoir_links[i] =
            scene.paths.find_link(mm_string(RESERVOIR_LINKS[i][0]), mm_string(RESERVOIR_LINKS[i][1]));
        if (!reservoir_links[i])
            printf("c_scene_path: unable to find link %s to %s\n", RESERVOIR_LINKS[i][0], RESERVOIR_LINKS[i][1]);
    }
    // Keeps the paths across the bed closed until step_draining has emptied the reservoir.
    set_reservoir_links_passable(false);

    // 9. The alarm's lamp and loop, silent.
    alarm_light = nullptr;
    // The lamp is the omni light nearest to the alarm point, so moving either in the level can
    // change which light flashes.
    if (c_scene_entity_object* alarm = points[FIRE_ALARM])
        alarm_light = scene.lights.find_nearest_omni(alarm->position.x, alarm->position.y, alarm->position.z);
    alarm_loop = scene.audio.find_ambient(mm_string(ALARM_LOOP));
    if (alarm_loop)
        alarm_loop->muted = true;
    else
        printf("c_scene_audio: unable to find ambient %s\n", ALARM_LOOP);

    // 10, 11. The gates kept shut until their talks; Lirenne's door locked;
    // the laboratory's key.
    for (int i = 0; i < DOOR_COUNT; ++i)
        doors[i] = scene.doors.find(mm_string(DOOR_NAMES[i]));
    // These open again through open_gate, as the talks end or a checkpoint is resumed. Lirenne's
    // door is not among them and is just locked.
    for (int gate : {int(GATE_1A), int(GATE_1B), int(GATE_2)})
        c_chapter_helpers::keep_door_shut(doors[gate]);
    if (doors[DOOR_LIRENNE])
        doors[DOOR_LIRENNE]->is_locked = true;
    add_key(context, mm_string("lab_door_key"), mm_string("lab_door"));

    // 12. The puzzle's flags.
    alarm_ticks = 0;
    // The cargo can be hooked from the start; step_hooking clears this once it hangs.
    attachable = true;
    // may_leave needs both delivered and drained, in either order; whichever step finishes second
    // sets it.
    attached = delivered = drained = may_leave = false;

    // 13. The fire alarm's button.
    if (points[FIRE_ALARM])
        alarm_button = add_entity_trigger(context, points[FIRE_ALARM],
                                          icons.material(c_scene_ui_resources::ICON_ALARM), BUTTON_REACH);

    // 14. The checkpoint being resumed.
    setup_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

// Checkpoint 0 is a fresh start and just arms the intro trigger. The others place the characters,
// open the gates passed so far and replay a talk's end. Checkpoint 4, for example, puts Tobel at
// "cp_room1b_t" and Brask at "cp_room1b_b", opens GATE_1A and GATE_1B, and replays the end of
// TOBELDIST3, which points the player to EQUIPMENT_ROOM2.
void c_application_state_game_ch2::setup_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint)
{
    if (checkpoint == 0) {
        intro_trigger = scene.positions.add_trigger(mm_string("trigger_intro"), TRIGGER_RADIUS);
        return;
    }
    // Valid rows are 1 to 8; a number outside the table leaves the level as set up, with no
    // placing and no intro trigger.
    if (checkpoint < 0 || checkpoint >= int(sizeof CHECKPOINTS / sizeof CHECKPOINTS[0]))
        return;
    const checkpoint_place& c = CHECKPOINTS[checkpoint];
    if (checkpoint == LAB_CHECKPOINT && lirenne) {
        lirenne->playable = true;
        party.add(lirenne);
    }
    place(tobel, c.tobel);
    if (c.lirenne)
        place(lirenne, c.lirenne);
    place(brask, c.brask);
    // With last_gate at -1 the loop does not run; with GATE_2 it opens all three gates.
    for (int gate = GATE_1A; gate <= c.last_gate; ++gate)
        open_gate(context, gate);
    // A sequence the script lacks is null here, and on_dialogue_end then returns at once.
    on_dialogue_end(context, app_data, dialogues[c.replayed]);
}

// Takes a missing character quietly, so callers need not check; the position name must not be
// null.
void c_application_state_game_ch2::place(c_scene_character_object* character, const char* position_name)
{
    if (character)
        place_character_at(character, mm_string(position_name));
}

void c_application_state_game_ch2::open_gate(mm_context* context, int gate)
{
    c_chapter_helpers::give_door_to_party(this, context, doors[gate]);
}

// Also null when the point has no element to carry a button.
c_scene_ui_button_chat* c_application_state_game_ch2::examine_button(mm_context* context, int point, int dialogue)
{
    if (!points[point] || !points[point]->element || !dialogues[dialogue])
        return nullptr;
    return c_scene_ui_button_chat::create_for_entity(context, points[point], dialogues[dialogue],
                                              scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE),
                                              BUTTON_REACH);
}

// A link is opened or closed on the node it leaves from, and each pair has two directions. For
// "res_a2a" to "res_a1", opposite->target is "res_a2a", which holds the way up, and link->target
// is "res_a1", which holds the way back. Changing one side alone would leave a one-way path.
void c_application_state_game_ch2::set_reservoir_links_passable(bool passable)
{
    for (c_scene_path_link* link : reservoir_links) {
        if (!link)
            continue;
        link->opposite->target->set_passable(link, passable);
        link->target->set_passable(link->opposite, passable);
    }
}
