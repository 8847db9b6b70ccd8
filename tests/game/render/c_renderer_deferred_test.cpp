/*
 * Checks the deferred renderer's sizes, counters, debug views, camera handling and light placement
 * through its fields and the context's load queue, without reading a pixel. One fixture gives the
 * context a window size and initialises the renderer from it; the tests then change the context or
 * the renderer and look at what follows. A derived fixture adds a scene and a view camera, has the
 * renderer place the main light and compares the position written into the scene with values
 * worked out by hand.
 */
#include "game/render/c_renderer_deferred.h"
#include "game/world/c_scene.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

class c_renderer_deferred_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // init sizes the G-buffer from these fields, so they have to be set before it runs.
        unit.context.window_width = 64;
        unit.context.window_height = 48;
        unit.context.aspect = 64.0f / 48.0f;
        renderer.init(&unit.context);
    }

    // Addresses in a set, so one comparison shows whether any of the objects was replaced. The
    // shadow map is left out because it does not follow the window.
    std::set<mm_resource*> window_sized() const
    {
        return {renderer.depth_frame, renderer.color_frame, renderer.normal_frame, renderer.light_frame,
            renderer.depth_buffer, renderer.depth_target, renderer.color_target, renderer.normal_target,
            renderer.light_target};
    }

    bool waits_for_load(mm_resource* resource) const
    {
        for (auto* n = unit.context.resource_queue.pending_loads.head(); n; n = n->next) {
            if (n->payload == resource)
                return true;
        }
        return false;
    }

    uint32_t waiting_loads() const { return unit.context.resource_queue.pending_loads.count(); }

    // Declared before the renderer and so destroyed after it: the renderer was initialised with
    // this context's address.
    mm_unit_context unit;
    c_renderer_deferred renderer;
};

} // namespace

TEST_F(c_renderer_deferred_test, init_builds_the_g_buffer_at_the_window_size)
{
    EXPECT_EQ(64, renderer.frame_width);
    EXPECT_EQ(48, renderer.frame_height);
    for (mm_frame_buffer* frame :
        {renderer.depth_frame, renderer.color_frame, renderer.normal_frame, renderer.light_frame}) {
        EXPECT_EQ(64, frame->width);
        EXPECT_EQ(48, frame->height);
        EXPECT_EQ(renderer.depth_buffer, frame->depth) << "one depth buffer shared by the four";
    }
    EXPECT_EQ(renderer.depth_target, renderer.depth_frame->color);
    EXPECT_EQ(renderer.color_target, renderer.color_frame->color);
    EXPECT_EQ(renderer.normal_target, renderer.normal_frame->color);
    EXPECT_EQ(renderer.light_target, renderer.light_frame->color);
    EXPECT_EQ(512, renderer.shadow_target->width);
    EXPECT_EQ(nullptr, renderer.shadow_frame->color);
    EXPECT_FLOAT_EQ(0.003f, renderer.blur_amount);
    EXPECT_FLOAT_EQ(0.016f, renderer.noise_amount);
    EXPECT_NE(nullptr, renderer.shadow.program);
    EXPECT_NE(nullptr, renderer.reflection.program);
}

TEST_F(c_renderer_deferred_test, a_resize_replaces_the_nine_window_sized_objects)
{
    // Kept to compare addresses only; after the resize nothing may be read through them.
    std::set<mm_resource*> old_objects = window_sized();
    mm_resource* shadow_map = renderer.shadow_target;
    // No test step here runs the queue, so init's requests are still in it and give the baseline:
    // a resize that left the nine old entries behind would raise the count by nine.
    uint32_t loads = waiting_loads();

    renderer.update(&unit.context);
    EXPECT_EQ(old_objects, window_sized()) << "same size: nothing rebuilt";

    unit.context.window_width = 80;
    unit.context.window_height = 40;
    renderer.update(&unit.context);
    // The old ones were still waiting for their load, so they are gone; the
    // queue holds nine new ones.
    EXPECT_EQ(loads, waiting_loads());
    for (mm_resource* resource : window_sized()) {
        EXPECT_EQ(0u, old_objects.count(resource));
        EXPECT_TRUE(waits_for_load(resource));
    }
    EXPECT_EQ(80, renderer.light_frame->width);
    EXPECT_EQ(40, renderer.light_frame->height);
    EXPECT_EQ(shadow_map, renderer.shadow_target) << "the main shadow map keeps its size";

    // A minimised window keeps the G-buffer until it has an area again.
    std::set<mm_resource*> kept = window_sized();
    // Both sides zero, then only the height, then only the width: one zero side is enough to put
    // the resize off.
    for (auto size : {std::make_pair(0u, 0u), std::make_pair(80u, 0u), std::make_pair(0u, 40u)}) {
        unit.context.window_width = size.first;
        unit.context.window_height = size.second;
        renderer.update(&unit.context);
        EXPECT_EQ(kept, window_sized());
        EXPECT_EQ(loads, waiting_loads());
    }
    unit.context.window_width = 32;
    unit.context.window_height = 32;
    renderer.update(&unit.context);
    EXPECT_EQ(32, renderer.frame_width);
    EXPECT_EQ(loads, waiting_loads());
}

TEST_F(c_renderer_deferred_test, the_rain_offset_advances_per_step_and_wraps_at_32)
{
    EXPECT_EQ(0.0f, renderer.rain.height_offset);
    renderer.update(&unit.context);
    EXPECT_FLOAT_EQ(0.04f, renderer.rain.height_offset);
    // Just below the wrap: 31.98 + 0.04 = 32.02, which comes back as 0.02. Floats of this size are
    // about 2e-6 apart, hence the tolerance.
    renderer.rain.height_offset = 31.98f;
    renderer.update(&unit.context);
    EXPECT_NEAR(0.02f, renderer.rain.height_offset, 1e-5f);
}

TEST_F(c_renderer_deferred_test, debug_views_cycle_through_seven_images_and_back)
{
    for (int expected = 1; expected <= 7; ++expected) {
        renderer.next_debug_view();
        EXPECT_EQ(expected, renderer.get_debug_view());
    }
    renderer.next_debug_view();
    EXPECT_EQ(0, renderer.get_debug_view());
}

TEST_F(c_renderer_deferred_test, owners_drive_and_delete_it_through_the_base)
{
    // The states hold their renderer as a base pointer and delete it so; the
    // sanitizer sees a size mismatch should the derived part be skipped.
    c_renderer_base* owned = new c_renderer_deferred;
    owned->init(&unit.context);
    owned->next_debug_view();
    EXPECT_EQ(1, owned->get_debug_view());
    EXPECT_EQ(0, std::string(owned->get_stats().data()).find("meshes: 0\n"));
    delete owned;
}

TEST_F(c_renderer_deferred_test, stats_give_eleven_lines_in_a_fixed_order)
{
    // The values differ from one another, so two counters printed in each other's place would
    // show. No shadow count is set, hence the 0 expected in its line.
    renderer.mesh_count = 1;
    renderer.anim_count = 2;
    renderer.omni_count = 4;
    renderer.spot_count = 3;
    renderer.scene_tris = 5;
    renderer.alpha_tris = 6;
    renderer.cut_tris = 7;
    renderer.additive_tris = 8;
    renderer.rain_tris = 9;
    renderer.shroud_tris = 10;
    EXPECT_STREQ("meshes: 1\nanims: 2\nomnis: 4\nspots: 3\nscene tris: 5\nalpha tris: 6\ncut tris: 7\n"
                 "shadow tris: 0\nadditive tris: 8\nrain tris: 9\nshroud tris: 10",
        renderer.get_stats().data());
}

TEST_F(c_renderer_deferred_test, making_a_camera_current_drops_the_bound_material)
{
    struct counting_material : mm_material {
        void unbind() override { ++unbinds; }
        int unbinds = 0;
    } bound;
    mm_camera_perspective camera;
    camera.fov = 1.0f;
    camera.position = {0.0f, 0.0f, -5.0f};
    unit.context.current_material = &bound;
    c_renderer_deferred::make_camera_current(&unit.context, &camera);
    EXPECT_EQ(&camera, unit.context.current_camera);
    EXPECT_EQ(nullptr, unit.context.current_material);
    EXPECT_EQ(1, bound.unbinds);
    EXPECT_FLOAT_EQ(1.0f, camera.view.m[15]);
    EXPECT_NE(0.0f, camera.projection.m[0]) << "updated at the window's aspect";

    // A material is bound again so that the second call would have something to drop if it did not
    // stop at the unchanged camera.
    unit.context.current_material = &bound;
    c_renderer_deferred::make_camera_current(&unit.context, &camera);
    EXPECT_EQ(&bound, unit.context.current_material) << "already current: nothing changes";
    // Both pointers lead to locals of this test, while the context lives on until the fixture is
    // destroyed.
    unit.context.current_material = nullptr;
    unit.context.current_camera = nullptr;
}

class c_renderer_deferred_light_test : public c_renderer_deferred_test {
protected:
    // The view camera at eye looking along direction (unit rotation rows
    // built around it).
    void aim(const mm_vec3& eye, mm_vec3 direction)
    {
        direction.normalize();
        mm_vec3 side = mm_vec3_cross({0.0f, 1.0f, 0.0f}, direction);
        // Looking straight up or down makes the cross product vanish, and normalising it would
        // divide by almost zero, so the x axis stands in.
        if (side.length() < 1e-4f)
            side = {1.0f, 0.0f, 0.0f};
        side.normalize();
        camera.rotation.rows[0] = side;
        camera.rotation.rows[1] = mm_vec3_cross(direction, side);
        camera.rotation.rows[2] = direction;
        camera.position = eye;
        camera.fov = 1.0f;
        // A camera that is still current is not updated again, so the pointer is cleared to have
        // the new pose taken up.
        unit.context.current_camera = nullptr;
    }

    mm_vec3 place()
    {
        renderer.place_main_light(&unit.context, &scene, &camera);
        return scene.lights.directional.position;
    }

    c_scene scene;
    mm_camera_perspective camera;
};

TEST_F(c_renderer_deferred_light_test, the_light_holds_still_for_moves_under_a_texel)
{
    // A light looking straight down its own axes, so its rows are the world axes.
    mm_mat3& axes = scene.lights.directional.rotation;
    axes = mm_mat3();
    aim({3.0f, 2.0f, -20.0f}, {0.0f, 0.3f, 1.0f});
    mm_vec3 before = place();
    EXPECT_EQ(-32.0f, scene.lights.directional.left);
    EXPECT_EQ(32.0f, scene.lights.directional.top);
    EXPECT_EQ(96.0f, scene.lights.directional.far);
    // The light's volume runs from -32 to 32 over a map 512 texels wide, so a texel is 64 / 512 =
    // 0.125. What rounding leaves over must be close to 0.
    for (int i = 0; i < 3; ++i) {
        float along = mm_vec3_dot(before, axes.rows[i]);
        EXPECT_NEAR(0.0f, along / 0.125f - roundf(along / 0.125f), 1e-3f) << "snapped to whole texels on axis " << i;
    }
    // A small step along the light's first axis moves the ground point by
    // less than a texel once snapped; a large one moves the light.
    camera.position.x += 0.03f;
    unit.context.current_camera = nullptr;
    // An x of 3 is 24 texels; 3.03 is 24.24 and still rounds to 24, so the coordinates must match
    // exactly. The later step of 1 is eight texels and has to show.
    mm_vec3 after = place();
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(before.z, after.z);
    camera.position.x += 1.0f;
    unit.context.current_camera = nullptr;
    EXPECT_NE(before.x, place().x);
}

TEST_F(c_renderer_deferred_light_test, the_ground_point_is_found_only_ahead_of_the_view)
{
    scene.lights.directional.rotation = mm_mat3();
    struct {
        const char* name;
        mm_vec3 eye;
        mm_vec3 direction;
        bool at_origin;
    } cases[] = {
        {"towards +z meets the plane", {4.0f, 8.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, false},
        {"towards -z keeps the origin", {4.0f, 8.0f, -10.0f}, {0.0f, 0.0f, -1.0f}, true},
        {"along the plane keeps the origin", {4.0f, 8.0f, -10.0f}, {1.0f, 0.0f, 0.0f}, true},
        {"almost along the plane", {4.0f, 8.0f, -10.0f}, {1.0f, 0.0f, 1e-9f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aim(c.eye, c.direction);
        mm_vec3 light = place();
        EXPECT_TRUE(std::isfinite(light.x) && std::isfinite(light.y) && std::isfinite(light.z));
        // position = G + 24 F - 32 (0, 0, 1) with F the view's forward.
        mm_vec3 forward = camera.rotation.rows[2];
        // The forward ray reaches z = 0 after eye.z / -forward.z. In the first case that is -10 /
        // -1 = 10, the ground point is (4, 8, 0), and the light belongs at z = 0 + 24 - 32 = -8.
        mm_vec3 ground = c.at_origin ? mm_vec3 {} : c.eye + forward * (c.eye.z / -forward.z);
        mm_vec3 expected = ground + forward * 24.0f - mm_vec3 {0.0f, 0.0f, 32.0f};
        // Half a texel, 0.0625, is the most that rounding to the nearest texel can shift one axis;
        // the rest is slack for floats.
        EXPECT_NEAR(expected.x, light.x, 0.0626f);
        EXPECT_NEAR(expected.y, light.y, 0.0626f);
        EXPECT_NEAR(expected.z, light.z, 0.0626f);
    }
}
