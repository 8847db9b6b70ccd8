/*
 * Compares upright rectangles at different depths by projecting them from the eye, and works out
 * where one must stand to clear another. The projection divides by depth, so each comparison first
 * checks that both depths are positive.
 */
#include "game/play/c_scene_ui_rect.h"

#include <cmath>

namespace {

// Screen coordinates are world offsets from the eye over the depth: the
// tangents of the view's angles.
struct view_rect {
    float left, right, bottom, top;
};

bool view_of(const c_scene_ui_rect& r, const mm_vec3& eye, view_rect& out)
{
    // Written as a negated test so that a NaN depth is refused along with zero and negative ones.
    const float depth = r.z - eye.z;
    if (!(depth > 0.0f))
        return false;
    out = {(r.left - eye.x) / depth, (r.right - eye.x) / depth, (r.bottom - eye.y) / depth,
           (r.top - eye.y) / depth};
    return true;
}

} // namespace

bool c_scene_ui_rect::meets(const c_scene_ui_rect& other, const mm_vec3& eye) const
{
    view_rect a, b;
    if (!view_of(*this, eye, a) || !view_of(other, eye, b))
        return false;
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

float c_scene_ui_rect::bottom_clearing(const c_scene_ui_rect& other, float gap, const mm_vec3& eye) const
{
    const float depth = z - eye.z;
    const float other_depth = other.z - eye.z;
    if (!(depth > 0.0f) || !(other_depth > 0.0f))
        return 0.0f;
    // Scales the height above the eye by the ratio of depths. With eye.y 0, other.top 2, gap 0.5,
    // other at depth 10 and this at 20, the bottom goes to 5.
    return eye.y + (other.top + gap - eye.y) * depth / other_depth;
}

float c_scene_ui_rect::left_clearing(const c_scene_ui_rect& other, float gap, const mm_vec3& eye) const
{
    const float depth = z - eye.z;
    const float other_depth = other.z - eye.z;
    if (!(depth > 0.0f) || !(other_depth > 0.0f))
        return 0.0f;
    return eye.x + (other.right + gap - eye.x) * depth / other_depth;
}

c_scene_ui_rect c_scene_ui_rect::from_screen(float left, float right, float bottom, float top, const mm_vec3& eye,
                                             float fov)
{
    // At this depth half the view's height, depth * tan(fov / 2), is exactly 1, so screen units
    // add to the eye's position unscaled.
    const float depth = 1.0f / tanf(fov * 0.5f);
    c_scene_ui_rect r;
    r.left = eye.x + left;
    r.right = eye.x + right;
    r.bottom = eye.y + bottom;
    r.top = eye.y + top;
    r.z = eye.z + depth;
    return r;
}
