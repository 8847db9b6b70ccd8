// The order pipeline of a chapter, one aspect of the game state.
//
// Orders: an in-world button posts an action; consuming it sends the current
// character off and keeps the action as the pending order, which is carried
// out once the performer comes within the action's reach (the take-down
// chases its victim, measuring with the z difference counted twice; a
// trigger riding on a figure follows him the same way). A button standing
// on a carrying floor (a cabin's own floor buttons) is pressed from the
// floor: the walk to it is a walk onto the floor as order_goal ends one,
// and the order is carried out once he has come to rest on it; with no
// room there, he stops beside it and says so, and nothing is pressed. A
// door order whose approach point lies out of reach of the door's link ends
// is carried out from the end on the performer's side; an order whose walk
// a locked door has stopped is dropped with the member saying so.
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/states/game/c_floor_riders.h"
#include "game/states/game/c_party_standing.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "platform/system/mm_random.h"

#include <cmath>
#include <cstdio>

namespace {

typedef c_application_state_game game_state;

// Orders.
const float COVER_TAKEN_SQ = 0.25f; // a party member within 0.5 holds the spot
const float CRANE_WALK_SQ = 2.0f; // the crane's operator walks up from farther
const float SHOOT_AIM_RAISE = 1.5f; // aim at the chest
// A walk kept on a platform on its way ended this far or more short of its
// order's target: sent on there once the platform stands.
const float SENT_ON_NEAR = 0.001f;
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
const int COIN_BITS = 20;
const int LAST_CHAPTER = 7;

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
            c_floor_riders(g.scene, g.platforms).call_lift(context, action->lift, uint32_t(action->value));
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

// The carrying floor (a standing lift's cabin, a platform) the button of an
// order stands on, if any: a cabin's own floor buttons, say. A trigger
// riding on a figure is followed wherever he walks, not onto his floor.
bool order_floor(const game_state& g, const c_scene_ui_action& action, c_scene_carrying_floor* floor)
{
    if (action.type == c_scene_ui_action::TRIGGER && action.character)
        return false;
    return c_scene_carrying_floor::at(g.scene, g.platforms, action.position, floor, C_SCENE_CARRYING_FLOOR_RIDER);
}

// Where c presses a button that stands on floor: a walk to it is a walk
// onto the floor, ended where order_goal ends one (its free place nearest
// the button, or, with none, beside it: no_room set). A rider presses from
// where he stands while it is free, else from his nearest free place.
mm_vec3 press_on_floor(game_state& g, const c_scene_character_object* c, const c_scene_carrying_floor& floor,
                       const mm_vec3& button, bool* no_room)
{
    if (!floor.holds(c->position, C_SCENE_CARRYING_FLOOR_RIDER))
        return g.order_goal(c, button, no_room);
    c_party_standing_walk walk;
    walk.floor = &floor;
    if (c_party_standing(g.scene, g.platforms).may_stand(c, c->position, walk) == C_PARTY_STANDING_FREE)
        return c->position;
    return g.order_goal(c, c->position, no_room);
}

// Whether c, walking, would stand inside another living figure standing
// there if he stopped now: where he is (the talk holds everyone still) or
// anywhere he coasts to as he brakes after it. A talk or look started in
// reach waits until he has walked clear, so that nobody stands inside
// another through the talk or after it.
bool would_stop_inside(const game_state& g, const c_scene_character_object* c)
{
    if (!c->moving)
        return false;
    const float ahead = c_scene_character_object::coast_from(c->speed);
    const float rest_x = c->position.x + (c->walker.facing ? ahead : -ahead);
    const float low = std::fmin(c->position.x, rest_x) - c_party_standing::MIN_APART;
    const float high = std::fmax(c->position.x, rest_x) + c_party_standing::MIN_APART;
    for (auto* n = g.scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other == c || other->dead || other->moving)
            continue;
        const mm_vec3& at = other->position;
        if (at.x > low && at.x < high && c_scene_character_body::meet(at, c->position))
            return true;
    }
    return false;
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
bool consume_action(mm_context* context, c_app_data* app_data, game_state& g,
                    mm_list<c_scene_ui_action*>::node* node)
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
        mm_vec3 target = followed ? followed->position
                         : is_door_order(action.type) ? door_order_target(c, action)
                                                      : action.position;
        // A button on a carrying floor is pressed from the floor: with no
        // room on it, he stops beside it, says so, and the button is not
        // pressed (the floor does not leave with its riders for him).
        c_scene_carrying_floor floor;
        if (order_floor(g, action, &floor)) {
            bool no_room = false;
            target = press_on_floor(g, c, floor, action.position, &no_room);
            if (no_room) {
                show_instruction(context, app_data, c, c_application_state_game::NO_ROOM_TEXT);
                g.moved = true;
                send(c, target);
                return false;
            }
        }
        make_pending(g, node, c, target, followed);
        g.moved = true;
        send(c, target);
        return true;
    }
    default:
        return false;
    }
}

// An order that opens a closed, unlocked hatch.
bool opens_hatch(const c_scene_ui_action* action)
{
    const c_scene_door_object* door = action && action->type == c_scene_ui_action::OPEN_DOOR ? action->door : nullptr;
    return door && door->hatch_buttons && !door->is_open && !door->is_locked;
}

} // namespace

void c_application_state_game::consume_actions(mm_context* context, c_app_data* app_data)
{
    game_state& g = *this;
    mm_list<c_scene_ui_action*>& actions = g.scene_ui.actions;
    for (auto* node = actions.head(); node;) {
        auto* next = node->next;
        consume_action(context, app_data, g, node);
        node = next;
    }
    actions.delete_all();
}

void c_application_state_game::step_pending_order(mm_context* context, c_app_data* app_data)
{
    game_state& g = *this;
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
    bool arrived = distance < g.pending_reach * g.pending_reach;
    // A button on a carrying floor is pressed once his walk onto it has come
    // to rest there: stopped in reach on his way in, he would stand half in
    // its doorway, or short of it.
    c_scene_carrying_floor pressed_on;
    if (g.pending_action && order_floor(g, *g.pending_action, &pressed_on))
        arrived = walk_ended(performer) && pressed_on.holds(performer->position, C_SCENE_CARRYING_FLOOR_RIDER);
    if (!arrived) {
        // Kept on a platform on its way, short of his order: once it
        // stands, he is sent on.
        const c_scene_platform* floor = c_floor_riders(g.scene, g.platforms).platform_under(performer);
        if (floor && !g.pending_victim && walk_ended(performer) &&
            (performer->goal - g.pending_target).length() > SENT_ON_NEAR) {
            if (!c_floor_riders::in_transit(*floor)) {
                send(performer, g.pending_target);
                g.moved = true;
            }
            return;
        }
        // Stopped short by a locked door: the order cannot be carried out
        // from here, and the member says why.
        if (!g.pending_victim && walk_ended(performer) && stopped_by_locked_door(performer, g.pending_target)) {
            g.pending_active = false;
            show_instruction(context, app_data, performer, "LOC_INSTRUCTION_GAME_MUST_UNLOCK_DOOR");
        }
        return;
    }
    if (g.pending_action && g.pending_action->type == c_scene_ui_action::CHAT && would_stop_inside(g, performer))
        return;
    g.pending_active = false;
    // A hatch's approach point lies below it: coming from above, the
    // opener is in reach before the ladder's head, and the climb down goes
    // on through the opened hatch instead of ending on the landing.
    if (!opens_hatch(g.pending_action))
        performer->cancel_action();
    perform_action(context, app_data, g);
}

