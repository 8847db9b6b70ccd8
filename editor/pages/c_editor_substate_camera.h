// c_editor_substate_camera: the editor's camera page: with the left button
// held, "rotate" (Q) turns the view about the point first clicked, "pan" (W)
// slides it 0.05 units per pixel and "zoom" (E) moves it 0.5 along its view
// for each motion, whatever its size; "reset" restores the starting view.
//
// The three toggles form one radio group; a tool is on while its key is
// held or after a click. A drag lasts from a left press on the page until a
// left release reaches this page, even across page switches. Owns the radio
// group's array; the controls belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"
#include "engine/math/mm_vec3.h"

class c_editor_substate_camera : public c_editor_substate {
public:
    enum : int {
        EVENT_RESET = 15,
        KEY_ROTATE = 81, // Q
        KEY_PAN = 87, // W
        KEY_ZOOM = 69, // E
    };

    explicit c_editor_substate_camera(c_editor_view* editor_view) : c_editor_substate(editor_view) {}
    ~c_editor_substate_camera();

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;

    mm_paged_array<mm_ui_element_button_toggle*> modes;
    mm_ui_element_button_toggle* rotate_toggle = nullptr;
    mm_ui_element_button_toggle* pan_toggle = nullptr;
    mm_ui_element_button_toggle* zoom_toggle = nullptr;
    mm_ui_element_button_push* reset_button = nullptr;
    bool dragging = false;
    mm_vec3 target = {0.0f, 0.0f, 0.0f};
};
