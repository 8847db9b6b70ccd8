#include "game/ui/c_ui_element_objective.h"

#include "engine/gpu/mm_camera_perspective.h"
#include "engine/math/mm_clip_ray_to_rect.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_font.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_widget.h"
#include "engine/math/mm_vec2.h"

#include <algorithm>
#include <cmath>

namespace {

const float SIZE = 0.12f;
// Distance kept from the screen edges.
const float MARGIN = 0.1f;
// How far inside an edge the exit point still counts as on it.
const float EDGE = 0.001f;
// The label's glyphs are drawn this much larger than its line height.
const float LABEL_GROWTH = 1.6f;
// The box reaches this far past the label's glyphs on either side in all.
const float BOX_PADDING = 0.02f;
// World units left between a raised arrow or label and what it clears, at
// that thing's depth.
const float CLEAR_GAP = 0.1f;
// An on-screen marker's top stands this far under the ceiling over its goal.
const float CEILING_GAP = 0.01f;

// How far the font's glyphs reach from a line's top: up to `above` pixels
// over it and down to `below` pixels under it (at least the line's height).
void font_reach(const mm_font& font, int* above, int* below)
{
    int top = 0;
    int bottom = font.line_height;
    for (uint32_t i = 0; i < font.glyph_records.count(); ++i) {
        const mm_font::glyph* g = font.glyph_records[i];
        if (g->width <= 0 || g->height <= 0)
            continue;
        top = std::min(top, int(g->yoffset));
        bottom = std::max(bottom, g->yoffset + g->height);
    }
    *above = -top;
    *below = bottom;
}

// Moves the centre so that a span of the given half size around it lies
// within -limit..limit; a span wider than that is centred.
float keep_within(float centre, float half, float limit)
{
    if (half >= limit)
        return 0.0f;
    if (centre - half < -limit)
        return half - limit;
    if (centre + half > limit)
        return limit - half;
    return centre;
}

} // namespace

c_ui_element_objective::c_ui_element_objective(mm_context* context, mm_material* arrow_material,
                                               mm_material* box_material, mm_font* font)
{
    width = SIZE;
    height = SIZE;
    mm_ui_init_rect(context, arrow, arrow_material, SIZE, SIZE, 0xffffffffu);
    mm_ui_init_rect(context, box, box_material, 0.0f, 0.0f, 0xaa000000u);
    label.add_slot(font, 0xffffffffu, 0.0012f);
    label.anchor = 4;
    label.set_text(context, "");
    // Larger glyphs at the regular line height.
    label.slots[0].scale *= LABEL_GROWTH;
    if (font) {
        int above = 0;
        int below = 0;
        font_reach(*font, &above, &below);
        reach_above = float(above) * label.slots[0].scale;
        reach_below = float(below) * label.slots[0].scale;
    }
}

void c_ui_element_objective::set_text(mm_context* context, const mm_string& text)
{
    label.set_text(context, text);
    // The lines are laid out at the regular line height, centred; their
    // glyphs are larger and reach from the first line's top as high as the
    // font's tallest glyph and from the last line's top as deep as its
    // deepest. The box holds all of that, and the label moves so that its
    // glyphs sit in the middle of the box.
    const float top = label.height / 2.0f + reach_above;
    const float last_line_top = label.line_height - label.height / 2.0f;
    const float bottom = last_line_top - reach_below;
    box_height = top - bottom + BOX_PADDING;
    label_shift = -(top + bottom) / 2.0f;
    mm_ui_set_rect(context, box, label.width + BOX_PADDING, box_height, 0xff000000u);
}

void c_ui_element_objective::update_position(mm_context* context, const mm_camera_perspective& camera)
{
    if (!active)
        return;
    const float aspect = context->aspect;
    float sx = 0.0f;
    float sy = 0.0f;
    camera.project(goal, aspect, sx, sy);

    // The smoothed angle would keep a NaN for good.
    if (std::isfinite(sx) && std::isfinite(sy)) {
        x = aspect * sx;
        y = sy;
        float target_angle = 0.0f;
        goal_on_screen =
            MARGIN - aspect < x && x < aspect - MARGIN && 2.0f * MARGIN - 1.0f < y && y < 1.0f - MARGIN;
        if (goal_on_screen) {
            label_offset = {0.0f, 0.1f, 0.0f};
        } else {
            const float length = sqrtf(x * x + y * y);
            mm_vec2 d = {1.0f, 0.0f};
            if (length > 0.0f)
                d = {x / length, y / length};
            mm_transform frame;
            frame.position = {0.0f, MARGIN / 2.0f, 0.0f};
            const mm_vec2 half = {aspect - MARGIN, 1.0f - 1.5f * MARGIN};
            mm_rect_hit entry;
            mm_rect_hit exit;
            if (mm_clip_ray_to_rect(frame, mm_vec3(), half, 0.0f, {d.x, d.y, 0.0f}, 10.0f, entry, exit)) {
                x = exit.point.x;
                y = exit.point.y;
            }
            const mm_vec2 down = {0.0f, -1.0f};
            target_angle = down.signed_angle(d);

            const float top = frame.position.y + half.y;
            const float bottom = frame.position.y - half.y;
            if (y > top - EDGE)
                label_offset = {0.0f, -0.08f, 0.0f};
            else if (y < bottom + EDGE)
                label_offset = {0.0f, 0.08f, 0.0f};
            else if (x > half.x - EDGE)
                label_offset = {-(label.width / 2.0f + width * 0.7f), 0.0f, 0.0f};
            else if (x < -half.x + EDGE)
                label_offset = {label.width / 2.0f + width * 0.7f, 0.0f, 0.0f};
        }
        angle += (target_angle - angle) * 0.1f;
        keep_label_on_screen(aspect);
    }

    ++pulse_count;
    const float k = sinf(float(pulse_count) / 20.0f) * 0.1f + 0.9f;
    mm_ui_set_rect(context, arrow, width * k, height * k, 0xffffffffu);
}

void c_ui_element_objective::keep_label_on_screen(float aspect)
{
    const float half_width = (label.width + BOX_PADDING) / 2.0f;
    const float half_height = box_height / 2.0f;
    label_offset.x = keep_within(x + label_offset.x, half_width, aspect) - x;
    label_offset.y = keep_within(y + label_offset.y, half_height, 1.0f) - y;
}

c_scene_ui_rect c_ui_element_objective::arrow_area(const mm_camera_perspective& camera) const
{
    return c_scene_ui_rect::from_screen(x - width / 2.0f, x + width / 2.0f, y - height / 2.0f, y + height / 2.0f,
                                        camera.position, camera.fov);
}

c_scene_ui_rect c_ui_element_objective::label_area(const mm_camera_perspective& camera) const
{
    const float cx = x + label_offset.x;
    const float cy = y + label_offset.y;
    const float half_width = (label.width + BOX_PADDING) / 2.0f;
    const float half_height = box_height / 2.0f;
    return c_scene_ui_rect::from_screen(cx - half_width, cx + half_width, cy - half_height, cy + half_height,
                                        camera.position, camera.fov);
}

void c_ui_element_objective::keep_clear(const mm_array<c_scene_ui_rect>& kept, const mm_camera_perspective& camera,
                                        float aspect)
{
    if (!active)
        return;
    mm_array<c_scene_ui_rect> areas;
    areas.set_capacity(kept.count() + 1);
    for (uint32_t i = 0; i < kept.count(); ++i)
        *areas.add() = kept[i];
    if (is_marking)
        *areas.add() = marked;
    const mm_vec3& eye = camera.position;
    // The room under a floor over the goal bounds every rise: the arrow
    // starts under it, and a label that would cross it stands beside the
    // arrow instead of over it. Off screen the arrow stands at an edge,
    // pointing away, and rises along it up to the screen's top off what
    // reaches the edge, such as words running past it.
    const float room = goal_on_screen ? room_under_ceiling(camera, aspect) : 1.0f;
    const bool labelled = label.width > 0.001f;
    if (y + height / 2.0f > room)
        y = room - height / 2.0f;
    if (labelled && y + label_offset.y + box_height / 2.0f > room) {
        // On the right, or on the left where the right runs off screen.
        const float aside = label.width / 2.0f + width * 0.7f;
        const bool right_fits = x + aside + (label.width + BOX_PADDING) / 2.0f <= aspect;
        label_offset = {right_fits ? aside : -aside, 0.0f, 0.0f};
    }
    // Each move clears the area it was for for good: one pass per area
    // settles the arrow, and then the label. A part rises off an area where
    // the room allows, and steps aside from it where it does not, always
    // to the same side once one is taken.
    float side = 0.0f;
    for (uint32_t pass = 0; pass < areas.count(); ++pass) {
        bool moved = false;
        for (uint32_t i = 0; i < areas.count(); ++i) {
            const c_scene_ui_rect arrow_now = arrow_area(camera);
            if (!arrow_now.meets(areas[i], eye))
                continue;
            const float raised = arrow_now.bottom_clearing(areas[i], CLEAR_GAP, eye) - eye.y + height / 2.0f;
            if (raised + height / 2.0f <= room)
                y = std::max(y, raised);
            else
                x = beside(areas[i], x, width / 2.0f, camera, aspect, &side);
            moved = true;
        }
        if (!moved)
            break;
    }
    // The label stands over the arrow and rises only away from it.
    if (labelled) {
        float label_side = 0.0f;
        for (uint32_t pass = 0; pass < areas.count(); ++pass) {
            bool moved = false;
            for (uint32_t i = 0; i < areas.count(); ++i) {
                const c_scene_ui_rect words = label_area(camera);
                if (!words.meets(areas[i], eye))
                    continue;
                const float bottom = words.bottom_clearing(areas[i], CLEAR_GAP, eye) - eye.y;
                const float centre = bottom + box_height / 2.0f - y;
                if (y + centre + box_height / 2.0f <= room) {
                    label_offset.y = std::max(label_offset.y, centre);
                } else {
                    const float half_width = (label.width + BOX_PADDING) / 2.0f;
                    label_offset.x =
                        beside(areas[i], x + label_offset.x, half_width, camera, aspect, &label_side) - x;
                }
                moved = true;
            }
            if (!moved)
                break;
        }
    }
    keep_label_on_screen(aspect);
}

float c_ui_element_objective::room_under_ceiling(const mm_camera_perspective& camera, float aspect) const
{
    if (ceiling.y == FLT_MAX)
        return FLT_MAX;
    // The underside is seen down to the lower of its line over the goal and
    // its near edge.
    float sx = 0.0f;
    float over_goal = 0.0f;
    float near_edge = 0.0f;
    camera.project({goal.x, ceiling.y, goal.z}, aspect, sx, over_goal);
    camera.project(ceiling, aspect, sx, near_edge);
    if (!std::isfinite(over_goal) || !std::isfinite(near_edge))
        return FLT_MAX;
    return std::min(over_goal, near_edge) - CEILING_GAP;
}

float c_ui_element_objective::beside(const c_scene_ui_rect& area, float centre, float half,
                                     const mm_camera_perspective& camera, float aspect, float* side) const
{
    const mm_vec3& eye = camera.position;
    const float depth = area.z - eye.z;
    if (!(depth > 0.0f))
        return centre;
    // HUD units are world units at the depth where a unit spans one.
    const float scale = 1.0f / (tanf(camera.fov * 0.5f) * depth);
    const float gap = CLEAR_GAP * scale;
    const float right = (area.right - eye.x) * scale + gap + half;
    const float left = (area.left - eye.x) * scale - gap - half;
    if (*side == 0.0f) {
        // The nearer side that stands whole on screen.
        const bool right_fits = right + half <= aspect;
        const bool left_fits = left - half >= -aspect;
        const bool right_nearer = right - centre <= centre - left;
        *side = right_fits && (right_nearer || !left_fits) ? 1.0f : -1.0f;
    }
    return *side > 0.0f ? std::max(centre, right) : std::min(centre, left);
}

void c_ui_element_objective::draw(mm_context* context, mm_transform& transform)
{
    if (!active)
        return;
    mm_transform turned = transform;
    mm_mat3_multiply(turned.rotation, transform.rotation, mm_mat3_rotation_z(angle));
    arrow.draw(context, turned);
    if (label.width > 0.001f) {
        mm_transform beside = transform;
        beside.position = transform.position + label_offset;
        box.draw(context, beside);
        beside.position.y += label_shift;
        label.draw(context, beside);
    }
}
