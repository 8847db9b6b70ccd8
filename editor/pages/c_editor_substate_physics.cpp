/*
 * Turns left-button drags and panel events into edits of one selected physics box. A press fixes a
 * ground point and zeroes the step counts; a later motion measures the offset from that point, has
 * it cut into steps and hands the change to the tool that is on. The tool writes the box's record,
 * and refit then rebuilds the body from it. The selected pointer links these paths and must be
 * non-null before refit or apply_tool runs. Drawing shows the physics world's debug lines in two
 * passes, faint and full.
 */
#include "editor/pages/c_editor_substate_physics.h"

#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/ui/mm_ui_element_button_toggle.h"

#include <btBulletDynamicsCommon.h>
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>

namespace {

const int BUTTON_LEFT = 0;
const int ACTION_PRESS = 1;
const int ACTION_RELEASE = 0;

// Boxes behind scene geometry show faintly, boxes in view in full.
const uint8_t HIDDEN_ALPHA = 64;
const uint8_t SHOWN_ALPHA = 255;

// drag_distance only needs to tell a click from a drag; it stops growing
// long before int could overflow.
const int DRAG_DISTANCE_LIMIT = 1 << 24;

// The key codes of the tools: Q, A, W, S, E, R, T, Y, Z.
const int KEY_MIN_XY = 81;
const int KEY_MIN_Z = 65;
const int KEY_MAX_XY = 87;
const int KEY_MAX_Z = 83;
const int KEY_RESIZE_X = 69;
const int KEY_RESIZE_Y = 82;
const int KEY_RESIZE_Z = 84;
const int KEY_ROTATE = 89;
const int KEY_MOVE_XY = 90;

void raise_to(float* value, float least)
{
    if (*value < least)
        *value = least;
}

} // namespace

c_editor_substate_physics::~c_editor_substate_physics()
{
    release_group(&tools);
}

// Starts from a clean state on every activation: no drag, no selection and a step of 1. The panel
// comes first because the controls are placed on it, and it is hidden once they exist. The tool
// toggles post no events (both ids are 0); on_mouse_move and apply_tool read their on flags
// instead.
void c_editor_substate_physics::activate(mm_context* context, c_app_data* app_data)
{
    dragging = false;
    drag_distance = 0;
    selected = nullptr;
    step = 1.0f;
    create_panel();
    create_button = add_push(context, COLUMN_1, 0, "create", EVENT_CREATE);
    min_xy_toggle = add_toggle(context, COLUMN_1, 1, "min xy (Q)", 0, 0, &tools, KEY_MIN_XY);
    min_z_toggle = add_toggle(context, COLUMN_1, 2, "min z (A)", 0, 0, &tools, KEY_MIN_Z);
    max_xy_toggle = add_toggle(context, COLUMN_2, 1, "max xy (W)", 0, 0, &tools, KEY_MAX_XY);
    max_z_toggle = add_toggle(context, COLUMN_2, 2, "max z (S)", 0, 0, &tools, KEY_MAX_Z);
    resize_x_toggle = add_toggle(context, COLUMN_1, 3, "resize x (E)", 0, 0, &tools, KEY_RESIZE_X);
    resize_y_toggle = add_toggle(context, COLUMN_1, 4, "resize y (R)", 0, 0, &tools, KEY_RESIZE_Y);
    resize_z_toggle = add_toggle(context, COLUMN_1, 5, "resize z (T)", 0, 0, &tools, KEY_RESIZE_Z);
    rotate_toggle = add_toggle(context, COLUMN_1, 6, "rotate (Y)", 0, 0, &tools, KEY_ROTATE);
    // Created empty, then filled by show_step, which also rewrites it after a step change.
    step_label = add_text(context, COLUMN_1, 7, "");
    show_step(context, step_label, step);
    add_step_buttons(context, 8, EVENT_STEP_DOWN, EVENT_STEP_UP, &step_down_button, &step_up_button);
    remove_button = add_push(context, COLUMN_1, 9, "remove", EVENT_REMOVE);
    duplicate_button = add_push(context, COLUMN_1, 10, "duplicate", EVENT_DUPLICATE);
    move_xy_toggle = add_toggle(context, COLUMN_1, 11, "move xy (Z)", 0, 0, &tools, KEY_MOVE_XY);
    hide_panel();
}

void c_editor_substate_physics::on_scene_cleared(mm_context* context)
{
    // The pointer refers to a box of the cleared scene. Ending the drag as well makes further
    // motions do nothing until the next press.
    selected = nullptr;
    dragging = false;
}

// Needs a selection. The old body leaves the world before create_body makes the new one, so the
// box is not in the world twice with two shapes.
void c_editor_substate_physics::refit()
{
    c_scene_physics& physics = view->scene.physics;
    if (selected->body)
        physics.world->removeRigidBody(selected->body);
    selected->create_body(physics.world);
}

void c_editor_substate_physics::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    c_scene_physics& physics = view->scene.physics;
    switch (event_id) {
    case EVENT_CREATE:
        // The new box is selected as it comes; unlike a duplicate, its record is not changed here,
        // so no refit is needed.
        selected = physics.add_default_box();
        break;
    case EVENT_STEP_DOWN:
        c_editor_step_down(&step);
        show_step(context, step_label, step);
        break;
    case EVENT_STEP_UP:
        c_editor_step_up(&step);
        show_step(context, step_label, step);
        break;
    case EVENT_REMOVE:
        if (selected) {
            // Removed first, then forgotten: remove_box needs the pointer, and later edits would
            // follow it to a box that is gone.
            physics.remove_box(selected);
            selected = nullptr;
        }
        break;
    case EVENT_DUPLICATE:
        if (selected) {
            c_scene_physics_box* copy = physics.add_default_box();
            copy->half_size = selected->half_size;
            copy->transform = selected->transform;
            // The copy becomes the selection, so repeated duplicates form a row: from a box at x =
            // 0 they land at x = 1, then 2, then 3.
            selected = copy;
            selected->transform.position.x += DUPLICATE_OFFSET;
            // The body add_default_box set up does not know the size and transform just copied, so
            // it is rebuilt from the record.
            refit();
        }
        break;
    default:
        break;
    }
}

// Actions other than press and release are ignored, so they can neither restart a drag nor end it.
void c_editor_substate_physics::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                                int x, int y)
{
    if (button != BUTTON_LEFT)
        return;
    if (action == ACTION_PRESS) {
        dragging = true;
        drag_distance = 0;
        c_editor_ground_point_at(context, view, x, y, &press_point);
        // The counts belong to the drag's offset from press_point, so both start anew together;
        // counts left from an earlier drag would distort the first step.
        step_counts[0] = step_counts[1] = step_counts[2] = 0;
    } else if (action == ACTION_RELEASE) {
        dragging = false;
        // Motion adds up as |dx| + |dy|: 10 and 5 pixels make 15 and still select, 10 and 6 make
        // 16 and do not. A click that hits no box empties the selection.
        if (drag_distance < CLICK_DISTANCE) {
            mm_vec3 hit_point;
            selected = view->scene.physics.ray_test(c_editor_picking_segment(context, view, x, y), &hit_point);
        }
    }
}

void c_editor_substate_physics::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                              int x, int y)
{
    // Counted before the early return, so a press and release with no box selected is still told
    // apart from a drag.
    if (drag_distance < DRAG_DISTANCE_LIMIT)
        drag_distance += std::abs(dx) + std::abs(dy);
    if (!dragging || !selected)
        return;
    mm_vec3 point = {0.0f, 0.0f, 0.0f};
    c_editor_ground_point_at(context, view, x, y, &point);
    // The offset is taken from the press, not from the previous motion, so small motions add up to
    // a step instead of being lost.
    mm_vec3 d = point - press_point;
    const bool face_tool = min_xy_toggle->on || min_z_toggle->on || max_xy_toggle->on || max_z_toggle->on;
    if (face_tool) {
        const mm_vec3* r = selected->transform.rotation.rows;
        // Dot products with the rotation's rows give the offset along the box's own axes. For a
        // box turned a quarter about z, with rows (0,1,0) and (-1,0,0), a world offset of (0,2,0)
        // becomes (2,0,0), a drag along its x.
        d = {mm_vec3_dot(r[0], d), mm_vec3_dot(r[1], d), mm_vec3_dot(r[2], d)};
    }
    const mm_vec3 s = c_editor_step_change(d, step, step_counts);
    apply_tool(s, dx, dy);
}

// Applies one change s to the selected box. The order of the tests decides which tool acts, and at
// most one does. For the face tools s is in the box's frame, for the others in world axes.
void c_editor_substate_physics::apply_tool(const mm_vec3& s, int dx, int dy)
{
    mm_transform& frame = selected->transform;
    mm_vec3& p = frame.position;
    mm_vec3& h = selected->half_size;
    // Points at the live rows, not at a copy; the rotate branch depends on this.
    const mm_vec3* r = frame.rotation.rows;
    // A face tool's step, taken back from the box's frame to the world, moves
    // the centre half as far, so the opposite face stays where it is.
    const mm_vec3 face_shift = (r[0] * s.x + r[1] * s.y) * 0.5f;
    // With no rotation, a centre at 0, a half size of 3 and s.x = 2, the centre goes to 1 and the
    // half size to 2: the box changes from -3..3 to -1..3 and its high face stays.
    if (min_xy_toggle->on) {
        p = p + face_shift;
        h.x -= 0.5f * s.x;
        h.y -= 0.5f * s.y;
        raise_to(&h.x, step);
        raise_to(&h.y, step);
    } else if (min_z_toggle->on) {
        // The z tools read s.y, since the drag runs over the ground. The centre shifts along world
        // z directly, as the rotate tool leaves the box's z axis alone.
        p.z += 0.5f * s.y;
        h.z -= 0.5f * s.y;
        raise_to(&h.z, step);
    } else if (max_xy_toggle->on) {
        // Same shift of the centre as for the low faces, but the half size grows: -3..3 with s.x =
        // 2 becomes -3..5.
        p = p + face_shift;
        h.x += 0.5f * s.x;
        h.y += 0.5f * s.y;
        raise_to(&h.x, step);
        raise_to(&h.y, step);
    } else if (max_z_toggle->on) {
        p.z += 0.5f * s.y;
        h.z += 0.5f * s.y;
        raise_to(&h.z, step);
    } else if (resize_x_toggle->on) {
        // The centre stays, so both faces move: s.x = 1 makes the box 2 wider.
        h.x += s.x;
        raise_to(&h.x, step);
    } else if (resize_y_toggle->on) {
        h.y += s.y;
        raise_to(&h.y, step);
    } else if (resize_z_toggle->on) {
        h.z += s.y;
        raise_to(&h.z, step);
    } else if (rotate_toggle->on) {
        // Uses raw pixels, not steps: dx + dy = 100 turns the box by 0.3 radians.
        const float angle = float(dx + dy) * ROTATE_PER_PIXEL;
        const float c = cosf(angle);
        const float sn = sinf(angle);
        // Both new rows are computed before either is stored, because r reads the rows being
        // replaced; storing row0 first would spoil row1.
        const mm_vec3 row0 = r[0] * c + r[1] * sn;
        const mm_vec3 row1 = r[0] * -sn + r[1] * c;
        frame.rotation.rows[0] = row0;
        frame.rotation.rows[1] = row1;
    } else if (move_xy_toggle->on) {
        p.x += s.x;
        p.y += s.y;
    } else {
        // Without a tool nothing has changed, so the body is not rebuilt.
        return;
    }
    refit();
}

void c_editor_substate_physics::draw(mm_context* context)
{
    c_scene_physics& physics = view->scene.physics;
    const mm_gl_calls& gl = mm_gl();
    // debugDrawWorld takes no arguments, so the context and the alpha reach the renderer through
    // its fields and must be set before the calls.
    physics.debug_renderer.context = context;
    // Keeps the lines out of the depth buffer, so they cannot hide what is drawn afterwards.
    gl.depth_mask(false);
    gl.disable(GL_DEPTH_TEST);
    // The first pass ignores depth and draws the lines everywhere at about a quarter opacity (64
    // of 255). The second, with the depth test on, draws the visible parts over it in full; in the
    // other order the faint lines would lie on top.
    physics.debug_renderer.alpha = HIDDEN_ALPHA;
    physics.world->debugDrawWorld();
    gl.enable(GL_DEPTH_TEST);
    physics.debug_renderer.alpha = SHOWN_ALPHA;
    physics.world->debugDrawWorld();
    gl.depth_mask(true);
    if (selected)
        c_editor_draw_marker(context, selected->transform.position, C_EDITOR_MARKER_COLOR);
}
