// One 16 ms step of a chapter: the 28 steps below, each a function of its
// own, run in the order of the step table at the end of the file. The order
// matters: the camera follows before the chapter logic moves anything, the
// world runs before the failure check reads deaths, the in-world layer
// refreshes availability before the queued actions are consumed, and the
// listener is placed before the sounds of the step's later parts play.
// Orders (steps 9 and 10) are their own aspect:
// c_application_state_game_orders.cpp.
#include "game/states/game/c_application_state_game.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button_shoot_character.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/render/c_renderer_base.h"
#include "game/states/game/c_floor_riders.h"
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

const int32_t SHOOT_TARGET_TYPE = 0; // guards that a drawn pistol may shoot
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

float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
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
    const c_floor_riders riders(g.scene, g.platforms);
    riders.keep_on_moving_floors();
    riders.send_waiting_lifts(context);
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
            if (!c->dead)
                continue;
            if (c->playable) {
                g.current_character = c;
                g.failed = true;
                g.fail_ticks = 0;
            } else if (c->needed) {
                // The story cannot go on without him: the chapter is lost
                // as it is with a member, with the party left as it is.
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

void step_actions(mm_context* context, c_app_data* app_data, game_state& g) // 9
{
    g.consume_actions(context, app_data);
}

void step_pending(mm_context* context, c_app_data* app_data, game_state& g) // 10
{
    g.step_pending_order(context, app_data);
}

void step_markers(mm_context* context, c_app_data*, game_state& g) // 11
{
    if (g.objective) {
        g.objective->update_position(context, g.camera);
        mm_array<c_scene_ui_rect> kept;
        g.scene_ui.add_kept_areas(kept);
        g.objective->keep_clear(kept, g.camera, context->aspect);
    }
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
