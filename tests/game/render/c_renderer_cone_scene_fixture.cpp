/*
 * Places a white spot over a stone floor, works out on the CPU which pixels look through its cone,
 * and measures how bright those pixels are in frames the caller draws. The pixel set comes from
 * stepping along each eye ray through the light's pyramid, so no shader affects it. It is computed
 * once, so the camera and the spot's pose must hold still over the four frames.
 */
#include "tests/game/render/c_renderer_cone_scene_fixture.h"

#include "tests/game/render/c_renderer_forward_scene_fixture.h"
#include "game/world/c_scene.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "engine/math/mm_segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const mm_vec3 SPOT_POSITION = {-4.0f, 5.0f, 9.5f};
const mm_vec3 SPOT_TARGET = {3.0f, 0.0f, 9.5f};
const float SPOT_RANGE = 12.0f;
const float SPOT_FOV = 0.9f;

// A ray counts as crossing the cone when this much of it lies inside.
const float FOOTPRINT_MIN_INSIDE = 0.5f;
const int FOOTPRINT_STEPS = 400;
// A channel this bright or brighter counts as white.
const int WHITE = 250;

// Takes p into the light's frame, with row 2 as the axis. One half width bounds both x and y, so
// the section is square: at fov 0.9 and depth 4 it is tan(0.45) * 4, about 1.93.
bool inside_pyramid(const c_scene_light_spot& spot, const mm_vec3& p)
{
    const mm_vec3 d = p - spot.camera.position;
    const mm_mat3& r = spot.camera.rotation;
    const float x = mm_vec3_dot(d, r.rows[0]);
    const float y = mm_vec3_dot(d, r.rows[1]);
    const float z = mm_vec3_dot(d, r.rows[2]);
    const float half = tanf(spot.camera.fov * 0.5f) * z;
    return z > 0.0f && z < spot.reach() && fabsf(x) < half && fabsf(y) < half;
}

// Pixels (bottom row first) whose eye ray runs through the cone for a while
// before it meets the floor.
std::vector<bool> footprint(const c_scene_light_spot& spot, const mm_camera_perspective& camera, int size)
{
    std::vector<bool> out(size_t(size) * size, false);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            mm_segment ray;
            // The added half aims at the pixel's centre. The vertical coordinate falls as rows go
            // up, so at size 64 row 0 passes about 0.992.
            camera.get_ray((float(column) + 0.5f) / float(size), 1.0f - (float(row) + 0.5f) / float(size), 1.0f, ray);
            const mm_vec3 along = ray.end - ray.start;
            // Up to the floor's top, or 40 units.
            float reach = 40.0f / along.length();
            // From height 2.5 with along.y -5 the floor is met at t = 0.5. Level and rising rays
            // keep the 40 unit limit.
            if (along.y < 0.0f)
                reach = std::min(reach, -ray.start.y / along.y);
            float inside = 0.0f;
            for (int i = 0; i < FOOTPRINT_STEPS; ++i) {
                const float t = (float(i) + 0.5f) / float(FOOTPRINT_STEPS) * reach;
                if (inside_pyramid(spot, ray.start + along * t))
                    inside += reach / float(FOOTPRINT_STEPS) * along.length();
            }
            out[size_t(row) * size + column] = inside >= FOOTPRINT_MIN_INSIDE;
        }
    return out;
}

} // namespace

c_scene_light_spot* c_renderer_build_cone_scene(mm_context* context, c_scene* scene)
{
    c_renderer_write_forward_box("test/cone_floor.mmm", "kit/stone_d.bmp", "kit/stone_n.bmp", "",
                                 {-10.0f, -1.0f, 0.0f}, {10.0f, 0.0f, 20.0f});
    scene->meshes.add_mesh(context, mm_string("test/cone_floor.mmm"), mm_transform());

    c_scene_light_spot* spot = scene->lights.add_spot(SPOT_RANGE, SPOT_FOV, context);
    // Position and target share one z, so forward, about (0.81, -0.58, 0), is at right angles to
    // side and the cross product below has unit length. Moving either in z would need another
    // side.
    const mm_vec3 forward = (SPOT_TARGET - SPOT_POSITION) * (1.0f / (SPOT_TARGET - SPOT_POSITION).length());
    // Row 2 = row 0 x row 1, as the light cameras' frames are built.
    const mm_vec3 side = {0.0f, 0.0f, -1.0f};
    spot->camera.position = SPOT_POSITION;
    spot->camera.rotation.rows[0] = side;
    spot->camera.rotation.rows[1] = mm_vec3_cross(forward, side);
    spot->camera.rotation.rows[2] = forward;
    spot->color = {1.0f, 1.0f, 1.0f};
    spot->volume = true;
    spot->update_frustum();
    return spot;
}

void c_renderer_cone_view(mm_camera_perspective& camera)
{
    camera.position = {0.0f, 2.5f, -4.0f};
    camera.rotation = mm_mat3();
    camera.fov = 1.0f;
    camera.near = 0.5f;
    camera.far = 100.0f;
}

// Changes the spot before each of the four frames and leaves it at intensity 8 with the volume on.
// Each buffer must hold size * size * 4 bytes in the footprint's row order, since one index serves
// both.
c_renderer_cone_figures c_renderer_expect_soft_cone(c_scene_light_spot* spot, const mm_camera_perspective& camera,
                                                    int size, const c_renderer_cone_frame& frame)
{
    c_renderer_cone_figures figures;
    const std::vector<bool> cone = footprint(*spot, camera, size);
    for (bool in : cone)
        figures.footprint += in;
    // At size 64 this asks for more than 204 pixels, so the means below don't rest on a handful.
    EXPECT_GT(figures.footprint, uint32_t(size * size / 20)) << "the view sees the cone";

    struct {
        float intensity;
        bool volume;
        float* mean;
    } frames[] = {
        {1.0f, false, &figures.off_1}, {1.0f, true, &figures.on_1},
        {8.0f, false, &figures.off_8}, {8.0f, true, &figures.on_8},
    };
    for (const auto& f : frames) {
        spot->intensity = f.intensity;
        spot->volume = f.volume;
        const std::vector<uint8_t> pixels = frame();
        uint64_t sum = 0;
        uint32_t white = 0;
        for (size_t i = 0; i < cone.size(); ++i) {
            if (!cone[i])
                continue;
            const uint8_t* p = &pixels[i * 4];
            sum += uint32_t(p[0]) + p[1] + p[2];
            white += p[0] >= WHITE && p[1] >= WHITE && p[2] >= WHITE;
        }
        *f.mean = float(sum) / float(3 * std::max(figures.footprint, 1u));
        if (f.intensity == 1.0f && f.volume) {
            EXPECT_EQ(0u, white) << "flat white pixels in the cone at intensity 1";
        }
    }
    EXPECT_GT(figures.on_1, figures.off_1 + 1.0f) << "the cone brightens what lies behind it";
    EXPECT_GT(figures.on_8, figures.off_8 + 1.0f) << "the cone brightens what lies behind it";
    EXPECT_GT(figures.on_8, figures.on_1 + 4.0f) << "brighter at intensity 8";
    return figures;
}
