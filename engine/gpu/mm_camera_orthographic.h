// The orthographic camera of the UI root and the directional light's shadow
// view.
//
// left, right, bottom and top bound the view in the camera's side and up
// directions around its position; the projection mirrors x as the
// perspective one does. The owners use bounds symmetric about the position.
// Owned like every camera by its owner; main thread only.
#pragma once

#include "engine/gpu/mm_camera.h"

class mm_camera_orthographic : public mm_camera {
public:
    void update(float aspect) override;
    // The segment runs along the viewing direction from near to far; the
    // bounds' centre is not added to the offset.
    void get_ray(float x, float y, float aspect, mm_segment& out) const override;
    void get_frustum(float aspect, mm_array<mm_plane>& out) const override;

    float left = -1.0f;
    float right = 1.0f;
    float bottom = -1.0f;
    float top = 1.0f;
};
