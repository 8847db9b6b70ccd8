/*
 * Lets the player pick a language by clicking a flag. enter sets up the materials before the
 * buttons that point at them, the input handlers pass keys, clicks and movement to the UI, and
 * update hands the resulting events to on_ui_event. That method records the choice and requests
 * the next state.
 */
#include "game/states/c_application_state_lang.h"

#include "game/ui/c_ui_element_button_push_image.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_globals.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"

#include <algorithm>
#include <utility>

// pt, jp, ko and zh are the flags' own names, not the table's codes.
const char* const c_application_state_lang::flag_files[LANGUAGE_COUNT] = {
    "icons/lang_ar.bmp", "icons/lang_pt.bmp", "icons/lang_en.bmp", "icons/lang_fr.bmp", "icons/lang_de.bmp",
    "icons/lang_it.bmp", "icons/lang_jp.bmp", "icons/lang_ko.bmp", "icons/lang_ru.bmp", "icons/lang_zh.bmp",
    "icons/lang_tw.bmp", "icons/lang_es.bmp", "icons/lang_tr.bmp",
};

namespace {

const int LANGUAGE_ENGLISH = 2;
const int LANGUAGE_TURKISH = 12;
const int MENU_STATE_ID = 1;

} // namespace

void c_application_state_lang::enter(mm_context* context, c_app_data* app_data)
{
    program = context->queue_load(new mm_shader_program_color_texture);
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
        // program and program_color_texture are separate fields for the same object, and both have
        // to be set.
        flag_materials[i].program = program;
        flag_materials[i].program_color_texture = program;
        flag_materials[i].texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(flag_files[i]));
    }

    panel = new mm_ui_element_composite;
    panel->anchor = 4;
    panel->x = 0.0f;
    panel->y = 0.0f;
    panel->width = 2.0f;
    panel->height = 2.0f;
    panel->visible = true;
    ui.add_child(panel);

    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
        // Columns stand at -0.9, -0.3, 0.3 and 0.9 and rows at -0.6, -0.2, 0.2 and 0.6; index 12
        // falls alone in the last row at (-0.9, 0.6).
        const float x = float(i % 4) * 0.6f - 0.9f;
        const float y = float(i / 4) * 0.4f - 0.6f;
        flag_buttons[i] = new c_ui_element_button_push_image(x, y, 0.4f, 0.2f, context, &flag_materials[i], i + 1);
        panel->add_child(flag_buttons[i]);
    }
    // Only the places change hands: index 2 keeps its material and its event 3, so the language a
    // click chooses is unaffected.
    std::swap(flag_buttons[LANGUAGE_ENGLISH]->x, flag_buttons[LANGUAGE_TURKISH]->x);
    std::swap(flag_buttons[LANGUAGE_ENGLISH]->y, flag_buttons[LANGUAGE_TURKISH]->y);
}

void c_application_state_lang::update(mm_context* context, c_app_data* app_data)
{
    dispatch_ui_events(context, app_data, &ui);
}

void c_application_state_lang::render(mm_context* context, c_app_data* app_data)
{
    ui.draw(context);
}

void c_application_state_lang::on_key(mm_context* context, c_app_data* app_data, int key, int action)
{
    ui.on_key(context, &ui.events, key, action);
}

void c_application_state_lang::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                             int x, int y)
{
    ui.on_cursor_move(context, dx, dy, x, y);
}

void c_application_state_lang::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                               int x, int y)
{
    if (button == 0)
        ui.on_mouse_button(context, action, x, y);
}

void c_application_state_lang::on_char(mm_context* context, c_app_data* app_data, unsigned char character)
{
    ui.on_char(context, &ui.events, character);
}

void c_application_state_lang::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id < 1 || event_id > LANGUAGE_COUNT)
        return;
    c_save_data& save = app_data->save_data;
    // Event 3 gives language 2. The index has to be stored before the switch, because the menu
    // loads its text table from save.lang when entered.
    save.lang = event_id - 1;
    save.is_lang_set = true;
    app_data->next_state_id = MENU_STATE_ID;
    app_data->change_state = true;
    // Index 0 is the one language laid out from right to left; the menu reads this flag while
    // building its pages.
    right_to_left = save.lang == 0;
    // Written now, so that a run ended early still remembers the choice.
    save.save(context);
}
