/*
 * Supplies the camera and grid arithmetic behind the editor's pages. Reset and orbit change pitch
 * and yaw and then rebuild the camera rows, which panning, forward motion and picking read.
 * Picking turns a window point into a segment, the segment into a ground point and, for placing,
 * that point into a multiple of the step. Snapping and dragging share one rounding function, so
 * they agree on where a step begins.
 */
#include "editor/state/c_editor_tools.h"

#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_font.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <cmath>
#include <cstdint>

namespace {

// The ground point's test lets a segment that falls toward -z by less than
// this still count, as the picking has always done.
const float GROUND_Z_MARGIN = 1.1920929e-7f; // 2^-23
// Step counts are kept well inside int: a ground point far out on a nearly
// flat segment must not overflow the conversion.
const float STEP_COUNT_LIMIT = 1073741824.0f; // 2^30

float snap_coordinate(float v, float step)
{
    return float(c_editor_whole_steps(v, step)) * step;
}

} // namespace

int c_editor_whole_steps(float distance, float step)
{
    float n = floorf(distance / step + 0.5f);
    // Written as a negation because comparisons with NaN are false: n <= -STEP_COUNT_LIMIT would
    // let a NaN through to the int conversion, which is undefined for it.
    if (!(n > -STEP_COUNT_LIMIT))
        n = -STEP_COUNT_LIMIT;
    if (n > STEP_COUNT_LIMIT)
        n = STEP_COUNT_LIMIT;
    return int(n);
}

// The rows are of unit length and at right angles for any pitch and yaw, which orbit relies on.
// Both angles at 0 give the identity, looking along +z; positive yaw turns the view toward +x,
// positive pitch toward -y.
void c_editor_set_rotation(c_editor_view* view)
{
    const float cp = cosf(view->pitch);
    const float sp = sinf(view->pitch);
    const float cy = cosf(view->yaw);
    const float sy = sinf(view->yaw);
    mm_vec3* rows = view->camera.rotation.rows;
    rows[0] = {cy, 0.0f, -sy};
    rows[1] = {sy * sp, cp, cy * sp};
    rows[2] = {sy * cp, -sp, cy * cp};
}

void c_editor_reset_view(c_editor_view* view)
{
    view->pitch = C_EDITOR_RESET_ANGLE;
    view->yaw = C_EDITOR_RESET_ANGLE;
    c_editor_set_rotation(view);
    // Needs the rows just rebuilt. At 0.2 and 0.2 the forward row is about (0.195, -0.199, 0.961),
    // which puts the camera near (-7.8, 7.9, -38.4), facing the origin.
    view->camera.position = view->camera.rotation.rows[2] * -C_EDITOR_RESET_DISTANCE;
}

void c_editor_orbit(c_editor_view* view, const mm_vec3& pivot, int dx, int dy)
{
    // A pointer into the camera, not a copy: after c_editor_set_rotation it reads the new rows.
    const mm_vec3* rows = view->camera.rotation.rows;
    const mm_vec3 offset = view->camera.position - pivot;
    // The offset is measured along the old rows, so this has to come before the rotation changes.
    // Adding it up along the new rows keeps the distance to the pivot.
    const float along[3] = {mm_vec3_dot(offset, rows[0]), mm_vec3_dot(offset, rows[1]), mm_vec3_dot(offset, rows[2])};
    view->pitch += float(dy) * C_EDITOR_TURN_PER_PIXEL;
    // 1.3 radians is about 74 degrees, short of the quarter turn at which the view would point
    // straight along the y axis.
    if (view->pitch < -C_EDITOR_PITCH_LIMIT)
        view->pitch = -C_EDITOR_PITCH_LIMIT;
    if (view->pitch > C_EDITOR_PITCH_LIMIT)
        view->pitch = C_EDITOR_PITCH_LIMIT;
    view->yaw += float(dx) * C_EDITOR_TURN_PER_PIXEL;
    c_editor_set_rotation(view);
    view->camera.position = pivot + rows[0] * along[0] + rows[1] * along[1] + rows[2] * along[2];
}

void c_editor_pan(c_editor_view* view, int dx, int dy)
{
    const mm_vec3& up = view->camera.rotation.rows[1];
    // Forward x up is the opposite of the right row, so a drag of 20 pixels to the right moves the
    // camera 1 unit left and the scene follows the cursor.
    const mm_vec3 side = mm_vec3_cross(view->camera.rotation.rows[2], up);
    view->camera.position = view->camera.position + side * (float(dx) * C_EDITOR_PAN_PER_PIXEL)
                            + up * (float(dy) * C_EDITOR_PAN_PER_PIXEL);
}

void c_editor_move_forward(c_editor_view* view, float distance)
{
    view->camera.position = view->camera.position + view->camera.rotation.rows[2] * distance;
}

mm_segment c_editor_picking_segment(mm_context* context, const c_editor_view* view, int x, int y)
{
    mm_segment segment;
    // The cursor comes in window pixels, whatever the frame buffer's size; a
    // window without size yet picks through its centre.
    const float fx = context->window_width ? float(x) / float(context->window_width) : 0.5f;
    const float fy = context->window_height ? float(y) / float(context->window_height) : 0.5f;
    view->camera.get_ray(fx, fy, context->aspect, segment);
    return segment;
}

bool c_editor_segment_ground_point(const mm_segment& segment, mm_vec3* point)
{
    const mm_vec3 d = segment.end - segment.start;
    // The negated test also turns away a NaN. The exact zero is tested apart because it lies
    // within the margin and would be divided by below.
    if (!(d.z > -GROUND_Z_MARGIN) || d.z == 0.0f)
        return false;
    // The factor is not held to 0 .. 1, so the crossing may lie outside the segment. From z = -40
    // with d.z = 1000 it is 0.04; from z = 40 it is -0.04, behind the start.
    const mm_vec3 crossing = segment.start + d * (-segment.start.z / d.z);
    // A tiny d.z can push the division past the range of float; point is written after this check.
    if (!std::isfinite(crossing.x) || !std::isfinite(crossing.y) || !std::isfinite(crossing.z))
        return false;
    *point = crossing;
    return true;
}

bool c_editor_ground_point_at(mm_context* context, const c_editor_view* view, int x, int y, mm_vec3* point)
{
    return c_editor_segment_ground_point(c_editor_picking_segment(context, view, x, y), point);
}

mm_vec3 c_editor_snap(const mm_vec3& v, float step)
{
    return {snap_coordinate(v.x, step), snap_coordinate(v.y, step), snap_coordinate(v.z, step)};
}

mm_vec3 c_editor_ground_point(mm_context* context, const c_editor_view* view, float step)
{
    mm_segment segment;
    view->camera.get_ray(0.5f, 0.5f, context->aspect, segment);
    mm_vec3 point = {0.0f, 0.0f, 0.0f};
    // The result can be ignored because a failed call leaves point at the origin set above.
    c_editor_segment_ground_point(segment, &point);
    return c_editor_snap(point, step);
}

// Working from the whole offset since the press keeps rounding from building up. With step 2,
// offsets 0.9, 1.2 and 5 give counts 0, 1 and 3 and changes 0, 2 and 4. The counts are in units of
// step, so they hold only for the step they were made with.
mm_vec3 c_editor_step_change(const mm_vec3& d, float step, int counts[3])
{
    const float distance[3] = {d.x, d.y, d.z};
    float change[3];
    for (int axis = 0; axis < 3; ++axis) {
        const int n = c_editor_whole_steps(distance[axis], step);
        // Two counts can lie 2^30 - (-2^30) = 2^31 apart, one more than a 32-bit int holds, hence
        // the 64-bit difference.
        change[axis] = float(int64_t(n) - int64_t(counts[axis])) * step;
        counts[axis] = n;
    }
    return {change[0], change[1], change[2]};
}

// The limit itself can be reached: from 1, ten halvings arrive at 2^-10 and the eleventh is
// refused. Halving and doubling are exact here, so going down and up again restores the same step.
bool c_editor_step_down(float* step)
{
    if (*step * 0.5f < C_EDITOR_STEP_MIN)
        return false;
    *step *= 0.5f;
    return true;
}

bool c_editor_step_up(float* step)
{
    if (*step * 2.0f > C_EDITOR_STEP_MAX)
        return false;
    *step *= 2.0f;
    return true;
}

void c_editor_draw_marker(mm_context* context, const mm_vec3& point, uint32_t colour)
{
    // One corner's signs per diagonal; the line runs to the opposite corner.
    static const float corners[4][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}};
    // The four corners share z = -1, so no two are opposite and no diagonal is drawn twice.
    for (const float* c : corners) {
        const mm_vec3 offset = {c[0], c[1], c[2]};
        context->draw_line(point + offset, point - offset, colour);
    }
}

namespace {

// Calls visit with every element below composite, depth first.
template <typename Visit>
void visit_elements(mm_ui_element_composite* composite, const Visit& visit)
{
    // The link to the next element is read after the visit, so visit must not remove or delete the
    // element it is given.
    for (auto* n = composite->children.head(); n; n = n->next) {
        visit(n->payload);
        if (auto* inner = dynamic_cast<mm_ui_element_composite*>(n->payload))
            visit_elements(inner, visit);
    }
}

} // namespace

// The slot's font has to be set beforehand, or line_height keeps its old value. A font line height
// of 32 gives 32 * 0.00125 = 0.04.
void c_editor_set_label_scale(mm_render_text* text)
{
    text->slots[0].scale = C_EDITOR_LABEL_SCALE;
    if (const mm_font* font = text->slots[0].font)
        text->line_height = float(font->line_height) * C_EDITOR_LABEL_SCALE;
}

void c_editor_scale_labels(mm_context* context, mm_ui_element_composite* root)
{
    // A new scale shows once the text is laid out again, so each control is given its own stored
    // text a second time.
    visit_elements(root, [&](mm_ui_element* element) {
        if (auto* button = dynamic_cast<mm_ui_element_button_push*>(element)) {
            c_editor_set_label_scale(&button->label);
            button->label.set_text(context, button->text);
        } else if (auto* box = dynamic_cast<mm_ui_element_editbox*>(element)) {
            c_editor_set_label_scale(&box->label);
            box->set_text(context, box->value);
        }
    });
}
