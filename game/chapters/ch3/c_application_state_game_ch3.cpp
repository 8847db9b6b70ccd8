// Chapter 3's level, set-up, checkpoints and title; its script (talks,
// triggers and per-tick watches) is c_application_state_game_ch3_script.cpp.
#include "game/chapters/ch3/c_application_state_game_ch3.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_dialogue_sequence.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"

namespace {

const char* const LEVEL_PATH = "htl/scene.xml";
const char* const SCRIPT_PATH = "script/ch3.xml";

const char* const LIFT_CABIN = "props/liftcar.mmm";
const char* const LIFT_ROOF_WHEEL = "props/liftroofwheel.mmm";
const char* const LIFT_COUNTERWEIGHT = "props/liftcounterweight.mmm";
const char* const LIFT_PULLEY_WHEEL = "props/liftpulleywheel.mmm";
const char* const LIFT_ENGINE_WHEEL = "props/liftenginewheel.mmm";
// Handed to add_lift one by one as three separate arguments, so the order counts and a fourth name
// would not be picked up by itself.
const char* const LIFT_NODES[3] = {"lift0", "lift1", "lift2"};
// Position in this array is the floor number: setup_level counts the entries with sizeof and gives
// entry i the icon ICON_FLOOR_0 + i. A new floor goes at the end and needs the next icon value to
// exist.
const char* const LIFT_FLOORS[] = {"floor0", "floor1", "floor2", "floor3"};

// Checkpoints 1 to 6: where Lirenne and Brask stand again (Tobel's own
// place at 1 only), and the talk whose end is replayed.
struct checkpoint_place {
    // Null from checkpoint 2 on, because park_tobel then takes him out of the party and picks his
    // place.
    const char* tobel;
    const char* lirenne;
    const char* brask;
    c_application_state_game_ch3::dialogue_id replayed;
};
// Row order is the checkpoint number less one: checkpoint 3 reads row 2, so Lirenne and Brask
// stand in the lobby and the end of D_DIALOGUE6 is replayed.
const checkpoint_place CHECKPOINTS[] = {
    {"cp_lift_break_t", "cp_lift_break_l", "cp_lift_break_b", c_application_state_game_ch3::D_DIALOGUE2},
    {nullptr, "cp_observatory_l", "cp_observatory_b", c_application_state_game_ch3::D_DIALOGUE4},
    {nullptr, "cp_lobby_l", "cp_lobby_b", c_application_state_game_ch3::D_DIALOGUE6},
    {nullptr, "cp_room_l", "cp_room_b", c_application_state_game_ch3::D_DIALOGUE8},
    {nullptr, "cp_baths_l", "cp_baths_b", c_application_state_game_ch3::D_DIALOGUE9},
    {nullptr, "cp_gate_l", "cp_gate_b", c_application_state_game_ch3::D_DIALOGUE10},
};
// Must equal the number of rows in CHECKPOINTS, since resume_checkpoint relies on it to keep its
// index inside the table.
const int32_t LAST_CHECKPOINT = 6;
// From this checkpoint on gate_2 is shown too.
const int32_t GATE_2_CHECKPOINT = 5;
// This checkpoint replays the talk that opens the hotel's front door.
const int32_t HOTEL_FRONT_CHECKPOINT = 3;

// The examine buttons offered from the start: optional talks.
struct examine_place {
    c_application_state_game_ch3::point_id point;
    c_application_state_game_ch3::dialogue_id dialogue;
};
// P_HOTELROOM is left out because its button needs extra settings; setup_level builds that one by
// hand.
const examine_place OPTIONAL_TALKS[] = {
    {c_application_state_game_ch3::P_BUILDINGFACADE, c_application_state_game_ch3::D_BUILDINGFACADE},
    {c_application_state_game_ch3::P_ARCHIVEOBS, c_application_state_game_ch3::D_ARCHIVEOBS},
    {c_application_state_game_ch3::P_OBSERVATORY, c_application_state_game_ch3::D_OBSERVATORY},
    {c_application_state_game_ch3::P_SECONDARY_KOVRIN_ROOM, c_application_state_game_ch3::D_KOVRINROOM},
    {c_application_state_game_ch3::P_TURKISHBATH, c_application_state_game_ch3::D_TURKISHBATH},
    {c_application_state_game_ch3::P_ARBOREUM, c_application_state_game_ch3::D_ARBOREUM},
    {c_application_state_game_ch3::P_CHAPEL_LOBBY, c_application_state_game_ch3::D_CHAPELOBS},
    {c_application_state_game_ch3::P_MAUSOLEUM, c_application_state_game_ch3::D_MAUSOLEUM},
};

// The cast is unchecked, so the element passed in must really be a multibox. The result points
// inside that element and is good only as long as the element lives.
c_scene_ui_element_button_bar* bar_of(c_scene_ui_element* element)
{
    return element ? &static_cast<c_scene_ui_element_multibox*>(element)->button_bar : nullptr;
}

} // namespace

// Indexed by dialogue_id, so both lists must change together and in the same order. A name too few
// would leave a null at the end, which setup_level would pass on to the lookup.
const char* const c_application_state_game_ch3::dialogue_names[DIALOGUE_COUNT] = {
    "dialogue1",  "dialogue2",   "liftobservation", "liftobservation2", "dialogue3",      "dialogue4",
    "dialogue5",  "dialogue6",   "dialogue7",       "dialogue8",        "dialogue9",      "dialogue10",
    "dialogue11a", "dialogue11", "dialogue12",      "tools1",           "tools2",         "Buildingfacade",
    "archiveobs", "observatory", "hotelroom",       "Kovrinroom",       "turkishbath",    "arboreum",
    "chapelobs",  "mausoleum",
};

// Indexed by point_id in the same way. Some names also occur in dialogue_names, but here they are
// positions of the level, there sequences of the script.
const char* const c_application_state_game_ch3::point_names[POINT_COUNT] = {
    "library",    "guestbook",      "kovrin_room", "lift_base", "broken_lift", "elevator_toolbox",
    "elevator_switchbox", "cemetery_entrance", "hotel_sign", "pos_hotel_door", "buildingfacade", "archiveobs",
    "observatory", "hotelroom", "secondary_kovrin_room", "turkishbath", "arboreum", "chapel_lobby", "mausoleum",
};

const char* const c_application_state_game_ch3::door_names[DOOR_COUNT] = {
    "sis01",
    "hotel_front_door",
    "gate_1",
    "gate_2",
};

const float c_application_state_game_ch3::OBJECTIVE_RAISE = 3.6f;
const float c_application_state_game_ch3::BUTTON_REACH = 2.0f;
const float c_application_state_game_ch3::LIFT_BUTTON_REACH = 0.75f;
const float c_application_state_game_ch3::INTRO_TRIGGER_RADIUS = 2.0f;
const float c_application_state_game_ch3::LIFT_BASE_RADIUS = 1.0f;
// Has to stay above BODYGUARD_CLEARANCE, as the two bound the lookout range. With Kovrin at x 10
// and a guard on his higher side, the guard goes to somewhere between 11.6 and 13.0.
const float c_application_state_game_ch3::BODYGUARD_SCATTER = 3.0f;
const float c_application_state_game_ch3::BODYGUARD_CLEARANCE = 1.6f;

c_application_state_game_ch3::c_application_state_game_ch3()
{
    // These two vectors have no initialiser in the class, unlike the pointers and flags;
    // setup_level fills in the real positions.
    library_position = {0.0f, 0.0f, 0.0f};
    church_lower_position = {0.0f, 0.0f, 0.0f};
}

c_application_state_game_ch3::~c_application_state_game_ch3() = default;

// Loads only. Every lookup by name waits for setup_level, which needs both the scene and the
// script in place.
void c_application_state_game_ch3::load_level(mm_context* context, c_app_data* app_data)
{
    scene.load(context, mm_string(LEVEL_PATH));
    script.load(context, mm_string(SCRIPT_PATH));
}

// Builds the chapter in order of dependence: characters and talks first, then points and their
// buttons, doors and lift, then the progress flags, and last the saved checkpoint, which changes
// what the earlier steps made.
void c_application_state_game_ch3::setup_level(mm_context* context, c_app_data* app_data)
{
    brask = scene.characters.find(mm_string("brask"), true);
    tobel = scene.characters.find(mm_string("tobel"), true);
    lirenne = scene.characters.find(mm_string("lirenne"), true);
    bellhop = scene.characters.find(mm_string("bellhop"), true);
    kovrin = scene.characters.find(mm_string("kovrin"), true);
    c_chapter_helpers::mark_needed({brask, tobel, lirenne, bellhop, kovrin});
    if (bellhop)
        bellhop->type = PASSENGER_TYPE;

    // Emptied first so that running the set-up again does not list a guard twice.
    bodyguards.clear();
    // Guards are picked by type rather than by name, so the level may hold any number of them, or
    // none. The scene's order is kept, and first_living_bodyguard depends on it.
    for (mm_list<c_scene_character_object*>::node* n = scene.characters.objects.head(); n; n = n->next) {
        if (n->payload->type == BODYGUARD_TYPE)
            *bodyguards.add() = n->payload;
    }

    // A member the level lacks is skipped and the others still join, in this order.
    for (c_scene_character_object* member : {brask, tobel, lirenne}) {
        if (!member)
            continue;
        member->playable = true;
        party.add(member);
    }
    current_character = brask;

    // Must come before the buttons below: a button whose talk is still null is not created.
    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(dialogue_names[i]);
    // Only checkpoint 0 sets the intro trigger again, in resume_checkpoint.
    intro_trigger = nullptr;
    lift_trigger = nullptr;
    library_position = get_position(mm_string("library"));
    church_lower_position = get_position(mm_string("church_lower"));

    for (int i = 0; i < POINT_COUNT; ++i)
        points[i] = add_entity_at(context, mm_string(point_names[i]));
    for (const examine_place& t : OPTIONAL_TALKS)
        examine_button(context, t.point, t.dialogue, c_scene_ui_resources::ICON_EXAMINE);
    // examine_button does not hand back the button it makes, and this one must be tied to Brask's
    // character type after creation.
    if (points[P_HOTELROOM] && dialogues[D_HOTELROOM]) {
        c_scene_ui_button_chat* button = c_scene_ui_button_chat::create_for_entity(
            context, points[P_HOTELROOM], dialogues[D_HOTELROOM],
            scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE), BUTTON_REACH);
        button->is_bound = true;
        button->character_type = BRASK_TYPE;
    }

    for (int i = 0; i < DOOR_COUNT; ++i)
        doors[i] = scene.doors.find(mm_string(door_names[i]));
    // Shut by default; resume_checkpoint runs later and opens again those that the saved progress
    // had already opened. "sis01" is not in this list, as it is locked with the other sis doors
    // below.
    for (door_id door : {DOOR_GATE_1, DOOR_GATE_2, DOOR_HOTEL_FRONT})
        c_chapter_helpers::keep_door_shut(doors[door]);

    lift = add_lift(context, mm_string(LIFT_CABIN), mm_string(LIFT_ROOF_WHEEL), mm_string(LIFT_COUNTERWEIGHT),
                    mm_string(LIFT_PULLEY_WHEEL), mm_string(LIFT_ENGINE_WHEEL), mm_string(LIFT_NODES[0]),
                    mm_string(LIFT_NODES[1]), mm_string(LIFT_NODES[2]), false);
    // The index picks both name and icon: i = 2 gives "floor2" the material ICON_FLOOR_0 + 2.
    for (uint32_t i = 0; i < sizeof LIFT_FLOORS / sizeof LIFT_FLOORS[0]; ++i)
        add_lift_floor(context, lift, mm_string(LIFT_FLOORS[i]),
                       scene_ui.resources.material(c_scene_ui_resources::ICON_FLOOR_0 + i));
    // The lift starts at the bottom; resuming at checkpoint 1 moves it to BREAK_FLOOR afterwards.
    if (lift)
        lift->set_floor(context, &scene.paths, 0);

    // "sis01" is the same door as doors[DOOR_SIS01]; the other two are not kept. The lock is set
    // before the buttons are built, so they are built for a door already locked.
    for (const char* name : {"sis01", "sis02", "sis03"}) {
        c_scene_door_object* door = scene.doors.find(mm_string(name));
        if (!door)
            continue;
        door->is_locked = true;
        build_door_buttons(context, door);
    }

    // The reset must stay ahead of resume_checkpoint, which sets lift_broken or lift_repaired;
    // done after it, the reset would wipe the restored progress.
    bellhop_chat_button = nullptr;
    tobel_countdown = 0;
    waiting_for_tobel = lirenne_walking = bellhop_follow = false;
    lift_repaired = lift_redirected = lift_broken = false;
    toolbox_read = switchbox_read = kovrin_waiting = bodyguard_objective = false;

    resume_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

// Checkpoint 0 is a fresh start and sets only the intro trigger. From 1 to 6 the characters are
// placed, then lift and doors are brought to their saved state, and last the talk's end is
// replayed. Other values change nothing.
void c_application_state_game_ch3::resume_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint)
{
    if (checkpoint == 0) {
        intro_trigger = scene.positions.add_trigger(mm_string("trigger_intro"), INTRO_TRIGGER_RADIUS);
        return;
    }
    // Keeps the index below within the table's rows, 0 to 5.
    if (checkpoint < 1 || checkpoint > LAST_CHECKPOINT)
        return;
    const checkpoint_place& place = CHECKPOINTS[checkpoint - 1];
    if (place.tobel && tobel)
        place_character_at(tobel, mm_string(place.tobel));
    if (lirenne)
        place_character_at(lirenne, mm_string(place.lirenne));
    if (brask)
        place_character_at(brask, mm_string(place.brask));
    // Here the lift is stuck: it stands at floor 2 without buttons. The broken lift's point is
    // cleared before the replay, so that whatever the replay adds there stays.
    if (checkpoint == 1) {
        if (lift) {
            lift->set_floor(context, &scene.paths, BREAK_FLOOR);
            lift->clear_buttons();
        }
        lift_redirected = false;
        lift_broken = true;
        c_chapter_helpers::clear_buttons(points[P_BROKEN_LIFT]);
    } else {
        park_tobel(context, app_data);
        // Checkpoint 2 or 3 shows gate_1 alone, and at 3 the front door is left to the replayed
        // talk. Checkpoint 4 adds the open front door, and 5 and 6 add gate_2 as well.
        show_door(context, DOOR_GATE_1);
        if (checkpoint >= GATE_2_CHECKPOINT)
            show_door(context, DOOR_GATE_2);
        // The later checkpoints replay talks after the one that opened the
        // hotel's front door: it stands open behind the party.
        if (checkpoint > HOTEL_FRONT_CHECKPOINT) {
            open_hotel_front(context);
            refresh_door_buttons(context);
        }
        // "liftobservation2" ends before any of these are saved: the lift is
        // whole again, and a call to floor 3 must not break it a second time.
        lift_repaired = true;
    }
    // Comes last because the handler acts on the party, doors and flags as they stand now. Only
    // the talk's end is run; the talk itself is not started here.
    on_dialogue_end(context, app_data, dialogues[place.replayed]);
}

void c_application_state_game_ch3::park_tobel(mm_context* context, c_app_data* app_data)
{
    if (!tobel)
        return;
    remove_from_party(context, app_data, tobel, false);
    place_character_at(tobel, mm_string("cp_observatory_t"));
}

void c_application_state_game_ch3::show_door(mm_context* context, door_id door)
{
    c_chapter_helpers::give_door_to_party(this, context, doors[door]);
}

void c_application_state_game_ch3::open_hotel_front(mm_context* context)
{
    c_chapter_helpers::unlock_and_open(this, context, doors[DOOR_HOTEL_FRONT]);
}

// Hides or restores the whole bar without removing its buttons; show_door also lifts the
// suppression. A missing door, or one without a UI element, is passed over.
void c_application_state_game_ch3::suppress_door(door_id door, bool suppressed)
{
    if (c_scene_ui_element_button_bar* bar = doors[door] ? bar_of(doors[door]->ui_element) : nullptr)
        bar->is_suppressed = suppressed;
}

// Does nothing when the point, its element or the talk is missing, so callers need no checks of
// their own.
void c_application_state_game_ch3::examine_button(mm_context* context, point_id point, dialogue_id dialogue,
                                                  uint32_t icon)
{
    if (!points[point] || !points[point]->element || !dialogues[dialogue])
        return;
    c_scene_ui_button_chat::create_for_entity(context, points[point], dialogues[dialogue],
                                              scene_ui.resources.material(icon), BUTTON_REACH);
}

void c_application_state_game_ch3::chat_button(mm_context* context, c_scene_character_object* character,
                                               dialogue_id dialogue)
{
    if (character && dialogues[dialogue])
        character->add_chat_button(context, dialogues[dialogue]);
}

void c_application_state_game_ch3::objective_at(mm_context* context, c_app_data* app_data, point_id point,
                                                const char* key)
{
    c_chapter_helpers::show_objective(this, context, app_data, points[point], key);
}

void c_application_state_game_ch3::objective_over(mm_context* context, c_app_data* app_data,
                                                  c_scene_character_object* character, const char* key)
{
    c_chapter_helpers::show_objective(this, context, app_data, character, key);
}

// The dead flags are read afresh on each call, so the answer moves on as guards fall: with guard 0
// dead and guard 1 alive it is guard 1. Null means that all are dead or the level has none, and
// callers must test for it.
c_scene_character_object* c_application_state_game_ch3::first_living_bodyguard() const
{
    for (uint32_t i = 0; i < bodyguards.count(); ++i) {
        if (!bodyguards[i]->dead)
            return bodyguards[i];
    }
    return nullptr;
}

// The first line is assigned, which drops whatever text held before; the other two are appended,
// with a line break between lines and none at the end.
void c_application_state_game_ch3::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT1");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER3").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH3").data());
}
