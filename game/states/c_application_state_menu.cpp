/*
 * Runs the main menu: sliding pages of controls drawn over a live 3D scene. enter loads the scene
 * and builds the fixed controls; the first update adds those chosen by the saved progress. Input
 * handlers feed the UI, whose queued events come back through dispatch_ui_events to on_ui_event,
 * which moves the pages, edits the save data or asks for another state. The pages hang on one
 * parent, and showing a page means sliding that parent to the page's negated position. A gamepad
 * steers a highlight from button to button instead of a pointer.
 */
#include "game/states/c_application_state_menu.h"

#include "game/app/c_application.h"
#include "game/app/c_game_globals.h"
#include "game/render/c_renderer_deferred.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_push_text.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/core/mm_globals.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/app/mm_input.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_highlight.h"
#include "engine/ui/mm_ui_element_line.h"
#include "engine/ui/mm_ui_element_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Set once the stick has moved the focus or woken the pad; it must return to the centre before it
// counts again.
bool g_stick_latch = false;
// The press that woke the pad is still held, so its release is to be swallowed.
bool g_pad_a_latch = false;

namespace {

const int STATE_QUIT = 0;
const int STATE_EDITOR = 2;
const int STATE_GAME = 3;

const int PAD_BUTTON_ACTION = 4;
// The two thresholds differ so that a stick wavering around one value cannot trigger repeatedly: a
// push needs a length above 0.5, a return one below about 0.39.
const float STICK_PUSH = 0.25f; // squared length that counts as a push
const float STICK_REST = 0.15f; // squared length that counts as back in the centre
const int MOUSE_LEFT = 0;
const int PRESS = 1;
// Pages within this distance of their place have arrived: what the player
// sees under the pointer is what a press reaches.
const float PAGE_ARRIVED_DISTANCE = 0.1f;

const uint32_t COLOR_WHITE = 0xffffffffu;
const uint32_t COLOR_BLACK = 0xff000000u;
const uint32_t COLOR_LOCKED = 0xc4b4b4b4u;

// The chapter page's two scales derive from this: 0.00144 for its labels and 0.001584 for the act
// headings.
const float LABEL_SCALE = 0.0012f;
// The chapter page's labels are larger than the other pages' so that their
// capitals stand some 12 pixels high in a 720-pixel-high window in every
// language; an act's heading stands a little above its chapters' labels.
const float CHAPTER_LABEL_SCALE = LABEL_SCALE * 1.2f;
const float ACT_HEADING_SCALE = CHAPTER_LABEL_SCALE * 1.1f;
const float CREDIT_GAP = 0.05f; // from the page's centre to the role and to the names
const float CAMERA_Z = -16.0f;
const float CAMERA_NEAR = 14.0f;

// One row of the loading table below: the menu's material member, and the root and path its
// texture is read from. build_ui walks the rows, so a further material of this kind needs only its
// row and a new total in the assertion.
struct textured_material {
    mm_material_basic_color_texture c_application_state_menu::*member;
    uint8_t root;
    const char* file;
};

const textured_material textured_materials[] = {
    {&c_application_state_menu::material_font, mm_file_system::ROOT_SYSTEM, "arial_0.bmp"},
    {&c_application_state_menu::material_large_font, mm_file_system::ROOT_CONTENT, "fonts/large_0.bmp"},
    {&c_application_state_menu::material_ui_1, mm_file_system::ROOT_CONTENT, "ui_1.bmp"},
    {&c_application_state_menu::material_ui_2, mm_file_system::ROOT_CONTENT, "ui_2.bmp"},
    {&c_application_state_menu::material_ui_4, mm_file_system::ROOT_CONTENT, "ui_4.bmp"},
    {&c_application_state_menu::material_star, mm_file_system::ROOT_CONTENT, "icons/star.bmp"},
    {&c_application_state_menu::material_back_arrow, mm_file_system::ROOT_CONTENT, "icons/back_arrow.bmp"},
    {&c_application_state_menu::material_run, mm_file_system::ROOT_CONTENT, "icons/run.bmp"},
    {&c_application_state_menu::material_ear, mm_file_system::ROOT_CONTENT, "icons/ear.bmp"},
    {&c_application_state_menu::material_coins, mm_file_system::ROOT_CONTENT, "icons/coins.bmp"},
    {&c_application_state_menu::material_bin, mm_file_system::ROOT_CONTENT, "icons/bin.bmp"},
    {&c_application_state_menu::material_dot, mm_file_system::ROOT_SYSTEM, "dot.bmp"},
    {&c_application_state_menu::material_cross, mm_file_system::ROOT_CONTENT, "icons/cross.bmp"},
    {&c_application_state_menu::material_glow, mm_file_system::ROOT_CONTENT, "icons/glow.bmp"},
    {&c_application_state_menu::material_cog, mm_file_system::ROOT_CONTENT, "icons/cog.bmp"},
    {&c_application_state_menu::material_fullscreen, mm_file_system::ROOT_CONTENT, "icons/fullscreen.bmp"},
    {&c_application_state_menu::material_windowed, mm_file_system::ROOT_CONTENT, "icons/windowed.bmp"},
    {&c_application_state_menu::material_texture_linear, mm_file_system::ROOT_CONTENT, "icons/texture_linear.bmp"},
    {&c_application_state_menu::material_texture_aniso, mm_file_system::ROOT_CONTENT, "icons/texture_aniso.bmp"},
};
// With the three portraits, the menu's 22 textured materials.
static_assert(sizeof(textured_materials) / sizeof(textured_materials[0]) + 3 == 22, "menu textured materials");

// Indexed by upgrade group, as are material_portraits and the speed and sneak levels, so the order
// here has to match the save fields numbered 0 to 2.
const char* const portrait_files[c_application_state_menu::UPGRADE_GROUPS] = {
    "characters/portraits/brask_d.bmp",
    "characters/portraits/tobel_d.bmp",
    "characters/portraits/lirenne_d.bmp",
};

// The price to leave each level, so filling one row of pips costs 3 + 5 + 7 + 10 = 25 coins.
const int upgrade_prices[c_application_state_menu::UPGRADE_LEVELS] = {3, 5, 7, 10};

struct chapter_place {
    float x;
    float y;
};
// Three columns under the act headings, holding chapters 1 to 3, 4 and 5, and 6 and 7. The index
// is the chapter number less 1 and also sets the button's event, 4 plus the index.
const chapter_place chapter_places[c_application_state_menu::CHAPTER_COUNT] = {
    {-0.8f, 0.25f}, {-0.8f, 0.0f}, {-0.8f, -0.25f}, {0.0f, 0.25f}, {0.0f, 0.0f}, {0.8f, 0.25f}, {0.8f, 0.0f},
};

const char* const chapter_keys[c_application_state_menu::CHAPTER_COUNT] = {
    "LOC_TITLE_CHAPTER1", "LOC_TITLE_CHAPTER2", "LOC_TITLE_CHAPTER3", "LOC_TITLE_CHAPTER4",
    "LOC_TITLE_CHAPTER5", "LOC_TITLE_CHAPTER6", "LOC_TITLE_CHAPTER7",
};

struct credit_entry {
    const char* role_key;
    const char* names;
};

// The people and companies behind the game, in the order the credits run.
const credit_entry role_credits[] = {
    {"LOC_CREDIT_CREATED_BY", "Vanteel Osketh Studio"},
    {"LOC_CREDIT_ARTISTS", "Maren Holt\nIlias Verbeek\nSanna Ruel"},
    {"LOC_CREDIT_LEAD_ANIMATOR", "Tomas Ardell"},
    {"LOC_CREDIT_EXECUTIVE_PRODUCERS", "Hedda Lorne\nPavel Drescu"},
    {"LOC_CREDIT_ARCHITECTURAL_DESIGNER", "Olva Quint"},
    {"LOC_CREDIT_WRITER", "Rhian Casey"},
    {"LOC_CREDIT_WRITING_EDITOR", "Benedek Varo"},
    {"LOC_CREDIT_AUDIO_DESIGNER", "Kit Amberlay"},
    {"LOC_CREDIT_SPECIALIST_PROGRAMMING", "Ansel Morrow\nDita Kovan"},
    {"LOC_CREDIT_VOICE_ACTORS", "Jory Bask\nNell Tobin"},
    {"LOC_CREDIT_VOICE_ACTORS", "Lira Venn\nOswin Hale"},
    {"LOC_CREDIT_VOICE_ACTORS", "Perrin Cole\nSaskia Lund"},
    {"LOC_CREDIT_VOICE_DIRECTOR", "Mira Falken"},
    {"LOC_CREDIT_VOICE_SOUND_ENGINEER", "Gustav Rehn"},
    {"LOC_CREDIT_CASTING_DIRECTOR", "Yara Dunmore"},
    {"LOC_CREDIT_VOICE_PRODUCTION", "Northlight Voices"},
    {"LOC_CREDIT_DESIGN_CONSULTANT", "Elian Forsby"},
    {"LOC_CREDIT_ART_DIRECTION_CONSULTANT", "Ruth Calder"},
    {"LOC_CREDIT_PRODUCTION_ASSISTANT", "Noor Hasselt"},
    {"LOC_CREDIT_LOCALIZATION", "Wordbridge Translations"},
    {"LOC_CREDIT_LOCALIZATION", "Polyglot Studio Nord"},
};
static_assert(sizeof(role_credits) / sizeof(role_credits[0]) == 21, "menu role credits");

const char* const special_thanks[] = {
    "Agathe Morell",  "Bram Teller",    "Cora Lindqvist", "Dario Pesce",   "Eline Vos",
    "Fenna Hart",     "Gideon Marsh",   "Hilde Ostrom",   "Ivo Kastner",   "Jana Brisk",
    "Kasimir Olen",   "Lotte Fairbank", "Milo Sander",    "Nadia Quell",   "Orla Penn",
    "Piet Ravel",     "Quinn Ashdown",  "Rosa Elmhurst",  "Stellan Dray",
};
static_assert(sizeof(special_thanks) / sizeof(special_thanks[0]) == 19, "menu special thanks");

mm_ui_element_composite* new_page(float x, float y)
{
    mm_ui_element_composite* page = new mm_ui_element_composite;
    page->anchor = 4;
    page->x = x;
    page->y = y;
    page->width = 2.0f;
    page->height = 2.0f;
    return page;
}

void set_label_color(mm_context* context, c_ui_element_button_push_text* button, uint32_t colour)
{
    button->label.slots[0].color = colour;
    button->label.set_color(context, colour);
}

void set_quad_color(mm_context* context, mm_quad* quad, uint32_t colour)
{
    quad->set_color(colour);
    context->queue_update(quad->buffer);
}

// A right-to-left layout puts a line's first character rightmost: the names
// (Latin, people and companies) are stored with each line's characters in
// reverse, so that they read forwards on screen as the title does.
mm_string mirror_lines(const char* text)
{
    mm_string mirrored;
    const char* line = text;
    for (;;) {
        // Each line is handled on its own, so ab, newline, cd becomes ba, newline, dc and the
        // lines keep their order.
        const char* end = line;
        while (*end && *end != '\n')
            ++end;
        const char* p = end;
        while (p > line) {
            // Steps back over UTF-8 continuation bytes, whose top two bits are 10, to the byte
            // that starts the character. Its bytes are then appended in their own order; reversing
            // single bytes would break accented letters.
            const char* lead = p - 1;
            while (lead > line && (uint8_t(*lead) & 0xC0) == 0x80)
                --lead;
            mirrored.append(lead, uint32_t(p - lead));
            p = lead;
        }
        if (!*end)
            return mirrored;
        mirrored.push_back('\n');
        line = end + 1;
    }
}

mm_string format_int(int32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    return mm_string(text);
}

} // namespace

// One tick of the credits: phase 0 waits and picks the entry, 1 fades it in, 2 holds it and 3
// fades it out. timer is a wait in phases 0 and 2 but the alpha in the two fades. A fade chosen in
// the first block already takes its first step in the second, within the same tick. The caller
// acts on show_index and alpha only when they are 0 or more.
c_application_state_menu::credits_step c_application_state_menu::step_credits(credits_state* credits, int entry_count)
{
    credits_step step;
    // This also runs during the fades, so after their first tick the steps of 3 below come to 2 up
    // and 4 down per tick.
    if (credits->timer > 0)
        --credits->timer;
    if (credits->timer == 0) {
        if (credits->phase == 0) {
            if (credits->index < entry_count) {
                step.show_index = credits->index;
                credits->phase = 1;
                credits->timer = 0;
            } else {
                // Reached when there are no entries, because phase 3, which advances index, is
                // entered only when another entry follows.
                credits->timer = CREDITS_ALL_SHOWN_TICKS;
            }
        } else if (credits->phase == 2) {
            if (credits->index + 1 < entry_count)
                credits->phase = 3;
            // Set for both outcomes: it is the starting alpha of the fade-out or, for the last
            // entry, a further wait of 255 ticks after which the same test repeats, so that entry
            // stays on screen.
            credits->timer = 255;
        }
    }
    if (credits->phase == 1) {
        // From 3 the alpha climbs to 5, 7 and on to 253; the next tick finds 252 here and ends the
        // fade at a full 255, then holds for 120 ticks.
        if (credits->timer >= 252) {
            step.alpha = 255;
            credits->timer = 120;
            credits->phase = 2;
        } else {
            credits->timer += 3;
            step.alpha = credits->timer & 0xff;
        }
    } else if (credits->phase == 3) {
        // The fade runs 252, 248 and on to 4; the next tick finds 3 here, clears the text and
        // waits 60 ticks before the next entry.
        if (credits->timer <= 3) {
            ++credits->index;
            step.alpha = 0;
            credits->timer = 60;
            credits->phase = 0;
        } else {
            credits->timer -= 3;
            step.alpha = credits->timer;
        }
    }
    return step;
}

// Picks the button that best continues the push from (from_x, from_y): near ones and ones straight
// ahead score higher. Returns an index into buttons, or -1 when none scores above 0; the first of
// equal scores wins.
int c_application_state_menu::pick_focus(const mm_paged_array<mm_ui_button_position*>& buttons,
                                         const mm_ui_element* current, float from_x, float from_y, float x, float y)
{
    // A zero push counts as one to the right, which avoids dividing by 0.
    float length = sqrtf(x * x + y * y);
    float dir_x = 1.0f;
    float dir_y = 0.0f;
    if (length > 0.0f) {
        dir_x = x / length;
        dir_y = y / length;
    }
    int best = -1;
    float best_score = 0.0f;
    for (uint32_t i = 0; i < buttons.count(); ++i) {
        const mm_ui_button_position* button = buttons[i];
        // The focused button itself and those outside the view's height are left out, so the focus
        // does not jump to a page that is off screen above or below.
        if (button->element == current || button->y < -1.0f || button->y > 1.0f)
            continue;
        float offset_x = button->local_x - from_x;
        float offset_y = button->local_y - from_y;
        float d = sqrtf(offset_x * offset_x + offset_y * offset_y);
        // Past 2 the distance factor turns negative, and for a button behind the push the product
        // of two negatives would be a positive score.
        if (d >= 2.0f)
            continue;
        float unit_x = 1.0f;
        float unit_y = 0.0f;
        if (d > 0.0f) {
            unit_x = offset_x / d;
            unit_y = offset_y / d;
        }
        // The direction part is positive only within about 53 degrees of the push, where the
        // cosine exceeds 0.6. Straight ahead, a button 0.4 away scores 0.8 * 0.4 = 0.32 and one
        // 0.8 away 0.6 * 0.4 = 0.24.
        float score = (1.0f - d * 0.5f) * (unit_x * dir_x + unit_y * dir_y - 0.6f);
        if (score > best_score) {
            best_score = score;
            best = int(i);
        }
    }
    return best;
}

// Returns the clip to play when the countdown reaches 0, otherwise -1. The new delay is drawn
// before the clip, as 1800 ticks plus a remainder below 1800.
int c_application_state_menu::step_thunder(int* timer)
{
    if (*timer > 0)
        --*timer;
    if (*timer != 0)
        return -1;
    *timer = mm_rand() % 1800 + 1800;
    return mm_rand() % 4;
}

// 0 stands for nothing to buy: a level below 0, or one that has reached UPGRADE_LEVELS, has no
// price. buy_upgrade and refresh_progress both rely on this.
int c_application_state_menu::upgrade_price(int32_t level)
{
    if (level < 0 || level >= UPGRADE_LEVELS)
        return 0;
    return upgrade_prices[level];
}

c_application_state_menu::c_application_state_menu() = default;

c_application_state_menu::~c_application_state_menu()
{
    delete renderer;
}

void c_application_state_menu::enter(mm_context* context, c_app_data* app_data)
{
    c_save_data& save = app_data->save_data;
    // The table has to be loaded before build_ui, which reads its strings for the labels and
    // credits.
    app_data->local_table.load(&context->file_system, uint32_t(save.lang));
    app_data->track_menu_enter(context);

    music.load(context, "audio/music/jh_music.wav", true);
    music.play(context);

    // build_pages puts the sliding parent at (0, 0) too, so nothing moves on entry and the home
    // page shows first.
    page_target[0] = 0.0f;
    page_target[1] = 0.0f;
    thunder_timer = THUNDER_START_TICKS;
    // Makes the next update run build_saved_controls. The highlight and the home buttons are
    // created there, which is why code that can run earlier tests highlight for null.
    built = false;

    scene.init(context);
    delete renderer;
    renderer = new c_renderer_deferred;
    renderer->init(context);
    scene.load(context, "mnu/scene.xml");

    build_ui(context, app_data);

    // A missing marker is reported by the lookup and leaves the identity.
    mm_transform marker;
    scene.positions.find("camera", marker);
    camera.fov = 1.0f;
    camera.position = marker.position;
    // Only x and y come from the marker; its depth is replaced and its rotation is not used.
    camera.position.z = CAMERA_Z;
    camera.near = CAMERA_NEAR;

    scene.positions.collect_effect_areas();

    const c_scene_light_directional& light = scene.lights.directional;
    // The background is the fog colour at a quarter of the fog's intensity: an intensity of 0.8
    // scales it by 0.2.
    const float fog = light.fog_intensity * 0.25f;
    clear_color[0] = light.fog_color.x * fog;
    clear_color[1] = light.fog_color.y * fog;
    clear_color[2] = light.fog_color.z * fog;
    clear_color[3] = 1.0f;
}

// Programs come first, then materials, fonts and pages, since each step takes pointers to what
// earlier ones made. The materials are members, so their addresses hold while the controls use
// them.
void c_application_state_menu::build_ui(mm_context* context, c_app_data* app_data)
{
    program_color = context->queue_load(new mm_shader_program_color);
    program_color_texture = context->queue_load(new mm_shader_program_color_texture);
    material_color.program = program_color;
    material_color.program_color = program_color;
    for (const textured_material& entry : textured_materials) {
        mm_material_basic_color_texture& material = this->*entry.member;
        material.program = program_color_texture;
        material.program_color_texture = program_color_texture;
        material.texture = context->get_texture(entry.root, mm_string(entry.file));
    }
    for (int i = 0; i < UPGRADE_GROUPS; ++i) {
        material_portraits[i].program = program_color_texture;
        material_portraits[i].program_color_texture = program_color_texture;
        material_portraits[i].texture = context->get_texture(mm_file_system::ROOT_CONTENT, portrait_files[i]);
    }

    const uint32_t lang = uint32_t(app_data->save_data.lang);
    font_arial.load(&context->file_system, &material_font, mm_file_system::ROOT_SYSTEM, "arial.xml");
    font_large.load(&context->file_system, &material_large_font, mm_file_system::ROOT_CONTENT, "fonts/large.fnt");
    font_regular.load(context, program_color_texture, "fonts/font", lang);
    font_bold.load(context, program_color_texture, "fonts/bold", lang);
    font_italic.load(context, program_color_texture, "fonts/italic", lang);
    font_title.load(context, program_color_texture, "fonts/title", lang);

    build_pages(context, app_data);
}

// Lays the pages out on one plane: home in the middle, chapters 2 up, progress 2 down, reset 4
// down, settings 4 to the left. show_page is given the negated place, so the chapters at (0, 2)
// are shown by (0, -2).
void c_application_state_menu::build_pages(mm_context* context, c_app_data* app_data)
{
    pages = new_page(0.0f, 0.0f);
    ui.add_child(pages);
    page_home = new_page(0.0f, 0.0f);
    page_chapters = new_page(0.0f, 2.0f);
    page_progress = new_page(0.0f, -2.0f);
    page_reset = new_page(0.0f, -4.0f);
    // The overlay shares the home page's place but is there for the highlight, which thereby
    // slides with the pages and belongs to no single one.
    page_overlay = new_page(0.0f, 0.0f);
    page_settings = new_page(-4.0f, 0.0f);
    for (mm_ui_element_composite* page :
         {page_home, page_chapters, page_progress, page_reset, page_overlay, page_settings})
        pages->add_child(page);

    const c_local_table& table = app_data->local_table;

    // Language 0 runs right to left, so its title is stored last letter first; the bytes c2 b7 are
    // the UTF-8 middle dot.
    const char* title = app_data->save_data.lang == 0 ? "H T E K S O \xc2\xb7 L E E T N A V"
                                                      : "V A N T E E L \xc2\xb7 O S K E T H";
    page_home->add_child(new mm_ui_element_text(0.0f, 0.2f, 3.0f, 2.0f, context, &font_large, title));

    credit_role_label = new mm_ui_element_text(-CREDIT_GAP, -0.65f, 3.0f, 2.0f, context, &font_bold.font, "");
    credit_names_label = new mm_ui_element_text(CREDIT_GAP, -0.65f, 3.0f, 2.0f, context, &font_regular.font, "");
    for (mm_ui_element_text* label : {credit_role_label, credit_names_label}) {
        label->text.line_spacing = 0.025f;
        label->text.line_height *= 0.6f;
        page_home->add_child(label);
    }
    credit_role_label->text.anchor = 2;
    credit_names_label->text.anchor = 0;
    if (right_to_left) {
        // A right-to-left line starts at its box's right edge, the text's
        // width less its margin past the origin: with the whole width as the
        // margin it starts at the origin. The credits then read from the
        // right: the role ends just right of the centre (update_credits
        // places it by its width) and the names start just left of it.
        for (mm_ui_element_text* label : {credit_role_label, credit_names_label})
            label->text.margin_x = label->text.max_width;
        credit_names_label->x = -CREDIT_GAP;
    }

    page_chapters->add_child(new mm_ui_element_line(-0.4f, 0.275f, -0.4f, -0.275f, 0.0038f, context, &material_dot));
    page_chapters->add_child(new mm_ui_element_line(0.4f, 0.275f, 0.4f, -0.275f, 0.0038f, context, &material_dot));
    chapters_back_button = new c_ui_element_button_push_image(-0.8f, -0.5f, 0.4f, 0.2f, context, &material_back_arrow, 21);
    page_chapters->add_child(chapters_back_button);

    build_progress_page(context, app_data);

    page_reset->add_child(
        new mm_ui_element_text(0.0f, 0.2f, 1.5f, 0.1f, context, &font_bold.font, table.get_text("LOC_MESSAGE_RESET")));
    page_reset->add_child(new c_ui_element_button_push_text(-0.5f, -0.2f, 0.5f, 0.3f, context, &material_dot,
                                                            &font_bold.font, table.get_text("LOC_BUTTON_DELETE"), 0, 27));
    // Cancel sends 24, the event that opens the progress page, since that is the page the reset is
    // reached from.
    reset_cancel_button = new c_ui_element_button_push_text(0.5f, -0.2f, 0.5f, 0.3f, context, &material_dot,
                                                            &font_bold.font, table.get_text("LOC_BUTTON_CANCEL"), 0, 24);
    page_reset->add_child(reset_cancel_button);

    // update replaces these two positions on every call to follow the window's aspect.
    settings_button = new mm_ui_element_button_push(-2.0f, 2.0f, 0.12f, 0.12f, context, &material_cog, &font_arial, "", 0, 11);
    quit_button = new mm_ui_element_button_push(2.0f, 2.0f, 0.12f, 0.12f, context, &material_cross, &font_arial, "", 0, 12);
    pages->add_child(settings_button);
    pages->add_child(quit_button);

    settings_back_button = new c_ui_element_button_push_image(-0.8f, -0.5f, 0.4f, 0.2f, context, &material_back_arrow, 21);
    fullscreen_button = new c_ui_element_button_push_image(-0.8f, 0.5f, 0.12f, 0.12f, context, &material_fullscreen, 34);
    aniso_button = new c_ui_element_button_push_image(-0.8f, 0.2f, 0.12f, 0.12f, context, &material_texture_aniso, 35);
    page_settings->add_child(settings_back_button);
    page_settings->add_child(fullscreen_button);
    page_settings->add_child(aniso_button);

    add_credits(app_data);
}

// Builds three columns, at x -0.8, 0 and 0.8, each with a portrait, a speed row and a sneak row.
// Labels and pips are kept in member arrays because refresh_progress rewrites them; it is called
// last, once all of them exist.
void c_application_state_menu::build_progress_page(mm_context* context, c_app_data* app_data)
{
    for (int i = 0; i < UPGRADE_GROUPS; ++i) {
        const float x0 = 0.8f * float(i) - 0.8f;
        page_progress->add_child(new mm_ui_element_graphic(x0, 0.5f, 0.4f, 0.4f, context, &material_portraits[i]));
        const struct {
            float y;
            mm_material* icon;
            // 28 to 30 buy speed and 31 to 33 buy sneak, group by group, matching the ranges in
            // on_ui_event.
            int event;
            mm_ui_element_text** price;
        } rows[] = {
            {0.23f, &material_run, 28 + i, &speed_price_labels[i]},
            {0.11f, &material_ear, 31 + i, &sneak_price_labels[i]},
        };
        for (const auto& row : rows) {
            page_progress->add_child(new mm_ui_element_graphic(x0 - 0.27f, row.y, 0.1f, 0.1f, context, row.icon));
            c_ui_element_button_push_image* purchase
                = new c_ui_element_button_push_image(x0 + 0.225f, row.y, 0.25f, 0.1f, context, &material_color, row.event);
            purchase->normal_color = COLOR_BLACK;
            set_quad_color(context, &purchase->quad, COLOR_BLACK);
            page_progress->add_child(purchase);
            page_progress->add_child(new mm_ui_element_graphic(x0 + 0.15f, row.y, 0.1f, 0.1f, context, &material_coins));
            *row.price = new mm_ui_element_text(x0 + 0.275f, row.y, 0.2f, 0.1f, context, &font_bold.font, "");
            page_progress->add_child(*row.price);
        }
        for (int j = 0; j < UPGRADE_LEVELS; ++j) {
            const float x = x0 - 0.17f + 0.075f * float(j);
            speed_pips[i][j] = new mm_ui_element_graphic(x, 0.23f, 0.05f, 0.1f, context, &material_color);
            page_progress->add_child(speed_pips[i][j]);
        }
        for (int j = 0; j < UPGRADE_LEVELS; ++j) {
            const float x = x0 - 0.17f + 0.075f * float(j);
            sneak_pips[i][j] = new mm_ui_element_graphic(x, 0.11f, 0.05f, 0.1f, context, &material_color);
            page_progress->add_child(sneak_pips[i][j]);
        }
    }
    page_progress->add_child(new mm_ui_element_graphic(-0.1f, -0.5f, 0.15f, 0.15f, context, &material_coins));
    coins_label = new mm_ui_element_text(0.1f, -0.485f, 0.2f, 0.1f, context, &font_bold.font, "");
    page_progress->add_child(coins_label);
    progress_back_button = new c_ui_element_button_push_image(-0.8f, -0.5f, 0.4f, 0.2f, context, &material_back_arrow, 25);
    page_progress->add_child(progress_back_button);
    page_progress->add_child(new c_ui_element_button_push_image(0.8f, -0.5f, 0.15f, 0.15f, context, &material_bin, 26));
    refresh_progress(context, app_data);
}

// Entries run in the order added: 21 roles, 19 thanks and the opening credit again, 41 in all.
// That last one is the entry that stays on screen.
void c_application_state_menu::add_credits(c_app_data* app_data)
{
    for (const credit_entry& entry : role_credits)
        add_credit(app_data, entry.role_key, entry.names);
    add_special_thanks(app_data, special_thanks, int(sizeof(special_thanks) / sizeof(special_thanks[0])));
    add_credit(app_data, "LOC_CREDIT_CREATED_BY", role_credits[0].names);
}

// Titles and names are two parallel lists, matched by index in update_credits, so both get exactly
// one entry per credit.
void c_application_state_menu::add_credit(c_app_data* app_data, const char* role_key, const char* names)
{
    *credit_titles.add() = app_data->local_table.get_text(role_key);
    *credit_names.add() = app_data->save_data.lang == 0 ? mirror_lines(names) : mm_string(names);
}

void c_application_state_menu::add_special_thanks(c_app_data* app_data, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        add_credit(app_data, "LOC_CREDIT_SPECIAL_THANKS", names[i]);
}

// Adds what depends on the save data: which home buttons exist and which chapters are open. It
// runs in the first update, before events are dispatched, and hangs its controls on the pages
// build_pages made.
void c_application_state_menu::build_saved_controls(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;
    const c_local_table& table = app_data->local_table;
    mm_font* bold = &font_bold.font;

    // Play and Resume send the same event 23: what starts depends on the save data, which that
    // event leaves as it is. The home page leads to the chapters and the progress page only once
    // there is some progress.
    if (save.completed_levels == 0 && save.current_checkpoint == 0) {
        home_focus_button = page_home->add_child(new c_ui_element_button_push_text(
            0.0f, -0.5f, 0.5f, 0.3f, context, &material_dot, bold, table.get_text("LOC_BUTTON_PLAY"), 0, 23));
    } else {
        page_home->add_child(new c_ui_element_button_push_text(-0.8f, -0.5f, 0.5f, 0.3f, context, &material_dot, bold,
                                                               table.get_text("LOC_BUTTON_CHAPTERS"), 0, 22));
        home_focus_button = page_home->add_child(new c_ui_element_button_push_text(
            0.0f, -0.5f, 0.5f, 0.3f, context, &material_dot, bold, table.get_text("LOC_BUTTON_RESUME"), 0, 23));
        page_home->add_child(new c_ui_element_button_push_text(0.8f, -0.5f, 0.5f, 0.3f, context, &material_dot, bold,
                                                               table.get_text("LOC_BUTTON_PROGRESS"), 0, 24));
    }

    refresh_progress(context, app_data);

    const char* const act_keys[] = {"LOC_TITLE_ACT1", "LOC_TITLE_ACT2", "LOC_TITLE_ACT3"};
    for (int i = 0; i < 3; ++i) {
        mm_ui_element_text* act
            = new mm_ui_element_text(0.8f * float(i) - 0.8f, 0.5f, 10.0f, 10.0f, context, bold, "");
        act->text.slots[0].scale = ACT_HEADING_SCALE;
        act->set_text(context, table.get_text(act_keys[i]));
        page_chapters->add_child(act);
    }

    for (int n = 0; n < CHAPTER_COUNT; ++n) {
        c_ui_element_button_push_text* button
            = new c_ui_element_button_push_text(chapter_places[n].x, chapter_places[n].y, 0.5f, 0.2f, context,
                                                &material_dot, bold, table.get_text(chapter_keys[n]), 0, 4 + n,
                                                CHAPTER_LABEL_SCALE);
        chapter_buttons[n] = button;
        page_chapters->add_child(button);
        const int chapter = n + 1;
        if (chapter == 1)
            continue;
        // Chapter 4, for example, opens once completed_levels is 3 or more.
        const bool open = save.completed_levels >= chapter - 1;
        if (!open) {
            button->enabled = false;
            button->available = true;
            set_label_color(context, button, COLOR_LOCKED);
        } else if (chapter >= 4) {
            button->enabled = true;
            button->available = true;
            set_label_color(context, button, COLOR_WHITE);
        }
    }

    // Created after the home buttons because it starts on home_focus_button; it stays hidden until
    // a gamepad has been used.
    highlight = new mm_ui_element_highlight(0.3f, 0.2f, home_focus_button, context, &material_glow);
    highlight->visible = g_gamepad_used;
    page_overlay->add_child(highlight);

    // build_pages gave both buttons a fixed icon; this brings them into line with the current
    // settings.
    fullscreen_button->quad.material = context->graphics_settings.fullscreen ? &material_fullscreen : &material_windowed;
    aniso_button->quad.material = aniso ? &material_texture_aniso : &material_texture_linear;
    mm_graphics_settings::save(&context->graphics_settings, &context->file_system);
}

// Brings prices, pips and the coin count into line with the save data, which it only reads, so it
// can be run after each change. The labels and pips must exist already.
void c_application_state_menu::refresh_progress(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;
    const int32_t speed[UPGRADE_GROUPS] = {save.upg_speed_0, save.upg_speed_1, save.upg_speed_2};
    const int32_t sneak[UPGRADE_GROUPS] = {save.upg_sneak_0, save.upg_sneak_1, save.upg_sneak_2};
    for (int i = 0; i < UPGRADE_GROUPS; ++i) {
        const int speed_price = upgrade_price(speed[i]);
        const int sneak_price = upgrade_price(sneak[i]);
        // A full row has price 0 and shows an empty label rather than a 0.
        speed_price_labels[i]->set_text(context, speed_price ? format_int(speed_price) : mm_string(""));
        sneak_price_labels[i]->set_text(context, sneak_price ? format_int(sneak_price) : mm_string(""));
        for (int j = 0; j < UPGRADE_LEVELS; ++j) {
            set_quad_color(context, &speed_pips[i][j]->quad, j < speed[i] ? COLOR_WHITE : COLOR_BLACK);
            set_quad_color(context, &sneak_pips[i][j]->quad, j < sneak[i] ? COLOR_WHITE : COLOR_BLACK);
        }
    }
    coins_label->set_text(context, format_int(save.coins_unspent));
}

// The shared step behind both kinds of upgrade; level points into the save data. Too few coins or
// a full row changes nothing. With 8 coins at level 1, the price of 5 leaves 3 coins and level 2.
// Nothing is written to disk here: that happens when event 25 leaves the progress page.
void c_application_state_menu::buy_upgrade(mm_context* context, c_app_data* app_data, int32_t* level)
{
    const int price = upgrade_price(*level);
    if (!price || app_data->save_data.coins_unspent < price)
        return;
    app_data->save_data.coins_unspent -= price;
    ++*level;
    refresh_progress(context, app_data);
}

void c_application_state_menu::buy_speed_upgrade(mm_context* context, c_app_data* app_data, int group)
{
    c_save_data& save = app_data->save_data;
    int32_t* levels[UPGRADE_GROUPS] = {&save.upg_speed_0, &save.upg_speed_1, &save.upg_speed_2};
    if (group >= 0 && group < UPGRADE_GROUPS)
        buy_upgrade(context, app_data, levels[group]);
}

void c_application_state_menu::buy_sneak_upgrade(mm_context* context, c_app_data* app_data, int group)
{
    c_save_data& save = app_data->save_data;
    int32_t* levels[UPGRADE_GROUPS] = {&save.upg_sneak_0, &save.upg_sneak_1, &save.upg_sneak_2};
    if (group >= 0 && group < UPGRADE_GROUPS)
        buy_upgrade(context, app_data, levels[group]);
}

// Clears the save data but carries uuid and install_time across, copied out first because reset
// works on the record that holds them. The result is not written here: the player is taken to the
// progress page, whose back button saves.
void c_application_state_menu::reset_progress(mm_context* context, c_app_data* app_data)
{
    c_save_data& save = app_data->save_data;
    const mm_string uuid = save.uuid;
    const int64_t install_time = save.install_time;
    save.reset();
    save.uuid = uuid;
    save.install_time = install_time;
    show_page(0.0f, 2.0f, progress_back_button);
    refresh_progress(context, app_data);
}

void c_application_state_menu::set_fullscreen(mm_context* context, bool value)
{
    context->graphics_settings.fullscreen = value;
    fullscreen_button->quad.material = value ? &material_fullscreen : &material_windowed;
    mm_graphics_settings::save(&context->graphics_settings, &context->file_system);
}

void c_application_state_menu::set_anisotropic_filtering(mm_context* context, bool value)
{
    aniso = value;
    aniso_button->quad.material = value ? &material_texture_aniso : &material_texture_linear;
    mm_graphics_settings::save(&context->graphics_settings, &context->file_system);
}

// Sets where update slides the pages to, and gives the highlight its new focus at once. Before
// build_saved_controls has run there is no highlight, and only the target changes.
void c_application_state_menu::show_page(float target_x, float target_y, mm_ui_element* focus)
{
    page_target[0] = target_x;
    page_target[1] = target_y;
    if (!highlight)
        return;
    mm_owning_paged_array<mm_ui_button_position> buttons;
    ui.collect_buttons(&buttons, pages);
    highlight->move_to(focus, &buttons);
}

void c_application_state_menu::move_focus(float x, float y)
{
    if (!highlight)
        return;
    mm_owning_paged_array<mm_ui_button_position> buttons;
    ui.collect_buttons(&buttons, pages);
    const int best = pick_focus(buttons, highlight->target, highlight->x, highlight->y, x, y);
    if (best < 0)
        return;
    // Target and position change together: pick_focus measures the next move from this position
    // and leaves this target out.
    highlight->target = buttons[uint32_t(best)]->element;
    highlight->x = buttons[uint32_t(best)]->local_x;
    highlight->y = buttons[uint32_t(best)]->local_y;
}

// The ids are the ones the buttons were built with, apart from 1, which on_key adds. Leaving the
// menu takes both next_state_id and change_state.
void c_application_state_menu::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    // The first request to leave stands: clicks queued behind it neither
    // change the chapter being started nor move the pages under the loading
    // frame.
    if (app_data->change_state)
        return;
    c_save_data& save = app_data->save_data;
    if (event_id >= 4 && event_id <= 10) {
        // A chapter chosen by hand drops the old checkpoint; event 23 leaves the checkpoint and
        // the level alone and so resumes.
        save.clear_checkpoint();
        save.current_level = event_id - 3;
        app_data->next_state_id = STATE_GAME;
        app_data->change_state = true;
        return;
    }
    if (event_id >= 28 && event_id <= 30) {
        buy_speed_upgrade(context, app_data, event_id - 28);
        return;
    }
    if (event_id >= 31 && event_id <= 33) {
        buy_sneak_upgrade(context, app_data, event_id - 31);
        return;
    }
    switch (event_id) {
    case 1:
        app_data->next_state_id = STATE_EDITOR;
        app_data->change_state = true;
        break;
    case 11:
        show_page(4.0f, 0.0f, settings_back_button);
        break;
    case 12:
        app_data->next_state_id = STATE_QUIT;
        app_data->change_state = true;
        break;
    // Shared by the back arrows of the chapter and settings pages; the progress page has its own
    // event 25 because purchases and a reset have to be saved on the way out.
    case 21:
        show_page(0.0f, 0.0f, home_focus_button);
        break;
    case 22:
        show_page(0.0f, -2.0f, chapters_back_button);
        break;
    case 23:
        printf("fps: %d\n", g_frames_per_second);
        app_data->next_state_id = STATE_GAME;
        app_data->change_state = true;
        break;
    case 24:
        show_page(0.0f, 2.0f, progress_back_button);
        break;
    case 25:
        show_page(0.0f, 0.0f, home_focus_button);
        save.save(context);
        break;
    case 26:
        show_page(0.0f, 4.0f, reset_cancel_button);
        break;
    case 27:
        reset_progress(context, app_data);
        break;
    case 34:
        set_fullscreen(context, !context->graphics_settings.fullscreen);
        break;
    case 35:
        set_anisotropic_filtering(context, !aniso);
        break;
    default:
        break;
    }
}

void c_application_state_menu::update_credits(mm_context* context)
{
    const credits_step step = step_credits(&credits, int(credit_titles.count()));
    if (step.show_index >= 0) {
        credit_role_label->set_text(context, credit_titles[uint32_t(step.show_index)]);
        credit_names_label->set_text(context, credit_names[uint32_t(step.show_index)]);
        // The width is that of the text just set, so this has to follow set_text: a role 0.4 wide
        // goes to x 0.45 and runs left to 0.05.
        if (right_to_left)
            credit_role_label->x = CREDIT_GAP + credit_role_label->text.width;
    }
    if (step.alpha >= 0) {
        credit_role_label->text.set_alpha(context, uint8_t(step.alpha));
        credit_names_label->text.set_alpha(context, uint8_t(step.alpha));
    }
}

void c_application_state_menu::update(mm_context* context, c_app_data* app_data)
{
    if (!built) {
        build_saved_controls(context, app_data);
        built = true;
    }
    // Events go before the slide below, so that a page chosen in this tick starts to move in the
    // same tick.
    dispatch_ui_events(context, app_data, &ui);
    scene.update(context, app_data, true);
    update_credits(context);

    pages->x = slide_toward(pages->x, page_target[0]);
    pages->y = slide_toward(pages->y, page_target[1]);

    const int thunder = step_thunder(&thunder_timer);
    if (thunder >= 0) {
        scene.audio.thunder[thunder].play(context);
        scene.lights.flash_countdown = 10;
    }

    if (renderer)
        renderer->update(context);

    g_force_forward_render = use_forward_renderer(g_frames_per_second, app_data->save_data.force_forward_render);

    // With an aspect of 1.78 the two buttons stand at x -1.58 and 1.58, 0.2 from the sides of the
    // view. They are children of pages, so they slide away with the home page.
    settings_button->x = 0.2f - context->aspect;
    settings_button->y = 0.8f;
    quit_button->x = context->aspect - 0.2f;
    quit_button->y = 0.8f;

    highlight->pulse(context);
}

void c_application_state_menu::render(mm_context* context, c_app_data* app_data)
{
    if (context->current_camera != &camera) {
        camera.update(context->aspect);
        context->current_camera = &camera;
        // The material still bound holds the previous camera's matrices; forgetting it makes the
        // next bind upload this camera's.
        context->current_material = nullptr;
    }
    mm_gl().clear_color(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
    if (renderer)
        renderer->render(context, &scene, &camera, true);
    ui.draw(context);
}

void c_application_state_menu::exit(mm_context* context, c_app_data* app_data)
{
    app_data->track_menu_exit(context);
    music.instance.release();
}

void c_application_state_menu::on_key(mm_context* context, c_app_data* app_data, int key, int action)
{
    // The key does not switch states itself but queues event 1, so the request passes the same
    // change_state test as a click. Its release is consumed too and does not reach the UI.
    if (key == KEY_EDITOR) {
        if (action == 1)
            ui.events.add(1);
        return;
    }
    ui.on_key(context, &ui.events, key, action);
}

void c_application_state_menu::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                             int x, int y)
{
    ui.on_cursor_move(context, dx, dy, x, y);
}

void c_application_state_menu::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                               int x, int y)
{
    // While the pages slide, a press would reach whatever control is passing
    // under the pointer (the chapter page's back arrow arrives where the home
    // page's chapters button stood); releases still end earlier presses.
    if (button != MOUSE_LEFT || (action == PRESS && !pages_arrived()))
        return;
    ui.on_mouse_button(context, action, x, y);
}

bool c_application_state_menu::pages_arrived() const
{
    return std::fabs(pages->x - page_target[0]) <= PAGE_ARRIVED_DISTANCE &&
           std::fabs(pages->y - page_target[1]) <= PAGE_ARRIVED_DISTANCE;
}

void c_application_state_menu::on_char(mm_context* context, c_app_data* app_data, unsigned char character)
{
    ui.on_char(context, &ui.events, character);
}

// Turns stick pushes into single focus steps. The push that wakes the pad only switches the menu
// to gamepad use and shows the highlight; it is latched so that it does not also move the focus.
void c_application_state_menu::on_gamepad(mm_context* context, c_app_data* app_data, const mm_gamepad_state* gamepad)
{
    if (gamepad->axis_count < 2)
        return;
    const float x = gamepad->axes[0];
    const float y = gamepad->axes[1];
    const float length_squared = x * x + y * y;
    if (!g_gamepad_used) {
        if (length_squared <= STICK_PUSH)
            return;
        g_gamepad_used = true;
        if (highlight)
            highlight->visible = true;
        g_stick_latch = true;
    }
    // Between the two thresholds the latch keeps its state, so a held or wavering stick gives one
    // step per push.
    if (g_stick_latch) {
        if (length_squared < STICK_REST)
            g_stick_latch = false;
    } else if (length_squared > STICK_PUSH) {
        g_stick_latch = true;
        move_focus(x, y);
    }
}

// Button 4 presses the focused control, and 0 to 3 move the focus left, up, right and down. Before
// the pad has been used only a press of button 4 counts, and it just shows the highlight.
void c_application_state_menu::on_gamepad_button(mm_context* context, c_app_data* app_data, int button, int action)
{
    if (!g_gamepad_used) {
        if (button != PAD_BUTTON_ACTION || action != 1)
            return;
        g_gamepad_used = true;
        g_pad_a_latch = true;
        if (highlight)
            highlight->visible = true;
        return;
    }
    // Swallows the release that belongs to the waking press; without this the focused control
    // would get a release with no press before it.
    if (action == 0 && g_pad_a_latch) {
        g_pad_a_latch = false;
        return;
    }
    if (button == PAD_BUTTON_ACTION) {
        if (!highlight || !highlight->target)
            return;
        if (action == 1)
            highlight->target->gamepad_press(context, &ui.events);
        else if (action == 0)
            highlight->target->gamepad_release(context, &ui.events);
        return;
    }
    if (action != 1)
        return;
    static const float directions[4][2] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}};
    if (button >= 0 && button < 4)
        move_focus(directions[button][0], directions[button][1]);
}
