/*
 * Checks the perspective and orthographic cameras in two ways: against numbers worked out by hand,
 * and by making their methods agree with each other. A test places a camera, calls update where
 * matrices or frustum planes are wanted, then compares get_ray, project or get_frustum with the
 * result. The shared poses and screen points drive the agreement checks, where a picking segment
 * pushed through view_proj must land on the screen point it came from. Screen points run from the
 * top left with y down, while normalised coordinates have y up.
 */
#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/gpu/mm_camera_perspective.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float PI = 3.14159265f;
const float TOLERANCE = 1e-4f;

// The tolerance can be widened for points far from the origin, where float rounding is larger.
void expect_vec3_near(const mm_vec3& expected, const mm_vec3& actual, float tolerance = TOLERANCE)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Taking the array by reference fixes its length at 16, so a table of another size does not
// compile.
void expect_mat4_elements(const float (&expected)[16], const mm_mat4& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual.m[i], TOLERANCE) << "element " << i;
}

void expect_plane_near(const mm_plane& expected, const mm_plane& actual)
{
    // The offset gets a wider margin than the normal because it grows with distance, up to 256 in
    // these tests, while the normal's parts stay within 1.
    EXPECT_NEAR(expected.d, actual.d, 1e-3f);
    expect_vec3_near(expected.normal, actual.normal);
}

// Normalised device coordinates of p through a column-major matrix.
mm_vec3 to_ndc(const mm_mat4& m, const mm_vec3& p)
{
    // Elements 0 to 3 are the first column, so the x row is 0, 4, 8, 12, and the last column holds
    // the translation.
    float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
    float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    // For a perspective matrix w is the distance ahead of the eye, so p must not lie in the plane
    // through the eye, where w is 0. For an orthographic matrix w is 1 and the division changes
    // nothing.
    return {x / w, y / w, z / w};
}

// A camera placement. Case tables refer to entries of the poses array by index, so new ones belong
// at its end.
struct pose {
    mm_mat3 rotation;
    mm_vec3 position;
};

// Camera placements for the consistency checks: the default, moved, and
// turned about each axis.
pose poses[] = {
    {mm_mat3(), {0.0f, 0.0f, 0.0f}},
    {mm_mat3(), {3.0f, -2.0f, 7.0f}},
    {mm_mat3_rotation_y(PI / 2.0f), {1.0f, 2.0f, 3.0f}},
    {mm_mat3_rotation_x(0.4f), {-5.0f, 1.0f, 0.5f}},
    {mm_mat3_rotation_z(-1.1f), {0.0f, 10.0f, -4.0f}},
};

// Screen points from the top-left corner to the bottom-right one.
const float screen_points[][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.8f, 0.3f}};

// Sets the fields without calling update, so a test that reads matrices, forward or up has to call
// it first.
mm_camera_perspective perspective_at(const pose& p, float fov, float near, float far)
{
    mm_camera_perspective camera;
    camera.rotation = p.rotation;
    camera.position = p.position;
    camera.fov = fov;
    camera.near = near;
    camera.far = far;
    return camera;
}

} // namespace

// --- perspective -------------------------------------------------------------

TEST(mm_camera_perspective, matrices_match_hand_computed_values)
{
    // fov pi/2 (tan 1), aspect 2, near 1, far 3, identity at the origin.
    mm_camera_perspective camera = perspective_at(poses[0], PI / 2.0f, 1.0f, 3.0f);
    camera.update(2.0f);

    // Listed by columns. Element 0 is -1 / (aspect * tan(fov / 2)) = -0.5, element 10 is -(far +
    // near) / (far - near) = -4 / 2 = -2, and element 14 is -2 * far * near / (far - near) = -6 /
    // 2 = -3.
    const float projection[16] = {-0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    expect_mat4_elements(projection, camera.projection);
    // look_at's side axis is (-1, 0, 0) for the default frame.
    const float view[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    expect_mat4_elements(view, camera.view);
    // The minus on the side axis occurs in both matrices and cancels, so +x ends up on the right.
    // Depth checks out as well: z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
    const float view_proj[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -3, 0};
    expect_mat4_elements(view_proj, camera.view_proj);
    expect_vec3_near({0, 0, 1}, camera.forward);
    expect_vec3_near({0, 1, 0}, camera.up);
}

TEST(mm_camera_perspective, update_takes_forward_and_up_from_the_rotation)
{
    // A turned pose is needed, because with the identity rows and columns look the same and a
    // mix-up would pass.
    mm_camera_perspective camera = perspective_at(poses[2], 1.0f, 1.0f, 256.0f);
    camera.update(1.0f);
    expect_vec3_near(camera.rotation.rows[2], camera.forward);
    expect_vec3_near(camera.rotation.rows[1], camera.up);
}

TEST(mm_camera_perspective, picking_segments_match_hand_computed_values)
{
    // Half the height of the view at distance 1, for a field of view of 1 radian.
    const float t = tanf(0.5f);
    // Offsets grow with depth: the bottom-right corner at aspect 2 lies at (2t, -t) on the near
    // plane and 256 times as far out on the far one. In pose 2 the view axis is +x, so the centre
    // runs from 1 + 1 = 2 to 1 + 256 = 257.
    struct Case {
        int pose;
        float x, y, aspect;
        mm_vec3 start, end;
    } cases[] = {
        {0, 0.5f, 0.5f, 1.0f, {0, 0, 1}, {0, 0, 256}},
        {0, 0.0f, 0.0f, 1.0f, {-t, t, 1}, {-256 * t, 256 * t, 256}},
        {0, 1.0f, 1.0f, 2.0f, {2 * t, -t, 1}, {512 * t, -256 * t, 256}},
        // Turned a quarter about y: the view looks along +x, its side is -z.
        {2, 0.5f, 0.5f, 1.0f, {2, 2, 3}, {257, 2, 3}},
        {2, 1.0f, 0.5f, 1.0f, {2, 2, 3 - t}, {257, 2, 3 - 256 * t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << c.pose << " at " << c.x << ", " << c.y);
        mm_camera_perspective camera = perspective_at(poses[c.pose], 1.0f, 1.0f, 256.0f);
        mm_segment segment;
        // update has not been called, so get_ray must work from the camera's fields and the aspect
        // it is given.
        camera.get_ray(c.x, c.y, c.aspect, segment);
        expect_vec3_near(c.start, segment.start, 1e-3f);
        expect_vec3_near(c.end, segment.end, 1e-3f);
    }
}

TEST(mm_camera_perspective, picking_segments_and_projection_agree_with_view_proj)
{
    // What the screen shows under a point must be what get_ray picks there
    // and what project reports: x right, y up, near at -1 and far at +1.
    const float aspects[] = {1.0f, 16.0f / 9.0f};
    for (const pose& p : poses) {
        for (float aspect : aspects) {
            mm_camera_perspective camera = perspective_at(p, 0.9f, 0.5f, 100.0f);
            // view_proj is built for this aspect, so get_ray and project below must be given the
            // same one or the points will not match.
            camera.update(aspect);
            for (const auto& s : screen_points) {
                SCOPED_TRACE(testing::Message() << "pose at " << p.position.x << ", " << p.position.y << ", "
                                                << p.position.z << " aspect " << aspect << " point " << s[0]
                                                << ", " << s[1]);
                mm_segment segment;
                camera.get_ray(s[0], s[1], aspect, segment);
                // Maps a screen point to normalised coordinates: (0, 0) becomes (-1, 1) and (0.8,
                // 0.3) becomes (0.6, 0.4). The start lies on the near plane, hence -1.
                expect_vec3_near({2 * s[0] - 1, 1 - 2 * s[1], -1}, to_ndc(camera.view_proj, segment.start), 1e-3f);
                expect_vec3_near({2 * s[0] - 1, 1 - 2 * s[1], 1}, to_ndc(camera.view_proj, segment.end), 1e-3f);
                float x = 0, y = 0;
                camera.project(segment.end, aspect, x, y);
                EXPECT_NEAR(2 * s[0] - 1, x, 1e-4f);
                EXPECT_NEAR(1 - 2 * s[1], y, 1e-4f);
            }
        }
    }
}

TEST(mm_camera_perspective, project_measures_from_the_camera_position)
{
    const float t = tanf(0.5f);
    // With aspect 2 the view at depth 10 is 20t wide to each side's 10t of height, so the point
    // (10t, -5t) lands at half of both, 0.5 and -0.5. In pose 1 the offset from the eye is (0, 0,
    // 10), which is dead centre.
    struct Case {
        int pose;
        mm_vec3 point;
        float aspect;
        float x, y;
    } cases[] = {
        {0, {0, 0, 10}, 1.0f, 0, 0},
        {0, {t * 10, 0, 10}, 1.0f, 1, 0},
        {0, {t * 10, -t * 5, 10}, 2.0f, 0.5f, -0.5f},
        // A moved camera: the point's offset from the eye counts, not the
        // point's own coordinates.
        {1, {3, -2, 17}, 1.0f, 0, 0},
        {2, {11, 2, 3 - 10 * t}, 1.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << c.pose << " point " << c.point.x << ", " << c.point.y << ", "
                                        << c.point.z);
        mm_camera_perspective camera = perspective_at(poses[c.pose], 1.0f, 1.0f, 256.0f);
        // 7 is outside the expected results, so an output that project left unset would fail.
        float x = 7, y = 7;
        camera.project(c.point, c.aspect, x, y);
        EXPECT_NEAR(c.x, x, 1e-5f);
        EXPECT_NEAR(c.y, y, 1e-5f);
    }
}

TEST(mm_camera_perspective, frustum_appends_far_then_four_side_planes)
{
    // fov pi/2: the sides run at 45 degrees.
    mm_camera_perspective camera = perspective_at(poses[0], PI / 2.0f, 1.0f, 256.0f);
    camera.update(1.0f);
    // Two planes are put in beforehand to show that get_frustum appends and leaves what is already
    // there.
    mm_array<mm_plane> planes;
    planes.add()->d = 11.0f;
    planes.add()->d = 22.0f;

    camera.get_frustum(1.0f, planes);

    ASSERT_EQ(7u, planes.count());
    EXPECT_EQ(11.0f, planes[0].d);
    EXPECT_EQ(22.0f, planes[1].d);
    // The sine and cosine of 45 degrees, which make the side normals unit length.
    const float r = sqrtf(0.5f);
    // A point p is inside when dot(normal, p) - d is not negative. For the far plane at z = 256
    // with normal -z, d is -256. The side planes pass through the eye at the origin, so their d is
    // 0. There is no near plane in the list.
    const mm_plane expected[5] = {
        {-256.0f, {0, 0, -1}}, // far
        {0.0f, {0, -r, r}}, // top
        {0.0f, {-r, 0, r}}, // right (+x, rotation row 0)
        {0.0f, {0, r, r}}, // bottom
        {0.0f, {r, 0, r}}, // left
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        expect_plane_near(expected[i], planes[2 + i]);
    }
}

TEST(mm_camera_perspective, frustum_holds_what_the_view_shows)
{
    for (const pose& p : poses) {
        SCOPED_TRACE(testing::Message() << "pose at " << p.position.x << ", " << p.position.y << ", " << p.position.z);
        mm_camera_perspective camera = perspective_at(p, 1.2f, 1.0f, 50.0f);
        camera.update(1.5f);
        mm_array<mm_plane> planes;
        camera.get_frustum(1.5f, planes);
        ASSERT_EQ(5u, planes.count());
        // Points on picking segments, nudged towards the view's centre, lie
        // inside every plane; points pushed past the far end, the right edge
        // or the top edge lie outside the matching plane.
        mm_segment centre;
        camera.get_ray(0.5f, 0.5f, 1.5f, centre);
        // Halfway along the segment, well clear of both the near and the far end.
        mm_vec3 centre_middle = 0.5f * (centre.start + centre.end);
        for (const auto& s : screen_points) {
            mm_segment segment;
            camera.get_ray(s[0], s[1], 1.5f, segment);
            mm_vec3 middle = 0.5f * (segment.start + segment.end);
            // Moves the point one hundredth of the way to the centre, since a point from the
            // screen's edge lies right on a side plane and rounding would decide the result.
            mm_vec3 inside = middle + 0.01f * (centre_middle - middle);
            for (uint32_t i = 0; i < planes.count(); ++i)
                EXPECT_GE(mm_vec3_dot(planes[i].normal, inside) - planes[i].d, -1e-3f) << "plane " << i;
        }
        // One unit past the far end along the view direction. The plane indices used from here on
        // rely on the order far, top, right checked in the test above.
        mm_vec3 beyond_far = centre.end + 1.0f * camera.rotation.rows[2];
        EXPECT_LT(mm_vec3_dot(planes[0].normal, beyond_far), planes[0].d);
        mm_segment right;
        camera.get_ray(1.0f, 0.5f, 1.5f, right);
        mm_vec3 past_right = 0.5f * (right.start + right.end) + 1.0f * camera.rotation.rows[0];
        EXPECT_LT(mm_vec3_dot(planes[2].normal, past_right), planes[2].d);
        mm_segment top;
        camera.get_ray(0.5f, 0.0f, 1.5f, top);
        mm_vec3 past_top = 0.5f * (top.start + top.end) + 1.0f * camera.rotation.rows[1];
        EXPECT_LT(mm_vec3_dot(planes[1].normal, past_top), planes[1].d);
    }
}

// --- orthographic -----------------------------------------------------------

TEST(mm_camera_orthographic, matrices_match_hand_computed_values)
{
    // Both boxes are 4 wide and 2 high, so elements 0 and 5 are -2 / 4 and 2 / 2. The second is
    // off centre, which shows in the translation: -(4 + 0) / 4 = -1 and -(3 + 1) / 2 = -2. Depth
    // in the first is -2 / 10 and -(11 + 1) / 10.
    struct Case {
        float left, right, bottom, top, near, far;
        float projection[16];
    } cases[] = {
        {-2, 2, -1, 1, 1, 11, {-0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.2f, 0, 0, 0, -1.2f, 1}},
        {0, 4, 1, 3, 0, 8, {-0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.25f, 0, -1, -2, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bounds " << c.left << ".." << c.right);
        mm_camera_orthographic camera;
        camera.left = c.left;
        camera.right = c.right;
        camera.bottom = c.bottom;
        camera.top = c.top;
        camera.near = c.near;
        camera.far = c.far;
        camera.position = {0, 0, -4};
        // The aspect of 1 does not match the 4 by 2 boxes, and the expected matrices follow the
        // boxes alone.
        camera.update(1.0f);
        expect_mat4_elements(c.projection, camera.projection);
        const float view[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -4, 1};
        expect_mat4_elements(view, camera.view);
    }
}

TEST(mm_camera_orthographic, picking_segments_match_hand_computed_values)
{
    struct Case {
        int pose;
        float x, y;
        mm_vec3 start, end;
    } cases[] = {
        {0, 1.0f, 0.0f, {1, 1, 1}, {1, 1, 256}},
        {0, 0.5f, 0.5f, {0, 0, 1}, {0, 0, 256}},
        {0, 0.25f, 1.0f, {-0.5f, -1, 1}, {-0.5f, -1, 256}},
        // Looking along +x with side -z, from (1, 2, 3).
        {2, 1.0f, 0.0f, {2, 3, 2}, {257, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << c.pose << " at " << c.x << ", " << c.y);
        // The bounds and depths stay at their defaults, which the expected points show to be -1 to
        // 1 across and up, and 1 to 256 ahead. Screen x of 0.25 therefore falls at -0.5.
        mm_camera_orthographic camera;
        camera.rotation = poses[c.pose].rotation;
        camera.position = poses[c.pose].position;
        mm_segment segment;
        camera.get_ray(c.x, c.y, 1.0f, segment);
        expect_vec3_near(c.start, segment.start);
        // Both ends share their offset from the view axis, because orthographic segments run
        // parallel and do not spread with depth.
        expect_vec3_near(c.end, segment.end);
    }
}

TEST(mm_camera_orthographic, picking_segments_agree_with_view_proj)
{
    for (const pose& p : poses) {
        mm_camera_orthographic camera;
        camera.rotation = p.rotation;
        camera.position = p.position;
        // A box 6 wide and 4 high, so a swap of width and height would move the corners off their
        // expected places.
        camera.left = -3;
        camera.right = 3;
        camera.bottom = -2;
        camera.top = 2;
        camera.near = 0.5f;
        camera.far = 40;
        camera.update(1.0f);
        for (const auto& s : screen_points) {
            SCOPED_TRACE(testing::Message() << "pose at " << p.position.x << ", " << p.position.y << ", "
                                            << p.position.z << " point " << s[0] << ", " << s[1]);
            mm_segment segment;
            camera.get_ray(s[0], s[1], 1.0f, segment);
            expect_vec3_near({2 * s[0] - 1, 1 - 2 * s[1], -1}, to_ndc(camera.view_proj, segment.start));
            expect_vec3_near({2 * s[0] - 1, 1 - 2 * s[1], 1}, to_ndc(camera.view_proj, segment.end));
        }
    }
}

TEST(mm_camera_orthographic, frustum_appends_five_planes_facing_into_the_box)
{
    mm_camera_orthographic camera;
    camera.left = -2;
    camera.right = 2;
    camera.bottom = -1;
    camera.top = 1;
    // near is left alone, since none of the five planes depends on it.
    camera.far = 10;
    camera.position = {0, 0, -4};
    camera.update(1.0f);
    mm_array<mm_plane> planes;
    planes.add()->d = 5.0f;

    camera.get_frustum(1.0f, planes);

    ASSERT_EQ(6u, planes.count());
    EXPECT_EQ(5.0f, planes[0].d);
    // The far plane stands at -4 + 10 = 6, and its normal -z makes d = -6. The side order differs
    // from the perspective camera: the plane after top is the one at x = -2, where the other
    // camera has its right side, so code that picks planes by index cannot treat the two alike.
    const mm_plane expected[5] = {
        {-6.0f, {0, 0, -1}}, // far, at z = 6
        {-1.0f, {0, -1, 0}}, // top, y = 1
        {-2.0f, {1, 0, 0}}, // x = -2
        {-1.0f, {0, 1, 0}}, // bottom, y = -1
        {-2.0f, {-1, 0, 0}}, // x = 2
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Index 0 holds the plane added beforehand, so the camera's own planes start at 1.
        expect_plane_near(expected[i], planes[1 + i]);
    }
}
