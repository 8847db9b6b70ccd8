/*
 * Edits the scene's smoke sheets through one selected pointer. A short click runs the create,
 * select and remove tools that are on, while motions with the button held move or resize the
 * selected sheet. The file name box feeds creation; the speed box is filled by a selection and
 * read back when the set speed toggle is switched off. Sheets are added, picked and removed
 * through the scene's smoke object.
 */
#include "editor/pages/c_editor_substate_smoke.h"

#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_image.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <cstdio>

namespace {

struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_smoke::*member;
    const char* label;
    int row;
    int hot_key;
};

const toggle_row TOGGLES[] = {
    {&c_editor_substate_smoke::select_tool, "select (Q)", 1, 'Q'},
    {&c_editor_substate_smoke::create_tool, "create (W)", 2, 'W'},
    {&c_editor_substate_smoke::remove_tool, "remove (E)", 3, 'E'},
    {&c_editor_substate_smoke::move_xy, "move xy (R)", 4, 'R'},
    {&c_editor_substate_smoke::move_z, "move z (T)", 5, 'T'},
    {&c_editor_substate_smoke::resize_tool, "resize (Y)", 6, 'Y'},
};

const int SPEED_ROW = 7;
const int SET_SPEED_ROW = 8;

} // namespace

c_editor_substate_smoke::c_editor_substate_smoke(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

// The panel must exist before the controls placed on it. The tool toggles are stored through the
// pointers to members in TOGGLES and get no group, so several can be on at once.
void c_editor_substate_smoke::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    file_name = add_editbox(context, COLUMN_1, 0, "");
    for (const toggle_row& row : TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    speed_box = add_editbox(context, COLUMN_1, SPEED_ROW, "");
    // Switching on posts nothing; switching off applies the speed.
    set_speed = add_toggle(context, COLUMN_1, SET_SPEED_ROW, "set speed", 0, EVENT_SET_SPEED, nullptr, 0);
    hide_panel();
}

void c_editor_substate_smoke::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                              int x, int y)
{
    if (button != 0)
        return;
    // An action other than 1 is taken as a release, and on_click runs only when on_release reports
    // a short click.
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

void c_editor_substate_smoke::create_effect(mm_context* context, const mm_vec3& ground)
{
    const mm_string& name = file_name->value;
    // Loaded only for its size; the sheet takes the texture from the cache.
    mm_image image;
    // Loaded before the effect is added, so a wrong name leaves neither a sheet without a texture
    // in the scene nor a changed selection.
    if (!image.load_bmp(context->file_system, mm_file_system::ROOT_CONTENT, name)) {
        printf("%s file not found, cannot create smoke effect\n", name.data());
        return;
    }
    c_scene_smoke_effect* effect = view->scene.smoke.add_effect(context, ground.x, ground.y, ground.z);
    effect->filename = name;
    // Converted before dividing, as an integer division would drop the fraction: a 256 by 512
    // image gives 0.5, not 0.
    effect->texture_aspect = float(image.width) / float(image.height);
    effect->width = NEW_WIDTH;
    effect->height = NEW_HEIGHT;
    effect->scroll_speed = NEW_SCROLL_SPEED;
    effect->texture = context->get_texture(mm_file_system::ROOT_CONTENT, name);
    // Called after the size and the aspect are set, so that it works from the final values.
    effect->resize();
    selected_effect = effect;
}

// The tests are independent and run in this order. With create and select both on, the new sheet
// is selected first, and the pick then replaces that selection.
void c_editor_substate_smoke::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    c_scene_smoke& smoke = view->scene.smoke;
    if (create_tool->on && file_name->value.length())
        create_effect(context, c_editor_conventions::ground_point(ray));
    if (select_tool->on) {
        // A miss empties the selection but leaves the text in the speed box.
        selected_effect = smoke.pick(ray);
        if (selected_effect) {
            char text[64];
            // Six decimals are shown, so a speed of 0.01 reads 0.010000, and applying the text
            // again keeps no finer digits. The longest float needs 47 characters (sign, 39 digits,
            // point, 6 decimals), which fits the buffer.
            snprintf(text, sizeof(text), "%f", double(selected_effect->scroll_speed));
            speed_box->set_text(context, mm_string(text));
        }
    }
    if (remove_tool->on) {
        // Removes what lies under the cursor, whether or not it is selected. The selection is then
        // emptied in either case, so it cannot point at the removed sheet; a miss keeps it.
        if (c_scene_smoke_effect* picked = smoke.pick(ray)) {
            smoke.remove_effect(picked);
            selected_effect = nullptr;
        }
    }
}

void c_editor_substate_smoke::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                            int x, int y)
{
    pointer.on_motion(dx, dy);
    if (!pointer.button_held || !selected_effect)
        return;
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    c_scene_smoke_effect& effect = *selected_effect;
    // Only the first tool that is on acts, so a motion never moves and resizes at once.
    if (move_xy->on) {
        effect.position.x += delta.x;
        effect.position.y += delta.y;
    } else if (move_z->on) {
        effect.position.z += delta.y;
    } else if (resize_tool->on) {
        // No floor: a sheet may be dragged through zero to a negative size.
        effect.width += delta.x;
        effect.height += delta.y;
        effect.resize();
        // Queued after resize, so that the update carries the new size. A sheet without a buffer
        // has nothing to update.
        if (effect.quad.buffer)
            context->queue_update(effect.quad.buffer);
    }
}

// Typing alone changes nothing: the text is read only when this event arrives, and it goes to the
// sheet selected at that moment.
void c_editor_substate_smoke::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id == EVENT_SET_SPEED && selected_effect)
        selected_effect->scroll_speed = speed_box->value.to_float();
}

void c_editor_substate_smoke::draw(mm_context* context)
{
    view->scene.smoke.draw_editor(context);
}

// The pointer refers to a sheet of the cleared scene. Releasing the held state makes the rest of a
// drag do nothing, even if a sheet is created before the next press.
void c_editor_substate_smoke::on_scene_cleared(mm_context* context)
{
    selected_effect = nullptr;
    pointer.button_held = false;
}
