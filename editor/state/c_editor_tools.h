// c_editor_tools: the few rules every page of the level editor shares, in
// one home: the camera rows from pitch and yaw with its reset, orbit and
// pan; the picking segment under a window point and where it meets the
// ground plane z = 0; the snapped point under the screen centre; the
// whole-step drag and the bounded step size; the selection marker.
//
// Plain functions over the view and the context; none keeps state. Main
// thread only.
#pragma once

#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

struct c_editor_view;
class mm_context;
class mm_render_text;
class mm_ui_element_composite;

// Camera motion, in radians per pixel for turning and units for moving.
const float C_EDITOR_TURN_PER_PIXEL = 0.002f;
const float C_EDITOR_PAN_PER_PIXEL = 0.05f;
const float C_EDITOR_ZOOM_STEP = 0.5f; // per motion of a zoom drag
// One notch of the mouse wheel: an eighth of the reset view's distance, a
// move the eye follows at once.
constexpr float C_EDITOR_WHEEL_STEP = 5.0f;
const float C_EDITOR_PITCH_LIMIT = 1.3f;
// The view of a reset: pitch and yaw, and the distance back from the origin.
const float C_EDITOR_RESET_ANGLE = 0.2f;
const float C_EDITOR_RESET_DISTANCE = 40.0f;
// A step size stays within 2^-10 .. 2^10: halving or doubling beyond does
// nothing, so a drag never divides by 0 or by infinity.
const float C_EDITOR_STEP_MIN = 1.0f / 1024.0f;
const float C_EDITOR_STEP_MAX = 1024.0f;
const uint32_t C_EDITOR_MARKER_COLOR = 0xffffffffu;

// Rows (right, up, forward) of view->camera from view->pitch and view->yaw.
void c_editor_set_rotation(c_editor_view* view);
// Pitch and yaw 0.2, the camera 40 units back from the origin along its view.
void c_editor_reset_view(c_editor_view* view);
// Turns the camera about pivot by a cursor motion in pixels, keeping its
// offset from the pivot in camera axes; the pitch stops at +-1.3.
void c_editor_orbit(c_editor_view* view, const mm_vec3& pivot, int dx, int dy);
// Moves the camera 0.05 units per pixel along its side (forward x up) and up.
void c_editor_pan(c_editor_view* view, int dx, int dy);
// Moves the camera along its view direction by distance units.
void c_editor_move_forward(c_editor_view* view, float distance);

// The camera's segment from the near to the far plane under the window point
// (x, y) in pixels, y down.
mm_segment c_editor_picking_segment(mm_context* context, const c_editor_view* view, int x, int y);
// Where the segment's line crosses z = 0: false, point untouched, when it
// runs away from +z by more than 2^-23, runs flat (z step exactly 0), or
// the crossing is not finite.
bool c_editor_segment_ground_point(const mm_segment& segment, mm_vec3* point);
// The ground point under the window point; false when there is none.
bool c_editor_ground_point_at(mm_context* context, const c_editor_view* view, int x, int y, mm_vec3* point);
// The ground point under the screen centre, or the origin, with each
// coordinate rounded to the nearest multiple of step.
mm_vec3 c_editor_ground_point(mm_context* context, const c_editor_view* view, float step);
// v rounded to the nearest multiple of step: floor(v / step + 0.5) * step.
mm_vec3 c_editor_snap(const mm_vec3& v, float step);

// The whole steps of distance: floor(distance / step + 0.5), held within
// +-2^30 so that a far crossing of a nearly flat segment cannot overflow
// the conversion (a value that is not a number gives -2^30).
int c_editor_whole_steps(float distance, float step);
// One motion of a whole-step drag: each component of d (the offset from the
// press point) becomes n = c_editor_whole_steps(d, step); returns
// (n - counts) * step per axis and stores n in counts. Back at the press
// point the changes sum to zero.
mm_vec3 c_editor_step_change(const mm_vec3& d, float step, int counts[3]);
// Halves or doubles *step unless that leaves 2^-10 .. 2^10; true when it
// changed.
bool c_editor_step_down(float* step);
bool c_editor_step_up(float* step);

// Every text of the editor (tab and page labels, edit boxes, headings and
// notes) is drawn at this scale: capitals of the shipped font (23 pixels of
// ink) stand a little over 10 window pixels high at 1280 x 720, where a UI
// unit is 360 pixels. The panel's cells are sized for it.
const float C_EDITOR_LABEL_SCALE = 0.00125f;
// Puts text's first font slot at C_EDITOR_LABEL_SCALE; the next set_text
// lays it out at that size.
void c_editor_set_label_scale(mm_render_text* text);
// Every button label and edit box under root at C_EDITOR_LABEL_SCALE, laid
// out again; nothing moves. Text elements keep their text nowhere to lay out
// again, so the pages make them at the scale (c_editor_set_label_scale).
void c_editor_scale_labels(mm_context* context, mm_ui_element_composite* root);

// The four diagonals of a cube of half size 1 around point.
void c_editor_draw_marker(mm_context* context, const mm_vec3& point, uint32_t colour);
