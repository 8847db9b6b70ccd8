/*
 * Edits the scene's doors through one selection, selected_door, which clicks set and which drags,
 * panel events and drawing then use. A click runs the tools that are on against a single cursor
 * ray, so one click can create a door and link it to a path node. Panel events change fields of
 * the selected door and do nothing without one. Changes of position or pivot must be followed by
 * place_leaf or load_mesh, so that the leaf follows the new values.
 */
#include "editor/pages/c_editor_substate_door.h"

#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>

namespace {

// Each box spans the first two columns; its caption stands in the third.
const float CAPTION_X = c_editor_substate::column_x(c_editor_substate::COLUMN_3);
// The box is placed by its centre: one cell width is the middle of a box that runs from 0 to two
// cell widths.
const float BOX_X = c_editor_substate::CELL_WIDTH;
const float BOX_WIDTH = 2.0f * c_editor_substate::CELL_WIDTH;

// Ties a toggle to the field that stores it, so that one lambda in activate can build both tables.
struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_door::*member;
    const char* label;
    int row;
    int hot_key;
};

// Rows 0 and 1 hold the name and file boxes. These tools fill rows 2 to 6, and the pivot, open and
// rename controls follow from row 7.
const toggle_row PLACE_TOGGLES[] = {
    {&c_editor_substate_door::select_tool, "select (Q)", 2, 'Q'},
    {&c_editor_substate_door::create_tool, "create (W)", 3, 'W'},
    {&c_editor_substate_door::remove_tool, "remove (E)", 4, 'E'},
    {&c_editor_substate_door::move_xy, "move xy (R)", 5, 'R'},
    {&c_editor_substate_door::move_z, "move z (T)", 6, 'T'},
};

// Starts at row 11, just below rename. A hot key added here must also differ from those in
// PLACE_TOGGLES, since both sets are on the page together.
const toggle_row LINK_TOGGLES[] = {
    {&c_editor_substate_door::path_1, "path 1 (A)", 11, 'A'},
    {&c_editor_substate_door::path_2, "path 2 (S)", 12, 'S'},
    {&c_editor_substate_door::shroud_1, "shroud 1 (Z)", 13, 'Z'},
    {&c_editor_substate_door::shroud_2, "shroud 2 (X)", 14, 'X'},
};

const int PIVOT_LABEL_ROW = 7;
const int PIVOT_BUTTONS_ROW = 8;
const int OPEN_ROW = 9;
const int RENAME_ROW = 10;
const int LOCKED_ROW = 15;
const int PEAKABLE_ROW = 16;

} // namespace

c_editor_substate_door::c_editor_substate_door(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

void c_editor_substate_door::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    c_editor_conventions::add_text(context, view, panel, CAPTION_X, row_y(0), CELL_WIDTH, CELL_HEIGHT, "name");
    file_label =
        c_editor_conventions::add_text(context, view, panel, CAPTION_X, row_y(1), CELL_WIDTH, CELL_HEIGHT, "file");
    // Pointers to the fields themselves, so the loop stores each new box in name_box or file_box;
    // the index doubles as the panel row.
    mm_ui_element_editbox** boxes[] = {&name_box, &file_box};
    for (int row = 0; row < 2; ++row) {
        *boxes[row] = new mm_ui_element_editbox(BOX_X, row_y(row), BOX_WIDTH, CELL_HEIGHT, context,
                                                &view->material_ui_4, &view->font, mm_string(""));
        panel->add_child(*boxes[row]);
    }
    const auto build = [&](const toggle_row& row) {
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    };
    for (const toggle_row& row : PLACE_TOGGLES)
        build(row);
    pivot_label = add_text(context, COLUMN_1, PIVOT_LABEL_ROW, "pivot type");
    pivot_down = c_editor_conventions::add_push(context, view, panel, NARROW_LEFT_X, row_y(PIVOT_BUTTONS_ROW),
                                                NARROW_WIDTH, &view->material_ui_1, "-", 0, EVENT_PIVOT_DOWN);
    pivot_up = c_editor_conventions::add_push(context, view, panel, NARROW_RIGHT_X, row_y(PIVOT_BUTTONS_ROW),
                                              NARROW_WIDTH, &view->material_ui_1, "+", 0, EVENT_PIVOT_UP);
    open_button = add_push(context, COLUMN_1, OPEN_ROW, "open", EVENT_OPEN);
    rename_button = add_push(context, COLUMN_1, RENAME_ROW, "rename", EVENT_RENAME);
    for (const toggle_row& row : LINK_TOGGLES)
        build(row);
    // Unlike the tools, these two post a different event for on and for off and have no hot key;
    // on_ui_event writes the flag from the event's id.
    locked = add_toggle(context, COLUMN_1, LOCKED_ROW, "locked", EVENT_LOCKED_ON, EVENT_LOCKED_OFF, nullptr, 0);
    peakable = add_toggle(context, COLUMN_1, PEAKABLE_ROW, "peakable", EVENT_PEAKABLE_ON, EVENT_PEAKABLE_OFF, nullptr,
                          0);
    hide_panel();
}

void c_editor_substate_door::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                             int x, int y)
{
    if (button != 0)
        return;
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

void c_editor_substate_door::create_door(mm_context* context, const mm_vec3& ground)
{
    // Read only to learn that the leaf file is there.
    mm_byte_buffer bytes;
    if (!context->file_system.read(mm_file_system::ROOT_CONTENT, file_box->value, bytes)) {
        // A missing file leaves the previous door selected, so any link tools that are on still
        // act on that door in the same click.
        printf("%s file not found, cannot create door\n", file_box->value.data());
        return;
    }
    selected_door =
        view->scene.doors.add_door(context, name_box->value, file_box->value, ground.x, ground.y, ground.z);
}

void c_editor_substate_door::select_door(mm_context* context, c_scene_door_object* door)
{
    // A miss clears the selection but leaves the boxes and toggles showing the last door's values.
    selected_door = door;
    if (!door)
        return;
    // Typing in the boxes does not change the door: the name is written back only by the rename
    // event, and the file box is read only when a door is created.
    name_box->set_text(context, door->name);
    file_box->set_text(context, door->filename);
    locked->set_state(context, door->is_locked);
    peakable->set_state(context, door->is_peakable);
}

void c_editor_substate_door::set_shroud(const mm_vec3& point, bool* is_shroud, mm_vec3* shroud_pos) const
{
    // The hit is tested at the ground point under the cursor, not along the ray, so a node is
    // found only where its bounds reach that point.
    if (view->scene.meshes.find_node_at(point.x, point.y, point.z)) {
        *is_shroud = true;
        *shroud_pos = point;
    } else {
        *is_shroud = false;
    }
}

void c_editor_substate_door::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    const mm_vec3 ground = c_editor_conventions::ground_point(ray);
    c_scene_door& doors = view->scene.doors;
    if (create_tool->on)
        create_door(context, ground);
    if (select_tool->on)
        select_door(context, doors.pick_door(ray));
    if (remove_tool->on) {
        if (c_scene_door_object* picked = doors.pick_door(ray)) {
            doors.remove_door(picked);
            // Dropped whichever door was removed. This also makes the check below return, so the
            // link tools cannot write to a door that has just gone.
            selected_door = nullptr;
        }
    }
    if (!selected_door)
        return;
    c_scene_door_object& door = *selected_door;
    if (path_1->on) {
        // A click that misses every node keeps the existing link, whereas a shroud tool that
        // misses clears its flag.
        if (c_scene_path_node* node = view->scene.paths.pick_node(ray))
            door.path_node_0 = node;
    }
    if (path_2->on) {
        if (c_scene_path_node* node = view->scene.paths.pick_node(ray))
            door.path_node_1 = node;
    }
    if (shroud_1->on)
        set_shroud(ground, &door.is_shroud_0, &door.shroud_pos_0);
    if (shroud_2->on)
        set_shroud(ground, &door.is_shroud_1, &door.shroud_pos_1);
}

void c_editor_substate_door::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                           int x, int y)
{
    pointer.on_motion(dx, dy);
    if (!pointer.button_held || !selected_door)
        return;
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    mm_vec3& position = selected_door->transform.position;
    if (move_xy->on) {
        position.x += delta.x;
        position.y += delta.y;
    } else if (move_z->on) {
        // Height has no axis on the ground, so the drag's y part stands in for it: a delta of (3,
        // 2) raises the door by 2 and ignores the 3.
        position.z += delta.y;
    } else {
        return;
    }
    // Reached only when the position has changed; the leaf is placed again from the new transform.
    selected_door->place_leaf();
}

void c_editor_substate_door::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (!selected_door)
        return;
    c_scene_door_object& door = *selected_door;
    switch (event_id) {
    case EVENT_PIVOT_DOWN: {
        // 0 - 1 read as unsigned is past the kinds too: it wraps to the last.
        const uint32_t pivot = uint32_t(door.pivot) - 1u;
        // Steps 3 to 2 and 0 to 5. A stored value outside the kinds, such as 9, gives 8 and is
        // also brought back to 5.
        door.pivot = pivot >= uint32_t(PIVOT_COUNT) ? PIVOT_COUNT - 1 : int32_t(pivot);
        // Must come after the new pivot is stored, so that the leaf is loaded for that kind.
        door.load_mesh(context);
        break;
    }
    case EVENT_PIVOT_UP: {
        const uint32_t pivot = uint32_t(door.pivot) + 1u;
        // Steps 4 to 5, and 5 to 6, which is past the last kind and so becomes 0.
        door.pivot = pivot >= uint32_t(PIVOT_COUNT) ? 0 : int32_t(pivot);
        door.load_mesh(context);
        break;
    }
    case EVENT_OPEN:
        door.is_open = !door.is_open;
        break;
    case EVENT_RENAME:
        door.name = name_box->value;
        break;
    case EVENT_LOCKED_ON:
    case EVENT_LOCKED_OFF:
        // Taken from the event rather than flipped, so the flag matches the toggle even if the
        // same event comes twice.
        door.is_locked = event_id == EVENT_LOCKED_ON;
        break;
    case EVENT_PEAKABLE_ON:
    case EVENT_PEAKABLE_OFF:
        door.is_peakable = event_id == EVENT_PEAKABLE_ON;
        break;
    default:
        break;
    }
}

void c_editor_substate_door::draw(mm_context* context)
{
    view->scene.paths.draw_editor(context);
    view->scene.doors.draw_editor(context, selected_door);
    draw_mesh_nodes(context);
}

void c_editor_substate_door::draw_mesh_nodes(mm_context* context) const
{
    // The bounds as the model stores them, not moved by the placement, while
    // the shroud tools test placed bounds.
    for (auto* n = view->scene.meshes.objects.head(); n; n = n->next) {
        // A placed mesh may have no model, in which case it has no nodes to draw.
        const c_scene_mesh_model* model = n->payload->model;
        if (!model)
            continue;
        for (const auto& group : model->parts) {
            for (uint32_t i = 0; i < group.count(); ++i) {
                const mm_vec3& low = group[i]->bounds_min;
                const mm_vec3& high = group[i]->bounds_max;
                context->draw_box(low, high, NODE_BOX_COLOUR);
                // The cross lies flat at the box's middle height. For a box from (0, 0) to (4, 2)
                // the centre is (2, 1), and the first line runs from (2.5, 1.5) to (1.5, 0.5).
                const mm_vec3 c = (low + high) * 0.5f;
                const float h = CROSS_HALF;
                context->draw_line({c.x + h, c.y + h, c.z}, {c.x - h, c.y - h, c.z}, NODE_CROSS_COLOUR);
                context->draw_line({c.x - h, c.y + h, c.z}, {c.x + h, c.y - h, c.z}, NODE_CROSS_COLOUR);
            }
        }
    }
}

void c_editor_substate_door::on_scene_cleared(mm_context* context)
{
    // The scene owns the doors, so the pointer must not outlive them. Clearing the held flag ends
    // a drag in progress, and later motions do nothing until a new press.
    selected_door = nullptr;
    pointer.button_held = false;
}
