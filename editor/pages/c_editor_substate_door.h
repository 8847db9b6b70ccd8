// c_editor_substate_door: the "doors" page. Creates doors from a name and a
// leaf mesh file, picks, moves and removes them, cycles their pivot kind,
// opens and closes them for checking, renames them, sets their locked and
// peakable flags, binds each to the path nodes on either side of its
// doorway and records the two points whose shroud nodes it hides when first
// opened. While current it also shows the path network and every node of
// the placed meshes' models, the shroud nodes among them.
//
// Tools are toggles without a group. A short click (see
// c_editor_conventions) runs create, select, remove, the two path tools and
// the two shroud tools, in that order; motions while the button is held move
// the selected door. Selecting a door shows its flags on the "locked" and
// "peakable" toggles without posting their events.
//
// The scene owns the doors; the page holds a plain pointer, emptied when the
// scene is cleared. Controls belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"

#include <cstdint>

class c_scene_door_object;

class c_editor_substate_door : public c_editor_substate {
public:
    enum : int {
        EVENT_PIVOT_DOWN = 56,
        EVENT_PIVOT_UP = 57,
        EVENT_OPEN = 58,
        EVENT_RENAME = 59,
        EVENT_LOCKED_ON = 60,
        EVENT_LOCKED_OFF = 61,
        EVENT_PEAKABLE_ON = 62,
        EVENT_PEAKABLE_OFF = 63,
    };
    // Pivot kinds 0 to PIVOT_COUNT - 1 (see c_scene_door_object::pivot).
    static const int32_t PIVOT_COUNT = 6;
    enum : uint32_t {
        NODE_BOX_COLOUR = 0xff0000ffu,   // red
        NODE_CROSS_COLOUR = 0xff00ffffu, // yellow
    };
    // Half the arm of the cross at each node box's centre.
    static constexpr float CROSS_HALF = 0.5f;

    explicit c_editor_substate_door(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    mm_ui_element_text* file_label = nullptr;
    mm_ui_element_editbox* name_box = nullptr;
    mm_ui_element_editbox* file_box = nullptr;
    mm_ui_element_button_toggle* select_tool = nullptr;
    mm_ui_element_button_toggle* create_tool = nullptr;
    mm_ui_element_button_toggle* remove_tool = nullptr;
    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* move_z = nullptr;
    mm_ui_element_text* pivot_label = nullptr;
    mm_ui_element_button_push* pivot_down = nullptr;
    mm_ui_element_button_push* pivot_up = nullptr;
    mm_ui_element_button_push* open_button = nullptr;
    mm_ui_element_button_push* rename_button = nullptr;
    mm_ui_element_button_toggle* path_1 = nullptr;
    mm_ui_element_button_toggle* path_2 = nullptr;
    mm_ui_element_button_toggle* shroud_1 = nullptr;
    mm_ui_element_button_toggle* shroud_2 = nullptr;
    mm_ui_element_button_toggle* locked = nullptr;
    mm_ui_element_button_toggle* peakable = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_door_object* selected_door = nullptr;

private:
    void on_click(mm_context* context, int x, int y);
    void create_door(mm_context* context, const mm_vec3& ground);
    void select_door(mm_context* context, c_scene_door_object* door);
    // A shroud node under point sets the flag and the point; none clears the
    // flag and keeps the old point.
    void set_shroud(const mm_vec3& point, bool* is_shroud, mm_vec3* shroud_pos) const;
    // Every node of every placed mesh's model, the shrouds among them.
    void draw_mesh_nodes(mm_context* context) const;
};
