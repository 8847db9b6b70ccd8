// c_application_state_menu: the screen between chapters: the lit backdrop
// level "mnu/scene.xml" with its looping music and random thunder, drawn by
// the deferred renderer, and in front of it the pages that slide into view:
// home (title, play or resume, the credits), chapters with their locks,
// progress with the coin upgrades, the reset dialog and the display settings.
//
// Layout: every page is a 2 x 2 composite inside `pages`, which eases toward
// page_target by a tenth of the remaining distance each step; showing a page
// only changes page_target and moves the gamepad highlight. The controls that
// depend on the saved record (home and chapter buttons, highlight, settings
// images) are built by the first update after enter and never rebuilt during
// the visit, not even by a reset of progress.
//
// Events: 1 editor (F2 queues it), 4..10 chapter 1..7 from its start, 11
// settings, 12 quit, 21 home, 22 chapters, 23 continue, 24 progress, 25 home
// and save data.xml (the only save of this state), 26 reset dialog, 27 reset
// progress, 28..30 and 31..33 buy a speed or sneak level of group 0..2, 34
// full screen, 35 anisotropic filtering; the two settings reach graphics.xml
// at once. Every other id does nothing.
//
// The menu also writes g_force_forward_render every step: the forward
// renderer is chosen when the last frame ran below 15 frames per second or
// the saved record asks for it.
//
// Ownership: the UI root owns the pages and their controls; the state owns
// its renderer (made on every enter, deleted by the next enter or by the
// destructor), its fonts and materials; programs, textures and buffers belong
// to the context's queues. Constructing the state makes no GL call. Main
// thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "game/ui/c_font_local.h"
#include "game/world/c_scene.h"
#include "game/world/audio/c_sound.h"
#include "engine/app/mm_application_state.h"
#include "engine/core/mm_array.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/ui/mm_font.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui.h"

#include <cstdint>

class c_renderer_base;
class c_ui_element_button_push_image;
class c_ui_element_button_push_text;
class mm_shader_program_color;
class mm_shader_program_color_texture;
class mm_ui_element;
class mm_ui_element_button_push;
class mm_ui_element_composite;
class mm_ui_element_graphic;
class mm_ui_element_highlight;
class mm_ui_element_text;
struct mm_ui_button_position;

// Used only by the menu's gamepad handlers: the stick must come back to the
// centre, and the button release that woke the highlight is swallowed.
extern bool g_stick_latch;
extern bool g_pad_a_latch;

class c_application_state_menu : public mm_application_state<c_app_data> {
public:
    enum : int {
        UPGRADE_GROUPS = 3,
        UPGRADE_LEVELS = 4,
        CHAPTER_COUNT = 7,
        KEY_EDITOR = 291, // F2
        THUNDER_START_TICKS = 900,
        CREDITS_ALL_SHOWN_TICKS = 10000,
    };

    // The credits sequencer's state; enter starts it at phase 0, timer 30,
    // entry 0.
    struct credits_state {
        int phase = 0; // 0 pause, 1 fade in, 2 hold, 3 fade out
        int timer = 30;
        int index = 0;
    };
    // What one step asks of the two credit labels.
    struct credits_step {
        int show_index = -1; // the entry to put into the labels, or -1
        int alpha = -1; // the labels' new alpha, or -1 to keep it
    };
    // One 16 ms step of the sequencer over entry_count entries.
    static credits_step step_credits(credits_state* credits, int entry_count);

    // The index into buttons of the best control in direction (x, y) from
    // the highlight at (from_x, from_y), or -1 when none scores above 0.
    // current is the highlight's target, never chosen again.
    static int pick_focus(const mm_paged_array<mm_ui_button_position*>& buttons, const mm_ui_element* current,
                          float from_x, float from_y, float x, float y);
    static float slide_toward(float position, float target) { return position + (target - position) * 0.1f; }
    // One step of the thunder countdown: the thunder sound (0..3) to play
    // now, or -1.
    static int step_thunder(int* timer);
    static bool use_forward_renderer(int frames_per_second, bool saved_force_forward)
    {
        return frames_per_second < 15 || saved_force_forward;
    }
    // Coins for the next level of a row at level, 0 when there is none to
    // buy (level 4, or a level outside 0..3 from an edited save).
    static int upgrade_price(int32_t level);

    c_application_state_menu();
    ~c_application_state_menu() override;

    void enter(mm_context* context, c_app_data* app_data) override;
    void exit(mm_context* context, c_app_data* app_data) override;
    void update(mm_context* context, c_app_data* app_data) override;
    void render(mm_context* context, c_app_data* app_data) override;
    void on_key(mm_context* context, c_app_data* app_data, int key, int action) override;
    // x, y in window pixels; the cursor's y is not turned upwards here.
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x,
                       int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x,
                         int y) override;
    void on_char(mm_context* context, c_app_data* app_data, unsigned char character) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_gamepad(mm_context* context, c_app_data* app_data, const mm_gamepad_state* gamepad) override;
    void on_gamepad_button(mm_context* context, c_app_data* app_data, int button, int action) override;

    // Moves the highlight to the best visible button in direction (x, y).
    void move_focus(float x, float y);
    // True once the pages have (nearly) reached page_target: the mouse
    // presses controls only then.
    bool pages_arrived() const;
    void refresh_progress(mm_context* context, c_app_data* app_data);
    void buy_speed_upgrade(mm_context* context, c_app_data* app_data, int group);
    void buy_sneak_upgrade(mm_context* context, c_app_data* app_data, int group);
    void reset_progress(mm_context* context, c_app_data* app_data);
    void set_fullscreen(mm_context* context, bool value);
    void set_anisotropic_filtering(mm_context* context, bool value);
    void add_credit(c_app_data* app_data, const char* role_key, const char* names);
    void add_special_thanks(c_app_data* app_data, const char* const* names, int count);

    // The UI of enter: programs, materials, fonts, pages and the credits.
    void build_ui(mm_context* context, c_app_data* app_data);
    // The controls that depend on the saved record (the first update).
    void build_saved_controls(mm_context* context, c_app_data* app_data);
    // The credits sequencer's step applied to the two labels.
    void update_credits(mm_context* context);

    mm_camera_perspective camera;
    mm_ui ui;
    c_scene scene;
    c_renderer_base* renderer = nullptr;
    mm_ui_element_composite* pages = nullptr;
    mm_shader_program_color* program_color = nullptr;
    mm_shader_program_color_texture* program_color_texture = nullptr;

    mm_material_basic_color material_color;
    mm_material_basic_color_texture material_font;
    mm_material_basic_color_texture material_large_font;
    mm_material_basic_color_texture material_ui_1;
    mm_material_basic_color_texture material_ui_2;
    mm_material_basic_color_texture material_ui_4;
    mm_material_basic_color_texture material_star;
    mm_material_basic_color_texture material_back_arrow;
    mm_material_basic_color_texture material_run;
    mm_material_basic_color_texture material_ear;
    mm_material_basic_color_texture material_coins;
    mm_material_basic_color_texture material_bin;
    mm_material_basic_color_texture material_dot;
    mm_material_basic_color_texture material_cross;
    mm_material_basic_color_texture material_glow;
    mm_material_basic_color_texture material_portraits[UPGRADE_GROUPS];
    mm_material_basic_color_texture material_cog;
    mm_material_basic_color_texture material_fullscreen;
    mm_material_basic_color_texture material_windowed;
    mm_material_basic_color_texture material_texture_linear;
    mm_material_basic_color_texture material_texture_aniso;

    mm_font font_arial;
    mm_font font_large;
    c_font_local font_regular;
    c_font_local font_bold;
    c_font_local font_italic;
    c_font_local font_title;

    mm_ui_element_composite* page_home = nullptr;
    mm_ui_element_composite* page_chapters = nullptr;
    mm_ui_element_composite* page_progress = nullptr;
    mm_ui_element_composite* page_reset = nullptr;
    mm_ui_element_composite* page_overlay = nullptr;
    mm_ui_element_composite* page_settings = nullptr;
    mm_ui_element_highlight* highlight = nullptr;

    mm_ui_element* home_focus_button = nullptr;
    c_ui_element_button_push_text* chapter_buttons[CHAPTER_COUNT] = {};
    c_ui_element_button_push_image* chapters_back_button = nullptr;
    c_ui_element_button_push_image* progress_back_button = nullptr;
    c_ui_element_button_push_text* reset_cancel_button = nullptr;
    mm_ui_element_button_push* settings_button = nullptr;
    mm_ui_element_button_push* quit_button = nullptr;
    c_ui_element_button_push_image* settings_back_button = nullptr;
    c_ui_element_button_push_image* fullscreen_button = nullptr;
    c_ui_element_button_push_image* aniso_button = nullptr;
    mm_ui_element_graphic* speed_pips[UPGRADE_GROUPS][UPGRADE_LEVELS] = {};
    mm_ui_element_graphic* sneak_pips[UPGRADE_GROUPS][UPGRADE_LEVELS] = {};
    mm_ui_element_text* speed_price_labels[UPGRADE_GROUPS] = {};
    mm_ui_element_text* sneak_price_labels[UPGRADE_GROUPS] = {};
    mm_ui_element_text* coins_label = nullptr;
    mm_ui_element_text* credit_role_label = nullptr;
    mm_ui_element_text* credit_names_label = nullptr;

    mm_array<mm_string> credit_titles;
    mm_array<mm_string> credit_names;
    credits_state credits;
    c_sound music;
    float page_target[2] = {0.0f, 0.0f};
    int thunder_timer = THUNDER_START_TICKS;
    bool built = false;
    // The clear colour of the frames: the backdrop's fog, darkened.
    float clear_color[4] = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    void show_page(float target_x, float target_y, mm_ui_element* focus);
    void buy_upgrade(mm_context* context, c_app_data* app_data, int32_t* level);
    void build_pages(mm_context* context, c_app_data* app_data);
    void build_progress_page(mm_context* context, c_app_data* app_data);
    void add_credits(c_app_data* app_data);
};
