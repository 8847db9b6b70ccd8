// c_ui_element_objective: the HUD marker of the current objective: an arrow
// over the goal's place on screen with the objective's text beside it.
//
// While active, update_position (once per update step) projects the goal
// with the game camera. On screen, the marker sits there with the label
// above it and the arrow pointing down. Off screen, it moves to where the
// line from the screen centre towards the goal leaves a rectangle inset from
// the screen edges, the arrow turns towards the goal and the label moves to
// the inner side. Either way the label then shifts inward as far as it
// must to stand whole on screen. The arrow's angle follows its target a
// tenth of the way each step and its size pulses. A goal that projects to no finite point
// (one in the camera's own plane) leaves the marker where it was.
//
// keep_clear then keeps the arrow, and the label with it, off every
// button, marker's words and thing a marker marks in the in-world layer
// (c_scene_ui_layer::add_kept_areas); off screen the arrow rises along its
// edge, under the screen's top, off words running past it. No part of an on-screen marker
// stands over ceiling as the camera sees it at the goal's depth: the goal
// of a figure under a floor is marked under that floor, where the figure
// is seen. Within that room the arrow rises straight up off what it would
// cover, still pointing down at its goal from above what stands there;
// where the room ends it steps aside instead, and so does the label.
//
// The label is one font slot at scale 0.00192 on a black box that holds
// its lines from the top of the font's tallest glyph to the foot of its
// deepest, whatever the script; the box is drawn only once the label has
// text. Buffers belong to the context's resource queue, materials and font
// to the owner. Main thread only.
#pragma once

#include "game/play/c_scene_ui_rect.h"
#include "engine/core/mm_array.h"
#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_render_text.h"
#include "engine/ui/mm_ui_element.h"
#include "engine/math/mm_vec3.h"

#include <cfloat>

class mm_camera_perspective;
class mm_font;

class c_ui_element_objective : public mm_ui_element {
public:
    c_ui_element_objective(mm_context* context, mm_material* arrow_material, mm_material* box_material,
                           mm_font* font);
    ~c_ui_element_objective() override = default;

    void set_text(mm_context* context, const mm_string& text);
    void update_position(mm_context* context, const mm_camera_perspective& camera);

    void draw(mm_context* context, mm_transform& transform) override;

    // Shifts label_offset so that the label and its box lie within the
    // screen (-aspect..aspect by -1..1) around the marker at (x, y).
    void keep_label_on_screen(float aspect);
    // Raises the marker, while its goal is on screen, off areas (and marked)
    // as camera sees them, then keeps the label on a screen of the given
    // aspect.
    void keep_clear(const mm_array<c_scene_ui_rect>& areas, const mm_camera_perspective& camera, float aspect);
    // What the arrow and the label with its box cover, as areas camera sees.
    c_scene_ui_rect arrow_area(const mm_camera_perspective& camera) const;
    c_scene_ui_rect label_area(const mm_camera_perspective& camera) const;

    mm_quad arrow;
    mm_render_text label;
    mm_quad box;
    mm_vec3 goal;
    float angle = 0.0f;
    bool active = false;
    bool goal_on_screen = false; // set by update_position
    // What stands at the goal (a carried load), kept clear like the areas
    // keep_clear is given while is_marking is set; show_objective clears it.
    c_scene_ui_rect marked;
    bool is_marking = false;
    // The near edge of the underside of the floor or ceiling over the goal
    // (c_scene_physics::find_ceiling); none (y FLT_MAX) by default, and
    // show_objective clears it.
    mm_vec3 ceiling = {0.0f, FLT_MAX, 0.0f};
    int pulse_count = 0;
    mm_vec3 label_offset;
    // Set with the text: the box's height, and how far the label is drawn
    // above the box's centre.
    float box_height = 0.0f;
    float label_shift = 0.0f;

private:
    // The HUD height that an on-screen marker's top stays under: the lower
    // of ceiling's line over the goal and its near edge as camera sees
    // them; FLT_MAX when there is no ceiling.
    float room_under_ceiling(const mm_camera_perspective& camera, float aspect) const;
    // The centre of a span of the given half width beside area (HUD units
    // across), on side (1 right, -1 left); a side of 0 is chosen here: the
    // nearer one that stands on a screen of the given aspect.
    float beside(const c_scene_ui_rect& area, float centre, float half, const mm_camera_perspective& camera,
                 float aspect, float* side) const;

    // UI units the font's glyphs reach above a line's top and below it.
    float reach_above = 0.0f;
    float reach_below = 0.0f;
};
