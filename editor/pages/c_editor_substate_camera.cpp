/*
 * Steers the editor's view from left-button drags. A press fixes target and sets dragging; each
 * motion until the release then passes its pixel deltas to the camera helper of the tool that is
 * on. The tools post no events of their own: on_mouse_move reads their state directly, and only
 * reset arrives through on_ui_event.
 */
#include "editor/pages/c_editor_substate_camera.h"

#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/ui/mm_ui_element_button_toggle.h"

namespace {

const int BUTTON_LEFT = 0;
const int ACTION_PRESS = 1;
const int ACTION_RELEASE = 0;

} // namespace

c_editor_substate_camera::~c_editor_substate_camera()
{
    // The group's array belongs to this page, not to the UI root that owns the toggles in it.
    release_group(&modes);
}

void c_editor_substate_camera::activate(mm_context* context, c_app_data* app_data)
{
    dragging = false;
    create_panel();
    rotate_toggle = add_toggle(context, COLUMN_1, 0, "rotate", 0, 0, &modes, KEY_ROTATE);
    pan_toggle = add_toggle(context, COLUMN_1, 1, "pan", 0, 0, &modes, KEY_PAN);
    zoom_toggle = add_toggle(context, COLUMN_1, 2, "zoom", 0, 0, &modes, KEY_ZOOM);
    reset_button = add_push(context, COLUMN_1, 3, "reset", EVENT_RESET);
    hide_panel();
}

void c_editor_substate_camera::draw(mm_context* context)
{
    // Marks the point the view turns about, for as long as the drag lasts.
    if (dragging)
        c_editor_draw_marker(context, target, C_EDITOR_MARKER_COLOR);
}

void c_editor_substate_camera::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id == EVENT_RESET)
        c_editor_reset_view(view);
}

void c_editor_substate_camera::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                             int x, int y)
{
    if (!dragging)
        return;
    if (rotate_toggle->on)
        c_editor_orbit(view, target, dx, dy);
    if (pan_toggle->on)
        c_editor_pan(view, dx, dy);
    // One fixed step per motion, whatever its size.
    if (zoom_toggle->on && dy != 0)
        c_editor_move_forward(view, dy > 0 ? C_EDITOR_ZOOM_STEP : -C_EDITOR_ZOOM_STEP);
}

void c_editor_substate_camera::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                               int x, int y)
{
    if (button != BUTTON_LEFT)
        return;
    if (action == ACTION_RELEASE) {
        dragging = false;
        return;
    }
    // An action that is neither press nor release leaves the drag and its target as they were.
    if (action != ACTION_PRESS)
        return;
    dragging = true;
    const mm_segment segment = c_editor_picking_segment(context, view, x, y);
    // The press aims at the physics hit under the cursor; when the ray hits nothing, the point
    // where it meets the ground is used instead. The target then stays fixed for the whole drag.
    if (!view->scene.physics.ray_test(segment, &target))
        c_editor_segment_ground_point(segment, &target);
}
