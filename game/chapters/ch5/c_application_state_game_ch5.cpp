// Chapter 5's level, set-up, checkpoints and the dispatch of its hooks: which
// talk may start, what each talk's end and each trigger leads to, and the
// per-tick steps in their order.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "engine/app/mm_context.h"

namespace {

// Looks up everything the chapter needs, then acts as its switchboard: talks and triggers are
// matched by pointer against stored members and handed to the function of their stage. A null
// trigger member means that trigger is not armed, and most one-time triggers are cleared as they
// fire. Talk starts check conditions and save progress, talk ends move the story on, and
// update_level runs the stage steps on each tick. Resuming a checkpoint places the characters and,
// where the table names a talk, replays its end.
const char* const LEVEL_FILE = "fty/scene.xml";
const char* const SCRIPT_FILE = "script/ch5.xml";
const char* const CART_LOOP = "audio/misc/jh_05_cart_lp.wav";
const char* const CHALICE_SOUND = "audio/misc/jh_05_chalice.wav";
const char* const CART_HIT_SOUND = "audio/misc/jh_05_carthitslava.wav";
const char* const BOTH_NEAR = "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR";
const char* const INVESTIGATE = "LOC_INSTRUCTION_CH2_INVESTIGATE";
const char* const ESCAPE = "LOC_INSTRUCTION_CH2_ESCAPE";
// The mood the base update no longer overwrites with the threat level.
const int32_t FIXED_MOOD = 3;

// The position in this table is the index into dialogues, so names and enum values must keep the
// same order. Surplus names would not compile, while missing ones would leave null entries at the
// end.
const char* const DIALOGUE_NAMES[c_application_state_game_ch5::DIALOGUE_COUNT] = {
    "LirenneTobel1",      "Oszlan1",          "Oszlan2",          "Escape1",          "Machinerydestruct1",
    "puzzle1trolley",     "puzzle1moltenzinc", "machinerydestruct3", "Finaldialogue",  "Finaldialogue2",
    "Roofobservation1",   "Roofobservation2", "Roofobservation3", "Factoryobs1",      "machineryobs1",
    "Machineryobs2",
};
// Indexed like points: setup_level adds an entity at each named position, and the order must match
// the POI values.
const char* const POINT_NAMES[c_application_state_game_ch5::POI_COUNT] = {
    "entity_speech",       "important_machinery",    "cooling_controlroom",     "escape_road",
    "crane_control",       "entity_valve_wheels",    "roller_control",          "crucible_control",
    "fire_alarm",          "secondary_machine_obs_1", "secondary_machine_obs_2",
};

// What resuming each checkpoint puts back: where Tobel and Lirenne stand
// (null keeps the level's place), whether Tobel joins, and the talk whose end
// is replayed (-1 none).
struct checkpoint_place {
    const char* tobel;
    const char* lirenne;
    bool join;
    // An index into dialogues, used only when it is 0 or above.
    int replayed;
};
// The row number is the saved checkpoint number. Row 0 only keeps the numbering straight, since
// setup_checkpoint handles a fresh start before it reads the table. Row 3 replays no talk, so its
// button and objective are put up by hand there.
const checkpoint_place CHECKPOINTS[] = {
    {nullptr, nullptr, false, -1},
    {"cp_breakout_t", "cp_breakout_l", true, c_application_state_game_ch5::ESCAPE1},
    {"cp_machine_t", "cp_machine_l", true, c_application_state_game_ch5::MACHINERYDESTRUCT1},
    {"cp_crucible_t", "cp_crucible_l", true, -1},
    {"cp_control_t", "cp_control_l", true, c_application_state_game_ch5::MACHINERYDESTRUCT3},
    {"pos_off_screen", "cp_escape_l", false, c_application_state_game_ch5::FINALDIALOGUE},
};

} // namespace

c_application_state_game_ch5::c_application_state_game_ch5()
{
    for (mm_vec3& offset : cart_wheel_offsets)
        offset = {0.0f, 0.0f, 0.0f};
    cart_box_offset = cargo_pick_point = cargo_drop_point = tower_escape_point = {0.0f, 0.0f, 0.0f};
    fire_light_colour = exit_left = exit_right = {0.0f, 0.0f, 0.0f};
}

c_application_state_game_ch5::~c_application_state_game_ch5()
{
    // The valve records go with valves; the sound handles and the workers'
    // storage with their members.
}

void c_application_state_game_ch5::load_level(mm_context* context, c_app_data* app_data)
{
    // setup_level takes its characters, doors, nodes and talks from these two, so both have to be
    // loaded before it runs.
    scene.load(context, mm_string(LEVEL_FILE));
    script.load(context, mm_string(SCRIPT_FILE));
}

void c_application_state_game_ch5::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    // Builds three lines parted by line breaks. The first text replaces what the string held, and
    // the other two are appended.
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT2");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER5").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH5").data());
}

void c_application_state_game_ch5::setup_level(mm_context* context, c_app_data* app_data)
{
    // 1. Every stage flag and counter.
    awaiting_speech_arrival = capture_running = oszlan_leaving = awaiting_lift = tobel_following = false;
    // The flags are cleared ahead of the resume in step 18; clearing them after it would undo
    // whatever the replayed stage had switched on.
    awaiting_cargo_pick = awaiting_cargo_drop = holding_crane_raise = show_sabotage_objective = false;
    cart_rolling = crucible_tipping = valves_active = tower_on_fire = awaiting_tower_escape = false;
    tobel_at_valves = false;
    capture_ticks = crucible_ticks = valve_keys = tobel_valve_ticks = 0;

    // 2. The cast; Lirenne leads alone, facing the other way.
    lirenne = scene.characters.find(mm_string("lirenne"), true);
    tobel = scene.characters.find(mm_string("tobel"), true);
    oszlan = scene.characters.find(mm_string("oszlan"), true);
    capture_guard = scene.characters.find(mm_string("guard_capture"), true);
    c_chapter_helpers::mark_needed({lirenne, tobel, oszlan});
    // Only Lirenne enters the party here. Tobel comes in through join_tobel, which the resume
    // calls for the checkpoints that have him along.
    if (lirenne) {
        lirenne->playable = true;
        party.add(lirenne);
        lirenne->walker.reverse();
    }
    current_character = lirenne;

    // 3, 4. The cart's sounds.
    chalice_sound.load(context, mm_string(CHALICE_SOUND), SOUND_RANGE);
    cart_hit_sound.load(context, mm_string(CART_HIT_SOUND), SOUND_RANGE);
    cart_loop = scene.audio.add_ambient(mm_string(CART_LOOP), 0.0f, 0.0f, 0.0f, CART_LOOP_RADIUS);
    // The loop is registered now but kept silent, ready to be unmuted.
    if (cart_loop)
        cart_loop->muted = true;

    // 5, 6, 7. Dialogues, points of interest and the two looks at the
    // machines, to be had at any time.
    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(DIALOGUE_NAMES[i]);
    for (int i = 0; i < POI_COUNT; ++i)
        points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
    // These two need the tables filled just above, because examine_button puts up nothing while
    // the point or the talk is null.
    examine_button(context, POI_MACHINE_OBS_1, MACHINERYOBS1);
    examine_button(context, POI_MACHINE_OBS_2, MACHINERYOBS2);

    // 8. The doors offer no buttons of their own, and stay shut until the
    // story opens them.
    front_door = scene.doors.find(mm_string("front_door"));
    cell_trapdoor = scene.doors.find(mm_string("cell_trapdoor"));
    for (c_scene_door_object* door : {front_door, cell_trapdoor})
        c_chapter_helpers::keep_door_shut(door);

    // 9. The trigger ids.
    trigger_speech = trigger_trapdoor = trigger_valve_wheels = trigger_roller = trigger_crucible = nullptr;
    trigger_cooling_tower = trigger_chimneys = trigger_vents = trigger_vehicle_factory = nullptr;
    // The loop variable is a reference to the pointer, so the array's own entries are cleared and
    // not copies of them.
    for (c_scene_position_trigger*& id : trigger_valves)
        id = nullptr;

    // 10. The path nodes.
    node_start_a = scene.paths.find_node(mm_string("start_1a"));
    node_start_b = scene.paths.find_node(mm_string("start_1b"));
    node_tower_1a = scene.paths.find_node(mm_string("tower_1a"));
    node_tower_1b = scene.paths.find_node(mm_string("tower_1b"));
    node_tower_2a = scene.paths.find_node(mm_string("tower_2a"));
    node_tower_2b = scene.paths.find_node(mm_string("tower_2b"));

    // 11 to 17. The machines of each stage.
    setup_cart(context);
    setup_alarm(context);
    setup_lift(context);
    setup_crane(context);
    setup_tower(context);
    setup_workers();
    setup_fire(context);

    // 18. The checkpoint being resumed.
    setup_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

// Rebuilds a stage in a fixed order: party, places, trapdoor, what the stage adds itself, and the
// replayed talk last, so that its end finds everyone in position. For checkpoint 4 Tobel joins,
// both go to the control places, the trapdoor opens and the end of machinerydestruct3 runs.
void c_application_state_game_ch5::setup_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint)
{
    if (checkpoint == 0) {
        if (tobel && dialogues[LIRENNETOBEL1])
            tobel->add_chat_button(context, dialogues[LIRENNETOBEL1]);
        // Keeps the way out of the start closed until the first talk; can_start_dialogue opens it
        // when LirenneTobel1 begins.
        set_link_pair_passable(node_start_a, node_start_b, false);
        return;
    }
    // The table has six rows, so 1 to 5 pass. Any other number leaves the level as setup_level
    // made it.
    if (checkpoint < 0 || checkpoint >= int(sizeof CHECKPOINTS / sizeof CHECKPOINTS[0]))
        return;
    const checkpoint_place& c = CHECKPOINTS[checkpoint];
    if (c.join)
        join_tobel();
    if (checkpoint == 1)
        place(oszlan, "pos_off_screen");
    place(tobel, c.tobel);
    place(lirenne, c.lirenne);
    // Past the breakout the trapdoor stands open, as "Escape1" left it.
    if (checkpoint > 1)
        open_cell_trapdoor(context);
    // With no talk to replay, the next goal is set up directly: the button for machinerydestruct3
    // and the objective pointing at its room.
    if (checkpoint == 3) {
        examine_button(context, POI_COOLING_CONTROLROOM, MACHINERYDESTRUCT3);
        c_chapter_helpers::show_objective(this, context, app_data, points[POI_COOLING_CONTROLROOM], INVESTIGATE);
    }
    // The button and objective for the last talk and the burning tower are set up here, ahead of
    // the replayed end of Finaldialogue.
    if (checkpoint == 5) {
        c_chapter_helpers::show_objective(this, context, app_data, points[POI_ESCAPE_ROAD], ESCAPE);
        examine_button(context, POI_ESCAPE_ROAD, FINALDIALOGUE2);
        // Tobel has been placed off screen and does not join at this checkpoint, so he must not be
        // playable either.
        if (tobel)
            tobel->playable = false;
        start_tower_fire();
    }
    if (c.replayed >= 0)
        on_dialogue_end(context, app_data, dialogues[c.replayed]);
}

// Answers whether a talk may start and, when it may, makes the changes that go with its beginning.
// A refusal comes before any change, so the button stays for another try. Talks without a branch
// of their own, such as the roof's looks, may always start.
bool c_application_state_game_ch5::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    if (!dialogue)
        return true;
    // Shared by the talks that want Lirenne and Tobel together at one point, within NEAR_DISTANCE.
    auto both_near = [&](const mm_vec3* point) {
        c_scene_character_object* const pair[2] = {lirenne, tobel};
        return c_chapter_helpers::all_near_point(this, context, app_data, pair, 2, point, NEAR_DISTANCE, BOTH_NEAR);
    };
    if (dialogue == dialogues[LIRENNETOBEL1]) {
        c_chapter_helpers::clear_buttons(tobel);
        // Opens the link as the talk begins, so the way is already free when it ends.
        set_link_pair_passable(node_start_a, node_start_b, true);
    } else if (dialogue == dialogues[OSZLAN1]) {
        if (objective)
            objective->active = false;
        c_chapter_helpers::clear_buttons(points[POI_SPEECH]);
        // Following is switched off along with the halt below, so Tobel is not meant to trail
        // Lirenne once the talk has them standing.
        tobel_following = false;
        for (c_scene_character_object* character : {tobel, lirenne}) {
            if (!character)
                continue;
            // Action, speed and animation are all reset, so a character caught in mid-walk stands
            // still during the talk.
            character->cancel_action();
            character->speed = 0.0f;
            character->visual.anim_state = C_SCENE_CHARACTER_ANIM_IDLE;
        }
    } else if (dialogue == dialogues[ESCAPE1]) {
        save_checkpoint(context, app_data, 1);
    } else if (dialogue == dialogues[MACHINERYDESTRUCT1]) {
        // Nearness is measured from the cargo's present position, not from the machinery point
        // whose button is cleared below. Without a cargo or its target the point passed on is
        // null.
        const mm_vec3* at = cargo && cargo->target ? &cargo->target->transform.position : nullptr;
        if (!both_near(at))
            return false;
        c_chapter_helpers::clear_buttons(points[POI_IMPORTANT_MACHINERY]);
        save_checkpoint(context, app_data, 2);
    } else if (dialogue == dialogues[MACHINERYDESTRUCT3]) {
        // The room may be missing from the level, so its position is taken only when it exists.
        c_scene_entity_object* room = points[POI_COOLING_CONTROLROOM];
        if (!both_near(room ? &room->position : nullptr))
            return false;
        c_chapter_helpers::clear_buttons(room);
        save_checkpoint(context, app_data, 4);
        if (scene.audio.active_mood != FIXED_MOOD)
            scene.audio.active_mood = FIXED_MOOD;
    } else if (dialogue == dialogues[FINALDIALOGUE2]) {
        c_chapter_helpers::clear_buttons(points[POI_ESCAPE_ROAD]);
    }
    return true;
}

// Sends each ended talk to the function of its stage; setup_checkpoint uses the same way in for a
// resume. Talks without a branch, such as the two looks at the machines, end without any effect
// here.
void c_application_state_game_ch5::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    // A talk the script lacks is a null entry in dialogues, so a null argument must leave before
    // the comparisons or it would match one.
    if (!dialogue)
        return;
    if (dialogue == dialogues[LIRENNETOBEL1]) {
        end_lirenne_tobel(context, app_data);
    } else if (dialogue == dialogues[OSZLAN1]) {
        // Hands control to step_capture, with the input locked so the player cannot move during
        // the capture.
        capture_running = true;
        input_locked = true;
    } else if (dialogue == dialogues[OSZLAN2]) {
        end_oszlan2(context, app_data);
    } else if (dialogue == dialogues[ESCAPE1]) {
        end_escape(context, app_data);
    } else if (dialogue == dialogues[MACHINERYDESTRUCT1]) {
        end_machinerydestruct1(context, app_data);
        // The alarm is offered here and not in the stage function, and a resume at checkpoint 2
        // offers it again by replaying this end.
        offer_alarm(context);
    } else if (dialogue == dialogues[PUZZLE1MOLTENZINC]) {
        end_moltenzinc(context);
    } else if (dialogue == dialogues[MACHINERYDESTRUCT3]) {
        end_machinerydestruct3(context, app_data);
    } else if (dialogue == dialogues[FINALDIALOGUE]) {
        end_finaldialogue(context, app_data);
    } else if (dialogue == dialogues[FINALDIALOGUE2]) {
        end_finaldialogue2(context, app_data);
    }
}

// Matches the trigger against the stored ids in a row of separate tests. Those for a single event
// clear their id before acting, so they fire once; the alarm, roller, crucible and valve ids are
// left as they are here and their handlers decide what a press does.
void c_application_state_game_ch5::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // Unarmed ids are null, so without this return a null trigger would match all of them and set
    // off their stages.
    if (!trigger)
        return;
    if (trigger == trigger_fire_alarm)
        pull_alarm();
    if (trigger == trigger_roller)
        press_roller(context, app_data);
    if (trigger == trigger_crucible)
        press_crucible(context, app_data);
    // The roof's four looks, each once.
    const struct {
        // Points at the member that holds the id, so the loop can clear the member itself and not
        // a copy.
        c_scene_position_trigger** id;
        int dialogue;
    } roof[] = {
        {&trigger_cooling_tower, ROOFOBSERVATION1},
        {&trigger_chimneys, ROOFOBSERVATION2},
        {&trigger_vents, ROOFOBSERVATION3},
        {&trigger_vehicle_factory, FACTORYOBS1},
    };
    for (const auto& look : roof) {
        if (trigger != *look.id)
            continue;
        *look.id = nullptr;
        start_dialogue(context, app_data, dialogues[look.dialogue]);
    }
    if (trigger == trigger_speech) {
        // Lirenne walks to the speech point by herself with the input locked;
        // awaiting_speech_arrival is raised for step_speech_arrival to watch for her coming.
        trigger_speech = nullptr;
        awaiting_speech_arrival = true;
        input_locked = true;
        if (lirenne && points[POI_SPEECH])
            lirenne->walk_to(points[POI_SPEECH]->position);
    }
    if (trigger == trigger_trapdoor) {
        trigger_trapdoor = nullptr;
        // Starting this talk also saves checkpoint 1, through can_start_dialogue.
        start_dialogue(context, app_data, dialogues[ESCAPE1]);
    }
    if (trigger == trigger_valve_wheels) {
        // Cleared before the call, so an id that press_valve_wheels might set is not wiped
        // afterwards.
        trigger_valve_wheels = nullptr;
        press_valve_wheels(context, app_data);
    }
    // The index tells press_valve which valve was turned.
    for (int i = 0; i < VALVE_COUNT; ++i)
        if (trigger_valves[i] && trigger == trigger_valves[i])
            press_valve(context, app_data, i);
}

// Calls all the steps on each tick, whatever the stage. The order matters where steps share state:
// a change made by an earlier step is seen by later ones in the same tick, while a change by a
// later step reaches the earlier ones on the next. The cart is driven before step_cart_follow
// runs, for instance.
void c_application_state_game_ch5::update_level(mm_context* context, c_app_data* app_data)
{
    step_tobel_at_valves();
    step_fire_light();
    step_evacuation();
    step_fans();
    step_alarm(context);
    step_sabotage_objective(context, app_data);
    step_crane_raise();
    step_cart_drive();
    step_cart_follow();
    step_zinc_line(context);
    step_crucible(context, app_data);
    step_tower_escape(context, app_data);
    step_fire_watch(context, app_data);
    step_speech_arrival(context, app_data);
    step_capture(context, app_data);
    step_oszlan_leaving();
    step_cargo_pick(context);
    step_cargo_drop(context);
    step_pipe_lights();
    step_lift_arrival();
    step_tobel_following();
}

void c_application_state_game_ch5::place(c_scene_character_object* character, const char* position_name)
{
    // A null name means the character keeps the place the level gave him, as the first row of
    // CHECKPOINTS has it.
    if (character && position_name)
        place_character_at(character, mm_string(position_name));
}

// Makes no test for Tobel being in the party already, so call it only while he is outside it.
void c_application_state_game_ch5::join_tobel()
{
    if (!tobel)
        return;
    tobel->playable = true;
    party.add(tobel);
}

// Takes indices into points and dialogues and does not check their range. A point without its
// element, or a missing talk, gets no button.
void c_application_state_game_ch5::examine_button(mm_context* context, int point, int dialogue)
{
    if (!points[point] || !points[point]->element || !dialogues[dialogue])
        return;
    c_scene_ui_button_chat::create_for_entity(context, points[point], dialogues[dialogue],
                                              scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE),
                                              BUTTON_REACH);
}

// Makes a trigger that serves as an identity: with a zero radius it is meant for a button to
// carry, not for walking into. It goes into the scene's list, and the caller keeps the pointer to
// compare in on_trigger.
c_scene_position_trigger* c_application_state_game_ch5::add_dummy_trigger(const mm_vec3& centre)
{
    c_scene_position_trigger* trigger = new c_scene_position_trigger;
    trigger->centre = centre;
    trigger->radius_sq = 0.0f;
    scene.positions.triggers.add(trigger);
    return trigger;
}
