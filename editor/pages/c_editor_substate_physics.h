// c_editor_substate_physics: the editor's physics page: creates, duplicates
// and removes the scene's physics boxes and reshapes the selected one by
// dragging with the left button, in whole steps from the press point.
//
// Tools (one radio group, each on while its key is held or after a click):
// "min xy" (Q) and "max xy" (W) move the box's low or high x and y faces in
// the box's own frame, keeping the opposite face in place; "min z" (A) and
// "max z" (S) do so for z from the vertical drag; "resize x/y/z" (E, R, T)
// grow both faces; "rotate" (Y) turns the box about z by 0.003 radians per
// pixel of dx + dy; "move xy" (Z) moves it. No half size goes below the step.
// Every edit refits the box's body at once, so the world's ray tests and
// debug drawing show the current shape. A press and release with less than
// 16 pixels of motion between them selects the box under the cursor, or
// none.
//
// selected points into the scene's box list; it is emptied on remove and
// when the scene is cleared. Owns the radio group's array; the controls
// belong to the UI root, the boxes to the scene. Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"
#include "engine/math/mm_vec3.h"

class c_scene_physics_box;

class c_editor_substate_physics : public c_editor_substate {
public:
    enum : int {
        EVENT_CREATE = 16,
        EVENT_STEP_DOWN = 17,
        EVENT_STEP_UP = 18,
        EVENT_REMOVE = 19,
        EVENT_DUPLICATE = 20,
        CLICK_DISTANCE = 16, // pixels of motion below which a release selects
    };
    static constexpr float ROTATE_PER_PIXEL = 0.003f; // radians
    static constexpr float DUPLICATE_OFFSET = 1.0f; // along x

    explicit c_editor_substate_physics(c_editor_view* editor_view) : c_editor_substate(editor_view) {}
    ~c_editor_substate_physics();

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    mm_ui_element_button_push* create_button = nullptr;
    mm_paged_array<mm_ui_element_button_toggle*> tools;
    mm_ui_element_button_toggle* min_xy_toggle = nullptr;
    mm_ui_element_button_toggle* min_z_toggle = nullptr;
    mm_ui_element_button_toggle* max_xy_toggle = nullptr;
    mm_ui_element_button_toggle* max_z_toggle = nullptr;
    mm_ui_element_button_toggle* rotate_toggle = nullptr;
    mm_ui_element_button_toggle* resize_x_toggle = nullptr;
    mm_ui_element_button_toggle* resize_y_toggle = nullptr;
    mm_ui_element_button_toggle* resize_z_toggle = nullptr;
    mm_ui_element_button_toggle* move_xy_toggle = nullptr;
    mm_ui_element_text* step_label = nullptr;
    mm_ui_element_button_push* step_down_button = nullptr;
    mm_ui_element_button_push* step_up_button = nullptr;
    mm_ui_element_button_push* remove_button = nullptr;
    mm_ui_element_button_push* duplicate_button = nullptr;

    bool dragging = false;
    int drag_distance = 0; // pixels since the last left press
    float step = 1.0f;
    mm_vec3 press_point = {0.0f, 0.0f, 0.0f};
    int step_counts[3] = {0, 0, 0};
    c_scene_physics_box* selected = nullptr;

private:
    // The selected box's body rebuilt from its record.
    void refit();
    // The drag's step s applied by the tool that is on.
    void apply_tool(const mm_vec3& s, int dx, int dy);
};
