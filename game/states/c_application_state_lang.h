// c_application_state_lang: the language choice shown at the first start:
// thirteen flag buttons, one per language of the localisation tables, in
// their index order. A click stores the language in the saved record,
// writes data.xml and asks for the main menu.
//
// The flags stand on a grid of four columns from (-0.9, -0.6), 0.6 apart
// across and 0.4 up, with English and Turkish swapped so that English
// stands alone on the top row. Event i + 1 chooses language i.
//
// The UI root owns the panel and the buttons; the materials are members;
// the shader program and the flag textures belong to the context's queues
// from enter on and are released by the state switch. Constructing the
// state makes no GL call. Main thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "engine/app/mm_application_state.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/ui/mm_ui.h"

class c_ui_element_button_push_image;
class mm_shader_program_color_texture;
class mm_ui_element_composite;

class c_application_state_lang : public mm_application_state<c_app_data> {
public:
    static const int LANGUAGE_COUNT = int(c_local_table::LANGUAGE_COUNT);
    // The flag image of each language index, below the content root.
    static const char* const flag_files[LANGUAGE_COUNT];

    void enter(mm_context* context, c_app_data* app_data) override;
    void update(mm_context* context, c_app_data* app_data) override;
    void render(mm_context* context, c_app_data* app_data) override;
    void on_key(mm_context* context, c_app_data* app_data, int key, int action) override;
    // x, y in window pixels; the cursor's y is not turned upwards here.
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x,
                       int y) override;
    // The left button only.
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x,
                         int y) override;
    void on_char(mm_context* context, c_app_data* app_data, unsigned char character) override;
    // Ids 1..13 choose language id - 1; any other id does nothing.
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;

    mm_ui ui;
    mm_ui_element_composite* panel = nullptr;
    mm_shader_program_color_texture* program = nullptr;
    mm_material_basic_color_texture flag_materials[LANGUAGE_COUNT];
    c_ui_element_button_push_image* flag_buttons[LANGUAGE_COUNT] = {};
};
