// c_editor_substate_smoke: the "smoke" page. Places the scene's scrolling
// smoke sheets: creates one from a BMP texture under the cursor, picks,
// moves, sizes and removes sheets and sets their scroll speed.
//
// Tools are toggles without a group. A short click (see
// c_editor_conventions) runs create, select and remove, in that order; a
// motion while the button is held applies one of move xy, move z and
// resize, in that order of precedence. "set speed" is a toggle that applies
// the typed speed when it is switched off, so every second click applies it.
//
// The scene owns the sheets; the page holds a plain pointer, emptied when
// the scene is cleared. Controls belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"

class c_scene_smoke_effect;

class c_editor_substate_smoke : public c_editor_substate {
public:
    enum : int {
        EVENT_SET_SPEED = 64,
    };
    static constexpr float NEW_WIDTH = 1.0f;
    static constexpr float NEW_HEIGHT = 1.0f;
    static constexpr float NEW_SCROLL_SPEED = 0.01f;

    explicit c_editor_substate_smoke(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    mm_ui_element_editbox* file_name = nullptr;
    mm_ui_element_button_toggle* select_tool = nullptr;
    mm_ui_element_button_toggle* create_tool = nullptr;
    mm_ui_element_button_toggle* remove_tool = nullptr;
    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* move_z = nullptr;
    mm_ui_element_button_toggle* resize_tool = nullptr;
    mm_ui_element_editbox* speed_box = nullptr;
    mm_ui_element_button_toggle* set_speed = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_smoke_effect* selected_effect = nullptr;

private:
    void on_click(mm_context* context, int x, int y);
    void create_effect(mm_context* context, const mm_vec3& ground);
};
