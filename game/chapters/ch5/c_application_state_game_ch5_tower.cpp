// Chapter 5's cooling tower and escape: the valve puzzle that drains the
// tower's pipes, the control screen's pipe lights, the fans, the fire and
// its lights, and Lirenne's way out past the burning tower.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_position_flipbook.h"
#include "game/world/c_scene_sprite.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "platform/system/mm_random.h"

#include <cmath>
#include <cstdio>

namespace {

// Exactly enough to solve the puzzle. Valves 1, 2 and 3 feed pipes 1, 2 and 3 directly, while 4, 5
// and 6 only join those pipes to each other, so the pipes run dry only when the first three are
// all closed. With three keys there is none to spare for a joining valve.
const unsigned int VALVE_KEYS = 3;
const float LAMP_SIZE = 0.5f;
const float MARKER_DROP = 1.0f;
const float SCREEN_WIDTH = 20.7f;
const float SCREEN_HEIGHT = 10.35f;
const unsigned int PIPE_LIGHT_FRAME_TICKS = 20;
// Drag and push together set the top speed. A running fan settles where 0.995 * speed + 0.05 =
// speed, which is 10, and then turns by about 9.95 * 0.01 = 0.0995 radians a tick.
const float FAN_DRAG = 0.995f;
const float FAN_TURN = 0.01f;
const float FAN_PUSH = 0.05f;
// The inverse of ALARM_RAISE: 0.01 * 100 = 1, so the alarm lights regain the level's own colour
// when the fire starts. Change the two together.
const float ALARM_DIM = 0.01f;
const float ALARM_RAISE = 100.0f;
const float COOLING_SHARE = 0.4f;
const float FIRE_LIGHT_LOW = 0.8f;
const float FIRE_LIGHT_SWING = 0.2f;
// Read by flame index together with FLAME_FIRST_FRAMES, so both tables need an entry for each of
// the FLAME_COUNT flames.
const float FLAME_SIZES[] = {14.0f, 16.0f, 12.0f};
// Staggered starts keep the flames from playing the same frame side by side.
const uint32_t FLAME_FIRST_FRAMES[] = {0, 20, 40};
const unsigned int TOBEL_VALVE_WAIT = 60;
const float VALVE_WHEELS_REACH = 3.0f;
const float VALVE_REACH = 2.0f;
const mm_vec3 VALVE_WHEELS_TRIGGER_CENTRE = {0.0f, -1000.0f, 0.0f};
const mm_vec3 VALVE_TRIGGER_CENTRE = {0.0f, 0.0f, 0.0f};
const int32_t VALVE_MOOD = 3; // no mood loop: the valve room is quiet
const char* const VALVE_KEY_REQUIRED = "LOC_INSTRUCTION_CH5_VALVE_KEY_REQUIRED";
const char* const ESCAPE = "LOC_INSTRUCTION_CH2_ESCAPE";
const char* const LIGHT_OPEN = "textures/particles/light_green.bmp";
const char* const LIGHT_CLOSED = "textures/particles/light_red.bmp";
const char* const PIPE_LIGHT_FRAME_NAMES[] = {"on1", "on2", "on3"};

// Takes null, so a sprite that could not be made is simply left out and callers need no test of
// their own.
void show(c_scene_sprite* sprite, bool visible)
{
    if (sprite)
        sprite->visible = visible;
}

} // namespace

// ---- Set-up ----

void c_application_state_game_ch5::setup_tower(mm_context* context)
{
    char name[96];
    // Emptied first, so running the set-up again does not leave old valves ahead of the new ones
    // and shift their indices.
    valves.delete_all();
    for (int i = 0; i < VALVE_COUNT; ++i) {
        auto* v = new valve;
        snprintf(name, sizeof(name), "pvalve_%d", i + 1);
        v->position = get_position(mm_string(name));
        valves.add(v);
    }
    // Both lamps of a valve are made at the same pvalve_light position, so at any time one of the
    // two must be hidden. The red one is hidden below, as the valves start open.
    for (int lamp = 0; lamp < 2; ++lamp)
        for (int i = 0; i < VALVE_COUNT; ++i) {
            snprintf(name, sizeof(name), "pvalve_light_%d", i + 1);
            c_scene_sprite* light = add_sprite(context, mm_string(lamp == 0 ? LIGHT_OPEN : LIGHT_CLOSED),
                                               mm_string(name), LAMP_SIZE, LAMP_SIZE);
            if (lamp == 0)
                valves[uint32_t(i)]->light_open = light;
            else
                valves[uint32_t(i)]->light_closed = light;
        }
    // Every pipe light sprite covers the whole control screen at the same spot. What the player
    // sees is decided purely by which of them are visible, and step_pipe_lights sees to that.
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe)
        for (int frame = 0; frame < PIPE_FRAMES; ++frame) {
            snprintf(name, sizeof(name), "textures/particles/pipelights%d_%s.bmp", pipe + 1,
                     PIPE_LIGHT_FRAME_NAMES[frame]);
            pipe_lights_on[pipe][frame] =
                add_sprite(context, mm_string(name), mm_string("control_screen"), SCREEN_WIDTH, SCREEN_HEIGHT);
        }
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) {
        snprintf(name, sizeof(name), "textures/particles/pipelights%d_off.bmp", pipe + 1);
        pipe_lights_off[pipe] =
            add_sprite(context, mm_string(name), mm_string("control_screen"), SCREEN_WIDTH, SCREEN_HEIGHT);
    }

    for (int i = 0; i < VALVE_COUNT; ++i) {
        valve* v = valves[uint32_t(i)];
        // The marker hangs one unit below the valve, while the button later added to it is given
        // the valve's own position.
        v->marker = scene_ui.add_multibox(context, v->position - mm_vec3{0.0f, MARKER_DROP, 0.0f});
        show(v->light_closed, false);
        // The valve's button stands clear of its lamp, red or green: both
        // sit at one place.
        if (v->light_open) {
            const mm_vec3& at = v->light_open->transform.position;
            // The sprite is centred on its position, so half its size goes to each side: a lamp at
            // x = 10 marks 9.75 to 10.25.
            const float half = LAMP_SIZE * 0.5f;
            v->marker->marked = {at.x - half, at.x + half, at.y - half, at.y + half, at.z};
            v->marker->is_marking = true;
        }
    }
    // All lights start hidden; the first step_pipe_lights shows one for each pipe. The flow flags
    // start true to match the open valves.
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) {
        for (int frame = 0; frame < PIPE_FRAMES; ++frame)
            show(pipe_lights_on[pipe][frame], false);
        show(pipe_lights_off[pipe], false);
        pipe_flow[pipe] = true;
    }

    // The three fans are all found before any is turned into an instance.
    c_scene_mesh_object* fan_meshes[FAN_COUNT] = {};
    const c_scene_mesh_object* after = nullptr;
    for (int i = 0; i < FAN_COUNT; ++i) {
        // The search resumes from the mesh found last, so removing a mesh inside this loop would
        // take away the very place the next search starts from.
        fan_meshes[i] = scene.meshes.find_next(mm_string("props/fan.mmm"), after);
        if (!fan_meshes[i]) {
            printf("c_scene_mesh: unable to find mesh props/fan.mmm\n");
            // The entries not reached stay null from the initialiser, and the next loop leaves
            // those fans without an instance.
            break;
        }
        after = fan_meshes[i];
    }
    for (int i = 0; i < FAN_COUNT; ++i) {
        fans[i] = nullptr;
        if (fan_meshes[i]) {
            // The instance takes its model and transform from the mesh, so it must be made before
            // the mesh is removed. Removal keeps a still copy from being drawn behind the turning
            // fan.
            fans[i] = scene.meshes.add_model_instance(fan_meshes[i]->model, fan_meshes[i]->transform);
            scene.meshes.remove_mesh(fan_meshes[i]);
        }
        fan_speed[i] = 0.0f;
        fan_angle[i] = 0.0f;
        fan_on[i] = true;
    }

    tower_escape_point = get_position(mm_string("tower_escape"));
    // Pointers to the member pointers, so that one loop can fill all four. The order must match
    // light_names.
    c_scene_light_omni** const lights[] = {&cooling_light_1, &cooling_light_2, &cooling_alarm_1, &cooling_alarm_2};
    const char* const light_names[] = {"cooling_light_1", "cooling_light_2", "cooling_alarm_1", "cooling_alarm_2"};
    for (int i = 0; i < 4; ++i) {
        const mm_vec3 at = get_position(mm_string(light_names[i]));
        *lights[i] = scene.lights.find_nearest_omni(at.x, at.y, at.z);
    }
    // Dimmed, not blacked out, so that the colour survives and start_tower_fire can multiply it
    // back up.
    for (c_scene_light_omni* alarm : {cooling_alarm_1, cooling_alarm_2})
        if (alarm)
            alarm->color = alarm->color * ALARM_DIM;
    // Muted until start_tower_fire lets it be heard.
    fire_loop = scene.audio.find_ambient(mm_string("audio/misc/jh_05_fire_lp.wav"));
    if (fire_loop)
        fire_loop->muted = true;
}

void c_application_state_game_ch5::setup_fire(mm_context* context)
{
    char name[32];
    fire_texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string("textures/particles/fire_d.bmp"));
    for (int i = 0; i < FLAME_COUNT; ++i) {
        snprintf(name, sizeof(name), "flames_%d", i + 1);
        mm_transform at;
        at.position = get_position(mm_string(name));
        flames[i] = scene.positions.add_flipbook(FLAME_SIZES[i], FLAME_SIZES[i], context, fire_texture, at);
        if (flames[i]) {
            // The flames wait, disabled, for start_tower_fire.
            flames[i]->enabled = false;
            flames[i]->frame = FLAME_FIRST_FRAMES[i];
        }
    }
    const mm_vec3 at = get_position(mm_string("fire_light"));
    fire_light = scene.lights.find_nearest_omni(at.x, at.y, at.z);
    fire_light_colour = {0.0f, 0.0f, 0.0f};
    if (fire_light) {
        // The colour must be saved before the light is blacked out: step_fire_light scales the
        // saved value, so the other order would leave the fire without light.
        fire_light_colour = fire_light->color;
        fire_light->color = {0.0f, 0.0f, 0.0f};
    }
}

// ---- The valve puzzle ----

void c_application_state_game_ch5::end_machinerydestruct3(mm_context* context, c_app_data*)
{
    // The trigger is made even if the wheels' point is missing. The button gets the wheels' own
    // position and reach, so the trigger's far-off centre does not matter to it.
    trigger_valve_wheels = add_dummy_trigger(VALVE_WHEELS_TRIGGER_CENTRE);
    if (c_scene_entity_object* wheels = points[POI_VALVE_WHEELS])
        c_chapter_helpers::add_bound_trigger_button(context, wheels->element,
                                                    scene_ui.resources.material(c_scene_ui_resources::ICON_VALVE),
                                                    trigger_valve_wheels, wheels->position, VALVE_WHEELS_REACH,
                                                    TOBEL_TYPE);
    if (scene.audio.active_mood != VALVE_MOOD)
        scene.audio.active_mood = VALVE_MOOD;
}

void c_application_state_game_ch5::press_valve_wheels(mm_context* context, c_app_data*)
{
    // Forgetting the trigger and clearing its button makes this a single press, so the key count
    // below is not reset halfway through the puzzle.
    trigger_valve_wheels = nullptr;
    c_chapter_helpers::clear_buttons(points[POI_VALVE_WHEELS]);
    valve_keys = VALVE_KEYS;
    // Lets step_fire_watch react to the fire; until now it returns at once.
    valves_active = true;
    for (uint32_t i = 0; i < valves.count() && i < VALVE_COUNT; ++i) {
        // After its first press the record lives on in the game state's
        // retired list, so this id serves every later press of the valve and
        // no later trigger can share it.
        trigger_valves[i] = add_dummy_trigger(VALVE_TRIGGER_CENTRE);
        c_chapter_helpers::add_bound_trigger_button(context, valves[i]->marker,
                                                    scene_ui.resources.material(c_scene_ui_resources::ICON_NOVALVE),
                                                    trigger_valves[i], valves[i]->position, VALVE_REACH, TOBEL_TYPE);
    }
}

// Toggles one valve and keeps the sum of spare keys and closed valves at VALVE_KEYS. With valves
// 1, 2 and 4 closed no key is left, so pressing 3 only shows the message; opening 4 frees a key,
// and closing 3 then dries the last pipe.
void c_application_state_game_ch5::press_valve(mm_context* context, c_app_data* app_data, int index)
{
    if (index < 0 || uint32_t(index) >= valves.count())
        return;
    valve* v = valves[uint32_t(index)];
    // A closed valve may be opened even with no keys left. Without that, three wrong choices would
    // leave the player stuck.
    if (v->closed || valve_keys > 0) {
        // Closing takes a key, opening gives it back.
        if (v->closed)
            ++valve_keys;
        else
            --valve_keys;
        v->closed = !v->closed;
        // The icon depends on the valve's state, so the old button goes before a new one is bound
        // to the same trigger; otherwise both would be on the marker.
        if (v->marker)
            v->marker->button_bar.buttons.delete_all();
        const int icon = v->closed ? c_scene_ui_resources::ICON_VALVE : c_scene_ui_resources::ICON_NOVALVE;
        c_chapter_helpers::add_bound_trigger_button(context, v->marker, scene_ui.resources.material(icon),
                                                    trigger_valves[index], v->position, VALVE_REACH, TOBEL_TYPE);
        show(v->light_open, !v->closed);
        show(v->light_closed, v->closed);
    } else if (v->marker) {
        v->marker->status.set_text(context, app_data->local_table.get_text(VALVE_KEY_REQUIRED));
    }
    // Also runs after a refused press, where no valve has changed and the flags come out the same.
    update_pipe_flow();
}

// Works out which pipes still carry water. Pipe 0 is the supply and always flows; the others begin
// with their own valve and can then be fed by a neighbour through an open joining valve: 4 joins
// pipes 1 and 2, 5 joins 1 and 3, 6 joins 2 and 3.
void c_application_state_game_ch5::update_pipe_flow()
{
    // Valve numbers here count from 1, the list from 0. A number past the end of the list counts
    // as shut.
    auto open = [this](int number) { return number - 1 < int(valves.count()) && !valves[number - 1]->closed; };
    pipe_flow[0] = true;
    pipe_flow[1] = open(1);
    pipe_flow[2] = open(2);
    pipe_flow[3] = open(3);
    // One pass, each step on the flags the steps before it left.
    if (pipe_flow[1]) {
        pipe_flow[2] = pipe_flow[2] || open(4);
        pipe_flow[3] = pipe_flow[3] || open(5);
    }
    if (pipe_flow[2]) {
        pipe_flow[1] = pipe_flow[1] || open(4);
        pipe_flow[3] = pipe_flow[3] || open(6);
    }
    if (pipe_flow[3]) {
        pipe_flow[1] = pipe_flow[1] || open(5);
        pipe_flow[2] = pipe_flow[2] || open(6);
    }
    // Only ever set here, not cleared, so opening a valve afterwards does not undo the fire.
    // step_fire_watch acts on it.
    if (!pipe_flow[1] && !pipe_flow[2] && !pipe_flow[3])
        tower_on_fire = true;
    // Each fan follows the pipe one higher, as the supply pipe has no fan.
    for (int i = 0; i < FAN_COUNT; ++i)
        fan_on[i] = pipe_flow[i + 1];
}

// Must run once for each set-up, because the alarm colours are multiplied: a second call would
// make them a hundred times brighter again. step_fire_watch ensures this by clearing
// valves_active.
void c_application_state_game_ch5::start_tower_fire()
{
    tower_on_fire = true;
    for (c_scene_position_flipbook* flame : flames)
        if (flame)
            flame->enabled = true;
    tobel_at_valves = true;
    // This only stops the push. The fans run down gradually under FAN_DRAG in step_fans.
    for (bool& on : fan_on)
        on = false;
    if (fire_loop)
        fire_loop->muted = false;
    for (c_scene_light_omni* alarm : {cooling_alarm_1, cooling_alarm_2})
        if (alarm)
            alarm->color = alarm->color * ALARM_RAISE;
    // Comes after the alarms are raised, so the cooling lights take 0.4 of the full alarm colour
    // and not of the dimmed one.
    if (cooling_alarm_1)
        for (c_scene_light_omni* light : {cooling_light_1, cooling_light_2})
            if (light)
                light->color = cooling_alarm_1->color * COOLING_SHARE;
    if (cooling_light_2)
        cooling_light_2->range = 0.0f;
}

// ---- Per-tick steps ----

void c_application_state_game_ch5::step_tobel_at_valves()
{
    if (!tobel_at_valves || !tobel || tobel->motion != C_SCENE_CHARACTER_MOTION_STANDING)
        return;
    // Counts only the ticks Tobel spends standing, since the test above returns while he moves. He
    // sets off on the 61st such tick, towards a valve picked at random, which may be the one he is
    // at.
    if (++tobel_valve_ticks <= TOBEL_VALVE_WAIT)
        return;
    tobel_valve_ticks = 0;
    const uint32_t index = uint32_t(mm_rand() % VALVE_COUNT);
    if (index < valves.count())
        tobel->run_to(valves[index]->position);
}

void c_application_state_game_ch5::step_fire_light()
{
    if (!tower_on_fire || !fire_light)
        return;
    // Gives a factor from 0.8 to 1.0; a random value halfway up its range gives 0.9. It is applied
    // to the saved colour, so the changes do not build up from tick to tick.
    const float flicker = FIRE_LIGHT_LOW + FIRE_LIGHT_SWING * float(mm_rand()) / float(MM_RAND_MAX);
    fire_light->color = fire_light_colour * flicker;
}

void c_application_state_game_ch5::step_fans()
{
    for (int i = 0; i < FAN_COUNT; ++i) {
        // Drag comes first, then the turn, then the push, so a push shows in the angle one tick
        // later. Speed and angle advance even for a fan with no instance.
        fan_speed[i] *= FAN_DRAG;
        fan_angle[i] += fan_speed[i] * FAN_TURN;
        if (fan_on[i])
            fan_speed[i] += FAN_PUSH;
        if (!fans[i])
            continue;
        // The rotation is rebuilt from the angle each tick, so rounding errors do not pile up in
        // the matrix. It turns about the z axis and replaces the rotation taken from the mesh.
        const float c = cosf(fan_angle[i]), s = sinf(fan_angle[i]);
        fans[i]->transform.rotation.rows[0] = {c, s, 0.0f};
        fans[i]->transform.rotation.rows[1] = {-s, c, 0.0f};
        fans[i]->transform.rotation.rows[2] = {0.0f, 0.0f, 1.0f};
    }
}

void c_application_state_game_ch5::step_tower_escape(mm_context* context, c_app_data* app_data)
{
    // Only x is compared: passing the escape point to the right counts at any height.
    if (!awaiting_tower_escape || !lirenne || lirenne->position.x <= tower_escape_point.x)
        return;
    if (dialogues[FINALDIALOGUE])
        start_dialogue(context, app_data, dialogues[FINALDIALOGUE]);
    awaiting_tower_escape = false;
    // The checkpoint is saved even when the talk was not found, so progress does not hang on the
    // script.
    save_checkpoint(context, app_data, 5);
}

// Carries the story from the puzzle to the escape, once. valves_active is both the condition and
// the latch: it is cleared at the end, while tower_on_fire stays set for the flickering light.
void c_application_state_game_ch5::step_fire_watch(mm_context* context, c_app_data* app_data)
{
    if (!valves_active || !tower_on_fire)
        return;
    c_chapter_helpers::show_objective(this, context, app_data, points[POI_ESCAPE_ROAD], ESCAPE);
    examine_button(context, POI_ESCAPE_ROAD, FINALDIALOGUE2);
    start_tower_fire();
    if (tobel) {
        // Tobel stays behind: he can no longer be played and leaves the party, while
        // start_tower_fire has already set him running between the valves.
        tobel->playable = false;
        remove_from_party(context, app_data, tobel, false);
    }
    valves_active = false;
    // Arms step_tower_escape, which then watches for Lirenne passing the escape point.
    awaiting_tower_escape = true;
}

void c_application_state_game_ch5::step_pipe_lights()
{
    ++pipe_light_ticks;
    // Each frame is held for 20 ticks: tick 45 gives 45 / 20 = 2, the third frame. All pipes share
    // the counter, so their lights run in step.
    const int frame = int(pipe_light_ticks / PIPE_LIGHT_FRAME_TICKS) % PIPE_FRAMES;
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) {
        // Everything is hidden before one sprite is shown, so neither the previous frame nor the
        // light of the pipe's former state stays on the screen.
        for (int f = 0; f < PIPE_FRAMES; ++f)
            show(pipe_lights_on[pipe][f], false);
        show(pipe_lights_off[pipe], false);
        show(pipe_flow[pipe] ? pipe_lights_on[pipe][frame] : pipe_lights_off[pipe], true);
    }
}

// ---- The escape ----

void c_application_state_game_ch5::end_finaldialogue(mm_context* context, c_app_data*)
{
    c_chapter_helpers::give_door_to_party(this, context, front_door);
    // Nobody goes back into the tower.
    set_link_pair_passable(node_tower_1a, node_tower_1b, false);
    set_link_pair_passable(node_tower_2a, node_tower_2b, false);
}

void c_application_state_game_ch5::end_finaldialogue2(mm_context*, c_app_data*)
{
    // The tick count restarts with the flag, so it measures from the end of this talk.
    chapter_complete = true;
    complete_ticks = 0;
}
