// c_scene_ui_rect: the flat area an in-world marker covers: an upright
// rectangle facing the camera, from left to right and bottom to top in
// world units, at depth z. The layer uses it to keep every marker off the
// buttons that show, off other markers' words and off what it marks
// (c_scene_ui_layer::keep_clear); the HUD's objective marker keeps off the
// same areas through from_screen.
//
// Areas are compared as the camera sees them: the game's camera stands at
// eye and looks along +z, unturned, so an area further away shows smaller
// and nearer the middle of the view. An area at or behind the eye is not
// seen and meets nothing.
//
// A plain value. Any thread.
#pragma once

#include "engine/math/mm_vec3.h"

struct c_scene_ui_rect {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float z = 0.0f;

    // Whether the two overlap on the screen (touching edges do not).
    bool meets(const c_scene_ui_rect& other, const mm_vec3& eye) const;
    // The height this area's bottom is to stand at, at its own depth, to
    // show gap (world units at other's depth) above other's top; 0 when
    // either lies at or behind the eye.
    float bottom_clearing(const c_scene_ui_rect& other, float gap, const mm_vec3& eye) const;
    // The same across: where this area's left is to stand, at its own
    // depth, to show gap right of other's right.
    float left_clearing(const c_scene_ui_rect& other, float gap, const mm_vec3& eye) const;

    // A rectangle of the screen in HUD units (-aspect..aspect across, -1..1
    // up) as an area seen from eye through a view fov radians high: the
    // same rectangle at the depth where one world unit spans one HUD unit.
    static c_scene_ui_rect from_screen(float left, float right, float bottom, float top, const mm_vec3& eye,
                                       float fov);
};
