/*
 * Turns window pixels into world positions and builds single panel controls for the editor's tool
 * pages. A page passes a pixel to cursor_ray and hands the segment to ground_point;
 * ground_point_at joins the two, and ground_delta calls it twice to measure one mouse motion on
 * the ground. The click_drag methods share a distance counter that on_press restarts, on_motion
 * raises and on_release judges, so a page has to forward all three kinds of input.
 */
#include "editor/pages/c_editor_conventions.h"

#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdlib>

void c_editor_conventions::click_drag::on_motion(int dx, int dy)
{
    // Absolute values are summed so that a drag returning to its start still counts as one:
    // motions of (10, 0) and (-10, 0) give 20, which is past the limit of 15.
    drag_distance += abs(dx) + abs(dy);
}

void c_editor_conventions::click_drag::on_press()
{
    button_held = true;
    // Motion is also counted while no button is down, so the total has to restart here, or earlier
    // hovering would turn the next click into a drag.
    drag_distance = 0;
}

bool c_editor_conventions::click_drag::on_release()
{
    button_held = false;
    // The limit itself still passes: 15 is a click, 16 is a drag.
    return drag_distance <= CLICK_DISTANCE_MAX;
}

mm_segment c_editor_conventions::cursor_ray(mm_context* context, const c_editor_view* view, int x, int y)
{
    return c_editor_picking_segment(context, view, x, y);
}

mm_vec3 c_editor_conventions::ground_point(const mm_segment& ray)
{
    mm_vec3 point;
    if (!c_editor_segment_ground_point(ray, &point))
        return mm_vec3();
    return point;
}

mm_vec3 c_editor_conventions::ground_point_at(mm_context* context, const c_editor_view* view, int x, int y)
{
    return ground_point(cursor_ray(context, view, x, y));
}

mm_vec2 c_editor_conventions::ground_delta(mm_context* context, const c_editor_view* view, int x, int y, int dx,
                                           int dy)
{
    const mm_vec3 now = ground_point_at(context, view, x, y);
    // The motion ended at (x, y), so taking it away gives the pixel the cursor came from.
    const mm_vec3 before = ground_point_at(context, view, x - dx, y - dy);
    return {now.x - before.x, now.y - before.y};
}

mm_ui_element_button_push* c_editor_conventions::add_push(mm_context* context, c_editor_view* view,
                                                          mm_ui_element_composite* panel, float x, float y,
                                                          float width, mm_material* material, const char* label,
                                                          int press_event, int click_event)
{
    mm_ui_element_button_push* button = new mm_ui_element_button_push(
        x, y, width, CONTROL_HEIGHT, context, material, &view->font, mm_string(label), press_event, click_event);
    panel->add_child(button);
    return button;
}

mm_ui_element_button_toggle* c_editor_conventions::add_toggle(mm_context* context, c_editor_view* view,
                                                              mm_ui_element_composite* panel, float x, float y,
                                                              float width, const char* label,
                                                              mm_paged_array<mm_ui_element_button_toggle*>* group,
                                                              int hot_key)
{
    // Both events are 0, so a page learns the state by reading the toggle's on field when it
    // handles a click or motion.
    mm_ui_element_button_toggle* toggle = new mm_ui_element_button_toggle(
        x, y, width, CONTROL_HEIGHT, context, &view->material_ui_2, &view->font, mm_string(label), 0, 0, group);
    toggle->toggle_key = hot_key;
    panel->add_child(toggle);
    return toggle;
}

mm_ui_element_text* c_editor_conventions::add_text(mm_context* context, c_editor_view* view,
                                                   mm_ui_element_composite* panel, float x, float y, float width,
                                                   float height, const char* text)
{
    mm_ui_element_text* label = new mm_ui_element_text(x, y, width, height, context, &view->font, mm_string());
    // The scale comes before the text, so set_text already works with the final label scale.
    c_editor_set_label_scale(&label->text);
    label->set_text(context, mm_string(text));
    panel->add_child(label);
    return label;
}
