// c_editor_substate_position: the "position" page. Edits the scene's named
// places that chapter scripts look up: markers, linear areas (an inner and
// an outer box) and horizontal areas (one box). Creates them under the name
// typed in the panel, picks, moves, resizes, duplicates and removes them,
// and shows the selected one's name.
//
// Tools are toggles without a group. A short click (see
// c_editor_conventions) runs the three creations, select and remove, in
// that order; motions while the button is held move or resize the selected
// place. A marker needs a name no marker has; areas need only a name.
//
// The scene owns the places; the page holds at most one of its three
// selections, emptied when the scene is cleared. Controls belong to the UI
// root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"
#include "engine/core/mm_string.h"

class c_scene_position_horizontal_area;
class c_scene_position_linear_area;
class c_scene_position_marker;

class c_editor_substate_position : public c_editor_substate {
public:
    enum : int {
        EVENT_DUPLICATE = 66,
    };

    explicit c_editor_substate_position(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    // The selection's name, or "no selection".
    void refresh_panel(mm_context* context) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    // The place nearest the segment becomes the only selection; on equal
    // distances a marker wins over a linear area, and that over a
    // horizontal area. Without places every selection is emptied.
    void pick(const mm_segment& segment);

    mm_ui_element_editbox* name_box = nullptr;
    mm_ui_element_button_toggle* select_tool = nullptr;
    mm_ui_element_button_toggle* create_position = nullptr;
    mm_ui_element_button_toggle* create_linear = nullptr;
    mm_ui_element_button_toggle* create_horizontal = nullptr;
    mm_ui_element_button_toggle* remove_tool = nullptr;
    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* move_z = nullptr;
    mm_ui_element_button_toggle* resize_tool = nullptr;
    mm_ui_element_button_toggle* resize_inner = nullptr;
    mm_ui_element_button_push* duplicate = nullptr;
    mm_ui_element_text* selection_text = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_position_marker* selected_marker = nullptr;
    c_scene_position_linear_area* selected_linear_area = nullptr;
    c_scene_position_horizontal_area* selected_horizontal_area = nullptr;
    // What selection_text shows, so that it is laid out again only on a
    // change.
    mm_string shown_selection;

private:
    void on_click(mm_context* context, int x, int y);
    // A new marker of the typed name at position, selected; nothing when the
    // name is empty or a marker has it.
    void add_marker_at(const mm_vec3& position);
    void select_only(c_scene_position_marker* marker, c_scene_position_linear_area* linear_area,
                     c_scene_position_horizontal_area* horizontal_area);
};
