/*
 * Brings a chapter from an empty state to its first step, takes it down again on exit, and keeps
 * each door's buttons in line with its lock, leaf and shrouds. The sequence in enter is fixed
 * because later steps read members that earlier ones filled: the fonts take a program made with
 * the materials, and markers are hung on world objects that must already exist. Chapter subclasses
 * cut in through load_level and setup_level, which do nothing by default. Door buttons are thrown
 * away and rebuilt whole rather than patched, so the rebuild can be repeated whenever a door
 * changes.
 */
#include "game/states/game/c_application_state_game.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button_collect_coin.h"
#include "game/play/c_scene_ui_button_open_door.h"
#include "game/play/c_scene_ui_button_peak_door.h"
#include "game/play/c_scene_ui_button_pick_lock.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_button_unlock_door.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_highlight.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "game/render/c_renderer_deferred.h"
#include "game/render/c_renderer_forward.h"
#include "game/world/c_scene_level_start.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_globals.h"
#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "platform/system/mm_random.h"

namespace {

const float CAMERA_FOV = 1.0f; // radians
// The camera starts above and in front of the current character.
const float CAMERA_RISE = 2.0f;
// An absolute depth, unlike CAMERA_RISE, which is added to the character's height.
const float CAMERA_Z = -7.0f;
const float CAMERA_NEAR = 5.0f;
// A shroud is revealed at the middle of a character's body, not its feet.
const float SHROUD_PROBE_RISE = 1.0f;

const float DOOR_MARKER_RISE = 0.5f;
// Taken from the door's own height in place of DOOR_MARKER_RISE, so a hatch's bubble hangs below
// it.
const float HATCH_MARKER_DROP = 1.5f;
// A hatch is reached from the floor below its position.
const float HATCH_APPROACH_DROP = 1.0f;
// Every door button gets this same reach, measured with the approach point worked out in
// build_door_buttons.
const float DOOR_REACH = 2.0f;
const float COIN_MARKER_DROP = 1.2f;
const float COVER_MARKER_DROP = 1.3f;
const float PENDING_REACH = 2.0f;

// Only Brask takes guards down.
const int32_t TAKE_DOWN_TYPE = C_SCENE_CHARACTER_BRASK;
// Only Lirenne picks locks and peeks through doors.
const int32_t LOCKSMITH_TYPE = C_SCENE_CHARACTER_LIRENNE;

// A pointer to member names a field without needing an object, so the table can be constant and
// shared by every instance of the state.
struct icon_material {
    mm_material_basic_color_texture c_application_state_game::*member;
    const char* file;
};

// A new icon needs a material field in the class, a row here and a new count in the assertion
// below.
const icon_material icon_materials[] = {
    {&c_application_state_game::material_walk, "icons/walk.bmp"},
    {&c_application_state_game::material_run, "icons/run.bmp"},
    {&c_application_state_game::material_torchoff, "icons/torchoff.bmp"},
    {&c_application_state_game::material_torchon, "icons/torchon.bmp"},
    {&c_application_state_game::material_dropper, "icons/dropper.bmp"},
    {&c_application_state_game::material_nextarrow, "icons/nextarrow.bmp"},
    {&c_application_state_game::material_nextarrowbloom, "icons/nextarrowbloom.bmp"},
    {&c_application_state_game::material_pad_a, "icons/pad_a.bmp"},
    {&c_application_state_game::material_pad_a_h, "icons/pad_a_h.bmp"},
    {&c_application_state_game::material_pad_y, "icons/pad_y.bmp"},
    {&c_application_state_game::material_pad_y_h, "icons/pad_y_h.bmp"},
    {&c_application_state_game::material_pad_x, "icons/pad_x.bmp"},
    {&c_application_state_game::material_pad_x_h, "icons/pad_x_h.bmp"},
    {&c_application_state_game::material_pad_b, "icons/pad_b.bmp"},
    {&c_application_state_game::material_pad_b_h, "icons/pad_b_h.bmp"},
    {&c_application_state_game::material_resume, "icons/resume.bmp"},
    {&c_application_state_game::material_restart, "icons/restart.bmp"},
    {&c_application_state_game::material_menu, "icons/menu.bmp"},
    {&c_application_state_game::material_menu02, "icons/menu02.bmp"},
    {&c_application_state_game::material_checkpoint, "icons/checkpoint.bmp"},
    {&c_application_state_game::material_coincollect, "icons/coincollect.bmp"},
    {&c_application_state_game::material_call_lift, "icons/call_lift.bmp"},
    {&c_application_state_game::material_glow, "icons/glow.bmp"},
};
// Stops the build when a row is added or dropped without the count; a row listed twice in place of
// another would still pass.
static_assert(sizeof icon_materials / sizeof icon_materials[0] == 23, "c_application_state_game: 23 icons");

// The door's five button slots.
enum : int {
    // Each value is an index into the door's buttons array, so the order decides which pointer a
    // reader of that array finds.
    DOOR_SLOT_OPEN_WHILE_OPEN,
    DOOR_SLOT_OPEN_WHILE_CLOSED,
    DOOR_SLOT_UNLOCK,
    DOOR_SLOT_PICK_LOCK,
    DOOR_SLOT_PEEK,
    DOOR_SLOT_COUNT,
};
// With fewer entries in the array than slots here, build_door_buttons would write past its end.
static_assert(DOOR_SLOT_COUNT == c_scene_door_object::BUTTON_COUNT, "c_application_state_game: one slot per door button");

// Deletes the door's buttons and clears its slots.
void clear_door_buttons(c_scene_door_object* door)
{
    // The cast back holds because add_door_markers stores a multibox in this field; a door without
    // a bubble yet is null and is skipped.
    if (c_scene_ui_element_multibox* box = static_cast<c_scene_ui_element_multibox*>(door->ui_element))
        box->button_bar.buttons.delete_all();
    // Runs even without a bubble, and goes by reference so the array itself changes; otherwise the
    // slots would keep pointing at deleted buttons.
    for (c_scene_ui_button*& slot : door->buttons)
        slot = nullptr;
}

// The character types that carry a take-down button in add_character_markers.
bool is_guard_type(int32_t type)
{
    return type == C_SCENE_CHARACTER_GUARD || type == C_SCENE_CHARACTER_BODYGUARD ||
           type == C_SCENE_CHARACTER_MARSKGUARD;
}

// A door may lack either shroud, and a missing one counts as not shown.
bool is_shown(const c_scene_mesh_shroud* shroud)
{
    return shroud && shroud->visible;
}

} // namespace

c_application_state_game::c_application_state_game()
{
    camera.fov = CAMERA_FOV;
    // The world asks the party's own list who is a member.
    scene.characters.party = &party;
}

// The body runs before the members are destroyed, so the voice, the pending action and the
// renderer go while the scene and sprite sets still exist. Deleting the renderer or the action is
// harmless when enter never made one.
c_application_state_game::~c_application_state_game()
{
    voice.release();
    party.remove_all();
    delete pending_action;
    pending_action = nullptr;
    delete renderer;
}

void c_application_state_game::enter(mm_context* context, c_app_data* app_data)
{
    track_enter(context, app_data);
    reset_run_state();
    init_scene(context);
    make_renderer(context);
    // Must come before any marker is added, since the marker steps ask these resources for their
    // icon materials.
    init_scene_ui(context);
    load_sprite_sets(context);
    // Has to precede load_fonts, which hands program_color_texture to all four fonts.
    create_materials(context);
    load_fonts(context, app_data);
    build_hud(context, app_data);
    load_level(context, app_data);
    start_world(context, app_data);
    add_character_markers(context);
    add_door_markers(context);
    add_coin_markers(context);
    create_cover_markers(context);
    restart_ambient_sounds(context);
    setup_level(context, app_data);
    // Checkpoint 0 means the chapter starts from its beginning. The restore comes after
    // setup_level, so it acts on the world as the chapter has arranged it.
    if (app_data->save_data.current_checkpoint > 0)
        restore_checkpoint(context, app_data);
    // Waits for setup_level and the restore, so the camera goes to the character who is current
    // after both, at his final position.
    place_camera(context);
    reveal_party_shrouds();
    // Follows the shroud step because the choice of door buttons depends on which shrouds are
    // still visible.
    refresh_door_buttons(context);
    create_target_highlight(context);
}

void c_application_state_game::exit(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;
    // Reported before the scene is cleared; the save data is written last.
    app_data->track_game_exit(context, save.current_level, save.current_checkpoint);
    scene.clear(context);
    app_data->save_data.save(context);
}

void c_application_state_game::track_enter(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;
    app_data->track_game_enter(context, save.current_level, save.current_checkpoint);
}

// Runs before the scene, HUD and world are built, so it may only set plain values and drop
// pointers, not reach into any of them.
void c_application_state_game::reset_run_state()
{
    world_ticks = 0;
    level_running = true;
    failed = false;
    fail_ticks = 0;
    dialogue_active = false;
    input_locked = false;
    hidden_from_guards.remove_all();
    dialogue = nullptr;
    dialogue_line = 0;
    reply_count = 0;
    voice_name = nullptr;
    left_held = false;
    right_held = false;
    left_press_in_world = false;
    both_held_ticks = 0;
    aim_ticks = 0;
    pending_active = false;
    pending_reach = PENDING_REACH;
    // The title card is up from the first step of the chapter.
    title_showing = true;
    title_long = false;
    title_ticks = 0;
    chapter_complete = false;
    complete_ticks = 0;
    card_ticks = 0;
    card_alpha = 0;
    notice_ticks = 0;
    notice_alpha = 0;
    target_locked = false;
    moved = false;
    // The remainder keeps the draw in 0..599, so the wait is 600 to 1199 steps. A draw of 1250
    // leaves 50 and gives 650 steps, about 10.4 seconds at 16 ms each.
    thunder_ticks = THUNDER_MIN_TICKS + mm_rand() % THUNDER_RANGE_TICKS;
    // Starts in the input mode the program-wide flag already records, rather than always with the
    // mouse.
    gamepad_mode = g_gamepad_used;
}

void c_application_state_game::init_scene(mm_context* context)
{
    scene.init(context);
}

void c_application_state_game::make_renderer(mm_context* context)
{
    c_renderer_base* made;
    if (g_force_forward_render)
        made = new c_renderer_forward;
    else
        made = new c_renderer_deferred;
    // Null on the first enter; on a later one this frees the previous renderer before the pointer
    // is replaced.
    delete renderer;
    renderer = made;
    renderer->init(context);
}

void c_application_state_game::init_scene_ui(mm_context* context)
{
    // Only the fonts' addresses are passed here; load_fonts fills the same two objects three steps
    // later.
    scene_ui.resources.init(context, &font_regular, &font_bold);
}

void c_application_state_game::create_materials(mm_context* context)
{
    program_color = context->queue_load(new mm_shader_program_color);
    program_color_texture = context->queue_load(new mm_shader_program_color_texture);
    // Two pointers to one program: the general one every material has and the typed one for this
    // kind of material. Both must be set together.
    material_color.program = program_color;
    material_color.program_color = program_color;
    material_dot.program = program_color_texture;
    material_dot.program_color_texture = program_color_texture;
    // The dot comes from the system root, while the icons below come from the content root.
    material_dot.texture = context->get_texture(mm_file_system::ROOT_SYSTEM, mm_string("dot.bmp"));
    for (const icon_material& icon : icon_materials) {
        // Applies the table's member pointer to this state; the reference makes the writes land in
        // the field itself and not in a copy.
        mm_material_basic_color_texture& material = this->*icon.member;
        material.program = program_color_texture;
        material.program_color_texture = program_color_texture;
        material.texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(icon.file));
    }
}

void c_application_state_game::load_fonts(mm_context* context, c_app_data* app_data)
{
    const uint32_t lang = uint32_t(app_data->save_data.lang);
    font_regular.load(context, program_color_texture, "fonts/font", lang);
    font_bold.load(context, program_color_texture, "fonts/bold", lang);
    font_italic.load(context, program_color_texture, "fonts/italic", lang);
    font_title.load(context, program_color_texture, "fonts/title", lang);
}

// Gathers everything the world needs from the state and the save into one start record, then hands
// it over in a single call.
void c_application_state_game::start_world(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;
    c_scene_level_start start;
    for (int32_t type = 0; type < C_SCENE_CHARACTER_TYPE_COUNT; ++type) {
        const sprite_views v = sprite_views_of(type);
        // Stores addresses of the state's own sprite sets, so characters of several types can
        // share one set.
        start.character_views[type] = {&sprite_sets[v.side], &sprite_sets[v.quarter], &sprite_sets[v.back]};
    }
    // The position in each list is the upgrade group, so the save fields must stay in the order 0,
    // 1, 2.
    const int32_t speed[c_scene_level_start::UPGRADE_GROUPS] = {save.upg_speed_0, save.upg_speed_1, save.upg_speed_2};
    const int32_t sneak[c_scene_level_start::UPGRADE_GROUPS] = {save.upg_sneak_0, save.upg_sneak_1, save.upg_sneak_2};
    for (int group = 0; group < c_scene_level_start::UPGRADE_GROUPS; ++group) {
        start.speed_levels[group] = speed[group];
        start.sneak_levels[group] = sneak[group];
    }
    // The coins the player already holds in this chapter, one bit each.
    start.collected_coins = saved_coin_mask(save);
    start.start(context, &scene);
}

void c_application_state_game::add_character_markers(mm_context* context)
{
    mm_material* melee = scene_ui.resources.material(c_scene_ui_resources::ICON_MELEE);
    for (mm_list<c_scene_character_object*>::node* n = scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        character->overhead_element = scene_ui.add_multibox(context, character->position);
        character->warning_bar = scene_ui.add_warning_bar(context, character->position);
        // Every character gets a bubble and a warning bar, but only guards get a button in the
        // bubble here.
        if (is_guard_type(character->type)) {
            c_scene_ui_button_take_down* take_down = new c_scene_ui_button_take_down(context, melee);
            take_down->character = character;
            // Set together with character_type, which ties the button to one character type;
            // build_door_buttons does the same for the locksmith's buttons.
            take_down->is_bound = true;
            take_down->character_type = TAKE_DOWN_TYPE;
            character->overhead_element->button_bar.add_button(take_down);
        }
        // A random starting clock keeps figures with the same animation from moving in step. The
        // cast keeps the low 16 bits: 70000 becomes 4464.
        character->anim_clock = uint16_t(mm_rand());
    }
}

// Leaves the bubbles empty; refresh_door_buttons fills them at the end of enter, once the shrouds
// are settled.
void c_application_state_game::add_door_markers(mm_context* context)
{
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        const mm_vec3& at = door->transform.position;
        c_scene_ui_element_multibox* box = scene_ui.add_multibox(context, {at.x, at.y + DOOR_MARKER_RISE, at.z});
        if (door->hatch_buttons) {
            // The leaf bounds are relative to the door's position. With the door at x 10, y 5 and
            // a leaf from 0 to 2, the bubble moves to x 11, y 3.5.
            const float leaf_centre_x = (door->leaf_min.x + door->leaf_max.x) * 0.5f;
            box->set_position(at.x + leaf_centre_x, at.y - HATCH_MARKER_DROP, at.z);
        }
        door->ui_element = box;
    }
}

void c_application_state_game::add_coin_markers(mm_context* context)
{
    mm_material* icon = scene_ui.resources.material(c_scene_ui_resources::ICON_COINS);
    for (uint32_t i = 0; i < scene.coins.count(); ++i) {
        c_scene_coin* coin = &scene.coins[i];
        // Coins that already have a bubble are passed over, so create_coins can call this again
        // without doubling their buttons.
        if (coin->element)
            continue;
        const mm_vec3 at = coin->transform.position;
        coin->element = scene_ui.add_multibox(context, {at.x, at.y - COIN_MARKER_DROP, at.z});
        c_scene_ui_button_collect_coin* collect = new c_scene_ui_button_collect_coin(context, icon);
        collect->coin = coin;
        // The button works from the coin's own position and not from its lowered bubble: for a
        // coin at y 3 the bubble sits at 1.8 and the button's position stays at 3.
        collect->position = at;
        coin->element->button_bar.add_button(collect);
    }
}

void c_application_state_game::create_cover_markers(mm_context* context)
{
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        c_scene_path_node* node = scene.paths.nodes[i];
        // Only cover types 1 to 4 get a marker; 0 and 5, for instance, are skipped.
        if (node->cover_type < 1 || node->cover_type > 4)
            continue;
        const mm_vec3 at = node->position;
        c_scene_ui_element_button_cover* cover =
            scene_ui.add_button_cover(context, at, {at.x, at.y - COVER_MARKER_DROP, at.z});
        // The node and cover_buttons hold the same pointer, so the marker can be found from either
        // side.
        node->cover_button = cover;
        *cover_buttons.add() = cover;
    }
}

void c_application_state_game::restart_ambient_sounds(mm_context* context)
{
    for (mm_list<c_scene_audio_ambient*>::node* n = scene.audio.ambients.head(); n; n = n->next) {
        // An emitter that has no loop slot has nothing to release.
        if (n->payload->loop_slot)
            n->payload->loop_slot->release();
    }
    // The camera is not placed yet: the emitters hear it where it stands.
    scene.audio.update(context, camera.position.x, camera.position.y);
}

void c_application_state_game::place_camera(mm_context* context)
{
    // Without a current character the camera keeps its place.
    if (current_character) {
        const mm_vec3& at = current_character->position;
        // A character at (4, 1, 0) puts the camera at (4, 3, -7); his depth plays no part.
        camera.position = {at.x, at.y + CAMERA_RISE, CAMERA_Z};
        camera.near = CAMERA_NEAR;
    }
    // The listener takes the camera's x and y but depth 0, so the camera's distance from the scene
    // does not enter into what is heard. This runs even when there is no current character.
    scene.audio.set_listener_position(&context->sound_device, camera.position.x, camera.position.y, 0.0f);
}

void c_application_state_game::reveal_party_shrouds()
{
    for (mm_list<c_scene_character_object*>::node* n = party.head(); n; n = n->next) {
        const mm_vec3& at = n->payload->position;
        // Probes for every party member, not just the current one, since they may stand in
        // different rooms. Feet at y 2 are tested at y 3.
        scene.meshes.hide_nodes_at(at.x, at.y + SHROUD_PROBE_RISE);
    }
}

void c_application_state_game::create_target_highlight(mm_context* context)
{
    target_highlight = new c_scene_ui_element_highlight;
    scene_ui.add_element(context, target_highlight);
}

uint32_t c_application_state_game::saved_coin_mask(const c_save_data& save)
{
    const int32_t* const by_level[] = {&save.coins_ch1, &save.coins_ch2, &save.coins_ch3, &save.coins_ch4,
                                       &save.coins_ch5, &save.coins_ch6, &save.coins_ch7};
    // Unsigned arithmetic lets one comparison reject both ends. Level 1 gives index 0 and level 7
    // gives 6; level 0 wraps to 4294967295 and level 8 gives 7, so both return no coins.
    const uint32_t chapter = uint32_t(save.current_level) - 1;
    if (chapter >= sizeof by_level / sizeof by_level[0])
        return 0;
    // The cast keeps the bit pattern, so a negative saved value still yields its full set of bits.
    return uint32_t(*by_level[chapter]);
}

void c_application_state_game::create_coins(mm_context* context, c_app_data* app_data)
{
    // The mask leaves collected coins out; the next call then gives bubbles to the coins just
    // made.
    c_scene_level_start::create_coins(&scene, saved_coin_mask(app_data->save_data));
    add_coin_markers(context);
}

void c_application_state_game::build_door_buttons(mm_context* context, c_scene_door_object* door)
{
    // What the bar holds then is the chapter's.
    if (door->buttons_withheld)
        return;
    // Clearing first means a rebuild never leaves a button from the door's former state, and the
    // slots are emptied even if there is no bubble.
    clear_door_buttons(door);
    c_scene_ui_element_multibox* box = static_cast<c_scene_ui_element_multibox*>(door->ui_element);
    if (!box)
        return;

    c_scene_ui_resources& icons = scene_ui.resources;
    // A copy, because a hatch lowers it below without moving the door.
    mm_vec3 approach = door->transform.position;
    uint32_t open_icon = c_scene_ui_resources::ICON_DOOR;
    uint32_t closed_icon = c_scene_ui_resources::ICON_DOOR_CLOSED;
    if (door->hatch_buttons) {
        approach.y -= HATCH_APPROACH_DROP;
        open_icon = c_scene_ui_resources::ICON_HATCH_OPEN;
        closed_icon = c_scene_ui_resources::ICON_HATCH_CLOSE;
    }
    // Puts a button in the bar and in its slot in one go, so the two cannot drift apart, and
    // returns it so the caller can tie it to a character type.
    auto add = [&](int slot, c_scene_ui_button* button) {
        box->button_bar.add_button(button);
        door->buttons[slot] = button;
        return button;
    };
    // The lock is tested before the leaf, so a locked door offers only unlock and pick lock,
    // whatever is_open says.
    if (door->is_locked) {
        mm_material* const lock = icons.material(c_scene_ui_resources::ICON_LOCK);
        mm_material* const lockpick = icons.material(c_scene_ui_resources::ICON_LOCKPICK);
        add(DOOR_SLOT_UNLOCK, new c_scene_ui_button_unlock_door(context, lock, door, approach, DOOR_REACH));
        c_scene_ui_button* pick = add(DOOR_SLOT_PICK_LOCK,
                                      new c_scene_ui_button_pick_lock(context, lockpick, door, approach, DOOR_REACH));
        // Picking is tied to the locksmith type, while the unlock button above stays untied.
        pick->is_bound = true;
        pick->character_type = LOCKSMITH_TYPE;
    } else if (door->is_open) {
        add(DOOR_SLOT_OPEN_WHILE_OPEN,
            new c_scene_ui_button_open_door(context, icons.material(open_icon), door, approach, DOOR_REACH));
    } else {
        add(DOOR_SLOT_OPEN_WHILE_CLOSED,
            new c_scene_ui_button_open_door(context, icons.material(closed_icon), door, approach, DOOR_REACH));
    }
    // Independent of the lock and the leaf: a locked door with one shown shroud ends up with the
    // unlock, pick and peek slots filled and the two open slots null.
    if (is_shown(door->shroud_0) || is_shown(door->shroud_1)) {
        c_scene_ui_button* peek = add(DOOR_SLOT_PEEK, new c_scene_ui_button_peak_door(
                                                          context, icons.material(c_scene_ui_resources::ICON_PEEK),
                                                          door, approach, DOOR_REACH));
        peek->is_bound = true;
        peek->character_type = LOCKSMITH_TYPE;
    }
}

void c_application_state_game::refresh_door_buttons(mm_context* context)
{
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        // Needed here as well as in build_door_buttons, because the clearing branch below would
        // otherwise empty a bar the chapter controls.
        if (door->buttons_withheld)
            continue;
        // Both shrouds must exist and be visible. A door with a single shroud falls through to the
        // rebuild and gets its peek button while that shroud is shown.
        if (door->shroud_0 && door->shroud_1 && door->shroud_0->visible && door->shroud_1->visible) {
            // Both rooms unseen: no buttons until one of them is revealed.
            clear_door_buttons(door);
            continue;
        }
        build_door_buttons(context, door);
    }
}

// The chapter hooks' defaults.
void c_application_state_game::load_level(mm_context* context, c_app_data* app_data) {}
// Empty rather than pure virtual, so a chapter overrides only the hooks it needs.
void c_application_state_game::setup_level(mm_context* context, c_app_data* app_data) {}
bool c_application_state_game::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                  c_dialogue_sequence* dialogue)
{
    return true;
}
void c_application_state_game::on_dialogue_line(mm_context* context, c_app_data* app_data,
                                                 c_dialogue_sequence* dialogue, int line_index)
{
}
void c_application_state_game::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                c_dialogue_sequence* dialogue)
{
}
void c_application_state_game::update_level(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::on_trigger(mm_context* context, c_app_data* app_data,
                                           c_scene_position_trigger* trigger)
{
}
void c_application_state_game::on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name) {}
// The assignment replaces whatever the caller's string held, and the appends add a line break
// between parts but none at the end.
void c_application_state_game::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT1");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER1").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH1").data());
}
bool c_application_state_game::is_closing() const
{
    return chapter_complete;
}
