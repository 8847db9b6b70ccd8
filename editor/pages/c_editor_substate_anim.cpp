/*
 * Places animated models in the scene and edits them with the mouse and two buttons. activate
 * builds the panel; a short click creates, picks or removes through one cursor ray, and a drag
 * moves or resizes whatever selected_anim points at. Panel events and motion change no object
 * without a selection, so select or create comes first. The scene holds the objects, and
 * selected_anim is cleared when one is removed or the scene is emptied.
 */
#include "editor/pages/c_editor_substate_anim.h"

#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct toggle_row {
    // Names the page field that receives the toggle, so one loop in activate can fill six fields
    // from the table.
    mm_ui_element_button_toggle* c_editor_substate_anim::*member;
    const char* label;
    int row;
    int hot_key;
};

const toggle_row TOGGLES[] = {
    {&c_editor_substate_anim::select_tool, "select (Q)", 1, 'Q'},
    {&c_editor_substate_anim::create_tool, "create (W)", 2, 'W'},
    {&c_editor_substate_anim::remove_tool, "remove (E)", 3, 'E'},
    {&c_editor_substate_anim::move_xy, "move xy (R)", 4, 'R'},
    {&c_editor_substate_anim::move_z, "move z (T)", 5, 'T'},
    {&c_editor_substate_anim::resize_tool, "resize (Y)", 6, 'Y'},
};

const int SPEED_ROW = 7;
const int SET_SPEED_ROW = 8;
const int FLIP_ROW = 9;

// The text as a decimal integer kept to its low 16 bits; 0 for an empty or
// non-numeric text. Read wide so that no text overflows the conversion.
uint16_t low_16_bits(const mm_string& text)
{
    // "70000" gives 4464 and "-1" gives 65535, as the higher bits are masked off.
    return uint16_t(uint64_t(strtoll(text.data(), nullptr, 10)) & 0xffffu);
}

} // namespace

c_editor_substate_anim::c_editor_substate_anim(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

void c_editor_substate_anim::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    file_name = add_editbox(context, COLUMN_1, 0, "");
    for (const toggle_row& row : TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    speed_box = add_editbox(context, COLUMN_1, SPEED_ROW, "");
    set_speed = add_push(context, COLUMN_1, SET_SPEED_ROW, "set speed", EVENT_SET_SPEED);
    flip_button = add_push(context, COLUMN_1, FLIP_ROW, "flip", EVENT_FLIP);
    hide_panel();
}

void c_editor_substate_anim::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                             int x, int y)
{
    if (button != 0)
        return;
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

void c_editor_substate_anim::create_anim(mm_context* context, const mm_vec3& ground)
{
    const mm_string& name = file_name->value;
    // Read only to learn that the model file is there.
    mm_byte_buffer bytes;
    // Checked before add_anim, so a missing file leaves the scene and the selection as they were.
    if (!context->file_system.read(mm_file_system::ROOT_CONTENT, name, bytes)) {
        printf("%s file not found, cannot create anim\n", name.data());
        return;
    }
    c_scene_anim_object* anim = view->scene.anims.add_anim(ground.x, ground.y, ground.z);
    anim->flip = false;
    anim->filename = name;
    anim->speed = NEW_SPEED;
    anim->scale = NEW_SCALE;
    // Runs after the file name and scale are in the object, so the loader can see both.
    anim->load_model(context);
    selected_anim = anim;
}

void c_editor_substate_anim::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    c_scene_anim& anims = view->scene.anims;
    if (create_tool->on && file_name->value.length())
        create_anim(context, c_editor_conventions::ground_point(ray));
    // Runs after create, so with both on the pick has the last word on the selection. A miss
    // empties the selection but leaves the speed box as it was.
    if (select_tool->on) {
        selected_anim = anims.pick(ray);
        if (selected_anim) {
            char text[16];
            snprintf(text, sizeof(text), "%d", int(selected_anim->speed));
            speed_box->set_text(context, mm_string(text));
        }
    }
    if (remove_tool->on) {
        if (c_scene_anim_object* picked = anims.pick(ray)) {
            anims.remove_anim(picked);
            // Cleared whichever object was removed, so it can't keep pointing at a deleted one.
            selected_anim = nullptr;
        }
    }
}

void c_editor_substate_anim::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                           int x, int y)
{
    // The motion is counted before any early return, or on_release would take a long drag with
    // nothing selected for a click.
    pointer.on_motion(dx, dy);
    if (!pointer.button_held || !selected_anim)
        return;
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    c_scene_anim_object& anim = *selected_anim;
    mm_vec3& position = anim.transform.position;
    // One tool takes each motion, in the order move xy, move z, resize; the ai page instead lets
    // several act together.
    if (move_xy->on) {
        position.x += delta.x;
        position.y += delta.y;
    } else if (move_z->on) {
        position.z += delta.y;
    } else if (resize_tool->on) {
        // No limit: a drag far enough to the left turns the factor negative.
        anim.scale *= 1.0f + delta.x * SCALE_PER_UNIT;
        // Each motion multiplies the scale reached so far, so two factors of 1.1 give 1.21; the
        // model is then loaded again with the new scale in place.
        anim.load_model(context);
    }
}

void c_editor_substate_anim::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (!selected_anim)
        return;
    if (event_id == EVENT_SET_SPEED)
        selected_anim->speed = low_16_bits(speed_box->value);
    else if (event_id == EVENT_FLIP)
        selected_anim->flip = !selected_anim->flip;
}

void c_editor_substate_anim::draw(mm_context* context)
{
    view->scene.anims.draw_editor(context);
}

void c_editor_substate_anim::on_scene_cleared(mm_context* context)
{
    selected_anim = nullptr;
    // A button still down from before the clearing no longer drags; the next press starts afresh.
    pointer.button_held = false;
}
