/*
 * Turns a vertical field of view into a projection and the matching rays, planes and screen
 * positions. The tangent of half of fov links them: it is half the view's height at distance 1,
 * and aspect widens it for x. get_ray, get_frustum and project read rotation and position
 * directly, so they do not wait for update.
 */
#include "engine/gpu/mm_camera_perspective.h"

#include <cmath>

void mm_camera_perspective::update(float aspect)
{
    // Half the height of the near plane. near cancels out of the x and y scales below but must not
    // be 0.
    float h = tanf(fov * 0.5f) * near;
    projection.clear();
    // look_at's side axis is forward x up, the opposite of rotation row 0;
    // the negative x scale turns it back so row 0 lies on the right.
    projection.m[0] = -near / (h * aspect);
    projection.m[5] = near / h;
    projection.m[10] = -(far + near) / (far - near);
    projection.m[11] = -1.0f;
    projection.m[14] = -2.0f * far * near / (far - near);
    update_view();
}

void mm_camera_perspective::get_ray(float x, float y, float aspect, mm_segment& out) const
{
    float t = tanf(fov * 0.5f);
    float cx = (2.0f * x - 1.0f) * aspect * t;
    float cy = (1.0f - 2.0f * y) * t;
    // Left unnormalized: its part along row 2 is 1, so scaling by near or far lands exactly on
    // that plane.
    mm_vec3 direction = cx * rotation.rows[0] + cy * rotation.rows[1] + rotation.rows[2];
    out.start = position + near * direction;
    out.end = position + far * direction;
}

void mm_camera_perspective::get_frustum(float aspect, mm_array<mm_plane>& out) const
{
    mm_segment corner;
    // The four far corners, named f then x then y, with y = 0 at the top. The side planes join
    // them to position, where the view narrows to a point.
    get_ray(0.0f, 0.0f, aspect, corner);
    mm_vec3 f00 = corner.end;
    get_ray(1.0f, 0.0f, aspect, corner);
    mm_vec3 f10 = corner.end;
    get_ray(0.0f, 1.0f, aspect, corner);
    mm_vec3 f01 = corner.end;
    get_ray(1.0f, 1.0f, aspect, corner);
    mm_vec3 f11 = corner.end;

    *out.add() = mm_plane::from_points(f00, f10, f01);
    *out.add() = mm_plane::from_points(position, f10, f00);
    *out.add() = mm_plane::from_points(position, f11, f10);
    *out.add() = mm_plane::from_points(position, f01, f11);
    *out.add() = mm_plane::from_points(position, f00, f01);
}

void mm_camera_perspective::project(const mm_vec3& p, float aspect, float& x, float& y) const
{
    // With a half-angle tangent of 1 and aspect 2, a point 4 aside, 1 up and 4 ahead gives x = 0.5
    // and y = 0.25. Behind the camera depth is negative and both signs flip.
    mm_vec3 offset = p - position;
    float cx = mm_vec3_dot(rotation.rows[0], offset);
    float cy = mm_vec3_dot(rotation.rows[1], offset);
    float depth = mm_vec3_dot(rotation.rows[2], offset);
    float t = tanf(fov * 0.5f);
    x = cx / depth / t / aspect;
    y = cy / depth / t;
}
