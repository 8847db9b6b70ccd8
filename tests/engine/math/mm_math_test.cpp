/*
 * Pins down the conventions of the math types with small worked cases: vectors multiply a mm_mat3
 * from the left, mm_mat4 is column-major, a product applies its right operand first, and a
 * direction that can't be normalized becomes +x. Many tests walk a table of named cases and use
 * SCOPED_TRACE, so a failure tells which row broke. The helpers at the top compare within a
 * tolerance and apply a mm_mat4 to a point; later tests build on them. Results written over an
 * input, inputs without a length and outputs after a miss get their own checks.
 */
#include "engine/math/mm_aabb.h"
#include "engine/math/mm_clip_ray_to_rect.h"
#include "engine/math/mm_mat3.h"
#include "engine/math/mm_mat4.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_ray.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

const float PI = 3.14159265f;
const float TOLERANCE = 1e-5f;

// A tolerance of 0 demands equal values, though 0 and -0 still count as equal. A NaN component
// fails, since its difference is not within any tolerance.
void expect_vec3_near(const mm_vec3& expected, const mm_vec3& actual, float tolerance = TOLERANCE)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void expect_mat4_near(const mm_mat4& expected, const mm_mat4& actual, float tolerance = TOLERANCE)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
}

// A point through a column-major matrix as a column vector (w = 1).
mm_vec3 mat4_apply(const mm_mat4& m, const mm_vec3& p)
{
    // Translation sits in elements 12 to 14. The bottom row is ignored and nothing is divided by
    // w, so this helper suits rigid and scaling matrices but not a perspective one.
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

mm_transform make_transform(const mm_mat3& rotation, const mm_vec3& position)
{
    mm_transform t;
    t.rotation = rotation;
    t.position = position;
    return t;
}

} // namespace

// --- vectors -----------------------------------------------------------------

TEST(mm_vec3, normalize_gives_unit_length_or_the_x_axis)
{
    struct Case {
        mm_vec3 in;
        mm_vec3 expected;
    };
    // (0, 3, 4) has length 5, which gives 0.6 and 0.8. Zero and NaN input have no usable length,
    // so the result must be the fixed +x axis and not a NaN that would spread through later math.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{-2, 0, 0}, {-1, 0, 0}},
        {{NAN, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        mm_vec3 v = c.in;
        v.normalize();
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        expect_vec3_near(c.expected, v);
    }
}

TEST(mm_vec3, min_max_and_products_work_per_component)
{
    mm_vec3 a = {1, -2, 3};
    mm_vec3 b = {-1, 5, 3};
    expect_vec3_near({-1, -2, 3}, mm_vec3_min(a, b));
    expect_vec3_near({1, 5, 3}, mm_vec3_max(a, b));
    EXPECT_FLOAT_EQ(1 * -1 + -2 * 5 + 3 * 3, mm_vec3_dot(a, b));
    // x cross y is z: the handedness every frame relies on.
    expect_vec3_near({0, 0, 1}, mm_vec3_cross({1, 0, 0}, {0, 1, 0}));
    EXPECT_FLOAT_EQ(5.0f, mm_vec3({3, 0, 4}).length());
}

TEST(mm_vec2, signed_angle_takes_the_sign_of_the_turn)
{
    struct Case {
        mm_vec2 from, to;
        float expected;
    };
    const float h = sqrtf(0.5f);
    // Counter-clockwise turns are positive: +x to +y gives PI / 2 and the way back gives -PI / 2.
    // Where the cross product is 0, as in the half turn, the result takes the negative sign.
    const Case cases[] = {
        {{1, 0}, {0, 1}, PI / 2},
        {{1, 0}, {0, -1}, -PI / 2},
        {{0, 1}, {1, 0}, -PI / 2},
        {{1, 0}, {h, h}, PI / 4},
        {{0, -1}, {-h, -h}, -PI / 4},
        {{1, 0}, {-1, 0}, -PI}, // half turn: both ways tie
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x
                                        << ", " << c.to.y << ")");
        EXPECT_NEAR(c.expected, c.from.signed_angle(c.to), 1e-3f);
    }
}

TEST(mm_vec2, signed_angle_of_equal_vectors_is_negative_zero)
{
    float angle = mm_vec2{1, 0}.signed_angle({1, 0});
    EXPECT_EQ(0.0f, angle);
    // -0 compares equal to 0, so the check above can't see the sign; signbit can. The sign follows
    // the same rule as the half turn, where a tie counts as negative.
    EXPECT_TRUE(std::signbit(angle));
}

TEST(mm_vec2, signed_angle_clamps_a_dot_product_just_past_one)
{
    // Rounding can push the dot product of two unit vectors above 1.
    mm_vec2 u = {1.0000001f, 0};
    EXPECT_FALSE(std::isnan(u.signed_angle({1.0000001f, 0})));
}

// --- matrices and transforms ---------------------------------------------------

TEST(mm_mat3, constructors_give_identity_and_uniform_scale)
{
    mm_mat3 identity;
    mm_mat3 scale(2.5f);
    const mm_vec3 p = {1, 2, 3};
    expect_vec3_near(p, p * identity);
    expect_vec3_near({2.5f, 5, 7.5f}, p * scale);
}

TEST(mm_mat3, rotations_turn_axes_the_documented_way)
{
    struct Case {
        const char* name;
        mm_mat3 rotation;
        mm_vec3 in, expected;
    };
    // A positive angle turns x to y about z, y to z about x and z to x about y, the right-handed
    // cycle.
    const Case cases[] = {
        {"z", mm_mat3_rotation_z(PI / 2), {1, 0, 0}, {0, 1, 0}},
        {"z", mm_mat3_rotation_z(PI / 2), {0, 1, 0}, {-1, 0, 0}},
        {"x", mm_mat3_rotation_x(PI / 2), {0, 1, 0}, {0, 0, 1}},
        {"x", mm_mat3_rotation_x(PI / 2), {0, 0, 1}, {0, -1, 0}},
        {"y", mm_mat3_rotation_y(PI / 2), {1, 0, 0}, {0, 0, -1}},
        {"y", mm_mat3_rotation_y(PI / 2), {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_vec3_near(c.expected, c.in * c.rotation);
    }
}

TEST(mm_mat3, multiply_applies_b_first_then_a_and_allows_aliasing)
{
    mm_mat3 a = mm_mat3_rotation_z(PI / 2);
    mm_mat3 b = mm_mat3_rotation_x(PI / 2);
    const mm_vec3 p = {0, 1, 0};
    // The point tells the orders apart: b first turns y into z, which a leaves alone, while a
    // first would turn y into -x, which b leaves alone.
    mm_vec3 expected = (p * b) * a; // (0, 0, 1) stays (0, 0, 1) under a

    mm_mat3 out;
    mm_mat3_multiply(out, a, b);
    expect_vec3_near(expected, p * out);
    expect_vec3_near({0, 0, 1}, p * out);

    // The output may be either operand. Code that wrote rows straight into out would overwrite
    // values it still has to read, so both positions are tried.
    mm_mat3 in_place = a;
    mm_mat3_multiply(in_place, in_place, b);
    expect_vec3_near(expected, p * in_place);
    in_place = b;
    mm_mat3_multiply(in_place, a, in_place);
    expect_vec3_near(expected, p * in_place);
}

TEST(mm_mat3, swap_exchanges_all_nine_values)
{
    mm_mat3 a = mm_mat3_rotation_x(0.3f);
    mm_mat3 b(4.0f);
    const mm_mat3 a_before = a;
    const mm_mat3 b_before = b;
    a.swap(b);
    for (int i = 0; i < 3; ++i) {
        expect_vec3_near(b_before.rows[i], a.rows[i], 0);
        expect_vec3_near(a_before.rows[i], b.rows[i], 0);
    }
}

TEST(mm_transform, default_is_identity)
{
    mm_transform t;
    expect_vec3_near({1, 2, 3}, t.apply({1, 2, 3}), 0);
    mm_transform_angle ta;
    EXPECT_EQ(0.0f, ta.angle);
    expect_vec3_near({1, 2, 3}, ta.apply({1, 2, 3}), 0);
}

TEST(mm_transform, multiply_places_the_child_in_the_parent_space)
{
    mm_transform parent = make_transform(mm_mat3_rotation_z(PI / 2), {1, 0, 0});
    mm_transform child = make_transform(mm_mat3_rotation_x(PI / 2), {1, 0, 0});
    mm_transform out;
    parent.multiply(child, out);
    // The child's offset (1, 0, 0) is turned by the parent into (0, 1, 0), and adding the parent's
    // position gives (1, 1, 0).
    expect_vec3_near({1, 1, 0}, out.position);

    // The composed frame maps any point as child first, then parent.
    const mm_vec3 p = {0.5f, -2, 3};
    expect_vec3_near(parent.apply(child.apply(p)), out.apply(p));

    mm_transform aliased = child;
    parent.multiply(aliased, aliased);
    expect_vec3_near(out.apply(p), aliased.apply(p));
}

TEST(mm_mat4, from_transform_matches_the_transform_on_column_vectors)
{
    mm_transform t = make_transform(mm_mat3_rotation_y(0.7f), {4, -5, 6});
    mm_mat3 rz = mm_mat3_rotation_z(-1.1f);
    mm_mat3_multiply(t.rotation, t.rotation, rz);
    mm_mat4 m(t);
    const mm_vec3 p = {1, 2, -3};
    expect_vec3_near(t.apply(p), mat4_apply(m, p));
    // Elements 3, 7, 11 and 15 form the bottom row in column-major order and must be exactly (0,
    // 0, 0, 1), which keeps w at 1; element 12 is the x of the position.
    EXPECT_EQ(0.0f, m.m[3]);
    EXPECT_EQ(0.0f, m.m[7]);
    EXPECT_EQ(0.0f, m.m[11]);
    EXPECT_EQ(1.0f, m.m[15]);
    EXPECT_EQ(4.0f, m.m[12]);
}

TEST(mm_mat4, multiply_applies_b_first_and_allows_aliasing)
{
    mm_mat4 translate;
    translate.m[12] = 10;
    mm_mat4 scale;
    scale.m[0] = scale.m[5] = scale.m[10] = 2;

    mm_mat4 out;
    mm_mat4_multiply(out, translate, scale);
    // Scaling first gives (2, 2, 2) and moving by 10 then gives 12 in x; the opposite order would
    // give (1 + 10) * 2 = 22.
    expect_vec3_near({12, 2, 2}, mat4_apply(out, {1, 1, 1}));

    mm_mat4 aliased = translate;
    mm_mat4_multiply(aliased, aliased, scale);
    expect_mat4_near(out, aliased, 0);
    aliased = scale;
    mm_mat4_multiply(aliased, translate, aliased);
    expect_mat4_near(out, aliased, 0);
}

TEST(mm_mat4, inverse_undoes_the_matrix)
{
    mm_transform t = make_transform(mm_mat3_rotation_x(0.4f), {3, -1, 2});
    mm_mat4 world(t);
    // A perspective-like matrix makes the bottom row non-trivial.
    mm_mat4 projection;
    // The default is the identity, so without clear element 15 would stay 1. Here w comes from
    // element 11 alone and equals -z.
    projection.clear();
    projection.m[0] = 1.5f;
    projection.m[5] = 2.0f;
    projection.m[10] = -1.02f;
    projection.m[11] = -1.0f;
    projection.m[14] = -0.2f;

    const mm_mat4 cases[] = {world, projection, mm_mat4::look_at({1, 2, 3}, {0, 0, 0}, {0, 1, 0})};
    for (const mm_mat4& m : cases) {
        mm_mat4 product;
        // The matrix times its inverse must be the identity, which is what mm_mat4() builds. The
        // projection case needs a full 4x4 inverse; a shortcut that assumes a bottom row of (0, 0,
        // 0, 1) would fail it.
        mm_mat4_multiply(product, m, m.inverse());
        expect_mat4_near(mm_mat4(), product, 1e-5f);
    }
}

TEST(mm_mat4, inverse_of_a_singular_matrix_is_not_finite)
{
    mm_mat4 flat;
    flat.m[10] = 0; // squashes z
    mm_mat4 inv = flat.inverse();
    // The determinant is 0 and no error is reported. Element 10 is the one to look at: its
    // cofactor is 1, so the division gives infinity, while the other cofactors are 0.
    EXPECT_TRUE(std::isinf(inv.m[10]));
}

TEST(mm_mat4, clear_zeroes_every_element)
{
    mm_mat4 m;
    m.clear();
    for (float value : m.m)
        EXPECT_EQ(0.0f, value);
}

TEST(mm_mat4, look_at_puts_the_eye_at_the_origin_looking_down_minus_z)
{
    const mm_vec3 eye = {2, 3, 4};
    const mm_vec3 target = {2, 3, -6};
    mm_mat4 view = mm_mat4::look_at(eye, target, {0, 1, 0});
    expect_vec3_near({0, 0, 0}, mat4_apply(view, eye));
    expect_vec3_near({0, 0, -10}, mat4_apply(view, target));
    expect_vec3_near({0, 1, 0}, mat4_apply(view, eye + mm_vec3{0, 1, 0}));
    // The side axis is forward x up: looking down -z with y up it is +x.
    expect_vec3_near({1, 0, 0}, mat4_apply(view, eye + mm_vec3{1, 0, 0}));
    EXPECT_EQ(1.0f, view.m[15]);
}

TEST(mm_mat4, look_at_with_degenerate_directions_stays_finite)
{
    struct Case {
        const char* name;
        mm_vec3 target, up;
    };
    // Forward is zero in the first case; in the others forward x up is zero. Normalizing those by
    // plain division would fill the matrix with NaN.
    const Case cases[] = {
        {"target at the eye", {1, 1, 1}, {0, 1, 0}},
        {"zero up", {1, 1, 0}, {0, 0, 0}},
        {"up along forward", {1, 5, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_mat4 view = mm_mat4::look_at({1, 1, 1}, c.target, c.up);
        for (float value : view.m)
            EXPECT_TRUE(std::isfinite(value));
    }
}

// --- boxes, planes, rays and segments ------------------------------------------

TEST(mm_aabb, transform_encloses_the_mapped_corners)
{
    mm_aabb box;
    box.max = {2, 1, 1};
    mm_transform t = make_transform(mm_mat3_rotation_z(PI / 2), {10, 0, 0});
    mm_aabb out;
    out.transform(t, box);
    // The quarter turn maps (x, y) to (-y, x): x from 0 to 2 becomes y from 0 to 2, and y from 0
    // to 1 becomes x from -1 to 0, then 10 is added to x.
    expect_vec3_near({9, 0, 0}, out.min);
    expect_vec3_near({10, 2, 1}, out.max);

    box.transform(t, box);
    expect_vec3_near(out.min, box.min);
    expect_vec3_near(out.max, box.max);
}

TEST(mm_aabb, intersect_segment_cases)
{
    struct Case {
        const char* name;
        mm_vec3 start, end;
        bool hit;
        mm_vec3 point, normal;
        float distance_sq;
    };
    // distance_sq runs from the segment's start to the hit: from x = -2 to the face at 0 is 2,
    // squared 4. A start inside reports the start itself with distance 0 and a fixed normal of +y.
    // Touching a face at the end, or running along its border, is no crossing. A start on a face
    // isn't inside either, so the far face is reported.
    const Case cases[] = {
        {"crosses the -x face", {-2, .5f, .5f}, {2, .5f, .5f}, true, {0, .5f, .5f}, {-1, 0, 0}, 4},
        {"crosses the +x face first", {2, .5f, .5f}, {-2, .5f, .5f}, true, {1, .5f, .5f}, {1, 0, 0}, 1},
        {"crosses the +y face", {.5f, 3, .5f}, {.5f, -1, .5f}, true, {.5f, 1, .5f}, {0, 1, 0}, 4},
        {"crosses the -z face", {.5f, .5f, -1}, {.5f, .5f, .5f}, true, {.5f, .5f, 0}, {0, 0, -1}, 1},
        {"starts inside", {.5f, .5f, .5f}, {5, 5, 5}, true, {.5f, .5f, .5f}, {0, 1, 0}, 0},
        {"ends inside", {-1, .5f, .5f}, {.5f, .5f, .5f}, true, {0, .5f, .5f}, {-1, 0, 0}, 1},
        {"starts on a face, leaves by the far face", {0, .5f, .5f}, {2, .5f, .5f}, true, {1, .5f, .5f}, {1, 0, 0}, 1},
        {"ends on a face plane", {-2, .5f, .5f}, {0, .5f, .5f}, false, {}, {}, 0},
        {"runs along a face plane", {-1, .5f, 0}, {2, .5f, 0}, false, {}, {}, 0},
        {"passes through an edge", {-1, -1, .5f}, {1, 1, .5f}, false, {}, {}, 0},
        {"both ends beyond one face", {-2, 5, .5f}, {-1, -5, .5f}, false, {}, {}, 0},
        {"passes beside the box", {-2, 2, .5f}, {2, 1.5f, .5f}, false, {}, {}, 0},
    };
    mm_aabb box;
    box.max = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_box_hit hit;
        hit.distance_sq = -7; // sentinel: a miss leaves the record alone
        ASSERT_EQ(c.hit, box.intersect_segment({c.start, c.end}, hit));
        if (c.hit) {
            expect_vec3_near(c.point, hit.point);
            expect_vec3_near(c.normal, hit.normal, 0);
            EXPECT_NEAR(c.distance_sq, hit.distance_sq, TOLERANCE);
        } else {
            EXPECT_EQ(-7, hit.distance_sq);
        }
    }
}

TEST(mm_aabb, intersect_segment_faces_ignores_a_start_inside_and_keeps_the_earlier_face_on_a_tie)
{
    mm_aabb box;
    box.max = {1, 1, 1};
    mm_box_hit hit;
    // Only face crossings count here: from y = 0.5 to the face at 1 is 0.5, squared 0.25, where
    // intersect_segment would return the start with distance 0.
    ASSERT_TRUE(box.intersect_segment_faces({{.5f, .5f, .5f}, {.5f, 3, .5f}}, hit));
    expect_vec3_near({.5f, 1, .5f}, hit.point);
    expect_vec3_near({0, 1, 0}, hit.normal, 0);
    EXPECT_NEAR(0.25f, hit.distance_sq, TOLERANCE);

    EXPECT_FALSE(box.intersect_segment_faces({{.2f, .5f, .5f}, {.8f, .5f, .5f}}, hit));

    // A flat box has both x faces in one plane: one crossing, two faces at the
    // same distance, and -x comes first from either direction.
    mm_aabb flat;
    flat.max = {0, 1, 1};
    for (float from : {-1.0f, 1.0f}) {
        ASSERT_TRUE(flat.intersect_segment_faces({{from, .5f, .5f}, {-from, .5f, .5f}}, hit));
        expect_vec3_near({-1, 0, 0}, hit.normal, 0);
    }
}

TEST(mm_plane, from_points_follows_the_winding)
{
    struct Case {
        const char* name;
        mm_vec3 a, b, c;
        mm_vec3 normal;
        float d;
    };
    // The normal points along (b - a) x (c - a), and d is its dot product with a point of the
    // plane, so p lies on the plane when normal . p = d. Without an area the normal falls back to
    // +x and d is taken at the first point: 3 for (3, 1, 0), not 4 or 5.
    const Case cases[] = {
        {"counter-clockwise seen from +z", {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1}, 2},
        {"clockwise seen from +z", {0, 0, 2}, {0, 1, 2}, {1, 0, 2}, {0, 0, -1}, -2},
        {"points on one line", {3, 1, 0}, {4, 2, 0}, {5, 3, 0}, {1, 0, 0}, 3},
        {"one point three times", {-2, 0, 7}, {-2, 0, 7}, {-2, 0, 7}, {1, 0, 0}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_plane plane = mm_plane::from_points(c.a, c.b, c.c);
        expect_vec3_near(c.normal, plane.normal);
        EXPECT_NEAR(c.d, plane.d, TOLERANCE);
    }
    mm_plane by_default;
    EXPECT_EQ(0.0f, by_default.d);
    expect_vec3_near({1, 0, 0}, by_default.normal, 0);
}

TEST(mm_ray, built_from_a_segment_has_a_unit_direction)
{
    // The segment is 4 long, so its difference (0, 0, 4) must be normalized to (0, 0, 1). A
    // segment without length still yields a usable direction, +x.
    mm_ray ray({{1, 2, 3}, {1, 2, 7}});
    expect_vec3_near({1, 2, 3}, ray.origin, 0);
    expect_vec3_near({0, 0, 1}, ray.direction);

    mm_ray from_point({{5, 5, 5}, {5, 5, 5}});
    expect_vec3_near({1, 0, 0}, from_point.direction, 0);
}

TEST(mm_segment, default_runs_along_x)
{
    mm_segment s;
    expect_vec3_near({0, 0, 0}, s.start, 0);
    expect_vec3_near({1, 0, 0}, s.end, 0);
}

TEST(mm_segment, intersect_plane_only_from_the_front)
{
    struct Case {
        const char* name;
        mm_vec3 start, end;
        bool hit;
        mm_vec3 point;
    };
    // d comes first in the initializer: normal . p = d reads -z = -1, which is z = 1, with the
    // front facing -z.
    const mm_plane z_is_one = {-1, {0, 0, -1}};
    const Case cases[] = {
        {"against the normal", {0, 0, 0}, {0, 0, 5}, true, {0, 0, 1}},
        {"along the normal", {0, 0, 5}, {0, 0, 0}, false, {}},
        // The line is used, not only the segment.
        {"line beyond the end", {2, 3, -4}, {2, 3, -2}, true, {2, 3, 1}},
        {"parallel", {0, 0, 3}, {4, 0, 3}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value (9, 9, 9) marks the output, so a miss that writes to it is caught.
        mm_vec3 point = {9, 9, 9};
        ASSERT_EQ(c.hit, mm_segment({c.start, c.end}).intersect_plane(z_is_one, point));
        expect_vec3_near(c.hit ? c.point : mm_vec3{9, 9, 9}, point);
    }
}

TEST(mm_segment, intersect_plane_rejects_a_tiny_positive_denominator)
{
    // n . (end - start) = 2^-24: runs along the normal by less than float
    // rounding, and would give a point a few million units away.
    mm_plane plane = {0, {0, 0, 1}};
    mm_vec3 point = {9, 9, 9};
    // -1 + 2^-24 is the next float after -1 towards 0, so the tiny difference is kept and not
    // rounded away.
    EXPECT_FALSE(mm_segment({{0, 0, -1}, {1, 0, -1 + 5.9604645e-8f}}).intersect_plane(plane, point));
    expect_vec3_near({9, 9, 9}, point, 0);
}

TEST(mm_segment, distance_sq_between_closest_points)
{
    struct Case {
        const char* name;
        mm_segment p, q;
        float expected;
    };
    // Expected values are squared: the gap from x = 1 to x = 3 is 2, giving 4, and the ends (1, 0,
    // 0) and (2, 1, 0) differ by 1 in x and y, giving 2.
    const Case cases[] = {
        {"parallel, one apart", {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}, 1},
        {"crossing", {{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}, 0},
        {"skew, two apart in z", {{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 2}, {0, 1, 2}}, 4},
        {"collinear with a gap", {{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, 4},
        {"closest at both ends", {{0, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {2, 5, 0}}, 2},
        {"other's end against this one's middle", {{0, 0, 0}, {4, 0, 0}}, {{2, 1, 0}, {2, 3, 0}}, 1},
        // Run both ways: with the point as other, the nearest point of this
        // segment is its middle, not its start.
        {"one is a point", {{1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {2, 0, 0}}, 1},
        {"one is a point beyond an end", {{3, 1, 0}, {3, 1, 0}}, {{0, 0, 0}, {2, 0, 0}}, 2},
        {"both are points", {{1, 2, 3}, {1, 2, 3}}, {{1, 2, 5}, {1, 2, 5}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.expected, c.p.distance_sq(c.q), 1e-4f);
        EXPECT_NEAR(c.expected, c.q.distance_sq(c.p), 1e-4f);
    }
}

// --- clipping a ray to a rectangle -----------------------------------------------

TEST(mm_clip_ray_to_rect, clips_each_end_and_names_its_edge)
{
    struct Case {
        const char* name;
        mm_vec3 origin, direction;
        float length;
        mm_vec3 entry_point;
        float entry_t;
        // Sides are numbered 0 top, 1 bottom, 2 left and 3 right; 4 means the end was not clipped,
        // because the ray starts or stops inside the rectangle.
        int entry_side;
        mm_vec3 exit_point;
        float exit_t;
        int exit_side;
    };
    const float h = sqrtf(0.5f);
    // The rectangle reaches 2 left and right and 1 up and down from the frame's position. A ray
    // from x = -3 meets the left edge at -2 after t = 1 and the right edge at 2 after t = 5.
    const Case cases[] = {
        {"right from the centre", {0, 0, 0}, {1, 0, 0}, 10, {0, 0, 0}, 0, 4, {2, 0, 0}, 2, 3},
        {"up from the centre", {0, 0, 0}, {0, 1, 0}, 10, {0, 0, 0}, 0, 4, {0, 1, 0}, 1, 0},
        {"down from the centre", {0, 0, 0}, {0, -1, 0}, 10, {0, 0, 0}, 0, 4, {0, -1, 0}, 1, 1},
        {"left from the centre", {0, 0, 0}, {-1, 0, 0}, 10, {0, 0, 0}, 0, 4, {-2, 0, 0}, 2, 2},
        {"short ray inside", {0, 0, 0}, {1, 0, 0}, 1, {0, 0, 0}, 0, 4, {1, 0, 0}, 1, 4},
        // The top edge clips the high end after the right edge did: top wins.
        {"diagonal leaves by the top", {0, 0, 0}, {h, h, 0}, 10, {0, 0, 0}, 0, 4, {1, 1, 0}, sqrtf(2), 0},
        {"enters from the left", {-3, 0.5f, 0}, {1, 0, 0}, 10, {-2, 0.5f, 0}, 1, 2, {2, 0.5f, 0}, 5, 3},
        {"enters from the top", {1, 2.5f, 0}, {0, -1, 0}, 10, {1, 1, 0}, 1.5f, 0, {1, -1, 0}, 3.5f, 1},
    };
    mm_transform frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_rect_hit entry, exit;
        ASSERT_TRUE(mm_clip_ray_to_rect(frame, c.origin, {2, 1}, 0, c.direction, c.length, entry, exit));
        EXPECT_TRUE(entry.hit);
        EXPECT_TRUE(exit.hit);
        expect_vec3_near(c.entry_point, entry.point);
        EXPECT_NEAR(c.entry_t, entry.t, TOLERANCE);
        EXPECT_EQ(c.entry_side, entry.side);
        expect_vec3_near(c.exit_point, exit.point);
        EXPECT_NEAR(c.exit_t, exit.t, TOLERANCE);
        EXPECT_EQ(c.exit_side, exit.side);
    }
}

TEST(mm_clip_ray_to_rect, misses_leave_both_ends_untouched)
{
    struct Case {
        const char* name;
        mm_vec3 origin, direction;
        // A bound of 100 gets the first four cases past the quick reject, so clipping decides
        // them. The last would meet the right edge at t = 1, so the reject alone makes it a miss.
        float length, bound;
    };
    const Case cases[] = {
        {"passes above", {-5, 3, 0}, {1, 0, 0}, 10, 100},
        {"stops short of the left edge", {-5, 0, 0}, {1, 0, 0}, 2, 100},
        {"points away", {3, 0, 0}, {1, 0, 0}, 10, 100},
        {"falls below the bottom", {-4, 0, 0}, {0, -1, 0}, 10, 100},
        // Squared distance 9 is not below bound + length 2 + 7.
        {"fails the quick reject", {3, 0, 0}, {-1, 0, 0}, 7, 2},
    };
    mm_transform frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_rect_hit entry, exit;
        entry.t = exit.t = -3;
        EXPECT_FALSE(mm_clip_ray_to_rect(frame, c.origin, {2, 1}, c.bound, c.direction, c.length, entry, exit));
        EXPECT_FALSE(entry.hit);
        EXPECT_FALSE(exit.hit);
        EXPECT_EQ(-3, entry.t);
        EXPECT_EQ(-3, exit.t);
    }
}

TEST(mm_clip_ray_to_rect, works_relative_to_the_frame_position)
{
    // The screen-edge marker's rectangle is centred off the origin.
    mm_transform frame;
    // Top and bottom move with the centre: 0.05 + 0.85 = 0.9 and 0.05 - 0.85 = -0.8.
    frame.position = {0, 0.05f, 0};
    mm_rect_hit entry, exit;
    ASSERT_TRUE(mm_clip_ray_to_rect(frame, {0, 0, 0}, {1.2f, 0.85f}, 0, {0, 1, 0}, 10, entry, exit));
    expect_vec3_near({0, 0.9f, 0}, exit.point);
    EXPECT_EQ(0, exit.side);
    // The same records are reused, so a hit must overwrite exit.point and exit.side from the call
    // before.
    ASSERT_TRUE(mm_clip_ray_to_rect(frame, {0, 0, 0}, {1.2f, 0.85f}, 0, {0, -1, 0}, 10, entry, exit));
    expect_vec3_near({0, -0.8f, 0}, exit.point);
    EXPECT_EQ(1, exit.side);
}

TEST(mm_segment, distance_to_a_point_measures_to_the_clamped_projection)
{
    // Beyond an end the distance runs to that end: (-3, 4, 0) to (0, 0, 0) gives 9 + 16 = 25, and
    // (6, 0, 1) to (4, 0, 0) gives 4 + 1 = 5. With length 0 a plain projection would divide by 0,
    // yet the distance to the single point, 2 squared, must come out.
    const struct {
        const char* name;
        mm_segment segment;
        mm_vec3 point;
        float distance_sq;
    } cases[] = {
        {"beside the middle", {{0, 0, 0}, {4, 0, 0}}, {2, 3, 0}, 9.0f},
        {"before the start", {{0, 0, 0}, {4, 0, 0}}, {-3, 4, 0}, 25.0f},
        {"past the end", {{0, 0, 0}, {4, 0, 0}}, {6, 0, 1}, 5.0f},
        {"on the segment", {{1, 1, 1}, {3, 3, 3}}, {2, 2, 2}, 0.0f},
        {"a segment of length 0", {{1, 1, 1}, {1, 1, 1}}, {1, 3, 1}, 4.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.distance_sq, c.segment.distance_sq(c.point)) << c.name;
}
