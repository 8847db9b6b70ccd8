/*
 * Maps a box around the camera to clip space without perspective. update derives the matrices from
 * the bounds, get_ray works straight from rotation and position, and get_frustum uses the forward
 * and up left by the last update.
 */
#include "engine/gpu/mm_camera_orthographic.h"

void mm_camera_orthographic::update(float aspect)
{
    projection = mm_mat4();
    // Mirrored x as in the perspective camera: rotation row 0 on the right.
    projection.m[0] = -2.0f / (right - left);
    projection.m[5] = 2.0f / (top - bottom);
    // With near 1 and far 256, view depth -1 maps to 2/255 - 257/255 = -1 and -256 maps to 1.
    projection.m[10] = -2.0f / (far - near);
    projection.m[12] = -(left + right) / (right - left);
    projection.m[13] = -(bottom + top) / (top - bottom);
    projection.m[14] = -(near + far) / (far - near);
    update_view();
}

void mm_camera_orthographic::get_ray(float x, float y, float aspect, mm_segment& out) const
{
    // The screen centre (0.5, 0.5) gives no offset; x = 1 gives half the width along row 0.
    mm_vec3 offset = (x - 0.5f) * (right - left) * rotation.rows[0] + (0.5f - y) * (top - bottom) * rotation.rows[1];
    out.start = position + offset + near * rotation.rows[2];
    out.end = position + offset + far * rotation.rows[2];
}

void mm_camera_orthographic::get_frustum(float aspect, mm_array<mm_plane>& out) const
{
    // Inside points satisfy dot(normal, p) >= d.
    mm_vec3 side = mm_vec3_cross(forward, up);
    struct Face {
        mm_vec3 normal;
        mm_vec3 point;
    };
    const Face faces[5] = {
        {-forward, position + far * forward},
        {-up, position + top * up},
        {-side, position + right * side},
        {up, position + bottom * up},
        {side, position + left * side},
    };
    for (const Face& face : faces) {
        mm_plane* plane = out.add();
        plane->normal = face.normal;
        plane->d = mm_vec3_dot(face.normal, face.point);
    }
}
