/*
 * Declines both pointer events by default, so an element without pointer handling leaves the ray
 * to others, and offers a helper that offsets a copy of the anchor for drawing.
 */
#include "game/play/c_scene_ui_element.h"

bool c_scene_ui_element::on_pointer_down(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                                         mm_list<c_scene_ui_action*>& actions)
{
    return false;
}

bool c_scene_ui_element::on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                                       mm_list<c_scene_ui_action*>& actions)
{
    return false;
}

mm_transform c_scene_ui_element::raised(float dx, float dy) const
{
    // Works on a copy, so drawing offsets do not accumulate in the anchor.
    mm_transform moved = transform;
    moved.position.x += dx;
    moved.position.y += dy;
    return moved;
}
