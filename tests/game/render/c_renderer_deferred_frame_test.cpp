/*
 * Renders whole deferred frames with no GL behind them and reads the recorded calls, not pixels,
 * to check pass order, GL state, culling and draw counts. The fixture numbers the frame buffers
 * and sets up a small scene of lights, some tests add to it or build their own, and the renderer's
 * counters are then compared with what should be in view. A recorder has to exist before render is
 * called, and each frame gets a new one so that counts from two frames don't add up.
 */
#include "game/render/c_renderer_deferred.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "game/world/c_scene_mesh_model.h"
#include "game/world/c_scene_mesh_part.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "tests/engine/gpu/mm_gl_recorder_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A renderer over a context with no GL: its programs are taken out of its
// materials (they stay in the context's queue), so binding uploads nothing,
// and its frame buffers get distinct names so the recorder tells them apart.
class c_renderer_deferred_frame_test : public ::testing::Test {
protected:
    // The spots take 10 to 13 in the order they are added, clear of the fixed numbers, and 0 is
    // GL's own name for the window's frame buffer.
    enum : uint32_t {
        SHADOW = 1,
        DEPTH = 3,
        NORMAL = 4,
        COLOR = 5,
        LIGHT = 6,
        FIRST_SPOT = 10,
        WINDOW = 0,
    };

    void SetUp() override
    {
        unit.context.window_width = 64;
        unit.context.window_height = 48;
        unit.context.aspect = 64.0f / 48.0f;
        renderer.init(&unit.context);
        mm_material* materials[] = {
            &renderer.pass_a,
            &renderer.pass_a_alpha,
            &renderer.lightmap,
            &renderer.lightmap_alpha,
            &renderer.pass_b,
            &renderer.pass_b_alpha,
            &renderer.main_light,
            &renderer.omni,
            &renderer.spot,
            &renderer.spot_volume,
            &renderer.particle,
            &renderer.water,
            &renderer.rain,
            &renderer.flat,
            &renderer.post,
            &renderer.composite,
            &renderer.texture,
            &renderer.depth,
            &renderer.depth_alpha,
            &renderer.shadow,
            &renderer.shadow_alpha,
            &renderer.reflection,
        };
        for (mm_material* material : materials)
            material->program = nullptr;
        renderer.shadow_frame->frame_buffer = SHADOW;
        renderer.depth_frame->frame_buffer = DEPTH;
        renderer.normal_frame->frame_buffer = NORMAL;
        renderer.color_frame->frame_buffer = COLOR;
        renderer.light_frame->frame_buffer = LIGHT;

        camera.fov = 1.0f;
        camera.position = {0.0f, 0.0f, -10.0f};
        // Three spots ahead of the view, one behind it.
        const float depths[] = {5.0f, 10.0f, 15.0f, -40.0f};
        for (int i = 0; i < 4; ++i) {
            c_scene_light_spot* spot = scene.lights.add_spot(8.0f, 0.8f, &unit.context);
            spot->camera.position = {0.0f, 0.0f, depths[i]};
            // The fourth spot, at z -40, is turned by pi about x to point down -z. The camera
            // stands at z -10, so this spot is behind it and shines away from the view; the tests
            // count on 3 spots of 4 being drawn.
            spot->camera.rotation = mm_mat3_rotation_x(i == 3 ? 3.1415927f : 0.0f);
            spot->update_frustum();
            spot->shadow_frame_buffer->frame_buffer = FIRST_SPOT + uint32_t(i);
        }
        scene.lights.add_omni(&unit.context)->position = {0.0f, 0.0f, 5.0f};
    }

    // Members are destroyed in reverse order, camera first and unit last, so the context outlives
    // the camera and the renderer. Its current pointers are cleared here so that none is left on
    // an object that goes before it.
    void TearDown() override
    {
        unit.context.current_camera = nullptr;
        unit.context.current_material = nullptr;
        unit.context.current_render_buffer = nullptr;
    }

    // The calls after the last bind of the window.
    std::vector<std::string> calls_in_window(const mm_gl_recorder& recorder) const
    {
        // The last match wins and the result starts with that bind itself. If the window was never
        // bound, last stays 0 and the whole recording is returned.
        size_t last = 0;
        for (size_t i = 0; i < recorder.calls.size(); ++i) {
            if (recorder.calls[i] == "bind_frame_buffer 0")
                last = i;
        }
        return std::vector<std::string>(recorder.calls.begin() + long(last), recorder.calls.end());
    }

    mm_unit_context unit;
    c_renderer_deferred renderer;
    c_scene scene;
    mm_camera_perspective camera;
};

// Compares from the first character only, so "enable" doesn't match a "disable" call, and
// arguments after the prefix are ignored.
int count_starting(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& call : calls)
        n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(c_renderer_deferred_frame_test, passes_run_in_order_with_their_state)
{
    mm_gl_recorder recorder;
    renderer.render(&unit.context, &scene, &camera, true);

    // depth test, depth writes, blending, culling, polygon offset; blend
    // function; offset units.
    const std::string shadows = "1 1 0 0 0 302/303 0";
    // The fourth spot's buffer, 13, is left out: a spot out of view must not cost a shadow pass.
    std::vector<uint32_t> order
        = {SHADOW, FIRST_SPOT, FIRST_SPOT + 1, FIRST_SPOT + 2, DEPTH, NORMAL, COLOR, LIGHT, WINDOW};
    // Runs parallel to order, nine entries each, so a pass added to one needs its entry in the
    // other. "1 0 0 1 1" reads as depth test on, depth writes off, blending off, culling on,
    // polygon offset on.
    std::vector<std::string> states = {
        shadows, shadows, shadows, shadows,
        "1 1 0 1 0 302/303 0", // depth: culling back on
        "1 0 0 1 1 302/303 -2", // normals: no depth writes, offset towards the eye
        "1 0 0 1 1 302/303 -2", // colour
        "1 0 0 1 0 302/303 0", // light
        "0 0 0 1 0 302/303 0", // window: after the lights, blending off again
    };
    EXPECT_EQ(order, recorder.frame_buffers);
    EXPECT_EQ(states, recorder.states_at_binds);
    EXPECT_EQ("1 1 1 1 0 302/303 0", recorder.state.text()) << "the frame ends as the next expects";
    EXPECT_EQ(uint32_t(GL_LESS), recorder.state.depth_function);
    // The normal and colour passes meet the depth pass's own depths.
    std::vector<std::string> functions;
    // Both kinds of call go into one list in the order they were made, so a change of depth
    // function can be placed between two passes by its neighbours.
    for (const std::string& call : recorder.calls) {
        if (call.compare(0, 10, "depth_func") == 0 || call.compare(0, 17, "bind_frame_buffer") == 0)
            functions.push_back(call);
    }
    const std::string lequal = "depth_func " + std::to_string(GL_LEQUAL);
    const std::string less = "depth_func " + std::to_string(GL_LESS);
    // The expected run is bind 3, lequal, bind 4, bind 5, less. That puts the depth pass's bind at
    // at - 1 and the return to less at at + 3.
    auto at = std::find(functions.begin(), functions.end(), lequal);
    ASSERT_NE(functions.end(), at);
    EXPECT_EQ("bind_frame_buffer " + std::to_string(DEPTH), *(at - 1));
    EXPECT_EQ(less, *(at + 1 + 2)) << "after the normal and colour binds";
    EXPECT_EQ(3, renderer.spot_count);
    EXPECT_EQ(1, renderer.omni_count);
    std::string stats = renderer.get_stats().data();
    // Three searches leave the offset just past the third newline, where the fourth line starts.
    // If a newline is missing, npos + 1 wraps to 0, so substr stays in range and the comparison
    // decides the result.
    size_t line_4 = 0;
    for (int line = 1; line < 4; ++line)
        line_4 = stats.find('\n', line_4) + 1;
    EXPECT_EQ("spots: 3\n", stats.substr(line_4, 9));
    // The post pass draws the screen quad; the light cones follow it.
    std::vector<std::string> window = calls_in_window(recorder);
    EXPECT_EQ(1 + 3, count_starting(window, "draw_triangles"));
}

TEST_F(c_renderer_deferred_frame_test, debug_views_replace_the_post_pass_and_the_effects)
{
    // The view is advanced before each render, so the first round draws view 1 and normal output,
    // view 0, is left to the other tests.
    for (int view = 1; view <= 7; ++view) {
        SCOPED_TRACE(view);
        renderer.next_debug_view();
        mm_gl_recorder recorder;
        renderer.render(&unit.context, &scene, &camera, true);
        std::vector<std::string> window = calls_in_window(recorder);
        EXPECT_EQ(1, count_starting(window, "draw_triangles")) << "one image, no effects";
        EXPECT_EQ(1, count_starting(window, "enable " + std::to_string(GL_BLEND)))
            << "only the frame's end enables blending";
        std::vector<std::string> filters;
        for (const std::string& call : window) {
            if (call.compare(0, 13, "tex_parameter") == 0)
                filters.push_back(call);
        }
        // View 5 switches its texture to nearest for the draw and must put linear back afterwards,
        // or later frames would sample it unfiltered. The other views may not touch a filter while
        // the window is bound.
        if (view == 5) {
            std::vector<std::string> expected = {
                "tex_parameter " + std::to_string(GL_TEXTURE_MIN_FILTER) + " " + std::to_string(GL_NEAREST),
                "tex_parameter " + std::to_string(GL_TEXTURE_MAG_FILTER) + " " + std::to_string(GL_NEAREST),
                "tex_parameter " + std::to_string(GL_TEXTURE_MIN_FILTER) + " " + std::to_string(GL_LINEAR),
                "tex_parameter " + std::to_string(GL_TEXTURE_MAG_FILTER) + " " + std::to_string(GL_LINEAR),
            };
            EXPECT_EQ(expected, filters);
        } else {
            EXPECT_TRUE(filters.empty());
        }
        EXPECT_EQ("1 1 1 1 0 302/303 0", recorder.state.text());
    }
    // The eighth step wraps from view 7 back to 0.
    renderer.next_debug_view();
    EXPECT_EQ(0, renderer.get_debug_view());
}

TEST_F(c_renderer_deferred_frame_test, lit_coins_glint_anywhere_while_smoke_and_props_are_culled)
{
    c_scene_coin* lit = scene.coins.add();
    lit->lit = true;
    lit->transform.position = {0.0f, 0.0f, -100.0f}; // behind the view
    scene.coins.add()->lit = false;
    // Smoke and props come in pairs, one at z 0 ahead of the camera and one at z -100 behind it,
    // so one of each should survive culling. The unlit coin above adds no triangles.
    scene.smoke.add_effect(&unit.context, 0.0f, 0.0f, 0.0f);
    scene.smoke.add_effect(&unit.context, 0.0f, 0.0f, -100.0f);
    scene.anims.add_anim(0.0f, 0.0f, 0.0f);
    scene.anims.add_anim(0.0f, 0.0f, -100.0f);

    mm_gl_recorder recorder;
    renderer.render(&unit.context, &scene, &camera, true);

    EXPECT_EQ(2 + 2, renderer.additive_tris) << "the one seen sheet and the lit coin's quad";
    EXPECT_EQ(1, renderer.anim_count) << "the prop in view";
    // Posing is not culled: both props get a draw list although anim_count is 1.
    EXPECT_EQ(2u, renderer.prop_draw_lists.count()) << "every prop posed";
    // Post pass, sheet, coin, then the three cones.
    EXPECT_EQ(1 + 1 + 1 + 3, count_starting(calls_in_window(recorder), "draw_triangles"));
}

// The lit scene's room carries a shroud: drawn in the depth, normal and
// colour passes and counted only when asked for; nothing else changes.
TEST_F(c_renderer_deferred_frame_test, without_draw_shroud_the_shroud_is_neither_drawn_nor_counted)
{
    // The files must be on disk before the scene is built, since its meshes are loaded from them
    // by name.
    c_renderer_write_lit_scene_files();
    c_scene lit;
    c_renderer_build_lit_scene(&unit.context, &lit, c_renderer_lit_scene_size());
    mm_camera_perspective view;
    c_renderer_lit_scene_view(view, unit.context.aspect);
    const c_scene_mesh_model* room = lit.meshes.load_mmm(&unit.context, mm_string("kit/room.mmm"));
    ASSERT_NE(nullptr, room);
    // Three indices make a triangle. The index 8 ties this test to the order of parts in the room
    // file, so a part put in ahead of the shroud there means changing it here.
    const int shroud_tris = int(room->parts[8][0]->buffer->indices.count() / 3);
    // With an empty shroud both rounds would expect 0 triangles and the count would prove nothing.
    ASSERT_GT(shroud_tris, 0);

    // Index 0 holds the frame without the shroud and index 1 the frame with it; the scene and view
    // are the same for both, so any difference comes from the flag.
    int draws[2] = {0, 0};
    int other_tris[2] = {0, 0};
    for (int with_shroud = 0; with_shroud < 2; ++with_shroud) {
        mm_gl_recorder recorder;
        renderer.render(&unit.context, &lit, &view, with_shroud == 1);
        EXPECT_EQ(with_shroud ? shroud_tris : 0, renderer.shroud_tris) << with_shroud;
        draws[with_shroud] = count_starting(recorder.calls, "draw_triangles");
        other_tris[with_shroud] = renderer.scene_tris + renderer.alpha_tris + renderer.cut_tris;
    }
    EXPECT_EQ(draws[0] + 3, draws[1]) << "one draw in each of the depth, normal and colour passes";
    EXPECT_EQ(other_tris[0], other_tris[1]);
}
