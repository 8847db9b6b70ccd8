// The input slots of a chapter: keys open and close the pause menu; the
// mouse goes to the HUD, then to the in-world buttons, and a left click that
// neither took becomes a move order for the current character (a held left
// button aims instead); the gamepad's stick walks or runs the current
// character toward the reachable point it points at, its buttons press the
// in-world button under the gamepad target, switch the torch and the party
// member, and drive the pause menu and the dialogue.
//
// The gamepad target is chosen each step (choose_gamepad_target); a button
// event looks its target up again in a freshly collected list before using
// it, since the button may have gone with its bar since that step.
#include "game/states/game/c_application_state_game.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_highlight.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_input.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_highlight.h"

mm_ui_element_composite* c_application_state_game::last_press_panel = nullptr;
bool c_application_state_game::pause_stick_latch = false;

namespace {

const int KEY_ESCAPE = 256;
const int MOUSE_LEFT = 0;
const int MOUSE_RIGHT = 1;
const int PRESS = 1;
const int RELEASE = 0;
// Mouse and gamepad wait for the title card's first 200 steps.
const int INPUT_START_TICKS = 200;
const unsigned AIM_START_TICKS = 30;
// Clicks land on the plane z = 1, seen from the camera in front of it.
const float PLAY_PLANE_Z = 1.0f;
// A move order aims 1 unit below the clicked point (the feet).
const float CLICK_FEET_DROP = 1.0f;
// The backdrop's alpha at which it hides all under it.
const uint32_t OPAQUE_ALPHA = 0xffu;

// Gamepad codes.
enum : int {
    PAD_LEFT = 0,
    PAD_DOWN = 1, // pushes the stick's y to +1
    PAD_RIGHT = 2,
    PAD_UP = 3, // pushes the stick's y to -1
    PAD_A = 4,
    PAD_B = 5,
    PAD_X = 6,
    PAD_Y = 7,
    PAD_SHOULDER_PREVIOUS = 10,
    PAD_SHOULDER_NEXT = 12,
    PAD_START = 14,
};

// Stick: the goal lies 4 units per full push away and is looked for within
// a walk of 7 units; beyond 0.75 squared the character runs, beyond 0.1 it
// walks, below it stops (unless a click or button order is under way).
const float STICK_REACH = 4.0f;
const float STICK_WALK_BUDGET = 7.0f;
const float STICK_RUN_SQ = 0.75f;
const float STICK_WALK_SQ = 0.1f;
// Pause menu: a push beyond 0.25 squared moves once; the stick must come
// back below 0.15 squared before the next.
const float PAUSE_STICK_PUSH_SQ = 0.25f;
const float PAUSE_STICK_REST_SQ = 0.15f;
const float PAUSE_STEP_X = 0.5f;
// The gamepad target is the focus entry nearest the chest.
const float TARGET_CHEST_RAISE = 1.5f;

bool shown(const mm_ui_element* element)
{
    return element && element->visible;
}

bool pad_held(const mm_context* context, int code)
{
    const mm_gamepad_state& pad = context->input.gamepad;
    return code >= 0 && uint32_t(code) < pad.button_count && uint32_t(code) < MM_GAMEPAD_BUTTONS &&
           pad.buttons[code];
}

void play_cover_out(mm_context* context, c_scene& scene, const c_scene_character_object* character)
{
    const mm_vec3& ear = scene.audio.listener_position;
    scene.audio.cover_out.play_at(context, ear.x, ear.y, &character->position);
}

// Neighbours whose x is strictly greater swap, so equal x keep their order.
void sort_by_x(mm_array<c_scene_ui_focus_entry>& list)
{
    const uint32_t n = list.count();
    for (uint32_t pass = 0; pass + 1 < n; ++pass)
        for (uint32_t i = 0; i + 1 < n - pass; ++i)
            if (list[i].position.x > list[i + 1].position.x) {
                const c_scene_ui_focus_entry swap = list[i];
                list[i] = list[i + 1];
                list[i + 1] = swap;
            }
}

// The entry holding the highlight's button or cover marker, compared by
// address only; -1 when it is not listed.
int find_target(const mm_array<c_scene_ui_focus_entry>& list, const c_scene_ui_element_highlight* target)
{
    for (uint32_t i = 0; i < list.count(); ++i)
        if (list[i].button == target->button && list[i].cover == target->cover)
            return int(i);
    return -1;
}

void clear_target(c_scene_ui_element_highlight* target)
{
    target->button = nullptr;
    target->cover = nullptr;
}

void take_entry(c_scene_ui_element_highlight* target, const c_scene_ui_focus_entry& entry)
{
    target->button = entry.button;
    target->cover = entry.cover;
    target->transform.position = entry.position;
}

// The picking segment through window pixel (x, y); false without a window.
bool picking_ray(const mm_camera_perspective& camera, const mm_context* context, int x, int y, mm_segment* ray)
{
    if (!context->window_width || !context->window_height)
        return false;
    camera.get_ray(float(x) / float(context->window_width), float(y) / float(context->window_height),
                   context->aspect, *ray);
    return true;
}

// Where ray meets the play plane facing the camera; (0, 0, 0) when it
// misses.
mm_vec3 play_plane_point(const mm_segment& ray)
{
    mm_vec3 point = {0.0f, 0.0f, 0.0f};
    mm_plane facing_camera;
    facing_camera.normal = {0.0f, 0.0f, -1.0f};
    facing_camera.d = -PLAY_PLANE_Z;
    ray.intersect_plane(facing_camera, point);
    return point;
}

// Whether hit lies nearer the ray's start than every hit kept so far; if
// so, it is kept.
bool nearer_along(const mm_segment& ray, const mm_vec3& hit, bool* found, float* nearest)
{
    const mm_vec3 along = hit - ray.start;
    const float distance = mm_vec3_dot(along, along);
    if (*found && distance >= *nearest)
        return false;
    *found = true;
    *nearest = distance;
    return true;
}

} // namespace

mm_vec3 c_application_state_game::pick_play_plane(mm_context* context, int x, int y) const
{
    mm_segment ray;
    return picking_ray(camera, context, x, y, &ray) ? play_plane_point(ray) : mm_vec3{0.0f, 0.0f, 0.0f};
}

mm_vec3 c_application_state_game::click_target(mm_context* context, int x, int y) const
{
    // A standing cabin or a platform's slab drawn under the pointer takes
    // the click, though a link drawn across in front of it (a stair, a
    // ladder) may pass nearer the point on the play plane.
    mm_vec3 point = {0.0f, 0.0f, 0.0f};
    mm_segment ray;
    if (picking_ray(camera, context, x, y, &ray)) {
        if (drawn_cabin_floor(ray, &point) || drawn_platform_floor(ray, &point))
            return point;
        point = play_plane_point(ray);
    }
    point.y -= CLICK_FEET_DROP;
    return point;
}

bool c_application_state_game::drawn_cabin_floor(const mm_segment& ray, mm_vec3* floor_point) const
{
    // The cabin's front and back faces, each a rectangle facing the
    // camera: a ray through either meets the cabin as drawn (its floor and
    // roof lie between them). The cabin nearest along the ray counts.
    float nearest = 0.0f;
    bool found = false;
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (!c_scene_carrying_floor::cabin_stands(lift))
            continue;
        const mm_vec3& middle = lift->reference_node->position;
        const float a = lift->cabin_node_a->position.x;
        const float b = lift->cabin_node_b->position.x;
        for (float face : {-c_scene_carrying_floor::CABIN_HALF_DEPTH, c_scene_carrying_floor::CABIN_HALF_DEPTH}) {
            mm_plane facing_camera;
            facing_camera.normal = {0.0f, 0.0f, -1.0f};
            facing_camera.d = -(middle.z + face);
            mm_vec3 hit;
            if (!ray.intersect_plane(facing_camera, hit))
                continue;
            const float wall = c_scene_carrying_floor::past_ends(C_SCENE_CARRYING_FLOOR_CLICK, true);
            if (hit.x < std::fmin(a, b) - wall || hit.x > std::fmax(a, b) + wall || hit.y < middle.y ||
                hit.y > middle.y + c_scene_carrying_floor::CABIN_ROOF)
                continue;
            if (nearer_along(ray, hit, &found, &nearest))
                *floor_point = {hit.x, middle.y, middle.z};
        }
    }
    return found;
}

bool c_application_state_game::drawn_platform_floor(const mm_segment& ray, mm_vec3* floor_point) const
{
    // The slab's top, its front face toward the camera, and the room over
    // it a rider stands in (a click on a rider's figure, which in
    // perspective meets the play plane past the slab's end), each from end
    // to end and as far past them as a click picks it; the nearest along
    // the ray counts.
    float nearest = 0.0f;
    bool found = false;
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const c_scene_platform& p = platforms[i];
        if (!p.end_1 || !p.end_2)
            continue;
        const mm_vec3& a = p.end_1->position;
        const mm_vec3& b = p.end_2->position;
        mm_plane top;
        top.normal = {0.0f, 1.0f, 0.0f};
        top.d = a.y;
        mm_plane front;
        front.normal = {0.0f, 0.0f, -1.0f};
        front.d = -(a.z - p.half_depth);
        mm_plane room;
        room.normal = {0.0f, 0.0f, -1.0f};
        room.d = -a.z;
        mm_vec3 hits[3];
        const bool met[3] = {ray.intersect_plane(top, hits[0]) && std::fabs(hits[0].z - a.z) <= p.half_depth,
                             ray.intersect_plane(front, hits[1]) && hits[1].y <= a.y &&
                                 hits[1].y >= a.y - p.thickness,
                             ray.intersect_plane(room, hits[2]) && hits[2].y >= a.y &&
                                 hits[2].y <= a.y + c_scene_carrying_floor::PLATFORM_ROOM};
        for (int face = 0; face < 3; ++face) {
            const mm_vec3& hit = hits[face];
            // A click on the drawn end, or just past it, is a click on it.
            const float edge = c_scene_carrying_floor::past_ends(C_SCENE_CARRYING_FLOOR_CLICK, false);
            if (!met[face] || hit.x < std::fmin(a.x, b.x) - edge || hit.x > std::fmax(a.x, b.x) + edge)
                continue;
            if (!nearer_along(ray, hit, &found, &nearest))
                continue;
            const float t = b.x != a.x ? std::fmin(std::fmax((hit.x - a.x) / (b.x - a.x), 0.0f), 1.0f) : 0.0f;
            *floor_point = a + (b - a) * t;
        }
    }
    return found;
}

bool c_application_state_game::hud_covered() const
{
    return shown(panel_hud) && shown(title_backdrop) && title_backdrop->quad.color() >> 24 == OPAQUE_ALPHA;
}

void c_application_state_game::on_key(mm_context* context, c_app_data* app_data, int key, int action)
{
    ui.on_key(context, &ui.events, key, action);
    if (shown(panel_info) || shown(panel_dialogue))
        return;
    if (key != KEY_ESCAPE || action != PRESS || is_closing())
        return;
    show_panel(shown(panel_pause) ? panel_hud : panel_pause);
}

void c_application_state_game::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                             int x, int y)
{
    ui.on_cursor_move(context, dx, dy, x, y);
}

void c_application_state_game::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                               int x, int y)
{
    if (button == MOUSE_LEFT)
        left_held = action == PRESS;
    else if (button == MOUSE_RIGHT)
        right_held = action == PRESS;
    if (!left_held || !right_held)
        both_held_ticks = 0;

    bool after_aiming = false;
    if (button == MOUSE_LEFT && action == RELEASE) {
        after_aiming = aim_ticks > AIM_START_TICKS;
        aim_ticks = 0;
        // A release ends an in-world press on the button it began on,
        // whatever shows by now: a crane arrow held when the pause menu
        // came stops when the button is let go behind the menu, not at the
        // next click after it.
        if (left_press_in_world) {
            left_press_in_world = false;
            if (scene_ui.on_pointer(context, action, x, y, camera))
                return;
        }
    }

    // The title card stands still behind the pause menu, so its wait would
    // never end there: the menu's buttons answer at once. Once resumed, the
    // young card still keeps clicks out of the world.
    const bool paused = shown(panel_pause);
    if ((title_ticks < INPUT_START_TICKS && !paused) || chapter_complete)
        return;
    // The HUD's controls under the black backdrop cannot be seen; a release
    // still ends a press made before the backdrop came.
    const bool hidden = action == PRESS && hud_covered();
    if (button == MOUSE_LEFT && !hidden && ui.on_mouse_button(context, action, x, y))
        return;
    // Behind the pause menu, a tutorial page or a talk the world takes no
    // click; nor do in-world buttons under the black backdrop.
    if (!shown(panel_hud))
        return;
    if (button == MOUSE_LEFT && !hidden && scene_ui.on_pointer(context, action, x, y, camera)) {
        left_press_in_world = action == PRESS;
        return;
    }
    if (after_aiming || dialogue_active || input_locked || button != MOUSE_LEFT || action != RELEASE)
        return;

    c_scene_character_object* c = current_character;
    if (!c)
        return;
    bool no_room = false;
    const mm_vec3 point = order_goal(c, click_target(context, x, y), &no_room);
    if (no_room && c->overhead_element)
        c->overhead_element->status.set_text(context, app_data->local_table.get_text(NO_ROOM_TEXT));
    app_data->track_character_move(context, c->name);
    if (on_cover_node(c))
        play_cover_out(context, scene, c);
    moved = true;
    pending_active = false;
    pending_victim = nullptr;
    if (c->run_selected)
        c->run_to(point);
    else
        c->walk_to(point);
    scene.audio.hud_direction.play(context);
}

void c_application_state_game::on_char(mm_context* context, c_app_data* app_data, unsigned char character)
{
    ui.on_char(context, &ui.events, character);
}

void c_application_state_game::apply_stick(mm_context* context, float x, float y)
{
    c_scene_character_object* c = current_character;
    if (!c)
        return;
    const float length_sq = x * x + y * y;
    if (!(length_sq > STICK_WALK_SQ)) {
        // At rest: an order from a click or a button keeps going.
        if (!moved)
            c->cancel_action();
        return;
    }
    mm_vec3 goal = c->position;
    goal.x += STICK_REACH * x;
    goal.y += STICK_REACH * y;
    // Only a push takes the character out of cover; a stick at rest, read
    // every frame, would repeat the cue.
    if (on_cover_node(c))
        play_cover_out(context, scene, c);
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 point = goal;
    c->walker.find_reachable_point(goal, STICK_WALK_BUDGET, &link, &fraction, &point);

    if (length_sq > STICK_RUN_SQ) {
        moved = false;
        c->run_to(point);
    } else {
        moved = false;
        c->walk_to(point);
    }
}

void c_application_state_game::navigate_pause(float x, float y)
{
    if (!pause_highlight)
        return;
    mm_ui_element* const row[] = {button_menu, button_restart, button_resume};
    const int count = int(sizeof(row) / sizeof(row[0]));
    int at = count - 1;
    for (int i = 0; i < count; ++i)
        if (row[i] && row[i] == pause_highlight->target)
            at = i;
    int to = at;
    if (x < -PAUSE_STEP_X && at > 0)
        to = at - 1;
    else if (x > PAUSE_STEP_X && at < count - 1)
        to = at + 1;
    if (!row[to])
        return;
    pause_highlight->target = row[to];
    pause_highlight->x = row[to]->x;
    pause_highlight->y = row[to]->y;
}

void c_application_state_game::choose_gamepad_target()
{
    if (!target_highlight || !current_character)
        return;
    mm_array<c_scene_ui_focus_entry> list;
    scene_ui.collect_buttons(list);
    if (target_locked) {
        const int at = find_target(list, target_highlight);
        if (at >= 0) {
            target_highlight->transform.position = list[uint32_t(at)].position;
            return;
        }
        clear_target(target_highlight);
        target_locked = false;
        return;
    }
    clear_target(target_highlight);
    mm_vec3 chest = current_character->position;
    chest.y += TARGET_CHEST_RAISE;
    float best = 0.0f;
    for (uint32_t i = 0; i < list.count(); ++i) {
        const mm_vec3 d = list[i].position - chest;
        const float distance_sq = mm_vec3_dot(d, d);
        if (i == 0 || distance_sq < best) {
            best = distance_sq;
            take_entry(target_highlight, list[i]);
        }
    }
}

void c_application_state_game::on_gamepad(mm_context* context, c_app_data* app_data, const mm_gamepad_state* gamepad)
{
    if (!g_gamepad_used || gamepad->axis_count < 2)
        return;
    const float stick_x = gamepad->axes[0];
    // The pad reports y growing downward; the world's y grows upward.
    const float stick_y = -gamepad->axes[1];

    if (shown(panel_hud)) {
        if (title_ticks < INPUT_START_TICKS || chapter_complete || dialogue_active || input_locked ||
            !current_character)
            return;
        float x = stick_x;
        float y = stick_y;
        apply_stick(context, x, y);
        struct push {
            int code;
            float* value;
            float full;
        };
        const push pushes[] = {{PAD_LEFT, &x, -1.0f}, {PAD_DOWN, &y, 1.0f}, {PAD_RIGHT, &x, 1.0f}, {PAD_UP, &y, -1.0f}};
        for (const push& p : pushes) {
            if (p.code < int(MM_GAMEPAD_BUTTONS) && uint32_t(p.code) < gamepad->button_count &&
                gamepad->buttons[p.code]) {
                *p.value = p.full;
                apply_stick(context, x, y);
            }
        }
        return;
    }

    if (shown(panel_pause)) {
        const float length_sq = stick_x * stick_x + stick_y * stick_y;
        if (length_sq > PAUSE_STICK_PUSH_SQ && !pause_stick_latch) {
            pause_stick_latch = true;
            navigate_pause(stick_x, stick_y);
        }
        if (length_sq < PAUSE_STICK_REST_SQ)
            pause_stick_latch = false;
    }
}

void c_application_state_game::on_gamepad_button(mm_context* context, c_app_data* app_data, int button,
                                                 int action)
{
    if (!g_gamepad_used)
        return;
    const bool pressed = action == PRESS;

    if (shown(panel_dialogue) && dialogue_active) {
        if (!pressed)
            return;
        if (button == PAD_A) {
            next_line(context, app_data);
            last_press_panel = panel_dialogue;
        } else if (button == PAD_X) {
            on_ui_event(context, app_data, EVENT_REPLY_1);
        } else if (button == PAD_Y) {
            on_ui_event(context, app_data, EVENT_REPLY_1 + 1);
        } else if (button == PAD_B) {
            on_ui_event(context, app_data, EVENT_REPLY_1 + 2);
        }
        return;
    }

    if (!shown(panel_hud)) {
        if (!pressed)
            return;
        if (shown(panel_pause)) {
            if (button == PAD_A) {
                int event = EVENT_RESUME;
                if (pause_highlight && pause_highlight->target == button_menu)
                    event = EVENT_MAIN_MENU;
                else if (pause_highlight && pause_highlight->target == button_restart)
                    event = EVENT_RESTART;
                last_press_panel = panel_pause;
                on_ui_event(context, app_data, event);
                return;
            }
            static const float directions[4][2] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}};
            if (button >= PAD_LEFT && button <= PAD_UP)
                navigate_pause(directions[button][0], directions[button][1]);
        } else if (shown(panel_info) && button == PAD_A) {
            last_press_panel = panel_info;
            on_ui_event(context, app_data, EVENT_CONTINUE);
        }
        return;
    }

    if (title_ticks < INPUT_START_TICKS || chapter_complete || dialogue_active || input_locked)
        return;
    c_scene_ui_element_highlight* target = target_highlight;
    const bool has_target = target && (target->button || target->cover);

    if (button == PAD_A && has_target) {
        // The target may have gone since the step chose it: look it up again.
        mm_array<c_scene_ui_focus_entry> list;
        scene_ui.collect_buttons(list);
        const int at = find_target(list, target);
        if (at < 0) {
            clear_target(target);
            target_locked = false;
            return;
        }
        if (target->button) {
            if (pressed) {
                target->button->on_press(context, scene_ui.actions);
                last_press_panel = panel_hud;
            } else if (last_press_panel == panel_hud) {
                target->button->activate(context, scene_ui.actions);
            }
            return;
        }
        if (pressed) {
            last_press_panel = panel_hud;
        } else if (last_press_panel == panel_hud) {
            c_scene_ui_action* cover = new c_scene_ui_action;
            cover->type = c_scene_ui_action::GO_TO_COVER;
            cover->position = target->cover->target;
            scene_ui.actions.add(cover);
        }
        return;
    }

    if ((button == PAD_SHOULDER_PREVIOUS || button == PAD_SHOULDER_NEXT) && pressed) {
        if (pad_held(context, PAD_A) || !has_target)
            return;
        mm_array<c_scene_ui_focus_entry> list;
        scene_ui.collect_buttons(list);
        if (!list.count())
            return;
        sort_by_x(list);
        const int at = find_target(list, target);
        if (at < 0) {
            clear_target(target);
            target_locked = false;
            return;
        }
        target_locked = true;
        const int n = int(list.count());
        const int step = button == PAD_SHOULDER_NEXT ? 1 : n - 1;
        take_entry(target, list[uint32_t((at + step) % n)]);
        return;
    }

    mm_ui_element* toolbar_button = nullptr;
    if (button == PAD_X)
        toolbar_button = toggle_torch;
    else if (button == PAD_Y)
        toolbar_button = button_cycle;
    if (toolbar_button) {
        if (pressed)
            toolbar_button->gamepad_press(context, &ui.events);
        else
            toolbar_button->gamepad_release(context, &ui.events);
        return;
    }

    if (button == PAD_START && pressed) {
        scene.audio.hud_pause.play(context);
        show_panel(panel_pause);
        return;
    }
    if (button >= PAD_LEFT && button <= PAD_UP && !pressed) {
        apply_stick(context, 0.0f, 0.0f);
        return;
    }
    if (button == PAD_A && pressed)
        last_press_panel = panel_hud;
}
