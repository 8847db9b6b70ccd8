// c_editor_substate_anim: the "anim" page. Places the scene's animated
// props: creates one from a model file under the cursor, picks, moves,
// scales and removes props, sets their playback speed and flips them.
//
// Tools are toggles without a group. A short click (see
// c_editor_conventions) runs create, select and remove, in that order; a
// motion while the button is held applies one of move xy, move z and
// resize, in that order of precedence. Resizing loads the model again at
// the new scale, which restarts its clip.
//
// The scene owns the props; the page holds a plain pointer, emptied when
// the scene is cleared. Controls belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"

#include <cstdint>

class c_scene_anim_object;

class c_editor_substate_anim : public c_editor_substate {
public:
    enum : int {
        EVENT_SET_SPEED = 64,
        EVENT_FLIP = 65,
    };
    // Clip time units per world step.
    static const uint16_t NEW_SPEED = 256;
    static constexpr float NEW_SCALE = 0.001f;
    // Scale factor gained per unit of ground delta along x.
    static constexpr float SCALE_PER_UNIT = 0.01f;

    explicit c_editor_substate_anim(c_editor_view* editor_view);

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
    mm_ui_element_button_push* set_speed = nullptr;
    mm_ui_element_button_push* flip_button = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_anim_object* selected_anim = nullptr;

private:
    void on_click(mm_context* context, int x, int y);
    void create_anim(mm_context* context, const mm_vec3& ground);
};
