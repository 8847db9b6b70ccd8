/*
 * Edits the scene's named markers, linear areas and horizontal areas through three selection
 * pointers, of which at most one is set. A short click runs the tools that are on, creating,
 * picking or removing places through the scene's position list. Motions with the button held write
 * directly into the selected place. The name box supplies the name for new places, also for
 * duplicates, and the panel text follows the selection through refresh_panel.
 */
#include "editor/pages/c_editor_substate_position.h"

#include "editor/state/c_editor_view.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstring>

namespace {

const char* const NO_SELECTION = "no selection";
// A duplicate lies this far along x from its original.
const float DUPLICATE_OFFSET = 1.0f;

// Ties a label, cell and hot key to the page field that receives the toggle. The pointer to member
// lets activate fill the fields in a loop, so a new tool needs a field and a row here.
struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_position::*member;
    const char* label;
    int column;
    int row;
    int hot_key;
};

const toggle_row TOGGLES[] = {
    {&c_editor_substate_position::select_tool, "select (Q)", c_editor_substate::COLUMN_1, 1, 'Q'},
    {&c_editor_substate_position::create_position, "create pos (W)", c_editor_substate::COLUMN_1, 2, 'W'},
    {&c_editor_substate_position::create_linear, "create lin (S)", c_editor_substate::COLUMN_2, 2, 'S'},
    {&c_editor_substate_position::create_horizontal, "create hor (X)", c_editor_substate::COLUMN_3, 2, 'X'},
    {&c_editor_substate_position::remove_tool, "remove (E)", c_editor_substate::COLUMN_1, 3, 'E'},
    {&c_editor_substate_position::move_xy, "move xy (R)", c_editor_substate::COLUMN_1, 4, 'R'},
    {&c_editor_substate_position::move_z, "move z (T)", c_editor_substate::COLUMN_1, 5, 'T'},
};

// Kept apart from TOGGLES because activate creates these after the selection text.
const toggle_row RESIZE_TOGGLES[] = {
    {&c_editor_substate_position::resize_tool, "resize (D)", c_editor_substate::COLUMN_2, 4, 'D'},
    {&c_editor_substate_position::resize_inner, "resize inner (F)", c_editor_substate::COLUMN_2, 5, 'F'},
};

// Both share row 6: the selection text stands in the first column, the duplicate button in the
// second.
const int SELECTION_ROW = 6;
const int DUPLICATE_ROW = 6;

void shift_xy(mm_vec3& v, float dx, float dy)
{
    v.x += dx;
    v.y += dy;
}

} // namespace

c_editor_substate_position::c_editor_substate_position(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

void c_editor_substate_position::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    name_box = add_editbox(context, COLUMN_1, 0, "");
    // Creates one toggle from its row and stores it in the field the row names. The toggles get no
    // group, so switching one on leaves the others as they are.
    const auto build = [&](const toggle_row& row) {
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(row.column),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    };
    for (const toggle_row& row : TOGGLES)
        build(row);
    selection_text = add_text(context, COLUMN_1, SELECTION_ROW, "");
    // Matches the empty text just created. The first refresh_panel then sees a difference, even
    // with nothing selected, and writes "no selection".
    shown_selection = mm_string("");
    for (const toggle_row& row : RESIZE_TOGGLES)
        build(row);
    duplicate = c_editor_conventions::add_push(context, view, panel, column_x(COLUMN_2), row_y(DUPLICATE_ROW),
                                               CELL_WIDTH, &view->material_ui_2, "duplicate", EVENT_DUPLICATE, 0);
    hide_panel();
}

// Compares the wanted text with the last one shown and returns when they are equal, so it can be
// called often without laying the text out again.
void c_editor_substate_position::refresh_panel(mm_context* context)
{
    const mm_string* name = nullptr;
    // At most one pointer is set, so the order of these tests does not affect the result.
    if (selected_marker)
        name = &selected_marker->name;
    else if (selected_linear_area)
        name = &selected_linear_area->name;
    else if (selected_horizontal_area)
        name = &selected_horizontal_area->name;
    const char* text = name ? name->data() : NO_SELECTION;
    if (strcmp(text, shown_selection.data()) == 0)
        return;
    shown_selection.assign(text);
    selection_text->set_text(context, shown_selection);
}

// Writes the three pointers together, so choosing one kind drops the others. Callers pass at most
// one non-null pointer; refresh_panel and on_mouse_move rely on that.
void c_editor_substate_position::select_only(c_scene_position_marker* marker,
                                             c_scene_position_linear_area* linear_area,
                                             c_scene_position_horizontal_area* horizontal_area)
{
    selected_marker = marker;
    selected_linear_area = linear_area;
    selected_horizontal_area = horizontal_area;
}

// The three lookups each report a distance, and the smallest wins. Only distances are compared,
// not pointers, so a lookup that finds nothing has to report a distance that loses to real ones.
void c_editor_substate_position::pick(const mm_segment& segment)
{
    const c_scene_position& positions = view->scene.positions;
    float dm = 0.0f;
    float dl = 0.0f;
    float dh = 0.0f;
    c_scene_position_marker* marker = positions.pick_marker(segment, dm);
    c_scene_position_linear_area* linear_area = positions.pick_linear_area(segment, dl);
    c_scene_position_horizontal_area* horizontal_area = positions.pick_horizontal_area(segment, dh);
    // The <= gives ties to the earlier kind: distances 2, 2 and 5 select the marker, while 4, 3
    // and 3 select the linear area. The last branch is reached when the horizontal area is
    // strictly nearest.
    if (dm <= dl && dm <= dh)
        select_only(marker, nullptr, nullptr);
    else if (dl <= dm && dl <= dh)
        select_only(nullptr, linear_area, nullptr);
    else
        select_only(nullptr, nullptr, horizontal_area);
}

// Serves both the create tool and the duplicate button, so both obey the same name rule. A refused
// name leaves the selection as it was.
void c_editor_substate_position::add_marker_at(const mm_vec3& position)
{
    const mm_string& name = name_box->value;
    // Filled by find but not used; only whether the name exists matters here.
    mm_transform found;
    // The lookup prints its line for a free name: that is the case wanted.
    if (!name.length() || view->scene.positions.find(name, found))
        return;
    select_only(view->scene.positions.add_marker(name, position.x, position.y, position.z), nullptr, nullptr);
}

void c_editor_substate_position::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                                 int x, int y)
{
    if (button != 0)
        return;
    // An action other than 1 counts as a release. on_release tells whether the press was a short
    // click; after a longer drag no tool runs.
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

// The tests are independent, as several toggles can be on. With create and select both on, the new
// place is selected first, and then pick replaces that selection with the nearest place.
void c_editor_substate_position::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    const mm_vec3 g = c_editor_conventions::ground_point(ray);
    c_scene_position& positions = view->scene.positions;
    const mm_string& name = name_box->value;
    if (create_position->on)
        add_marker_at(g);
    // Only an empty name is refused. Unlike a marker, an area is added without looking the name
    // up.
    if (create_linear->on && name.length())
        select_only(nullptr, positions.add_linear_area(name, g.x, g.y, g.z), nullptr);
    if (create_horizontal->on && name.length())
        select_only(nullptr, nullptr, positions.add_horizontal_area(name, g.x, g.y, g.z));
    if (select_tool->on)
        pick(ray);
    if (remove_tool->on) {
        // Picks again so that the place under the cursor is removed, not the one selected earlier.
        pick(ray);
        if (selected_marker)
            positions.remove_marker(selected_marker);
        if (selected_linear_area)
            positions.remove_linear_area(selected_linear_area);
        if (selected_horizontal_area)
            positions.remove_horizontal_area(selected_horizontal_area);
        // The removed place is still selected at this point; emptying the pointers keeps later
        // motions and refresh_panel from following it.
        select_only(nullptr, nullptr, nullptr);
    }
}

void c_editor_substate_position::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                               int x, int y)
{
    // Motion is passed on before the held check, so the pointer state sees it in either case.
    pointer.on_motion(dx, dy);
    if (!pointer.button_held)
        return;
    const mm_vec2 d = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    // Markers have no size, so the resize tools do nothing to them. With both move tools on, move
    // xy wins.
    if (selected_marker) {
        mm_vec3& p = selected_marker->transform.position;
        if (move_xy->on)
            shift_xy(p, d.x, d.y);
        else if (move_z->on)
            p.z += d.y;
    }
    if (c_scene_position_linear_area* a = selected_linear_area) {
        // Independent rules: nothing keeps a minimum below its maximum.
        if (move_xy->on) {
            // Both boxes shift by the same amount, so their sizes and the gap between them are
            // kept.
            shift_xy(a->inner_min, d.x, d.y);
            shift_xy(a->inner_max, d.x, d.y);
            shift_xy(a->outer_min, d.x, d.y);
            shift_xy(a->outer_max, d.x, d.y);
        }
        if (resize_tool->on) {
            // The corners move in opposite directions: d.x = 1 makes the outer box 2 wider about
            // the same centre. If move xy is on too, both rules apply: d.x = 2 leaves outer_min.x
            // in place (+2 - 2) and moves outer_max.x by 4.
            shift_xy(a->outer_min, -d.x, -d.y);
            shift_xy(a->outer_max, d.x, d.y);
        }
        if (resize_inner->on) {
            shift_xy(a->inner_min, -d.x, -d.y);
            shift_xy(a->inner_max, d.x, d.y);
        }
    }
    if (c_scene_position_horizontal_area* a = selected_horizontal_area) {
        if (move_xy->on) {
            shift_xy(a->min, d.x, d.y);
            shift_xy(a->max, d.x, d.y);
        }
        // Wider on x; the top rises with the vertical motion.
        if (resize_tool->on) {
            // Only x and the top change: d = (1, 2) makes the area 2 wider and 2 higher, while y
            // and min.z stay.
            a->min.x -= d.x;
            a->max.x += d.x;
            a->max.z += d.y;
        }
    }
}

// Duplicates markers only, and only the position carries over. The name comes from the name box,
// so while the original's own name is still typed there, add_marker_at refuses and nothing is
// added.
void c_editor_substate_position::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id != EVENT_DUPLICATE || !selected_marker)
        return;
    add_marker_at(selected_marker->transform.position + mm_vec3{DUPLICATE_OFFSET, 0.0f, 0.0f});
}

void c_editor_substate_position::draw(mm_context* context)
{
    view->scene.positions.draw_editor(context, selected_marker, selected_linear_area, selected_horizontal_area);
}

// The pointers refer to places of the cleared scene. Dropping the held state stops a drag in
// progress from editing until the next press.
void c_editor_substate_position::on_scene_cleared(mm_context* context)
{
    select_only(nullptr, nullptr, nullptr);
    pointer.button_held = false;
}
