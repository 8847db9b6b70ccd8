/*
 * Edits a path network by turning presses, drags and button events into changes on
 * view->scene.paths. A press stores a snapped origin and clears the step counts; later motions
 * measure the cursor against that origin and apply just the steps not yet applied, so a press has
 * to come before a drag. Selecting goes through select_node and select_cover, which keep at most
 * one of the two pointers set, and moved nodes go through relink so that their links follow. The
 * panel side reads the same selection: refresh_panel turns it into text and draw marks it in the
 * scene.
 */
#include "editor/pages/c_editor_substate_paths.h"

#include "editor/pages/c_editor_conventions.h"
#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The position in this table is the number a link stores as its surface, so reordering the names
// would relabel links that are already painted.
const char* const MATERIAL_NAMES[c_editor_substate_paths::MATERIAL_COUNT] = {
    "concrete dry", "concrete echo", "metal dry", "metal echo", "wood dry", "wood echo", "concrete wet",
};

// "unsnap y" lifts a node this far per pixel of upward motion.
const float UNSNAP_PER_PIXEL = 0.01f;
const uint32_t MARKER_COLOUR = 0xff0000ffu;
// The selection's line ("cover x: -12.000000 y: ..." at the longest) spans
// the three columns under the last row of controls.
const int SELECTION_LABEL_ROW = 17;
const float SELECTION_LABEL_WIDTH = 3.0f * c_editor_substate::CELL_WIDTH;
// Controls are placed by their centre, so half the width puts the label's left edge at x = 0. The
// "t-" and "t+" buttons follow the same rule with 0.5 and 1.5 widths.
const float SELECTION_LABEL_X = SELECTION_LABEL_WIDTH / 2.0f;

float snap(float v, float unit)
{
    return floorf(v / unit + 0.5f) * unit;
}

} // namespace

c_editor_substate_paths::c_editor_substate_paths(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

const char* c_editor_substate_paths::material_name(int index)
{
    return index >= 0 && index < MATERIAL_COUNT ? MATERIAL_NAMES[index] : MATERIAL_NAMES[0];
}

void c_editor_substate_paths::activate(mm_context* context, c_app_data* app_data)
{
    // The state is reset before the controls are built, because show_step and show_material at the
    // end write these values into labels that are created empty.
    step = 1.0f;
    dragging = false;
    selected_node = nullptr;
    selected_cover = nullptr;
    material = 0;

    create_panel();
    create_toggle = add_toggle(context, COLUMN_1, 0, "create (Q)", 0, EVENT_CREATE_OFF, nullptr, 'Q');
    move_xy_toggle = add_toggle(context, COLUMN_1, 1, "move xy (W)", 0, EVENT_MOVE_XY_OFF, nullptr, 'W');
    unsnap_y_toggle = add_toggle(context, COLUMN_2, 1, "unsnap y (S)", 0, EVENT_UNSNAP_Y_OFF, nullptr, 'S');
    move_z_toggle = add_toggle(context, COLUMN_1, 2, "move z (E)", 0, EVENT_MOVE_Z_OFF, nullptr, 'E');
    link_toggle = add_toggle(context, COLUMN_1, 3, "link (R)", 0, EVENT_LINK_OFF, nullptr, 'R');
    unlink_toggle = add_toggle(context, COLUMN_2, 3, "unlink (F)", 0, EVENT_UNLINK_OFF, nullptr, 'F');
    step_label = add_text(context, COLUMN_1, 4, "");
    mm_ui_element_button_push* down;
    mm_ui_element_button_push* up;
    add_step_buttons(context, 5, EVENT_STEP_DOWN, EVENT_STEP_UP, &down, &up);
    name_box = add_editbox(context, COLUMN_1, 6, "");
    add_push(context, COLUMN_1, 7, "rename", EVENT_RENAME);
    add_push(context, COLUMN_1, 8, "remove", EVENT_REMOVE);
    selection_label = c_editor_conventions::add_text(context, view, panel, SELECTION_LABEL_X, row_y(SELECTION_LABEL_ROW),
                                                     SELECTION_LABEL_WIDTH, CELL_HEIGHT, "");
    add_push(context, COLUMN_1, 10, "create cover", EVENT_CREATE_COVER);
    cover_type_label = add_text(context, COLUMN_1, 11, "");
    add_type_buttons(context, 12, EVENT_COVER_DOWN, EVENT_COVER_UP, &cover_down, &cover_up);
    material_label = add_text(context, COLUMN_1, 13, "");
    add_type_buttons(context, 14, EVENT_MATERIAL_DOWN, EVENT_MATERIAL_UP, &material_down, &material_up);
    material_toggle = add_toggle(context, COLUMN_1, 15, "material (T)", 0, EVENT_MATERIAL_OFF, nullptr, 'T');
    add_push(context, COLUMN_1, 16, "repair all", EVENT_REPAIR);

    show_step(context, step_label, step);
    hide_panel();
    show_material(context);
    // The selection label is new and blank. An empty shown_selection makes the next refresh_panel
    // write it whatever the selection is.
    shown_selection.assign("");
}

void c_editor_substate_paths::add_type_buttons(mm_context* context, int row, int down_event, int up_event,
                                               mm_ui_element_button_push** down, mm_ui_element_button_push** up)
{
    *down = c_editor_conventions::add_push(context, view, panel, NARROW_WIDTH * 0.5f, row_y(row), NARROW_WIDTH,
                                           &view->material_ui_1, "t-", 0, down_event);
    *up = c_editor_conventions::add_push(context, view, panel, NARROW_WIDTH * 1.5f, row_y(row), NARROW_WIDTH,
                                         &view->material_ui_1, "t+", 0, up_event);
}

void c_editor_substate_paths::show_material(mm_context* context)
{
    material_label->set_text(context, material_name(material));
}

void c_editor_substate_paths::refresh_cover_type(mm_context* context)
{
    if (!selected_cover)
        return;
    // The type's name comes from a method of the node class, so a temporary node carries the cover
    // point's type just for this call and never enters the network.
    c_scene_path_node as_node;
    as_node.cover_type = selected_cover->cover_type;
    const mm_string name = as_node.get_cover_type_name();
    cover_type_label->set_text(context, name);
    printf("%s\n", name.data());
}

// A null node is accepted and leaves nothing selected, with an empty name box. Clearing
// selected_cover here is what keeps the two selections exclusive.
void c_editor_substate_paths::select_node(mm_context* context, c_scene_path_node* node)
{
    selected_node = node;
    selected_cover = nullptr;
    name_box->set_text(context, node ? node->name : mm_string());
    refresh_cover_type(context);
}

void c_editor_substate_paths::select_cover(mm_context* context, c_scene_path_cover_point* cover)
{
    selected_cover = cover;
    selected_node = nullptr;
    // The name box serves nodes only, so it is emptied here; otherwise it would go on showing the
    // name of the node selected before.
    name_box->set_text(context, mm_string());
    refresh_cover_type(context);
}

void c_editor_substate_paths::pick(const mm_segment& ray, c_scene_path_node** node,
                                   c_scene_path_cover_point** cover) const
{
    mm_vec3 along = ray.end - ray.start;
    along.normalize();
    // The ray is cut to PICK_REACH from its start. An item farther out is measured to the cut end,
    // so it can still win when nothing else is closer.
    mm_segment reach;
    reach.start = ray.start;
    reach.end = ray.start + along * PICK_REACH;
    const mm_vec3 lift = {0.0f, PICK_LIFT, 0.0f};

    *node = nullptr;
    *cover = nullptr;
    // Both loops share this best squared distance, and no upper limit applies: a press far from
    // everything still finds the nearest item. The strict comparison lets the earlier item win a
    // tie, so a node beats a cover point at the same distance.
    float best = FLT_MAX;
    const c_scene_path& paths = view->scene.paths;
    for (uint32_t i = 0; i < paths.nodes.count(); ++i) {
        const float d = reach.distance_sq(paths.nodes[i]->position + lift);
        if (d < best) {
            best = d;
            *node = paths.nodes[i];
        }
    }
    for (uint32_t i = 0; i < paths.cover_points.count(); ++i) {
        const float d = reach.distance_sq(paths.cover_points[i]->position + lift);
        if (d < best) {
            // A closer cover point displaces the node found so far, so the caller gets at most one
            // non-null result.
            best = d;
            *node = nullptr;
            *cover = paths.cover_points[i];
        }
    }
}

void c_editor_substate_paths::relink(c_scene_path_node* node)
{
    node->update_links();
    node->classify_ladders();
}

void c_editor_substate_paths::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                              int x, int y)
{
    // Other buttons are ignored altogether, so releasing one of them during a left drag does not
    // end the drag.
    if (button != 0)
        return;
    if (action == 1)
        on_left_press(context, x, y);
    else
        dragging = false;
}

void c_editor_substate_paths::on_left_press(mm_context* context, int x, int y)
{
    // Set before any tool is looked at, so whichever tool takes the press, the motions that follow
    // count as a drag.
    dragging = true;
    step_counts[0] = step_counts[1] = step_counts[2] = 0;
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    c_editor_segment_ground_point(ray, &press_point);
    // Snapping the origin puts the step boundaries on the grid instead of at the exact pixel
    // pressed. With step 1, a press at x = 3.4 measures the drag from x = 3.
    press_point = {snap(press_point.x, step), snap(press_point.y, STEP_Y), snap(press_point.z, step)};

    c_scene_path& paths = view->scene.paths;
    if (create_toggle->on) {
        // The new node becomes the selection while dragging is already on, so holding the button
        // and moving places it further in the same gesture.
        select_node(context, paths.add_node(press_point.x, press_point.y, press_point.z));
        return;
    }
    // Without a selected node the press falls through to the tools below. With one, the selection
    // stays on it after linking, so repeated presses can link several nodes to the same one. If
    // both toggles are on, link wins.
    if ((link_toggle->on || unlink_toggle->on) && selected_node) {
        c_scene_path_node* picked_node;
        c_scene_path_cover_point* picked_cover;
        pick(ray, &picked_node, &picked_cover);
        // A press nearest to a cover point, or to the selected node itself, changes nothing.
        if (picked_node && picked_node != selected_node) {
            if (link_toggle->on) {
                c_scene_path::link_nodes(selected_node, picked_node);
                // The pair gets the geometry a load computes from the
                // positions, so that a save and a reload write the same file.
                relink(selected_node);
            } else
                paths.unlink_nodes(selected_node, picked_node);
        }
        return;
    }
    // This branch returns before the pick, so a press with "move xy" on keeps the selection
    // wherever it lands. "unsnap y" and "move z" have no branch here: alone, they let the press
    // pick an item that the drag then moves.
    if (move_xy_toggle->on) {
        // Alt duplicates in place, so that the drag that follows moves the copy.
        if (view->alt_held && selected_node) {
            // Only the position is handed to the new node; the original's name and links are not
            // passed on. select_node also clears selected_cover, so the cover test below cannot
            // fire in the same press.
            const mm_vec3 p = selected_node->position;
            select_node(context, paths.add_node(p.x, p.y, p.z));
        }
        if (view->alt_held && selected_cover) {
            const mm_vec3 p = selected_cover->position;
            select_cover(context, paths.add_cover_point(p.x, p.y, p.z));
        }
        return;
    }
    if (material_toggle->on) {
        if (c_scene_path_link* link = paths.pick_link(ray)) {
            // A link may have a counterpart in the opposite direction. Both get the same surface,
            // so the material does not depend on the direction of travel.
            link->surface = material;
            if (link->opposite)
                link->opposite->surface = material;
        }
        return;
    }
    c_scene_path_node* picked_node;
    c_scene_path_cover_point* picked_cover;
    pick(ray, &picked_node, &picked_cover);
    if (picked_node)
        select_node(context, picked_node);
    else if (picked_cover)
        select_cover(context, picked_cover);
}

void c_editor_substate_paths::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                            int x, int y)
{
    if (!dragging)
        return;
    // The offset is taken from the press point, not from the previous motion, so small motions add
    // up to a step instead of being lost one by one.
    const mm_vec3 d = c_editor_conventions::ground_point_at(context, view, x, y) - press_point;
    const int n[3] = {c_editor_whole_steps(d.x, step), c_editor_whole_steps(d.y, STEP_Y),
                      c_editor_whole_steps(d.z, step)};
    // Only the change since the last motion is applied: with step 0.5, a count going from 2 to 5
    // moves the item by 1.5. Moves are relative, so an item lying off the grid keeps its offset.
    // The subtraction is done in 64 bits because the difference of two ints can overflow an int.
    const float sx = float(int64_t(n[0]) - int64_t(step_counts[0])) * step;
    const float sy = float(int64_t(n[1]) - int64_t(step_counts[1])) * STEP_Y;
    // The counts advance even when no move tool is on, so a tool switched on in mid-drag starts
    // from the current cursor position instead of jumping by the whole distance.
    for (int i = 0; i < 3; ++i)
        step_counts[i] = n[i];

    if (move_xy_toggle->on || create_toggle->on) {
        if (selected_node) {
            selected_node->position.x += sx;
            selected_node->position.y += sy;
            relink(selected_node);
        }
        if (selected_cover) {
            selected_cover->position.x += sx;
            selected_cover->position.y += sy;
        }
    }
    if (unsnap_y_toggle->on) {
        // Uses the raw pixel motion, which leaves the STEP_Y grid. dy is negative upwards: -20
        // gives a lift of -0.2, and subtracting it raises the item by 0.2.
        const float lift = float(dy) * UNSNAP_PER_PIXEL;
        if (selected_node) {
            selected_node->position.y -= lift;
            relink(selected_node);
        }
        if (selected_cover)
            selected_cover->position.y -= lift;
    }
    // Depth follows the horizontal drag: both drag points lie in z = 0.
    if (move_z_toggle->on) {
        if (selected_node) {
            // A drag to the right lowers z: two steps of 1 change it by -2. With "move xy" also
            // on, the same drag changes x and z together.
            selected_node->position.z -= sx;
            relink(selected_node);
        }
        if (selected_cover)
            selected_cover->position.z -= sx;
    }
}

void c_editor_substate_paths::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    c_scene_path& paths = view->scene.paths;
    switch (event_id) {
    case EVENT_STEP_DOWN:
    case EVENT_STEP_UP:
        if (event_id == EVENT_STEP_UP ? c_editor_step_up(&step) : c_editor_step_down(&step))
            show_step(context, step_label, step);
        break;
    case EVENT_RENAME:
        if (selected_node)
            selected_node->name = name_box->value;
        break;
    case EVENT_REMOVE:
        if (selected_node) {
            // The network removes the node first, while the pointer is still needed to name it;
            // the page then drops the pointer so that draw and refresh_panel do not use it.
            paths.remove_node(selected_node);
            selected_node = nullptr;
        }
        if (selected_cover) {
            paths.remove_cover_point(selected_cover);
            selected_cover = nullptr;
        }
        break;
    case EVENT_CREATE_COVER: {
        mm_vec3 p = c_editor_ground_point(context, view, step);
        // Heights follow STEP_Y rather than the page's step, so y is snapped separately: 0.29
        // becomes 0.2.
        p.y = snap(p.y, STEP_Y);
        select_cover(context, paths.add_cover_point(p.x, p.y, p.z));
        break;
    }
    case EVENT_COVER_DOWN:
    case EVENT_COVER_UP:
        if (selected_cover) {
            // A reference, so the wrapped value goes straight into the cover point. Down from 1
            // gives 4 and up from 4 gives 1.
            int& type = selected_cover->cover_type;
            if (event_id == EVENT_COVER_DOWN)
                type = type <= COVER_TYPE_MIN ? COVER_TYPE_MAX : type - 1;
            else
                type = type >= COVER_TYPE_MAX ? COVER_TYPE_MIN : type + 1;
            refresh_cover_type(context);
        }
        break;
    case EVENT_MATERIAL_DOWN:
        // Wraps within 0 to 6: down from 0 gives 6, and up from 6 gives 0. This changes only the
        // material for later presses; links keep theirs until one is pressed with the material
        // tool on.
        material = material <= 0 ? MATERIAL_COUNT - 1 : material - 1;
        show_material(context);
        break;
    case EVENT_MATERIAL_UP:
        material = material >= MATERIAL_COUNT - 1 ? 0 : material + 1;
        show_material(context);
        break;
    case EVENT_REPAIR:
        paths.validate();
        // The repair deletes duplicate nodes, the selected one among them.
        if (selected_node && paths.index_of(selected_node) < 0)
            selected_node = nullptr;
        break;
    default:
        break;
    }
}

void c_editor_substate_paths::refresh_panel(mm_context* context)
{
    char text[128];
    if (selected_node) {
        const mm_vec3& p = selected_node->position;
        snprintf(text, sizeof text, "node x: %02f y: %02f z: %02f", p.x, p.y, p.z);
    } else if (selected_cover) {
        const mm_vec3& p = selected_cover->position;
        snprintf(text, sizeof text, "cover x: %02f y: %02f z: %02f", p.x, p.y, p.z);
    } else {
        snprintf(text, sizeof text, "no selection");
    }
    // The finished text is compared, so a change of selection and a move are both noticed, while
    // an unchanged panel skips the layout. The length test lets the first refresh after activate
    // through.
    if (shown_selection.length() && mm_string_compare(shown_selection.data(), text) == 0)
        return;
    shown_selection.assign(text);
    selection_label->set_text(context, shown_selection);
}

void c_editor_substate_paths::draw(mm_context* context)
{
    view->scene.paths.draw_editor(context);
    if (selected_node)
        c_editor_draw_marker(context, selected_node->position, MARKER_COLOUR);
    if (selected_cover)
        c_editor_draw_marker(context, selected_cover->position, MARKER_COLOUR);
}

void c_editor_substate_paths::on_scene_cleared(mm_context* context)
{
    // The network owns these objects, so the pointers must not outlive the clearing. Ending the
    // drag as well means a button still held moves nothing until the next press.
    selected_node = nullptr;
    selected_cover = nullptr;
    dragging = false;
}
