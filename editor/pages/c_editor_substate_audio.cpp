/*
 * Turns mouse input on the page into edits of the ambient emitters in view->scene.audio. Presses
 * and releases go through pointer, and a release it accepts as a click reaches on_click, which
 * uses one cursor ray to create, pick and remove. Motions with the button held become a ground
 * delta that move_selection applies to the selected emitter's boxes. Both paths share
 * selected_ambient, which draw also reads, so it must be null or point to an emitter still in the
 * scene.
 */
#include "editor/pages/c_editor_substate_audio.h"

#include "editor/state/c_editor_view.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <algorithm>

namespace {

// Describes one tool toggle. The pointer to member lets a single loop in activate build each
// control and store it in its own field.
struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_audio::*member;
    const char* label;
    int row;
    int hot_key;
};

// Row 0 holds the file name box, so the tools start at row 1.
const toggle_row TOGGLES[] = {
    {&c_editor_substate_audio::select_tool, "select (Q)", 1, 'Q'},
    {&c_editor_substate_audio::create_tool, "create (W)", 2, 'W'},
    {&c_editor_substate_audio::remove_tool, "remove (E)", 3, 'E'},
    {&c_editor_substate_audio::move_xy, "move xy (R)", 4, 'R'},
    {&c_editor_substate_audio::inner_tool, "inner (T)", 5, 'T'},
    {&c_editor_substate_audio::outer_tool, "outer (Y)", 6, 'Y'},
};

// Dragging toward +x and +y grows the box on both sides. An inverted box
// collapses onto its new minimum rather than swapping its corners.
void grow_box(mm_vec3& box_min, mm_vec3& box_max, const mm_vec3& delta)
{
    // With a box from -1 to 1 on x and a delta of -2, the sides cross to 1 and -1; the minimum
    // then becomes -1 and the maximum stays -1, leaving zero width.
    box_min = box_min - delta;
    box_max = box_max + delta;
    box_min = mm_vec3_min(box_min, box_max);
    box_max = mm_vec3_max(box_min, box_max);
}

} // namespace

c_editor_substate_audio::c_editor_substate_audio(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

void c_editor_substate_audio::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    file_name = add_editbox(context, COLUMN_1, 0, "");
    for (const toggle_row& row : TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    hide_panel();
}

void c_editor_substate_audio::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                              int x, int y)
{
    if (button != 0)
        return;
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

void c_editor_substate_audio::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    const mm_vec3 ground = c_editor_conventions::ground_point(ray);
    c_scene_audio& audio = view->scene.audio;
    // An empty file name creates nothing and keeps the selection. If select is on as well, the
    // pick below replaces the new emitter as the selection, with null on a miss.
    if (create_tool->on && file_name->value.length())
        selected_ambient = audio.add_ambient(file_name->value, ground.x, ground.y, ground.z, NEW_RADIUS);
    if (select_tool->on) {
        selected_ambient = audio.pick_ambient(ray);
        if (selected_ambient)
            file_name->set_text(context, selected_ambient->file_name);
    }
    if (remove_tool->on) {
        if (c_scene_audio_ambient* picked = audio.pick_ambient(ray)) {
            audio.remove_ambient(picked);
            // Cleared whichever emitter was removed, so the selection cannot be left pointing at
            // it.
            selected_ambient = nullptr;
        }
    }
}

void c_editor_substate_audio::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                            int x, int y)
{
    pointer.on_motion(dx, dy);
    if (!pointer.button_held || !selected_ambient)
        return;
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    move_selection({delta.x, delta.y, 0.0f});
}

void c_editor_substate_audio::move_selection(const mm_vec3& delta)
{
    c_scene_audio_ambient& a = *selected_ambient;
    if (move_xy->on) {
        a.inner_min = a.inner_min + delta;
        a.inner_max = a.inner_max + delta;
        a.outer_min = a.outer_min + delta;
        a.outer_max = a.outer_max + delta;
    } else if (inner_tool->on) {
        grow_box(a.inner_min, a.inner_max, delta);
    } else if (outer_tool->on) {
        grow_box(a.outer_min, a.outer_max, delta);
    }
    // Runs after every motion, even with no box tool on. An inner maximum x of 5 keeps the outer
    // one at 5.4 or more, so shrinking the outer box stops there and growing the inner box pushes
    // it outwards. On z the outer box only has to enclose the inner one, without a margin.
    a.outer_min.x = std::min(a.outer_min.x, a.inner_min.x - OUTER_MARGIN);
    a.outer_min.y = std::min(a.outer_min.y, a.inner_min.y - OUTER_MARGIN);
    a.outer_min.z = std::min(a.outer_min.z, a.inner_min.z);
    a.outer_max.x = std::max(a.outer_max.x, a.inner_max.x + OUTER_MARGIN);
    a.outer_max.y = std::max(a.outer_max.y, a.inner_max.y + OUTER_MARGIN);
    a.outer_max.z = std::max(a.outer_max.z, a.inner_max.z);
}

void c_editor_substate_audio::draw(mm_context* context)
{
    view->scene.audio.draw_ambients_editor(context, selected_ambient);
}

void c_editor_substate_audio::on_scene_cleared(mm_context* context)
{
    selected_ambient = nullptr;
    pointer.button_held = false;
}
