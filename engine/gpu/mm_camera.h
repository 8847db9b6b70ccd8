// The camera base: an eye frame that the perspective and orthographic forms
// turn into view, projection and view-projection matrices, picking segments
// and frustum planes.
//
// rotation's rows are the camera's axes: row 0 its side (shown on the right of
// the screen), row 1 its up, row 2 its viewing direction. update(aspect)
// recomputes forward, up and the three matrices from rotation, position and
// the form's own parameters; the owner calls it after moving the camera and
// before binding materials with it (they upload view_proj as "mat_view_proj").
// Screen points for get_ray run from 0 to 1, y = 0 at the top; aspect is
// width / height.
//
// Plain fields owned by the camera's owner (a state, the UI root, a light);
// the engine context keeps a pointer to the current one. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/math/mm_mat3.h"
#include "engine/math/mm_mat4.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec3.h"

class mm_camera {
public:
    mm_camera();
    virtual ~mm_camera();

    virtual void update(float aspect);
    // The segment from the near plane to the far plane under screen point
    // (x, y), in world space. The base leaves out untouched.
    virtual void get_ray(float x, float y, float aspect, mm_segment& out) const;
    // Appends the five frustum planes (far, then the four sides; no near
    // plane) after the entries already in out, normals pointing inwards. The
    // base appends nothing.
    virtual void get_frustum(float aspect, mm_array<mm_plane>& out) const;

    mm_mat3 rotation;
    mm_vec3 position;
    mm_mat4 projection;
    mm_mat4 view;
    mm_mat4 view_proj; // projection * view
    mm_vec3 forward = {0.0f, 0.0f, 1.0f}; // rotation row 2, as of the last update
    mm_vec3 up = {0.0f, 1.0f, 0.0f}; // rotation row 1, as of the last update
    float near = 1.0f; // distance of the near plane
    float far = 256.0f; // distance of the far plane

protected:
    // forward and up from rotation, view from them, view_proj from projection.
    void update_view();
};
