/*
 * Supplies empty defaults for the camera forms and the view step they share, which their update
 * runs last.
 */
#include "engine/gpu/mm_camera.h"

mm_camera::mm_camera() = default;

mm_camera::~mm_camera() = default;

void mm_camera::update(float aspect)
{
}

void mm_camera::get_ray(float x, float y, float aspect, mm_segment& out) const
{
}

void mm_camera::get_frustum(float aspect, mm_array<mm_plane>& out) const
{
}

void mm_camera::update_view()
{
    // projection must already be set, since view_proj is multiplied from it here.
    forward = rotation.rows[2];
    up = rotation.rows[1];
    view = mm_mat4::look_at(position, position + forward, up);
    mm_mat4_multiply(view_proj, projection, view);
}
