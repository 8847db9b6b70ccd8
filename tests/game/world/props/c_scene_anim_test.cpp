/*
 * Checks animated props from model file to drawn node: how a clip is found and stepped, what is
 * drawn, culling and the editor's operations. Model files are written as text into the fixture's
 * content, a one-prop level names one of them, and the loaded prop is then stepped through the
 * scene's update and asked for its draw list. Tests that load several times clear the shared scene
 * before each load, because the loader helper expects exactly one prop in it. The culling and
 * editor tests add props directly and need no files.
 */
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "tests/engine/model/mm_model_files_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace mm_model_files;

// A lamp swinging on its "idle_01" clip, and a plain sign without one.
std::string prop_with_idle()
{
    // The clip's two keys, at 0 and 100, differ in their last number, so the pose depends on the
    // clip time.
    return list_xml("materials", material_xml("props/lamp_d.bmp")) +
           list_xml("graphics", graphic_xml("lamp", 0, -0.5f, -1, 0.5f, 0)) +
           list_xml("nodes", node_xml("lamp", 0, "-1", {}, {0, 2, 0, 0})) +
           list_xml("graphs", anim_xml("idle_01", 0, {{0, {{0, {0, 0, 0, -0.5f}}, {100, {0, 0, 0, 0.5f}}}}}, {}));
}

std::string prop_without_idle()
{
    return list_xml("materials", material_xml("props/sign_d.bmp")) +
           list_xml("graphics", graphic_xml("sign", 0, -1, 0, 1, 1)) +
           list_xml("nodes", node_xml("sign", 0, "-1", {}, {0, 1, 0, 0}));
}

// The speed is an int so that values up to 65535 can be written as they stand in a file. The
// transform is an unturned one at (4, 1, 0), and flip is on, which the draw test relies on.
std::string anim_level(const std::string& file, int speed)
{
    return "<scene><anims><anims><anim filename=\"" + file + "\" scale=\"1\" speed=\"" + std::to_string(speed) +
           "\" flip=\"true\"><transform 00=\"1\" 01=\"0\" 02=\"0\" 10=\"0\" 11=\"1\" "
           "12=\"0\" 20=\"0\" 21=\"0\" 22=\"1\" x=\"4\" y=\"1\" z=\"0\"/></anim></anims></anims>"
           "</scene>";
}

class c_scene_anim_test : public c_world_test {
protected:
    c_scene_anim_object* load_prop(const std::string& file, int speed)
    {
        c_scene_load_text(context(), &scene, "levels/anim.xml", anim_level(file, speed));
        EXPECT_EQ(1u, scene.anims.anims.count());
        // Null when nothing was loaded, so a caller's ASSERT stops the test instead of an index
        // into an empty array.
        return scene.anims.anims.count() ? scene.anims.anims[0] : nullptr;
    }

    c_scene scene;
};

} // namespace

// The time is a 16-bit counter that wraps at 65536: 218 steps of 300 give 65400, and one more
// gives 65700 - 65536 = 164. A speed of 65535 equals -1 in that arithmetic, so the first step goes
// from 0 to 65535 and later ones would count down.
TEST_F(c_scene_anim_test, clip_time_advances_by_the_speed_each_step_and_wraps)
{
    unit.write_content("props/lamp.xml", prop_with_idle());
    const struct {
        int speed;
        int steps;
        uint16_t time;
    } cases[] = {
        {300, 1, 300},
        {300, 218, 65400},
        {300, 219, 164}, // 65700 - 65536
        {65535, 1, 65535}, // a file speed of 65535 runs backwards
        {0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.steps << " steps");
        // Removes the previous case's prop, which also makes the next one start from time 0.
        scene.clear(context());
        c_scene_anim_object* prop = load_prop("props/lamp.xml", c.speed);
        ASSERT_NE(nullptr, prop);
        EXPECT_EQ(uint16_t(c.speed), prop->speed);
        EXPECT_EQ(0, prop->time);
        for (int s = 0; s < c.steps; ++s)
            scene.anims.update();
        EXPECT_EQ(c.time, prop->time);
    }
}

// A model that is missing or unreadable still yields a prop: it has no clip, can be stepped, and
// draws nothing. Lacking a clip is not an error for drawing, as the sign shows.
TEST_F(c_scene_anim_test, prop_model_files_good_and_broken_load_step_draw_and_clear_safely)
{
    unit.write_content("props/lamp.xml", prop_with_idle());
    unit.write_content("props/sign.xml", prop_without_idle());
    unit.write_content("props/noise.xml", "\x01\x02 this is no model <<<");
    const std::string whole = prop_with_idle();
    // The first half of a good file, so it breaks off in the middle of the text.
    unit.write_content("props/cut.xml", whole.substr(0, whole.size() / 2));
    const struct {
        const char* file;
        bool has_clip;
        uint32_t drawn;
    } cases[] = {
        {"props/lamp.xml", true, 1},
        {"props/sign.xml", false, 1},
        {"props/missing.xml", false, 0},
        {"props/noise.xml", false, 0},
        {"props/cut.xml", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scene.clear(context());
        // Only the load is captured, since the message about the missing clip is printed there and
        // not when stepping.
        testing::internal::CaptureStdout();
        c_scene_anim_object* prop = load_prop(c.file, 300);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, prop);
        EXPECT_EQ(c.has_clip, prop->clip != nullptr);
        if (!c.has_clip) {
            EXPECT_NE(std::string::npos, printed.find("mm_anim: error missing animation \"idle_01\"")) << printed;
        }
        // The instance points into the prop that owns it, so a prop must stay at its address once
        // loaded.
        EXPECT_EQ(prop, prop->instance.model == &prop->model ? prop : nullptr);

        scene.anims.update();
        mm_model_draw_list list;
        prop->build_draw_list(context(), list);
        // An ASSERT, because the first entry is read right below.
        ASSERT_EQ(c.drawn, list.count());
        if (c.drawn) {
            // Mirrored about the prop's position: the node's own x of 0 stays at 4.
            EXPECT_FLOAT_EQ(4.0f, list[0].value->world.position.x);
        }
    }
    // The swinging lamp turns with its clip; the sign stands as drawn.
    scene.clear(context());
    c_scene_anim_object* lamp = load_prop("props/lamp.xml", 50);
    mm_model_draw_list list;
    lamp->build_draw_list(context(), list);
    // Copied out, because the entry is reached through a pointer and the same list is built again
    // after the step.
    const mm_mat3 at_rest = list[0].value->world.rotation;
    scene.anims.update();
    lamp->build_draw_list(context(), list);
    EXPECT_NE(at_rest.rows[0].y, list[0].value->world.rotation.rows[0].y) << "the clip moved the lamp";
    scene.clear(context());
    EXPECT_EQ(0u, scene.anims.anims.count());
}

// The prop is at x = 1, so its sphere reaches x = 3. With the normal along +x, a plane at d = 3
// still touches it and keeps it, and 3.001 drops it.
TEST_F(c_scene_anim_test, props_are_culled_by_a_sphere_of_radius_two)
{
    c_scene_anim_object* prop = scene.anims.add_anim(1, 0, 0);
    EXPECT_EQ(nullptr, prop->clip);
    const struct {
        float d;
        bool kept;
    } cases[] = {{-5.0f, true}, {3.0f, true}, {3.001f, false}};
    for (const auto& c : cases) {
        mm_array<mm_plane> planes;
        *planes.add() = mm_plane{c.d, {1, 0, 0}};
        mm_array<c_scene_anim_object*> visible;
        scene.anims.collect_visible(planes, visible);
        EXPECT_EQ(c.kept ? 1u : 0u, visible.count()) << "d " << c.d;
    }
}

TEST_F(c_scene_anim_test, editor_adds_removes_in_order_and_outlines_props)
{
    c_scene_anim_object* a = scene.anims.add_anim(0, 0, 0);
    c_scene_anim_object* b = scene.anims.add_anim(5, 0, 0);
    c_scene_anim_object* c = scene.anims.add_anim(9, 2, 1);
    EXPECT_FALSE(b->flip);
    EXPECT_FLOAT_EQ(1.0f, b->transform.rotation.rows[0].x);
    scene.anims.remove_anim(b);
    // Removing a prop that is not in the list leaves the list as it is.
    scene.anims.remove_anim(b); // no longer listed: nothing
    ASSERT_EQ(2u, scene.anims.anims.count());
    EXPECT_EQ(a, scene.anims.anims[0]);
    EXPECT_EQ(c, scene.anims.anims[1]);

    draw_recorder recorder;
    // The editor draws through the context's current camera. The recorder is local to this test,
    // so the pointer is taken out again after drawing.
    context()->current_camera = &recorder.camera;
    scene.anims.draw_editor(context());
    context()->current_camera = nullptr;
    ASSERT_EQ(8u, recorder.lines.size());
    for (size_t i = 4; i < 8; ++i) {
        const recorded_line& line = recorder.lines[i];
        EXPECT_EQ(0xbb00ffffu, line.colour);
        for (const mm_vec3& end : {line.from, line.to}) {
            EXPECT_FLOAT_EQ(1.0f, fabsf(end.x - 9.0f)) << "line " << i;
            EXPECT_FLOAT_EQ(1.0f, fabsf(end.y - 2.0f)) << "line " << i;
            EXPECT_FLOAT_EQ(1.0f, end.z);
        }
    }
}
