// c_editor_substate_ai: the "ai" page. Places, picks, moves, names, types
// and removes the level's character stubs, and builds the patrol routes
// they walk: routes of points with a wait at each, made, picked, moved,
// extended, shortened and removed. The upper half of the panel works on
// stubs, the lower half on routes.
//
// Tools are toggles without a group, so several act together: a short click
// (see c_editor_conventions) runs every tool that is on in a fixed order
// (stub create, select, remove, set route; route select, create, remove, add
// point, remove point); motions while the button is held move the selected
// stub and the selected point.
//
// The scene owns stubs and routes; the page holds plain pointers.
// selected_point points into selected_route's point array, so it is taken
// again after every change to that array. A removed route leaves no stub
// walking it. The pointers are emptied when the scene is cleared. Controls
// belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"

#include <cstdint>

class c_scene_character_stub;
class c_scene_route_object;
struct c_scene_route_point;

class c_editor_substate_ai : public c_editor_substate {
public:
    enum : int {
        EVENT_SET_NAME = 52,
        EVENT_TYPE_DOWN = 53,
        EVENT_TYPE_UP = 54,
        EVENT_APPLY_WAIT = 55,
    };

    explicit c_editor_substate_ai(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    // The selected stub's name and type name into the panel; without one
    // the name box is emptied and the type text left as it was.
    void show_stub(mm_context* context);
    // The selected point's wait ("%f") into its box, or the box emptied.
    void show_point(mm_context* context);
    // The name the panel shows for a character type; "" outside the table.
    static const char* type_name(int32_t type);

    mm_ui_element_text* characters_label = nullptr;
    mm_ui_element_button_toggle* select_stub = nullptr;
    mm_ui_element_button_toggle* create_stub = nullptr;
    mm_ui_element_button_toggle* remove_stub = nullptr;
    mm_ui_element_button_toggle* move_stub_xy = nullptr;
    mm_ui_element_button_toggle* move_stub_z = nullptr;
    mm_ui_element_button_toggle* set_route = nullptr;
    mm_ui_element_editbox* stub_name = nullptr;
    mm_ui_element_button_push* set_name = nullptr;
    mm_ui_element_text* stub_type_text = nullptr;
    mm_ui_element_button_push* type_down = nullptr;
    mm_ui_element_button_push* type_up = nullptr;
    mm_ui_element_text* routes_label = nullptr;
    mm_ui_element_button_toggle* select_route = nullptr;
    mm_ui_element_button_toggle* create_route = nullptr;
    mm_ui_element_button_toggle* remove_route = nullptr;
    mm_ui_element_button_toggle* move_point_xy = nullptr;
    mm_ui_element_button_toggle* move_point_z = nullptr;
    mm_ui_element_button_toggle* add_point = nullptr;
    mm_ui_element_button_toggle* remove_point = nullptr;
    mm_ui_element_editbox* point_wait = nullptr;
    mm_ui_element_button_push* apply_wait = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_character_stub* selected_stub = nullptr;
    c_scene_route_object* selected_route = nullptr;
    c_scene_route_point* selected_point = nullptr;

private:
    void on_click(mm_context* context, int x, int y);
    void click_stub_tools(mm_context* context, const mm_segment& ray, const mm_vec3& ground);
    void click_route_tools(mm_context* context, const mm_segment& ray, const mm_vec3& ground);
};
