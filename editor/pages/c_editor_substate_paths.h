// c_editor_substate_paths: the "paths" page. Places, moves, links, unlinks,
// names and removes the path network's nodes and cover points, paints the
// surface material of links and repairs the network.
//
// A left press acts with the first tool that applies (create, link, unlink,
// move xy, material), otherwise it picks; motions while the button is down
// move the selection in whole steps from the snapped press point: `step` on
// x and z, STEP_Y on y. The seven tool toggles are independent: several may
// be on at once, and the page reads their state instead of their events.
//
// The network owns every node and cover point; the page holds at most one
// of selected_node and selected_cover, emptied when the scene is cleared and
// when a repair deletes the selected node. Controls belong to the UI root.
// Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec3.h"

class mm_ui_element_button_push;
class mm_ui_element_button_toggle;
class mm_ui_element_editbox;
class mm_ui_element_text;
class c_scene_path_node;
struct c_scene_path_cover_point;

class c_editor_substate_paths : public c_editor_substate {
public:
    static const int MATERIAL_COUNT = 7;
    static const int COVER_TYPE_MIN = 1;
    static const int COVER_TYPE_MAX = 4;
    // Node heights stay on this grid whatever the step.
    static constexpr float STEP_Y = 0.2f;
    // Picking measures items this far along the cursor ray at most.
    static constexpr float PICK_REACH = 100.0f;
    // Nodes and cover points are measured this far above their position.
    static constexpr float PICK_LIFT = 0.5f;

    enum : int {
        EVENT_CREATE_OFF = 21,
        EVENT_MOVE_XY_OFF = 22,
        EVENT_UNSNAP_Y_OFF = 23,
        EVENT_MOVE_Z_OFF = 24,
        EVENT_LINK_OFF = 25,
        EVENT_UNLINK_OFF = 26,
        EVENT_STEP_DOWN = 27,
        EVENT_STEP_UP = 28,
        EVENT_RENAME = 29,
        EVENT_REMOVE = 30,
        EVENT_CREATE_COVER = 31,
        EVENT_COVER_DOWN = 32,
        EVENT_COVER_UP = 33,
        EVENT_MATERIAL_DOWN = 34,
        EVENT_MATERIAL_UP = 35,
        EVENT_MATERIAL_OFF = 36,
        EVENT_REPAIR = 37,
    };

    explicit c_editor_substate_paths(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    void refresh_panel(mm_context* context) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    // The label of a surface material; "concrete dry" for an unknown index.
    static const char* material_name(int material);

    mm_ui_element_button_toggle* create_toggle = nullptr;
    mm_ui_element_button_toggle* move_xy_toggle = nullptr;
    mm_ui_element_button_toggle* unsnap_y_toggle = nullptr;
    mm_ui_element_button_toggle* move_z_toggle = nullptr;
    mm_ui_element_button_toggle* link_toggle = nullptr;
    mm_ui_element_button_toggle* unlink_toggle = nullptr;
    mm_ui_element_button_toggle* material_toggle = nullptr;
    mm_ui_element_text* step_label = nullptr;
    mm_ui_element_text* selection_label = nullptr;
    mm_ui_element_text* cover_type_label = nullptr;
    mm_ui_element_text* material_label = nullptr;
    mm_ui_element_editbox* name_box = nullptr;
    mm_ui_element_button_push* cover_down = nullptr;
    mm_ui_element_button_push* cover_up = nullptr;
    mm_ui_element_button_push* material_down = nullptr;
    mm_ui_element_button_push* material_up = nullptr;

    float step = 1.0f;
    bool dragging = false;
    mm_vec3 press_point;
    int step_counts[3] = {};
    c_scene_path_node* selected_node = nullptr;
    c_scene_path_cover_point* selected_cover = nullptr;
    int material = 0;

private:
    void on_left_press(mm_context* context, int x, int y);
    void select_node(mm_context* context, c_scene_path_node* node);
    void select_cover(mm_context* context, c_scene_path_cover_point* cover);
    void refresh_cover_type(mm_context* context);
    // The narrow "t-" and "t+" pair of a row.
    void add_type_buttons(mm_context* context, int row, int down_event, int up_event,
                          mm_ui_element_button_push** down, mm_ui_element_button_push** up);
    void show_material(mm_context* context);
    // The node or cover point nearest to the cursor ray; both null only for
    // an empty network.
    void pick(const mm_segment& ray, c_scene_path_node** node, c_scene_path_cover_point** cover) const;
    // Applies a node's new position to its links.
    static void relink(c_scene_path_node* node);

    // The text selection_label shows, kept to lay it out only on a change.
    mm_string shown_selection;
};
