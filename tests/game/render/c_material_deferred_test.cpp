#include "game/render/c_deferred_light_math.h"
#include "tests/game/render/c_material_deferred_fixture.h"
#include "game/render/c_material_deferred_flat.h"
#include "game/render/c_material_deferred_rain.h"
#include "game/render/c_material_deferred_texture.h"
#include "game/render/c_material_deferred_water.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>

namespace {

class c_material_deferred_test : public ::testing::Test {
protected:
    mm_unit_context unit;
};

std::string read_source_file(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    fclose(f);
    return text;
}

} // namespace

TEST_F(c_material_deferred_test, each_material_makes_its_program_from_its_table_row)
{
    for (const c_material_case& row : c_material_cases()) {
        SCOPED_TRACE(row.pair);
        std::unique_ptr<mm_material_slots> material = row.make();
        EXPECT_EQ(nullptr, material->program) << "built empty";
        EXPECT_STREQ(row.pair, material->layout.pair);
        EXPECT_EQ(row.bind, material->layout.bind);
        EXPECT_EQ(row.world_slot, material->layout.world_slot);

        material->init(&unit.context);
        const mm_shader_program* program = material->program;
        ASSERT_NE(nullptr, program);
        EXPECT_EQ(mm_file_system::ROOT_CONTENT, program->root);
        EXPECT_EQ(std::string(row.pair) + ".glslv", program->vertex_file.data());
        EXPECT_EQ(std::string(row.pair) + ".glslf", program->fragment_file.data());

        for (uint32_t i = 0; i < mm_shader_program::ATTRIBUTE_SLOT_COUNT; ++i) {
            const mm_shader_program::attribute_slot& slot = program->attributes[i];
            uint32_t bit = i < row.attribute_bits.size() ? row.attribute_bits[i] : 0;
            EXPECT_EQ(bit, slot.bit) << "attribute slot " << i;
            EXPECT_STREQ(bit ? mm_material_layout::attribute_name(bit) : nullptr, slot.name) << "attribute slot " << i;
            EXPECT_EQ(-1, slot.location) << "attribute slot " << i;
        }
        std::vector<std::string> names = row.uniform_names();
        for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
            const mm_shader_program::uniform_slot& slot = program->uniforms[i];
            std::string name = i < names.size() ? names[i] : "";
            EXPECT_EQ(name, slot.name ? slot.name : "") << "uniform slot " << i;
            EXPECT_EQ(-1, slot.location) << "uniform slot " << i << ": nothing found before the load";
        }
    }
}

TEST_F(c_material_deferred_test, empty_slots_keep_the_numbers_of_the_slots_after_them)
{
    c_material_deferred_texture texture;
    texture.init(&unit.context);
    EXPECT_EQ(nullptr, texture.program->attributes[1].name);
    EXPECT_STREQ("vertexCoord0_in", texture.program->attributes[2].name);

    c_material_deferred_water water;
    water.init(&unit.context);
    EXPECT_EQ(nullptr, water.program->uniforms[3].name);
    EXPECT_EQ(-1, water.program->uniforms[3].location) << "an upload through slot 3 reaches nothing";
    EXPECT_STREQ("screen_size", water.program->uniforms[4].name);
}

TEST_F(c_material_deferred_test, a_material_without_a_program_uploads_nothing)
{
    // No GL context here: any upload would crash, so passing is the check.
    for (const c_material_case& row : c_material_cases()) {
        std::unique_ptr<mm_material_slots> material = row.make();
        mm_camera_perspective camera;
        material->bind(&camera);
        material->set_world(mm_transform());
        EXPECT_EQ(-1, material->location(0)) << row.pair;
    }
}

TEST_F(c_material_deferred_test, rain_starts_at_offset_zero)
{
    c_material_deferred_rain rain;
    rain.height_offset = 12.5f;
    rain.init(&unit.context);
    EXPECT_EQ(0.0f, rain.height_offset);
}

TEST(c_material_deferred_flat, colours_unpack_with_red_in_the_lowest_byte)
{
    struct {
        uint32_t colour;
        float rgba[4];
    } cases[] = {
        {0x000F0000, {0.0f, 0.0f, 15.0f / 255.0f, 0.0f}},
        {0xFF0F0000, {0.0f, 0.0f, 15.0f / 255.0f, 1.0f}},
        {0x007F007F, {127.0f / 255.0f, 0.0f, 127.0f / 255.0f, 0.0f}},
        {0x80FF4001, {1.0f / 255.0f, 64.0f / 255.0f, 1.0f, 128.0f / 255.0f}},
    };
    for (const auto& c : cases) {
        float rgba[4];
        c_material_deferred_flat::unpack_color(c.colour, rgba);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.rgba[i], rgba[i]) << std::hex << c.colour << " channel " << i;
    }
}

TEST(c_deferred_light_math, a_light_at_the_eye_has_the_fallback_direction)
{
    mm_camera_perspective camera;
    camera.fov = 1.0f;
    camera.rotation = mm_mat3_rotation_z(0.7f);
    camera.position = {3.0f, -4.0f, 5.0f};
    camera.update(1.5f);
    mm_vec3 v = c_deferred_view_point(camera.view, camera.position);
    EXPECT_NEAR(0.0f, v.length(), 1e-5f);
    mm_vec3 exact = c_deferred_view_normal({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(1.0f, exact.x);
    EXPECT_EQ(0.0f, exact.y);
    EXPECT_EQ(0.0f, exact.z);

    mm_vec3 n = c_deferred_view_normal({0.0f, 3.0f, -4.0f});
    EXPECT_FLOAT_EQ(0.6f, n.y);
    EXPECT_FLOAT_EQ(-0.8f, n.z);
}

TEST(c_deferred_light_math, view_points_and_directions_follow_the_view_matrix)
{
    mm_camera_perspective camera;
    camera.fov = 1.0f;
    camera.position = {1.0f, 2.0f, 3.0f};
    camera.update(1.0f);
    // Ten units straight ahead of the eye lies on the view's -z axis.
    mm_vec3 ahead = c_deferred_view_point(camera.view, {1.0f, 2.0f, 13.0f});
    EXPECT_NEAR(0.0f, ahead.x, 1e-5f);
    EXPECT_NEAR(0.0f, ahead.y, 1e-5f);
    EXPECT_NEAR(-10.0f, ahead.z, 1e-5f);
    mm_vec3 forward = c_deferred_view_direction(camera.view, camera.forward);
    EXPECT_NEAR(-1.0f, forward.z, 1e-6f);
}

TEST(c_deferred_light_math, cone_planes_hold_the_apex_and_open_by_half_the_angle)
{
    const float fov = 0.8f;
    const float half = fov * 0.5f;
    struct {
        const char* name;
        mm_vec3 d;
    } cases[] = {
        {"straight down", {0.0f, -1.0f, 0.0f}},
        {"straight up", {0.0f, 1.0f, 0.0f}},
        {"along -z", {0.0f, 0.0f, -1.0f}},
        {"slanted", {0.48f, -0.6f, -0.64f}},
    };
    const mm_vec3 apex = {2.0f, -1.0f, -7.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c_deferred_cone_planes planes = c_deferred_cone_side_planes(c.d, fov, apex);
        const float* sides[2] = {planes.back, planes.front};
        for (int s = 0; s < 2; ++s) {
            mm_vec3 n = {sides[s][0], sides[s][1], sides[s][2]};
            EXPECT_NEAR(1.0f, n.length(), 1e-5f);
            EXPECT_NEAR(sides[s][3], mm_vec3_dot(n, apex), 1e-4f) << "the plane holds the apex";
            // A plane at angle a to d has a normal at 90 - a: n . d = sin a.
            EXPECT_NEAR(s == 0 ? sinf(half) : -sinf(half), mm_vec3_dot(n, c.d), 1e-5f);
        }
    }
    // A vertical beam has no horizontal cross axis of its own: k = (1, 0, 0).
    c_deferred_cone_planes down = c_deferred_cone_side_planes({0.0f, -1.0f, 0.0f}, fov, apex);
    EXPECT_NEAR(cosf(half), down.back[0], 1e-6f);
    EXPECT_NEAR(cosf(half), down.front[0], 1e-6f);
    EXPECT_NEAR(0.0f, down.back[2], 1e-6f);
    EXPECT_NEAR(0.0f, down.front[2], 1e-6f);
}

TEST(c_material_deferred_shaders, every_shader_carries_the_same_packing_text)
{
    const char* const begin_marker = "// ---- depth and normal packing";
    const char* const end_marker = "// ---- end of depth and normal packing ----\n";
    std::string reference;
    std::string reference_file;
    int fragment_shaders = 0;
    for (const char* folder : {"/data/rom/deferred/", "/data/rom/shaders/"}) {
        std::string path = std::string(MM_SOURCE_DIR) + folder;
        DIR* dir = opendir(path.c_str());
        ASSERT_NE(nullptr, dir) << path;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() < 6 || name.compare(name.size() - 6, 6, ".glslf") != 0)
                continue;
            ++fragment_shaders;
            std::string text = read_source_file(path + name);
            size_t begin = text.find(begin_marker);
            size_t end = text.find(end_marker);
            ASSERT_NE(std::string::npos, begin) << name;
            ASSERT_NE(std::string::npos, end) << name;
            std::string block = text.substr(begin, end + strlen(end_marker) - begin);
            EXPECT_EQ(std::string::npos, text.find(begin_marker, begin + 1)) << name << ": one copy only";
            if (reference.empty()) {
                reference = block;
                reference_file = name;
            } else {
                EXPECT_EQ(reference, block) << name << " differs from " << reference_file;
            }
        }
        closedir(dir);
    }
    EXPECT_EQ(22, fragment_shaders);
}
