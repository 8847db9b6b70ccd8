/*
 * Builds a tool page's panel and fills it with controls addressed by column and row instead of
 * coordinates. create_panel has to run first, because the add helpers read both view and panel;
 * the ai and anim pages then add their controls and end with hide_panel. The helpers hand back
 * pointers to the new controls, which a page keeps so it can read or change them later.
 */
#include "editor/pages/c_editor_substate.h"

#include "editor/pages/c_editor_conventions.h"
#include "editor/state/c_editor_view.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>

namespace {

const int ANCHOR_TOP_LEFT = 0;
// Rows run downwards from the panel's top; row 20, the last one the ai page uses, is centred at
// -0.04 - 20 * 0.08 = -1.64 and still fits in this height.
const float PANEL_SIZE = 2.0f;

} // namespace

void c_editor_substate::create_panel()
{
    panel = new mm_ui_element_composite;
    panel->anchor = ANCHOR_TOP_LEFT;
    panel->x = PANEL_X;
    panel->y = 0.0f;
    panel->width = PANEL_SIZE;
    panel->height = PANEL_SIZE;
    view->ui.add_child(panel);
}

void c_editor_substate::hide_panel()
{
    panel->visible = false;
}

mm_ui_element_button_push* c_editor_substate::add_push(mm_context* context, int column, int row, const char* label,
                                                       int click_event)
{
    // The press event is 0 and the click event carries the id. Column 0, row 1 puts the centre at
    // (0.185, -0.12).
    mm_ui_element_button_push* button
        = new mm_ui_element_button_push(column_x(column), row_y(row), CELL_WIDTH, CELL_HEIGHT, context,
                                        &view->material_ui_2, &view->font, mm_string(label), 0, click_event);
    panel->add_child(button);
    return button;
}

mm_ui_element_button_toggle* c_editor_substate::add_toggle(mm_context* context, int column, int row,
                                                           const char* label, int on_event, int off_event,
                                                           mm_paged_array<mm_ui_element_button_toggle*>* group,
                                                           int hot_key)
{
    mm_ui_element_button_toggle* toggle
        = new mm_ui_element_button_toggle(column_x(column), row_y(row), CELL_WIDTH, CELL_HEIGHT, context,
                                          &view->material_ui_2, &view->font, mm_string(label), on_event, off_event,
                                          group);
    toggle->toggle_key = hot_key;
    panel->add_child(toggle);
    return toggle;
}

mm_ui_element_editbox* c_editor_substate::add_editbox(mm_context* context, int column, int row, const char* text)
{
    mm_ui_element_editbox* box = new mm_ui_element_editbox(column_x(column), row_y(row), CELL_WIDTH, CELL_HEIGHT,
                                                           context, &view->material_ui_2, &view->font, mm_string(text));
    panel->add_child(box);
    return box;
}

mm_ui_element_text* c_editor_substate::add_text(mm_context* context, int column, int row, const char* text)
{
    return c_editor_conventions::add_text(context, view, panel, column_x(column), row_y(row), CELL_WIDTH, CELL_HEIGHT,
                                          text);
}

// Each button is half a cell wide: "-" is centred at 0.0925 and "+" at 0.2775, so together they
// fill the first column from 0 to 0.37. The pointers come back through down and up, which must
// both be valid.
void c_editor_substate::add_step_buttons(mm_context* context, int row, int down_event, int up_event,
                                         mm_ui_element_button_push** down, mm_ui_element_button_push** up)
{
    *down = new mm_ui_element_button_push(NARROW_LEFT_X, row_y(row), NARROW_WIDTH, CELL_HEIGHT, context,
                                          &view->material_ui_1, &view->font, mm_string("-"), 0, down_event);
    *up = new mm_ui_element_button_push(NARROW_RIGHT_X, row_y(row), NARROW_WIDTH, CELL_HEIGHT, context,
                                        &view->material_ui_1, &view->font, mm_string("+"), 0, up_event);
    panel->add_child(*down);
    panel->add_child(*up);
}

void c_editor_substate::show_step(mm_context* context, mm_ui_element_text* label, float step)
{
    // 64 characters hold any finite float: the largest has 39 digits before the point, to which
    // the sign, the point, two decimals and the end mark are added.
    char text[64];
    snprintf(text, sizeof(text), "%.2f", double(step));
    label->set_text(context, mm_string(text));
}

void c_editor_substate::release_group(mm_paged_array<mm_ui_element_button_toggle*>* group)
{
    // The toggles are still alive and point back at this array, so their pointers are cleared
    // while the array can still list them; emptying it first would lose them.
    for (uint32_t i = 0; i < group->count(); ++i)
        (*group)[i]->group = nullptr;
    while (group->count())
        group->remove_at(group->count() - 1);
}
