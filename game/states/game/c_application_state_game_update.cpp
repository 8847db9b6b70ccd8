// One 16 ms step of a chapter: the 28 steps below, each a function of its
// own, run in the order of the step table at the end of the file. The order
// matters: the camera follows before the chapter logic moves anything, the
// world runs before the failure check reads deaths, the in-world layer
// refreshes availability before the queued actions are consumed, and the
// listener is placed before the sounds of the step's later parts play.
//
// Orders: an in-world button posts an action; consuming it sends the current
// character off and keeps the action as the pending order, which is carried
// out once the performer comes within the action's reach (the take-down
// chases its victim, measuring with the z difference counted twice; a
// trigger riding on a figure follows him the same way). A door order whose
// approach point lies out of reach of the door's link ends is carried out
// from the end on the performer's side; an order whose walk a locked door
// has stopped is dropped with the member saying so.
#include "game/states/game/c_application_state_game.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button_shoot_character.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/render/c_renderer_base.h"
#include "game/ui/c_ui_element_blinking_image.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_move_order.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/c_scene_faction.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_highlight.h"
#include "platform/system/mm_random.h"

#include <cstdio>

namespace {

typedef c_application_state_game game_state;

// Aiming: the left button held longer than this turns a click into aiming.
const unsigned AIM_START_TICKS = 30;
const uint16_t AIM_STEP = 256; // per step toward the holstered aim
// Camera follow: the camera sits 17 units in front of the play plane and
// looks 2 units above the current character; while aiming, the cursor drags
// the view up to 3 units (times the aspect across) off centre.
const float CAMERA_Z = -17.0f;
const float CAMERA_NEAR = 12.0f;
const float CAMERA_LOOK_ABOVE = 2.0f;
const float CAMERA_AIM_PUSH = 6.0f;
const float CAMERA_SNAP_RATE = 0.1f; // until the first world step
const float CAMERA_FOLLOW_RATE = 0.02f;
// Failure: steps between a party member's death and the restart (8 s).
const int FAIL_RESTART_TICKS = 500;
// The move-order marker shows the goal while it is farther than 2 units.
const float MOVE_ORDER_NEAR_SQ = 4.0f;
// Completion: the backdrop darkens over steps 101 to 300; step 321 leaves.
const int COMPLETE_FADE_START = 100;
const int COMPLETE_FADE_END = 300;
const int COMPLETE_LEAVE_TICKS = 320;
const int LAST_CHAPTER = 7;
const int STATE_MENU = 1;
const int STATE_GAME = 3;
// A tutorial picture shows each of its two frames for 60 steps.
const int INFO_FRAME_TICKS = 60;
// Both mouse buttons held longer than 5 s leave for the menu.
const unsigned BOTH_HELD_LEAVE_TICKS = 300;
// A party member closer than sqrt(0.1) occupies a cover spot.
const float COVER_OCCUPIED_SQ = 0.1f;
// Thunder: 1800 steps plus a draw below 1800 to the next one.
const int THUNDER_AGAIN_MIN_TICKS = 1800;
const int THUNDER_AGAIN_RANGE_TICKS = 1800;
const int THUNDER_SOUNDS = 4;
const int FLASH_TICKS = 10;
// The mood a chapter fixes; the step leaves it alone.
const int32_t MOOD_FIXED = 3;
// The pause button's place: 0.1 in from the left edge, near the bottom.
const float PAUSE_BUTTON_INSET = 0.1f;
const float PAUSE_BUTTON_Y = -0.9f;

// Orders.
const float COVER_TAKEN_SQ = 0.25f; // a party member within 0.5 holds the spot
const float CRANE_WALK_SQ = 2.0f; // the crane's operator walks up from farther
const float SHOOT_AIM_RAISE = 1.5f; // aim at the chest
const int32_t SHOOT_THINK_DELAY = 10;
// Performing.
const float DOOR_NOISE_RADIUS = 10.0f;
const float DOOR_NOISE_STRENGTH = 1.0f;
const float TAKE_DOWN_NOISE_RADIUS = 16.0f;
const float TAKE_DOWN_NOISE_STRENGTH = 10.0f;
const float TAKE_DOWN_STEP = 0.5f; // the grab point in front of the performer
const int32_t TAKE_DOWN_ALERT = 2;
const int32_t LOCK_PICKER_TYPE = 1; // picks locks and peeks
const int32_t TAKE_DOWN_TYPE = 2;
const int32_t SHOOT_TARGET_TYPE = 0; // guards that a drawn pistol may shoot
const int COIN_BITS = 20;
// Shoot buttons: a pistol is out when held and fully drawn.
const int32_t HELD_PISTOL = 1;

bool runs_world(const game_state& g)
{
    return g.level_running && !g.dialogue_active && !(g.panel_pause && g.panel_pause->visible);
}

bool shown(const mm_ui_element* element)
{
    return element && element->visible;
}

mm_vec3 listener(const game_state& g)
{
    return g.scene.audio.listener_position;
}

void play_at(mm_context* context, const game_state& g, c_sound_positional& sound, const mm_vec3& position)
{
    const mm_vec3 ear = listener(g);
    sound.play_at(context, ear.x, ear.y, &position);
}

// Running or walking by the character's own walk/run choice.
void send(c_scene_character_object* character, const mm_vec3& target)
{
    if (character->run_selected)
        character->run_to(target);
    else
        character->walk_to(target);
}

// The text shows in the character's status bubble for its 120 steps.
void show_instruction(mm_context* context, c_app_data* app_data, c_scene_character_object* character,
                      const char* key)
{
    if (character->overhead_element)
        character->overhead_element->status.set_text(context, app_data->local_table.get_text(key));
}

float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

int32_t* chapter_coin_bits(c_save_data& save, int32_t level)
{
    int32_t* const bits[LAST_CHAPTER] = {&save.coins_ch1, &save.coins_ch2, &save.coins_ch3, &save.coins_ch4,
                                         &save.coins_ch5, &save.coins_ch6, &save.coins_ch7};
    if (level < 1 || level > LAST_CHAPTER)
        return nullptr;
    return bits[level - 1];
}

int count_bits(uint32_t value, int bits)
{
    int n = 0;
    for (int i = 0; i < bits; ++i)
        n += (value >> i) & 1u;
    return n;
}

// ---------------------------------------------------------------------------
// Performing the pending order once its performer has arrived.

void open_or_close_door(mm_context* context, c_app_data* app_data, game_state& g,
                        c_scene_character_object* performer, c_scene_door_object* door, int way)
{
    if (door->is_locked) {
        show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_MUST_UNLOCK_DOOR");
        return;
    }
    // Someone else may have opened or shut the door since the button was
    // pressed (a member walking up to it opens it): the order asked for the
    // door as it now stands, and turning it over would undo what was asked.
    if ((way == c_scene_ui_action::DOOR_OPEN && door->is_open) ||
        (way == c_scene_ui_action::DOOR_CLOSE && !door->is_open))
        return;
    door->set_open(context, &g.scene.audio, !door->is_open, false);
    g.refresh_door_buttons(context);
    // Nobody stays on the door's links: back to the node behind, or on.
    c_scene_path_link* through = nullptr;
    if (door->path_node_0 && door->path_node_1)
        through = door->path_node_0->find_link_to(door->path_node_1);
    if (through) {
        for (auto* n = g.scene.characters.objects.head(); n; n = n->next) {
            c_scene_character_object* c = n->payload;
            if (c->walker.link != through && c->walker.link != through->opposite)
                continue;
            const c_scene_path_node* off = c->walker.fraction <= 0.5f ? c->walker.node : c->walker.link->target;
            if (off)
                c->go_to(off->position);
        }
    }
    g.refresh_door_buttons(context);
    const mm_vec3& at = door->transform.position;
    g.scene.noise.add_noise(at.x, at.y, at.z, DOOR_NOISE_RADIUS, performer->faction, DOOR_NOISE_STRENGTH);
}

void take_down(mm_context* context, game_state& g, c_scene_character_object* performer,
               c_scene_character_object* victim)
{
    if (performer->type != TAKE_DOWN_TYPE || !victim || victim->dead)
        return;
    performer->action_target = performer->position;
    performer->action_target.x += performer->walker.facing ? -TAKE_DOWN_STEP : TAKE_DOWN_STEP;
    performer->investigate_running = true;
    performer->alert_level = TAKE_DOWN_ALERT;
    performer->take_down(victim);
    play_at(context, g, g.scene.audio.guard_choke[mm_rand() % 2], performer->position);
    const mm_vec3& at = performer->position;
    g.scene.noise.add_noise(at.x, at.y, at.z, TAKE_DOWN_NOISE_RADIUS, performer->faction, TAKE_DOWN_NOISE_STRENGTH);
}

void collect_coin(mm_context* context, c_app_data* app_data, game_state& g, c_scene_coin* coin)
{
    if (coin->taken)
        return;
    coin->taken = true;
    if (coin->element) {
        coin->element->is_finished = true;
        coin->element = nullptr;
    }
    int32_t* bits = chapter_coin_bits(app_data->save_data, app_data->save_data.current_level);
    if (!bits || coin->index < 0 || coin->index >= COIN_BITS)
        return;
    const uint32_t bit = 1u << coin->index;
    const bool was_clear = (uint32_t(*bits) & bit) == 0;
    *bits = int32_t(uint32_t(*bits) | bit);
    if (!was_clear)
        return;
    char text[32];
    snprintf(text, sizeof(text), "+1 ( %d / %d )", count_bits(uint32_t(*bits), COIN_BITS), COIN_BITS);
    g.show_message(context, &g.material_coincollect, mm_string(text));
    ++app_data->save_data.coins_unspent;
}

void perform_action(mm_context* context, c_app_data* app_data, game_state& g)
{
    c_scene_character_object* performer = g.pending_performer;
    c_scene_ui_action* action = g.pending_action;
    if (!performer || performer->dead || !action)
        return;
    c_scene_door_object* door = action->door;
    switch (action->type) {
    case c_scene_ui_action::CHAT:
        g.start_dialogue(context, app_data, action->dialogue);
        break;
    case c_scene_ui_action::OPEN_DOOR:
        if (door)
            open_or_close_door(context, app_data, g, performer, door, action->value);
        break;
    case c_scene_ui_action::UNLOCK_DOOR:
        if (!door)
            break;
        if (performer->has_key(door->name)) {
            door->is_locked = false;
            g.build_door_buttons(context, door);
            play_at(context, g, g.scene.audio.lock_open[mm_rand() % 2], door->transform.position);
        } else {
            show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_MUST_FIND_KEY");
        }
        break;
    case c_scene_ui_action::PICK_LOCK:
        if (!door || performer->type != LOCK_PICKER_TYPE)
            break;
        door->is_locked = false;
        g.build_door_buttons(context, door);
        play_at(context, g, g.scene.audio.lock_pick[mm_rand() % 2], door->transform.position);
        ++app_data->save_data.stats_doors_lockpicked;
        break;
    case c_scene_ui_action::PEAK_DOOR:
        if (!door || performer->type != LOCK_PICKER_TYPE)
            break;
        if (door->is_peakable) {
            if (door->shroud_0)
                door->shroud_0->visible = false;
            if (door->shroud_1)
                door->shroud_1->visible = false;
            g.refresh_door_buttons(context);
            ++app_data->save_data.stats_doors_peeked;
        } else {
            show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_CANNOT_PEAK_DOOR");
        }
        break;
    case c_scene_ui_action::ADD_KEY:
        if (!action->entity)
            break;
        performer->add_key(action->key_name);
        if (action->entity->element)
            static_cast<c_scene_ui_element_multibox*>(action->entity->element)->button_bar.buttons.delete_all();
        g.on_key_added(context, app_data, action->key_name);
        show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_PICKED_UP_KEY");
        play_at(context, g, g.scene.audio.key_pickup, action->entity->position);
        break;
    case c_scene_ui_action::TAKE_DOWN:
        take_down(context, g, performer, action->character);
        break;
    case c_scene_ui_action::CALL_LIFT:
        if (action->lift)
            action->lift->call(context, uint32_t(action->value), &g.scene.paths, &g.scene.audio);
        break;
    case c_scene_ui_action::TRIGGER:
        if (!action->trigger)
            break;
        g.on_trigger(context, app_data, action->trigger);
        // A trigger button may be pressed again: its record stays alive in
        // the retired list, never freed while the button can hand it over.
        for (auto* n = g.scene.positions.triggers.head(); n; n = n->next) {
            if (n->payload == action->trigger) {
                g.scene.positions.triggers.remove_at(n);
                g.retired_triggers.add(action->trigger);
                break;
            }
        }
        break;
    case c_scene_ui_action::COLLECT_COIN:
        if (action->coin)
            collect_coin(context, app_data, g, action->coin);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Where a walk ends.

float distance_xy_sq(const mm_vec3& a, const mm_vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool is_door_order(int32_t type)
{
    return type == c_scene_ui_action::OPEN_DOOR || type == c_scene_ui_action::UNLOCK_DOOR ||
           type == c_scene_ui_action::PICK_LOCK || type == c_scene_ui_action::PEAK_DOOR;
}

// A walker closing on a door stops at the end of the door's link while the
// door stays shut to him. Where that end lies out of the order's reach of
// the approach point (the middle of a long link), he is sent to the end on
// his side instead, and the order is carried out there.
mm_vec3 door_order_target(const c_scene_character_object* c, const c_scene_ui_action& action)
{
    const c_scene_door_object* door = action.door;
    if (!door || !door->path_node_0 || !door->path_node_1)
        return action.position;
    // Only an approach point on the door's own link: one placed elsewhere
    // is walked to as the button asks.
    const mm_vec3 a = door->path_node_0->position;
    const mm_vec3 b = door->path_node_1->position;
    const mm_vec3 way = b - a;
    const float length_sq = mm_vec3_dot(way, way);
    if (length_sq <= 0.0f)
        return action.position;
    const float along = mm_vec3_dot(action.position - a, way) / length_sq;
    const mm_vec3 off = action.position - (a + way * along);
    if (along < 0.0f || along > 1.0f || mm_vec3_dot(off, off) >= action.reach * action.reach)
        return action.position;
    const c_scene_path_node* near = door->path_node_0;
    if (distance_xy_sq(c->position, door->path_node_1->position) < distance_xy_sq(c->position, near->position))
        near = door->path_node_1;
    if (distance_xy_sq(near->position, action.position) < action.reach * action.reach)
        return action.position;
    return near->position;
}

// The walk has come to its end: the walker stands and plans nothing more.
bool walk_ended(const c_scene_character_object* c)
{
    return c->motion == C_SCENE_CHARACTER_MOTION_STANDING && !c->moving;
}

// Whether the way to target goes on, from where c stands, through a door
// locked to him: the next link of a fresh route has a closed, locked door.
bool stopped_by_locked_door(const c_scene_character_object* c, const mm_vec3& target)
{
    if (!c->walker.node || c_scene_character_has_door_privilege(c->type))
        return false;
    mm_array<c_scene_path_link*> route;
    float stop_fraction = 0.0f;
    bool turn = false;
    mm_vec3 reached = target;
    if (!c->walker.find_route(target, &route, &stop_fraction, &turn, &reached) || route.count() == 0)
        return false;
    const c_scene_path_link* next = route[route.count() - 1];
    const c_scene_door_object* door = next->door;
    if (next->passable || !door || door->is_open || !door->is_locked || !next->opposite)
        return false;
    // The door's link starts where the walker stands.
    const float AT_NODE_SQ = 0.01f;
    return distance_xy_sq(next->opposite->target->position, c->position) < AT_NODE_SQ;
}

// ---------------------------------------------------------------------------
// Consuming the posted actions.

// The action becomes the pending order (the one it replaces is deleted);
// its list node is unlinked without deleting it.
void make_pending(game_state& g, mm_list<c_scene_ui_action*>::node* node, c_scene_character_object* performer,
                  const mm_vec3& target, c_scene_character_object* victim)
{
    c_scene_ui_action* action = node->payload;
    g.scene_ui.actions.remove_at(node);
    delete g.pending_action;
    g.pending_action = action;
    g.pending_active = true;
    g.pending_target = target;
    g.pending_performer = performer;
    g.pending_victim = victim;
    g.pending_reach = action->reach;
}

void take_cover(mm_context* context, game_state& g, c_scene_character_object* c, const c_scene_ui_action& action)
{
    for (auto* n = g.party.head(); n; n = n->next)
        if (distance_sq(n->payload->position, action.position) < COVER_TAKEN_SQ)
            return;
    if (c_application_state_game::on_cover_node(c))
        play_at(context, g, g.scene.audio.cover_out, c->position);
    g.moved = true;
    if (c->walking_pace)
        c->walk_to(action.position);
    else
        c->run_to(action.position);
}

void shoot(c_scene_character_object* c, const c_scene_character_object* target)
{
    c->action = C_SCENE_CHARACTER_ACTION_SHOOT;
    c->action_target = target->position;
    c->action_target.y += SHOOT_AIM_RAISE;
    c->motion = C_SCENE_CHARACTER_MOTION_STANDING;
    c->moving = false;
    c->think_delay = SHOOT_THINK_DELAY;
}

// Returns whether the action left the list (it became the pending order).
bool consume_action(mm_context* context, game_state& g, mm_list<c_scene_ui_action*>::node* node)
{
    c_scene_ui_action& action = *node->payload;
    c_scene_character_object* c = g.current_character;
    g.pending_active = false;
    g.pending_victim = nullptr;
    if (c && c->motion == C_SCENE_CHARACTER_MOTION_CHOKING)
        return false;
    switch (action.type) {
    case c_scene_ui_action::GO_TO_COVER:
        g.scene.audio.hud_examine.play(context);
        if (c)
            take_cover(context, g, c, action);
        return false;
    case c_scene_ui_action::SHOOT_CHARACTER:
        if (c && action.character)
            shoot(c, action.character);
        return false;
    case c_scene_ui_action::TAKE_DOWN:
        g.scene.audio.hud_examine.play(context);
        if (!c || !action.character)
            return false;
        make_pending(g, node, c, action.character->position, action.character);
        return true;
    case c_scene_ui_action::CRANE_CONTROL:
        g.scene.audio.hud_examine.play(context);
        if (!action.crane)
            return false;
        action.crane->set_control(context, action.value, &g.scene.audio);
        if (c && distance_sq(c->position, action.position) > CRANE_WALK_SQ) {
            g.moved = true;
            c->walk_to(action.position);
        }
        return false;
    case c_scene_ui_action::CHAT:
    case c_scene_ui_action::OPEN_DOOR:
    case c_scene_ui_action::UNLOCK_DOOR:
    case c_scene_ui_action::PICK_LOCK:
    case c_scene_ui_action::PEAK_DOOR:
    case c_scene_ui_action::ADD_KEY:
    case c_scene_ui_action::CALL_LIFT:
    case c_scene_ui_action::TRIGGER:
    case c_scene_ui_action::COLLECT_COIN: {
        if (!c)
            return false;
        g.scene.audio.hud_examine.play(context);
        // A trigger riding on a figure follows him as he walks on.
        c_scene_character_object* followed = action.type == c_scene_ui_action::TRIGGER ? action.character : nullptr;
        const mm_vec3 target = followed ? followed->position
                               : is_door_order(action.type) ? door_order_target(c, action)
                                                            : action.position;
        make_pending(g, node, c, target, followed);
        g.moved = true;
        send(c, target);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Shoot buttons.

// The button leaves its character's bar, unless the bar went with a dead
// character's marker (the layer deleted it and its buttons then).
void remove_shoot_button(const c_application_state_game::shoot_button& entry)
{
    c_scene_ui_element_multibox* box = entry.character->overhead_element;
    if (!box)
        return;
    for (auto* n = box->button_bar.buttons.head(); n; n = n->next) {
        if (n->payload == entry.button) {
            box->button_bar.buttons.delete_at(n);
            return;
        }
    }
}

void add_shoot_buttons(mm_context* context, game_state& g)
{
    mm_material* melee = g.scene_ui.resources.material(c_scene_ui_resources::ICON_MELEE);
    for (auto* n = g.scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        if (c->type != SHOOT_TARGET_TYPE || !c->overhead_element)
            continue;
        c_scene_ui_button_shoot_character* button = new c_scene_ui_button_shoot_character(context, melee);
        button->character = c;
        c->overhead_element->button_bar.add_button(button);
        c_application_state_game::shoot_button* entry = g.shoot_buttons.add();
        entry->character = c;
        entry->button = button;
    }
}

// ---------------------------------------------------------------------------
// The steps, in order.

void step_ui(mm_context* context, c_app_data* app_data, game_state& g) // 1
{
    g.ui.update(context, reinterpret_cast<uintptr_t>(&g.ui.events));
    g.dispatch_ui_events(context, app_data, &g.ui);
}

void step_camera(mm_context* context, c_app_data*, game_state& g) // 2
{
    if (const c_scene_character_object* c = g.current_character) {
        float target_x = c->position.x;
        float target_y = c->position.y + CAMERA_LOOK_ABOVE;
        if (g.left_held && g.aim_ticks > AIM_START_TICKS && shown(g.panel_hud) && context->window_width &&
            context->window_height) {
            const float cursor_x = float(context->input.cursor_x) / float(context->window_width) - 0.5f;
            const float cursor_y = float(context->input.cursor_y) / float(context->window_height) - 0.5f;
            target_x += cursor_x * CAMERA_AIM_PUSH * context->aspect;
            target_y -= cursor_y * CAMERA_AIM_PUSH;
        }
        const float rate = g.level_running && g.world_ticks == 0 ? CAMERA_SNAP_RATE : CAMERA_FOLLOW_RATE;
        g.camera.position.x += (target_x - g.camera.position.x) * rate;
        g.camera.position.y += (target_y - g.camera.position.y) * rate;
    }
    g.camera.position.z = CAMERA_Z;
    g.camera.near = CAMERA_NEAR;
}

void step_chapter_logic(mm_context* context, c_app_data* app_data, game_state& g) // 3
{
    if (runs_world(g))
        g.update_level(context, app_data);
}

void step_aim(mm_context* context, c_app_data*, game_state& g) // 4
{
    c_scene_character_object* c = g.current_character;
    if (g.left_held) {
        ++g.aim_ticks;
        if (g.aim_ticks <= AIM_START_TICKS || !c || c->motion == C_SCENE_CHARACTER_MOTION_CHOKING)
            return;
        if (c->motion == C_SCENE_CHARACTER_MOTION_STANDING)
            c->aim_at(g.pick_play_plane(context, context->input.cursor_x, context->input.cursor_y));
        else
            c->cancel_action();
        return;
    }
    if (!c)
        return;
    uint16_t& aim = c->visual.aim;
    if (aim < c_scene_character_visual::AIM_HOLSTERED)
        aim = uint16_t(aim + AIM_STEP);
    else if (aim > c_scene_character_visual::AIM_HOLSTERED)
        aim = uint16_t(aim - AIM_STEP);
}

void step_world(mm_context* context, c_app_data* app_data, game_state& g) // 5
{
    if (!runs_world(g))
        return;
    g.hide_party_in_scenes();
    g.scene.update(context, app_data, !g.title_showing);
    g.keep_party_apart();
    ++g.world_ticks;
}

void step_renderer(mm_context* context, c_app_data*, game_state& g) // 6
{
    if (g.renderer)
        g.renderer->update(context);
}

void step_failure(mm_context* context, c_app_data* app_data, game_state& g) // 7
{
    if (!g.failed) {
        for (auto* n = g.scene.characters.objects.head(); n; n = n->next) {
            c_scene_character_object* c = n->payload;
            if (c->playable && c->dead) {
                g.current_character = c;
                g.failed = true;
                g.fail_ticks = 0;
            }
        }
        return;
    }
    ++g.fail_ticks;
    // Once: the restart is asked for on the step the wait runs out.
    if (g.fail_ticks != FAIL_RESTART_TICKS + 1)
        return;
    const c_save_data& save = app_data->save_data;
    app_data->track_checkpoint_fail(context, save.current_level, save.current_checkpoint);
    app_data->change_state = true;
}

void step_scene_ui(mm_context* context, c_app_data*, game_state& g) // 8
{
    const int type = g.current_character ? int(g.current_character->type) : 0;
    g.scene_ui.update(context, g.camera.position, g.dialogue_active, type);
}

void step_actions(mm_context* context, c_app_data*, game_state& g) // 9
{
    mm_list<c_scene_ui_action*>& actions = g.scene_ui.actions;
    for (auto* node = actions.head(); node;) {
        auto* next = node->next;
        consume_action(context, g, node);
        node = next;
    }
    actions.delete_all();
}

// An order that opens a closed, unlocked hatch.
bool opens_hatch(const c_scene_ui_action* action)
{
    const c_scene_door_object* door = action && action->type == c_scene_ui_action::OPEN_DOOR ? action->door : nullptr;
    return door && door->hatch_buttons && !door->is_open && !door->is_locked;
}

void step_pending(mm_context* context, c_app_data* app_data, game_state& g) // 10
{
    c_scene_character_object* performer = g.pending_performer;
    if (!g.pending_active || !performer)
        return;
    if (g.pending_victim) {
        g.pending_target = g.pending_victim->position;
        send(performer, g.pending_target);
        g.moved = true;
    }
    const mm_vec3 d = performer->position - g.pending_target;
    float distance = d.x * d.x + d.y * d.y;
    if (g.pending_action && g.pending_action->type == c_scene_ui_action::TAKE_DOWN)
        distance += 4.0f * d.z * d.z; // the z difference doubled
    if (!(distance < g.pending_reach * g.pending_reach)) {
        // Stopped short by a locked door: the order cannot be carried out
        // from here, and the member says why.
        if (!g.pending_victim && walk_ended(performer) && stopped_by_locked_door(performer, g.pending_target)) {
            g.pending_active = false;
            show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_MUST_UNLOCK_DOOR");
        }
        return;
    }
    g.pending_active = false;
    // A hatch's approach point lies below it: coming from above, the
    // opener is in reach before the ladder's head, and the climb down goes
    // on through the opened hatch instead of ending on the landing.
    if (!opens_hatch(g.pending_action))
        performer->cancel_action();
    perform_action(context, app_data, g);
}

void step_markers(mm_context* context, c_app_data*, game_state& g) // 11
{
    if (g.objective)
        g.objective->update_position(context, g.camera);
    if (!g.move_order)
        return;
    g.move_order->update_position(context, g.camera);
    const c_scene_character_object* c = g.current_character;
    if (!c || (c->action != C_SCENE_CHARACTER_ACTION_WALK_TO && c->action != C_SCENE_CHARACTER_ACTION_RUN_TO)) {
        g.move_order->active = false;
        return;
    }
    // The marker stands where the walk ends on the ground, not at the point
    // clicked (which may lie in the sky above it).
    if (distance_sq(c->reached_point, c->position) > MOVE_ORDER_NEAR_SQ) {
        g.move_order->target = c->reached_point;
        g.move_order->active = true;
        g.move_order->fading_out = false;
    } else {
        g.move_order->fading_out = true;
    }
}

void step_listener(mm_context* context, c_app_data*, game_state& g) // 12
{
    mm_vec3 ear = {g.camera.position.x, g.camera.position.y, 0.0f};
    if (g.current_character)
        ear = g.current_character->position;
    g.scene.audio.set_listener_position(&context->sound_device, ear.x, ear.y, ear.z);
    g.scene.audio.update(context, ear.x, ear.y);
}

void step_title_card(mm_context* context, c_app_data*, game_state& g) // 13
{
    g.step_title_card(context);
}

void step_completion(mm_context* context, c_app_data* app_data, game_state& g) // 14
{
    if (!g.chapter_complete)
        return;
    ++g.complete_ticks;
    if (g.title_backdrop) {
        g.title_backdrop->visible = true;
        if (g.complete_ticks > COMPLETE_FADE_START && g.complete_ticks <= COMPLETE_FADE_END) {
            const float share = float(g.complete_ticks - COMPLETE_FADE_START) /
                                float(COMPLETE_FADE_END - COMPLETE_FADE_START);
            g.title_backdrop->quad.set_color(uint32_t(share * 255.0f) << 24);
            context->queue_update(g.title_backdrop->quad.buffer);
        }
    }
    // Once: the chapter is left on the step the fade has finished.
    if (g.complete_ticks != COMPLETE_LEAVE_TICKS + 1)
        return;
    c_save_data& save = app_data->save_data;
    if (save.current_level > save.completed_levels)
        save.completed_levels = save.current_level;
    app_data->track_level_complete(context, save.current_level);
    if (save.current_level >= LAST_CHAPTER) {
        save.current_level = 1;
        app_data->next_state_id = STATE_MENU;
    } else {
        ++save.current_level;
        app_data->next_state_id = STATE_GAME;
    }
    save.clear_checkpoint();
    app_data->change_state = true;
}

void step_shoot_buttons(mm_context* context, c_app_data*, game_state& g) // 15
{
    const c_scene_character_object* c = g.current_character;
    const bool out = c && c->visual.held_item == HELD_PISTOL &&
                     c->visual.draw_phase == c_scene_character_visual::DRAW_PHASE_DONE;
    if (out == g.pistol_out)
        return;
    g.pistol_out = out;
    if (out) {
        add_shoot_buttons(context, g);
        return;
    }
    for (uint32_t i = 0; i < g.shoot_buttons.count(); ++i)
        remove_shoot_button(g.shoot_buttons[i]);
    g.shoot_buttons.clear();
}

void step_info_picture(mm_context*, c_app_data*, game_state& g) // 16
{
    if (!shown(g.panel_info))
        return;
    ++g.info_ticks;
    if (g.info_picture)
        g.info_picture->quad.material = g.info_ticks % (2 * INFO_FRAME_TICKS) < INFO_FRAME_TICKS ? g.info_frame_a
                                                                                                 : g.info_frame_b;
}

void step_triggers(mm_context* context, c_app_data* app_data, game_state& g) // 17
{
    if (!g.current_character)
        return;
    for (auto* n = g.party.head(); n; n = n->next) {
        c_scene_position_trigger* held = nullptr;
        if (!g.scene.positions.take_reached_trigger(n->payload->position, held))
            continue;
        g.on_trigger(context, app_data, held);
        // Kept, not freed: a chapter may still compare ids with it.
        g.retired_triggers.add(held);
        return;
    }
}

void step_both_buttons(mm_context*, c_app_data* app_data, game_state& g) // 18
{
    if (!g.left_held || !g.right_held)
        return;
    ++g.both_held_ticks;
    if (g.both_held_ticks > BOTH_HELD_LEAVE_TICKS) {
        app_data->next_state_id = STATE_MENU;
        app_data->change_state = true;
    }
}

void step_cover_markers(mm_context*, c_app_data*, game_state& g) // 19
{
    for (uint32_t i = 0; i < g.cover_buttons.count(); ++i) {
        c_scene_ui_element_button_cover* cover = g.cover_buttons[i];
        bool occupied = false;
        for (auto* n = g.party.head(); n && !occupied; n = n->next)
            occupied = distance_sq(n->payload->position, cover->target) < COVER_OCCUPIED_SQ;
        cover->is_occupied = occupied;
    }
}

void step_character_card(mm_context*, c_app_data*, game_state& g) // 20
{
    g.step_character_card();
}

void step_notice(mm_context* context, c_app_data*, game_state& g) // 21
{
    if (shown(g.panel_hud))
        g.step_notice(context);
}

void step_dialogue_choices(mm_context*, c_app_data*, game_state& g) // 22
{
    if (!g.dialogue_active)
        return;
    if (g.dialogue_next_arrow)
        g.dialogue_next_arrow->visible = false;
    for (int i = 0; i < game_state::REPLY_COUNT; ++i)
        if (g.reply_panels[i])
            g.reply_panels[i]->visible = false;
    if (g.dialogue_printer && g.dialogue_printer->is_typing())
        return;
    if (g.reply_count <= 1) {
        if (g.dialogue_next_arrow)
            g.dialogue_next_arrow->visible = true;
        return;
    }
    for (int i = 0; i < g.reply_count && i < game_state::REPLY_COUNT; ++i)
        if (g.reply_panels[i])
            g.reply_panels[i]->visible = true;
}

void step_dead_torches(mm_context* context, c_app_data*, game_state& g) // 23
{
    for (auto* n = g.scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        if (!c->dead || (!c->torch_spot && !c->torch_glow))
            continue;
        if (c->torch_spot)
            g.scene.lights.remove_spot(context, c->torch_spot);
        if (c->torch_glow)
            g.scene.lights.remove_omni(context, c->torch_glow);
        c->torch_spot = nullptr;
        c->torch_glow = nullptr;
    }
}

void step_mood(mm_context*, c_app_data*, game_state& g) // 24
{
    const int32_t threat = g.scene.characters.threat_level;
    if (g.scene.audio.active_mood != MOOD_FIXED)
        g.scene.audio.active_mood = threat;
    g.scene.lights.active_tint = threat;
}

void step_thunder(mm_context* context, c_app_data*, game_state& g) // 25
{
    if (!runs_world(g))
        return;
    --g.thunder_ticks;
    if (g.thunder_ticks > 0)
        return;
    g.thunder_ticks = THUNDER_AGAIN_MIN_TICKS + int(mm_rand() % THUNDER_AGAIN_RANGE_TICKS);
    g.scene.audio.thunder[mm_rand() % THUNDER_SOUNDS].play(context);
    g.scene.lights.flash_countdown = FLASH_TICKS;
}

void step_coins(mm_context*, c_app_data*, game_state& g) // 26
{
    mm_array<c_scene_coin>& coins = g.scene.coins;
    for (uint32_t i = 0; i < coins.count(); ++i) {
        c_scene_coin& coin = coins[i];
        coin.lit = false;
        if (coin.element && coin.cooldown == 0)
            coin.element->button_bar.is_suppressed = true;
        else if (coin.cooldown != 0)
            --coin.cooldown;
    }
    for (auto* n = g.party.head(); n; n = n->next)
        if (n->payload->torch_spot)
            c_scene_coin::update_torch_light(coins, *n->payload->torch_spot, g.scene.physics);
}

void step_pause_button(mm_context* context, c_app_data*, game_state& g) // 27
{
    if (!g.button_pause)
        return;
    g.button_pause->x = PAUSE_BUTTON_INSET - context->aspect;
    g.button_pause->y = PAUSE_BUTTON_Y;
}

void step_gamepad(mm_context* context, c_app_data*, game_state& g) // 28
{
    if (!g_gamepad_used)
        return;
    if (g.pause_highlight)
        g.pause_highlight->pulse(context);
    if (g.current_character)
        g.choose_gamepad_target();
}

typedef void (*step_function)(mm_context* context, c_app_data* app_data, game_state& g);

const step_function steps[] = {
    step_ui,
    step_camera,
    step_chapter_logic,
    step_aim,
    step_world,
    step_renderer,
    step_failure,
    step_scene_ui,
    step_actions,
    step_pending,
    step_markers,
    step_listener,
    step_title_card,
    step_completion,
    step_shoot_buttons,
    step_info_picture,
    step_triggers,
    step_both_buttons,
    step_cover_markers,
    step_character_card,
    step_notice,
    step_dialogue_choices,
    step_dead_torches,
    step_mood,
    step_thunder,
    step_coins,
    step_pause_button,
    step_gamepad,
};
static_assert(sizeof(steps) / sizeof(steps[0]) == 28, "one function per step of the update");

} // namespace

void c_application_state_game::update(mm_context* context, c_app_data* app_data)
{
    for (step_function step : steps)
        step(context, app_data, *this);
}

void c_application_state_game::hide_party_in_scenes()
{
    const bool scene_holds = input_locked || chapter_complete;
    if (scene_holds) {
        // Members who join the party during the scene are hidden as well.
        for (auto* n = scene.characters.objects.head(); n; n = n->next) {
            c_scene_character_object* c = n->payload;
            if (c->faction != c_scene_faction::party)
                continue;
            c->faction = c_scene_faction::bystanders;
            c->hidden_in_scene = true;
            hidden_from_guards.add(c);
        }
        return;
    }
    for (auto* n = hidden_from_guards.head(); n; n = n->next) {
        n->payload->hidden_in_scene = false;
        if (n->payload->faction == c_scene_faction::bystanders)
            n->payload->faction = c_scene_faction::party;
    }
    hidden_from_guards.remove_all();
}
