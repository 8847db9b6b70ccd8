// c_application_state_game: the state a chapter is played in, shared by the
// seven chapters and the test scene. It holds the camera, the UI root with
// the four HUD panels, the world, the renderer, the 35 character sprite
// sets, the in-world layer with its queued actions, the party, the pending
// order, the dialogue playback, the title card, the character card, the
// bottom notice and the failure and completion sequences.
//
// A chapter is a subclass that overrides the nine chapter hooks below (they
// follow the twelve state operations) and adds its own members after these.
//
// Life: built empty by the application's state factory (no GL call, nothing
// loaded), entered once, stepped every 16 ms, rendered every frame, fed
// input, left through exit (which saves data.xml) and deleted. Enter runs
// in 23 steps, each its own function below in the order it runs; the world's
// own part of a level start is c_scene_start_level.
//
// Ownership: the state owns its renderer (made at enter, deleted by the next
// enter or the destructor), sprite sets, fonts, materials and the in-world
// layer; the UI root owns every HUD element; the scene owns the characters,
// doors and coins, so party, current_character and the pending order's
// characters point into it without owning. Programs and textures belong to
// the context's queues.
//
// Main thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "game/play/c_scene_ui_layer.h"
#include "game/ui/c_font_local.h"
#include "game/world/c_scene.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "engine/app/mm_application_state.h"
#include "engine/audio/mm_sound_instance.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec3.h"
#include "engine/model/mm_model.h"
#include "engine/ui/mm_ui.h"

#include <cstdint>

class c_renderer_base;
class c_scene_character_object;
class c_scene_door_object;
class c_scene_entity_object;
class c_scene_position_trigger;
class c_scene_ui_action;
class c_scene_ui_element_button_cover;
class c_scene_ui_element_highlight;
class c_scene_ui_button_shoot_character;
class c_ui_element_blinking_image;
class c_ui_element_button_push_image;
class c_ui_element_button_toggle_image;
class c_ui_element_move_order;
class c_ui_element_objective;
class c_ui_element_vidi_printer;
class mm_material;
class mm_shader_program_color;
class mm_shader_program_color_texture;
class mm_ui_element;
class mm_ui_element_button_push;
class mm_ui_element_composite;
class mm_ui_element_graphic;
class mm_ui_element_highlight;
class mm_ui_element_text;
struct c_dialogue_sequence;

class c_application_state_game : public mm_application_state<c_app_data> {
public:
    enum : int {
        SPRITE_SET_COUNT = 35,
        REPLY_COUNT = 3,
        HUD_SLOT_COUNT = 3,
        // Steps before the next thunder: 600 plus a draw below 600.
        THUNDER_MIN_TICKS = 600,
        THUNDER_RANGE_TICKS = 600,
        NOTICE_TICKS = 150,
    };

    // The HUD's UI events.
    enum : int {
        EVENT_RUN = 1,
        EVENT_WALK = 2,
        EVENT_TORCH_ON = 3,
        EVENT_TORCH_OFF = 4,
        EVENT_CONTINUE = 7,
        EVENT_NEXT_CHARACTER = 10,
        EVENT_NEXT_LINE = 11,
        EVENT_REPLY_1 = 12, // to 14
        EVENT_RESUME = 15,
        EVENT_RESTART = 16,
        EVENT_MAIN_MENU = 17,
        EVENT_PAUSE = 18,
    };

    // The three sprite sets (indices into sprite_sets) a character type is
    // drawn with.
    struct sprite_views {
        int side;
        int quarter;
        int back;
    };
    // The sets of type; a type outside the table is drawn as a guard.
    static sprite_views sprite_views_of(int32_t type);

    c_application_state_game();
    ~c_application_state_game() override;

    // The twelve state operations.
    void enter(mm_context* context, c_app_data* app_data) override;
    void exit(mm_context* context, c_app_data* app_data) override;
    void update(mm_context* context, c_app_data* app_data) override;
    void render(mm_context* context, c_app_data* app_data) override;
    void on_key(mm_context* context, c_app_data* app_data, int key, int action) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x,
                       int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x,
                         int y) override;
    void on_char(mm_context* context, c_app_data* app_data, unsigned char character) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_gamepad(mm_context* context, c_app_data* app_data, const mm_gamepad_state* gamepad) override;
    void on_gamepad_button(mm_context* context, c_app_data* app_data, int button, int action) override;

    // The nine chapter hooks. Enter calls load_level after the HUD is built
    // and before any character exists, setup_level once the characters,
    // doors, coins and cover markers exist (before a checkpoint restore),
    // and show_title for the title card's text.
    virtual void load_level(mm_context* context, c_app_data* app_data);
    virtual void setup_level(mm_context* context, c_app_data* app_data);
    // Default: true.
    virtual bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue);
    virtual void on_dialogue_line(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue,
                                  int line_index);
    virtual void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue);
    virtual void update_level(mm_context* context, c_app_data* app_data);
    // The trigger is removed from the scene right after the hook.
    virtual void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger);
    virtual void on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name);
    // Default: "LOC_TITLE_ACT1", "LOC_TITLE_CHAPTER1" and "LOC_TITLE_CH1",
    // localised, one per line.
    virtual void show_title(mm_context* context, c_app_data* app_data, mm_string* text);
    // True while the chapter is closing: its own ending or closing fade, or
    // the completion fade. Escape and the pause button leave it alone then,
    // so nothing covers it and nothing halts it. Default: chapter_complete.
    virtual bool is_closing() const;

    // Enter, step by step in the order enter runs them.
    void track_enter(mm_context* context, c_app_data* app_data); // 1
    void reset_run_state(); // 2
    void init_scene(mm_context* context); // 3
    void make_renderer(mm_context* context); // 4
    void init_scene_ui(mm_context* context); // 5
    void load_sprite_sets(mm_context* context); // 6
    void create_materials(mm_context* context); // 7
    void load_fonts(mm_context* context, c_app_data* app_data); // 8
    void build_hud(mm_context* context, c_app_data* app_data); // 9
    // 10 is load_level; 11 to 15 (effect areas, characters, doors, cover
    // points, coins) are start_world, then the in-world markers they need.
    void start_world(mm_context* context, c_app_data* app_data);
    void add_character_markers(mm_context* context); // 12
    void add_door_markers(mm_context* context); // 13
    void add_coin_markers(mm_context* context); // 15
    void create_cover_markers(mm_context* context); // 16
    void restart_ambient_sounds(mm_context* context); // 17
    // 18 is setup_level, 19 restore_checkpoint.
    void place_camera(mm_context* context); // 20
    void reveal_party_shrouds(); // 21
    // 22 is refresh_door_buttons.
    void create_target_highlight(mm_context* context); // 23

    // Level-start services.
    // The saved coin bits of the current level (1..7), else none.
    static uint32_t saved_coin_mask(const c_save_data& save);
    // Coins at the scene's "coin" markers not yet collected, each with its
    // bubble and collect button.
    void create_coins(mm_context* context, c_app_data* app_data);
    // Empties the door's bar and five slots, then adds the buttons of its
    // state: unlock and pick lock when locked, else open with the open or
    // closed icon; peek while a shroud of it is shown.
    void build_door_buttons(mm_context* context, c_scene_door_object* door);
    // Every door rebuilt, but a door whose two shrouds are both shown gets an
    // empty bar.
    void refresh_door_buttons(mm_context* context);

    // Services for the chapter scripts.
    void show_panel(mm_ui_element_composite* panel);
    // The named marker's position, (0, 0, 0) when it is missing.
    mm_vec3 get_position(const mm_string& position_name);
    // Onto the nearest point of the path network.
    void place_character(c_scene_character_object* character, const mm_vec3& point);
    void place_character_at(c_scene_character_object* character, const mm_string& position_name);
    void show_objective(mm_context* context, const mm_vec3& goal, const mm_string& text);
    void lock_door(mm_context* context, const mm_string& door_name);
    // A point of interest at the named marker lowered by 2, with a bubble;
    // null when the marker is missing.
    c_scene_entity_object* add_entity_at(mm_context* context, mm_string position_name);

    // Locks every unlocked door named key_name and, when one was, puts the
    // key to pick up at the named marker.
    void add_key(mm_context* context, const mm_string& position_name, const mm_string& key_name);
    // A trigger no one can walk into, fired only by the trigger button it
    // puts on the entity's bar; the chapter keeps it to know the button.
    c_scene_position_trigger* add_entity_trigger(mm_context* context, c_scene_entity_object* entity,
                                                 mm_material* material, float reach);
    // panel_info with the two pictures taking turns and the (localised)
    // text; the chapter logic waits until it is dismissed.
    void show_tutorial(mm_context* context, mm_material* frame_a, mm_material* frame_b, const mm_string& text);
    // The bottom notice with icon and (localised) text for NOTICE_TICKS.
    void show_message(mm_context* context, mm_material* icon, const mm_string& text);
    // Sizes the character card's dark backing to its text.
    void fit_card_backing(mm_context* context);
    // Places the shown toolbar buttons side by side, centred at the bottom.
    void layout_toolbar();

    // HUD steps of the update, once per step: the title card's fades and
    // the bottom notice's slide.
    void step_title_card(mm_context* context);
    void step_notice(mm_context* context);

    // Checkpoints.
    void save_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint);
    void restore_checkpoint(mm_context* context, c_app_data* app_data);

    // Dialogue playback.
    void start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue);
    void show_line(mm_context* context, c_app_data* app_data, int line_index);
    void next_line(mm_context* context, c_app_data* app_data);
    // reply is 1, 2 or 3.
    void choose_reply(mm_context* context, c_app_data* app_data, int reply);

    // Machinery props: level meshes made movable model instances with their
    // bodies, constraints, muted loops and, maybe, the nearest spot light.
    // Each returns null and changes nothing when a mesh or node is missing.
    // The hook is the hook mesh nearest in x to the winch's body mesh.
    c_scene_crane* add_winch(mm_context* context, const mm_string& body_file, const mm_string& hook_file,
                             bool with_light);
    // The wheels and counterweight are the meshes nearest in x to the cabin;
    // the nodes are the cabin's first, second (reference) and third.
    c_scene_lift* add_lift(mm_context* context, const mm_string& cabin_file, const mm_string& roof_wheel_file,
                           const mm_string& counterweight_file, const mm_string& pulley_wheel_file,
                           const mm_string& engine_wheel_file, const mm_string& node_a, const mm_string& node_b,
                           const mm_string& node_c, bool with_light);
    // A floor at the named node with its call button's icon; nothing without
    // a lift or the node.
    void add_lift_floor(mm_context* context, c_scene_lift* lift, const mm_string& node_name, mm_material* icon);
    // A mesh that falls and can be pushed: a box of mass 8 over its bounds.
    c_scene_attached_body* add_physics_prop(mm_context* context, const mm_string& mesh_file);
    // A width x height quad at the named marker; the scene's sprite array
    // holds it where it was made, so the pointer lasts until the scene is
    // cleared.
    c_scene_sprite* add_sprite(mm_context* context, const mm_string& texture_file, const mm_string& position_name,
                               float width, float height);
    // Both links between a and b; nodes not linked both ways are left as
    // they are, with a printed line.
    static void set_link_pair_passable(c_scene_path_node* a, c_scene_path_node* b, bool passable);

    // Party and character card.
    void next_party_member(mm_context* context, c_app_data* app_data, bool speak);
    void remove_from_party(mm_context* context, c_app_data* app_data, c_scene_character_object* character,
                           bool speak);
    void step_character_card();
    // A party member come to a stop closer than a step to another character
    // at rest (in whatever action), or inside a closed door's leaf, walks to
    // the nearest free spot a step aside (step_aside). Members give way to
    // figures outside the party and to one another, never to a guard nor to
    // a companion who makes room himself; a member on a cover node never
    // gives way, and the others give way to him. A member whose walk goes
    // onto a ladder another stands on waits at its end (wait_at_ladders).
    // Once per world step.
    void keep_party_apart();
    // Walks c to the nearest free spot a step aside from where he stands:
    // a free place of the cabin or platform he rides on (never off it),
    // else a free node along the network, else a free spot along it (up
    // and down stairs and ladders too); never past a door and never into a
    // guard's sight. With near, only to a spot within reach of it (a
    // companion keeping by his leader). A search that finds none is not
    // made again until something around c changes. True when he walks.
    bool step_aside(c_scene_character_object* c, const mm_vec3* near = nullptr, float reach = 0.0f);
    // Whether c stands still closer than a step to another character at
    // rest or inside a closed door's leaf.
    bool crowded(const c_scene_character_object* c);
    // Where a walk ordered to target ends: a click on a standing lift's
    // cabin takes its free place nearest the click, a click on a platform
    // its free spot nearest the click, wholly on its floor (when all are
    // taken, the nearest free spot beside it, no_room set); a click on a
    // spot where someone other than a guard comes to rest (or walks to, a
    // guard aside) takes the nearest free spot on the walker's side of it
    // (else on the other), short of any door; else target.
    mm_vec3 order_goal(const c_scene_character_object* walker, const mm_vec3& target, bool* no_room = nullptr);
    // Said over a member ordered onto a lift cabin or platform with no room
    // (order_goal's no_room).
    static constexpr const char* NO_ROOM_TEXT = "LOC_INSTRUCTION_GAME_NO_ROOM";
    // Whether c stands on a cover node (not along a link).
    static bool on_cover_node(const c_scene_character_object* c);
    // Whether ray (a picking segment) meets a standing lift's cabin as
    // drawn, from wall to wall and from floor to roof; floor_point is then
    // the point of its floor under the pointer (of the nearest such cabin).
    bool drawn_cabin_floor(const mm_segment& ray, mm_vec3* floor_point) const;
    // Whether ray meets a platform's slab as drawn (its top or its front
    // face) or the room over it a rider stands in; floor_point is then the
    // point of its floor under the pointer, on the line of its ends (of the
    // nearest such slab).
    bool drawn_platform_floor(const mm_segment& ray, mm_vec3* floor_point) const;
    // While a scripted scene holds the player's input (input_locked) or the
    // chapter fades out to its end, no guard notices or shoots the party:
    // every party-faction character becomes a bystander for the scene, and
    // those it changed become party again once it is over (a chapter that
    // makes a member a bystander for good does so outside a scene). Once per
    // world step, before the world moves.
    void hide_party_in_scenes();

    mm_camera_perspective camera;
    mm_ui ui;
    c_scene scene;
    c_renderer_base* renderer = nullptr;
    mm_model sprite_sets[SPRITE_SET_COUNT];
    c_scene_ui_layer scene_ui;

    mm_shader_program_color* program_color = nullptr;
    mm_shader_program_color_texture* program_color_texture = nullptr;
    mm_material_basic_color material_color;
    mm_material_basic_color_texture material_dot;

    c_font_local font_regular;
    c_font_local font_bold;
    c_font_local font_italic;
    c_font_local font_title;

    // The icons, "icons/<name>.bmp", in this order.
    mm_material_basic_color_texture material_walk;
    mm_material_basic_color_texture material_run;
    mm_material_basic_color_texture material_torchoff;
    mm_material_basic_color_texture material_torchon;
    mm_material_basic_color_texture material_dropper;
    mm_material_basic_color_texture material_nextarrow;
    mm_material_basic_color_texture material_nextarrowbloom;
    mm_material_basic_color_texture material_pad_a;
    mm_material_basic_color_texture material_pad_a_h;
    mm_material_basic_color_texture material_pad_y;
    mm_material_basic_color_texture material_pad_y_h;
    mm_material_basic_color_texture material_pad_x;
    mm_material_basic_color_texture material_pad_x_h;
    mm_material_basic_color_texture material_pad_b;
    mm_material_basic_color_texture material_pad_b_h;
    mm_material_basic_color_texture material_resume;
    mm_material_basic_color_texture material_restart;
    mm_material_basic_color_texture material_menu;
    mm_material_basic_color_texture material_menu02;
    mm_material_basic_color_texture material_checkpoint;
    mm_material_basic_color_texture material_coincollect;
    mm_material_basic_color_texture material_call_lift;
    mm_material_basic_color_texture material_glow;

    // HUD panels, shown one at a time.
    mm_ui_element_composite* panel_hud = nullptr;
    mm_ui_element_composite* panel_info = nullptr;
    mm_ui_element_composite* panel_dialogue = nullptr;
    mm_ui_element_composite* panel_pause = nullptr;

    // panel_hud.
    c_ui_element_button_push_image* button_pause = nullptr;
    c_ui_element_button_toggle_image* toggle_run = nullptr;
    c_ui_element_button_toggle_image* toggle_torch = nullptr;
    c_ui_element_button_push_image* button_cycle = nullptr;
    // The toolbar: toggle_run, toggle_torch and button_cycle, each with its
    // gamepad hint or null.
    struct hud_slot {
        mm_ui_element* button = nullptr;
        mm_ui_element* companion = nullptr;
    };
    mm_array<hud_slot> hud_slots;
    c_ui_element_objective* objective = nullptr;
    c_ui_element_move_order* move_order = nullptr;

    // panel_pause.
    c_ui_element_button_push_image* button_menu = nullptr;
    c_ui_element_button_push_image* button_restart = nullptr;
    c_ui_element_button_push_image* button_resume = nullptr;
    mm_ui_element_highlight* pause_highlight = nullptr;

    // The title card.
    mm_ui_element_text* title_text = nullptr;
    mm_ui_element_graphic* title_backdrop = nullptr;
    int title_ticks = 0;
    bool title_showing = false;
    bool title_long = false;

    // The completion sequence.
    bool chapter_complete = false;
    int complete_ticks = 0;

    // panel_info.
    mm_ui_element_text* info_text = nullptr;
    mm_ui_element_graphic* info_picture = nullptr;
    mm_material* info_frame_a = nullptr;
    mm_material* info_frame_b = nullptr;
    int info_ticks = 0;
    mm_ui_element_button_push* info_continue = nullptr;

    // The bottom notice.
    mm_ui_element_composite* notice = nullptr;
    mm_ui_element_graphic* notice_icon = nullptr;
    mm_ui_element_graphic* notice_box = nullptr;
    mm_ui_element_text* notice_text = nullptr;
    int notice_ticks = 0;
    int notice_alpha = 0; // 0..255

    // The character card.
    mm_ui_element_composite* card = nullptr;
    mm_ui_element_graphic* card_portrait = nullptr;
    mm_ui_element_graphic* card_backing = nullptr; // under the text, so it reads over any scenery
    mm_ui_element_text* card_text = nullptr;
    int card_ticks = 0;
    int card_alpha = 0; // 0..255
    // The card's height when hidden: wholly above the top edge.
    static constexpr float CARD_HIDDEN_Y = 2.2f;

    // panel_dialogue.
    mm_ui_element_graphic* dialogue_backdrop = nullptr;
    c_ui_element_button_push_image* dialogue_next_button = nullptr;
    mm_ui_element_graphic* portrait_left = nullptr;
    mm_ui_element_graphic* portrait_right = nullptr;
    c_ui_element_vidi_printer* dialogue_printer = nullptr;
    c_ui_element_blinking_image* dialogue_next_arrow = nullptr;
    mm_ui_element_composite* reply_panels[REPLY_COUNT] = {};
    c_ui_element_button_push_image* reply_buttons[REPLY_COUNT] = {};
    mm_ui_element_text* reply_texts[REPLY_COUNT] = {};
    bool dialogue_active = false;
    c_dialogue_sequence* dialogue = nullptr; // owned by the chapter script
    int dialogue_line = 0;
    int reply_count = 0;
    // The sound device's id of the playing voice line, or null.
    mm_string* voice_name = nullptr;
    mm_sound_instance voice;

    // One per cover point, in path-node order; the in-world layer owns them.
    mm_array<c_scene_ui_element_button_cover*> cover_buttons;

    // Mouse state.
    bool left_held = false;
    bool right_held = false;
    // The in-world layer took the left button's press: its release goes
    // there whatever shows by then.
    bool left_press_in_world = false;
    unsigned both_held_ticks = 0;
    unsigned aim_ticks = 0;

    // The pending order.
    bool pending_active = false;
    float pending_reach = 2.0f;
    mm_vec3 pending_target;
    c_scene_character_object* pending_performer = nullptr;
    c_scene_character_object* pending_victim = nullptr;
    c_scene_ui_action* pending_action = nullptr; // owned

    mm_list<c_scene_character_object*> party;
    c_scene_character_object* current_character = nullptr;

    int world_ticks = 0;
    bool level_running = false;
    bool failed = false;
    int fail_ticks = 0;
    bool input_locked = false;
    // The party members a scripted scene hides from the guards (made
    // bystanders), given back to the party when the scene ends.
    mm_list<c_scene_character_object*> hidden_from_guards;
    int thunder_ticks = 0;

    c_scene_ui_element_highlight* target_highlight = nullptr; // owned by scene_ui once added
    bool target_locked = false;
    bool moved = false;
    bool gamepad_mode = false;
    // Floors a chapter moves besides lifts (a stage's platforms): a click on
    // one, or on its slab as drawn, takes the free spot of it nearest the
    // click, wholly on its floor; a member on one gives way only to another
    // such spot (c_party_standing).
    typedef c_scene_platform platform_floor;
    mm_array<platform_floor> platforms;

    // The order pipeline (c_application_state_game_orders.cpp): the actions
    // the in-world buttons posted this step, each consumed (sending the
    // current character off, maybe as the pending order, or, for a button
    // on a carrying floor with no room for him, beside it with a word), then
    // the list emptied; and the pending order carried out once its
    // performer is in reach (for a button on a carrying floor, at rest on
    // it), or dropped with a word when a locked door stopped his walk.
    void consume_actions(mm_context* context, c_app_data* app_data);
    void step_pending_order(mm_context* context, c_app_data* app_data);

    // Update and input helpers.
    // Where the picking segment through window pixel (x, y) meets the plane
    // z = 1 facing the camera; (0, 0, 0) when it misses.
    mm_vec3 pick_play_plane(mm_context* context, int x, int y) const;
    // Where a left click at window pixel (x, y) sends the walker, before
    // order_goal: the floor under the pointer of a standing lift's cabin
    // drawn there, else of a platform's slab drawn there, else the point
    // picked on the play plane lowered to the feet.
    mm_vec3 click_target(mm_context* context, int x, int y) const;
    // True while the HUD's backdrop is shown fully black (the title card,
    // a chapter's blackout): the toolbar under it cannot be seen and takes
    // no press.
    bool hud_covered() const;
    // Walks or runs the current character toward where the stick points
    // ((x, y) with y up); a stick at rest stops it unless moved is set.
    void apply_stick(mm_context* context, float x, float y);
    // Moves pause_highlight one button left (x below -0.5) or right (above
    // 0.5), without wrapping.
    void navigate_pause(float x, float y);
    // Moves target_highlight to the focus entry it keeps (locked) or to the
    // one nearest the current character's chest.
    void choose_gamepad_target();

    // The shoot buttons given to the guards while the current character's
    // pistol is out; the guards' bars own the buttons.
    struct shoot_button {
        c_scene_character_object* character;
        c_scene_ui_button_shoot_character* button;
    };
    mm_array<shoot_button> shoot_buttons;
    bool pistol_out = false;
    // Triggers taken out of the scene's list after their hook ran; kept
    // alive while the state lives, since a trigger button hands its record
    // over again and chapters compare ids with it.
    mm_owning_list<c_scene_position_trigger> retired_triggers;

    // Program-wide gamepad state: the panel where the last A press (or a
    // press consumed in a panel) happened, and the pause menu's stick latch.
    static mm_ui_element_composite* last_press_panel;
    static bool pause_stick_latch;
};
