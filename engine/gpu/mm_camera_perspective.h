// The perspective camera of the game, the menu, the editor and the spot
// lights' shadow views.
//
// fov is the full vertical angle in radians. The projection mirrors x so that
// rotation row 0 appears on the right of the screen, matching get_ray and
// project. Owned like every camera by its owner; main thread only.
#pragma once

#include "engine/gpu/mm_camera.h"

class mm_camera_perspective : public mm_camera {
public:
    void update(float aspect) override;
    void get_ray(float x, float y, float aspect, mm_segment& out) const override;
    void get_frustum(float aspect, mm_array<mm_plane>& out) const override;

    // Screen position of world point p, -1..1 across the view on both axes for
    // points in front of the camera and within it (y up). A point in the
    // camera's own plane (depth 0) gives infinities.
    virtual void project(const mm_vec3& p, float aspect, float& x, float& y) const;

    float fov = 1.0f;
};
