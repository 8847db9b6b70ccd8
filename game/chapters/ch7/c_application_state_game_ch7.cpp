// Chapter 7's level and script loading, its set-up and its per-tick step.
// The story's steps (checkpoints, talks, triggers, the ending) are in
// c_application_state_game_ch7_script.cpp.
#include "game/chapters/ch7/c_application_state_game_ch7.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <cstdio>

// Only these two files hold the names that setup_level looks up, so a renamed character, point or
// talk must be changed there and in the tables below together.
const char* const c_application_state_game_ch7::LEVEL_PATH = "cpl/scene.xml";
const char* const c_application_state_game_ch7::SCRIPT_PATH = "script/ch7.xml";
// Indexed by dialogue_id: entry i is the script's name for the talk with value i, and setup_level
// fills dialogues by the same index. A new talk goes at the same place in the enum and in this
// table.
const char* const c_application_state_game_ch7::DIALOGUE_NAMES[DIALOGUE_COUNT] = {
    "Dialogue1",          "dialogue2",        "dialogue3",    "dialogue4",
    "Cablecarpause1",     "Cablecarpause2",   "dialogue5",    "finaldialogue7",
    "Monasteryfacadeobs", "Extensionroofobs", "Extensionobs", "Cablecarupperplatformobs",
    "portraitsobs",
};
// Indexed by point_id in the same way. The names don't always echo the enum: "newer_obs" is
// EXTENSION.
const char* const c_application_state_game_ch7::POINT_NAMES[POINT_COUNT] = {
    "entity_dome_room", "entity_oszlan", "facade_obs", "roof_obs", "newer_obs", "upper_obs", "portrait_obs",
};
const char* const c_application_state_game_ch7::CAR_START_SOUND = "audio/elevator/jh_elevator02_start.wav";
const char* const c_application_state_game_ch7::CAR_HUM_SOUND = "audio/elevator/jh_elevator02_lp.wav";
const char* const c_application_state_game_ch7::CAR_STOP_SOUND = "audio/elevator/jh_elevator02_end.wav";

namespace {

using ch7 = c_application_state_game_ch7;

const float BUTTON_REACH = 2.0f;
const float PAUSE_TRIGGER_RADIUS = 8.0f;
// Oszlan keeps up with Brask's walk ahead of him.
const float OSZLAN_SPEED_FACTOR = 1.5f;
const float CAR_SOUND_RANGE = 20.0f;
const float HUM_RADIUS = 15.0f;
const int32_t LIFT_FLOOR_COUNT = 5;
const int32_t LIFT_START_FLOOR = 0;
const char* const LIFT_FLOOR_NODES[LIFT_FLOOR_COUNT] = {"floor0", "floor1", "floor2", "floor3", "floor4"};

// The ending's panel covers the screen; its fade is larger still, so no
// window shape shows an edge.
const float END_PANEL_SIZE = 2.0f;
const float END_FADE_SIZE = 8.0f;
const float END_PRINTER_Y = 0.65f;
const float END_PRINTER_WIDTH = 1.4f;
const float END_PRINTER_HEIGHT = 0.5f;

struct examine_place {
    ch7::point_id point;
    ch7::dialogue_id dialogue;
};
// DOME_ROOM and OSZLAN are left out because their buttons belong to the story: on_dialogue_end
// adds them when the talk before them ends.
const examine_place EXAMINES[] = {
    {ch7::FACADE, ch7::MONASTERYFACADEOBS},
    {ch7::ROOF, ch7::EXTENSIONROOFOBS},
    {ch7::EXTENSION, ch7::EXTENSIONOBS},
    {ch7::UPPER_PLATFORM, ch7::CABLECARUPPERPLATFORMOBS},
    {ch7::PORTRAITS, ch7::PORTRAITSOBS},
};

} // namespace

// The hum needs no release here: it was made by the scene's audio, while these two sounds are
// members of the chapter.
c_application_state_game_ch7::~c_application_state_game_ch7()
{
    cable_start_sound.instance.release();
    cable_stop_sound.instance.release();
}

void c_application_state_game_ch7::load_level(mm_context* context, c_app_data* app_data)
{
    scene.load(context, mm_string(LEVEL_PATH));
    script.load(context, mm_string(SCRIPT_PATH));
}

// Must follow load_level, since nearly everything here is found by name in the loaded scene or
// script. The cast, party, talks and points have to be in place before the last call, because
// resuming a checkpoint uses them all.
void c_application_state_game_ch7::setup_level(mm_context* context, c_app_data* app_data)
{
    brask = scene.characters.find(mm_string("brask"), true);
    lirenne = scene.characters.find(mm_string("lirenne"), true);
    oszlan = scene.characters.find(mm_string("oszlan"), true);
    c_chapter_helpers::mark_needed({brask, lirenne, oszlan});
    // Oszlan is not in this list: he is never added to the party here and is moved by
    // update_level's walk orders.
    for (c_scene_character_object* member : {brask, lirenne}) {
        if (!member)
            continue;
        member->playable = true;
        party.add(member);
    }
    current_character = brask;
    // Scales the speed he already has instead of setting one, so a multiplier of 1 becomes 1.5.
    if (oszlan)
        oszlan->speed_multiplier *= OSZLAN_SPEED_FACTOR;

    cable_start_sound.load(context, mm_string(CAR_START_SOUND), CAR_SOUND_RANGE);
    cable_stop_sound.load(context, mm_string(CAR_STOP_SOUND), CAR_SOUND_RANGE);
    // The origin is only a placeholder, as update_level moves the hum to the car each tick. It
    // stays muted until the car departs.
    cable_hum = scene.audio.add_ambient(mm_string(CAR_HUM_SOUND), 0.0f, 0.0f, 0.0f, HUM_RADIUS);
    cable_hum->muted = true;

    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(DIALOGUE_NAMES[i]);

    // These three start null and are made later: the first two by setup_checkpoint for checkpoint
    // 0, the last by update_level when Oszlan reaches his place. The pause triggers exist at every
    // checkpoint, since the ride comes after all of them.
    trigger_intro = trigger_building = trigger_final = nullptr;
    trigger_pause_1 = scene.positions.add_trigger(mm_string("cc_p1"), PAUSE_TRIGGER_RADIUS);
    trigger_pause_2 = scene.positions.add_trigger(mm_string("cc_p2"), PAUSE_TRIGGER_RADIUS);

    for (int i = 0; i < POINT_COUNT; ++i)
        points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    for (const examine_place& e : EXAMINES)
        if (points[e.point] && dialogues[e.dialogue])
            c_scene_ui_button_chat::create_for_entity(context, points[e.point], dialogues[e.dialogue], examine,
                                                      BUTTON_REACH);

    // Also sets car_position, which update_level reads from its first tick.
    cable_car.init(context, &scene);

    // The ride's stages: the end of DIALOGUE4 sets boarding, departure swaps it for riding, and
    // the car's stop adds arrived and oszlan_to_platform. riding stays set after the stop, so
    // arrived is what keeps the arrival step from running twice.
    boarding = riding = arrived = oszlan_to_platform = ending = brask_walk = false;
    end_ticks = 0;

    lift = add_lift(context, mm_string("props/cpllift.mmm"), mm_string("props/liftroofwheel.mmm"),
                    mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                    mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                    mm_string("lift2"), false);
    // The floor icons must have consecutive ids: floor 3 takes ICON_FLOOR_0 + 3.
    for (int32_t i = 0; i < LIFT_FLOOR_COUNT; ++i)
        add_lift_floor(context, lift, mm_string(LIFT_FLOOR_NODES[i]),
                       scene_ui.resources.material(c_scene_ui_resources::ICON_FLOOR_0 + i));
    if (lift)
        lift->set_floor(context, &scene.paths, LIFT_START_FLOOR);

    end_panel = new mm_ui_element_composite;
    end_panel->x = 0.0f;
    end_panel->y = 0.0f;
    end_panel->width = END_PANEL_SIZE;
    end_panel->height = END_PANEL_SIZE;
    end_panel->anchor = 4;
    ui.add_child(end_panel);
    // Hidden until step_ending shows it at its black-out tick; the fade and the printer are its
    // children and appear with it.
    end_panel->visible = false;
    end_fade = new mm_ui_element_graphic(0.0f, 0.0f, END_FADE_SIZE, END_FADE_SIZE, context, &material_color);
    end_panel->add_child(end_fade);
    end_printer = new c_ui_element_vidi_printer(0.0f, END_PRINTER_Y, END_PRINTER_WIDTH, END_PRINTER_HEIGHT, context,
                                                &font_regular.font, &font_bold.font, &font_italic.font, false);
    end_panel->add_child(end_printer);
    end_printer->clear(context);

    // Last, because a resumed checkpoint runs on_dialogue_end, which reads the talks, points and
    // cast set above.
    setup_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

// The car moves at the very end, so the steps before it see last tick's position. A departure
// therefore takes its first step in the same tick, while a stop is noticed one tick later.
void c_application_state_game_ch7::update_level(mm_context* context, c_app_data* app_data)
{
    const float HUM_INNER = 15.0f;
    const float HUM_OUTER = 30.0f;
    // Oszlan's place is reached below this squared distance.
    const float PLACE_DISTANCE_SQ = 9.0f;
    // Oszlan stands beyond the car's front node by more than this.
    const float ABOARD_MARGIN = 0.1f;

    const mm_vec3 car = cable_car.car_position;
    if (cable_hum) {
        // Both boxes are flat in z and centred on the car. With the car at x = 40 the inner one
        // spans 25 to 55 and the outer one 10 to 70.
        cable_hum->inner_min = {car.x - HUM_INNER, car.y - HUM_INNER, car.z};
        cable_hum->inner_max = {car.x + HUM_INNER, car.y + HUM_INNER, car.z};
        cable_hum->outer_min = {car.x - HUM_OUTER, car.y - HUM_OUTER, car.z};
        cable_hum->outer_max = {car.x + HUM_OUTER, car.y + HUM_OUTER, car.z};
    }

    // Set when DIALOGUE4 ends and not cleared on arrival, so Brask keeps to a walk after the ride
    // too.
    if (brask_walk && brask)
        brask->walking_pace = true;

    if (ending) {
        // The first call passes 0. Many of the ending's steps test for one exact tick, so the
        // counter must rise by one per call and skip no value.
        step_ending(context, app_data, end_ticks);
        ++end_ticks;
    }

    if (oszlan_to_platform && oszlan) {
        const mm_vec3 place = get_position(mm_string("wp_o_02"));
        const mm_vec3 d = oszlan->position - place;
        // Squared, so the reach is 3 units: an offset of (2, 2, 0) gives 8 and counts as there,
        // while (3, 0, 0) gives 9 and does not.
        if (d.x * d.x + d.y * d.y + d.z * d.z < PLACE_DISTANCE_SQ) {
            // This trigger marks no place. It is the identity that Oszlan's chat button carries
            // and that on_trigger matches to DIALOGUE5, hence the zero centre and radius.
            trigger_final = new c_scene_position_trigger;
            trigger_final->centre = {0.0f, 0.0f, 0.0f};
            trigger_final->radius_sq = 0.0f;
            scene.positions.triggers.add(trigger_final);
            if (oszlan->overhead_element)
                oszlan->overhead_element->button_bar.add_button(new c_scene_ui_button_trigger(
                    context, scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT), trigger_final,
                    oszlan->position, BUTTON_REACH));
            // Cleared so that the trigger and its button are made once; the walk ordered on
            // earlier ticks is then cancelled.
            oszlan_to_platform = false;
            oszlan->cancel_action();
        } else {
            oszlan->walk_to(place);
        }
    }

    // The orders are repeated each tick until departure clears boarding.
    if (boarding) {
        if (oszlan)
            oszlan->walk_to(get_position(mm_string("wp_cc_o_01")));
        if (brask)
            brask->walk_to(get_position(mm_string("wp_cc_b_01")));
    }

    // Both must be inside before the car leaves: Brask past the car's own x, Oszlan past its first
    // node by more than the margin. With that node at x = 12, Oszlan at 12.05 still holds the car
    // and at 12.2 no longer does.
    if (boarding && !riding && brask && oszlan && cable_car.car && cable_car.node_car_1 &&
        brask->position.x > cable_car.car->transform.position.x &&
        oszlan->position.x > cable_car.node_car_1->position.x + ABOARD_MARGIN) {
        cable_car.moving = true;
        boarding = false;
        riding = true;
        // Cuts the path between the station and the car, so that no route leads across the gap
        // once it has left. The condition above has already checked node_car_1.
        if (cable_car.node_entrance)
            scene.paths.unlink_nodes(cable_car.node_entrance, cable_car.node_car_1);
        const mm_vec3& listener = scene.audio.listener_position;
        cable_start_sound.play_at(context, listener.x, listener.y, &cable_car.car_position);
        if (cable_hum)
            cable_hum->muted = false;
    }

    // Departure sets riding and moving together, so riding with moving clear means that the car
    // has reached its last point. This gives back the input that the end of DIALOGUE4 locked.
    if (riding && !arrived && !cable_car.moving) {
        input_locked = false;
        arrived = true;
        oszlan_to_platform = true;
        const mm_vec3& listener = scene.audio.listener_position;
        cable_stop_sound.play_at(context, listener.x, listener.y, &cable_car.car_position);
        if (cable_hum)
            cable_hum->muted = true;
    }

    cable_car.update(context);
}

void c_application_state_game_ch7::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    // The first assignment replaces whatever text held; the act, chapter and title then stand on
    // three lines.
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT3");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER7").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH7").data());
}
