/*
 * Checks what the forward materials set up in init and which texture units their setters bind,
 * without a linked GL program. The slot tests compare shader file names, uniform names, attribute
 * bits and the layout's bind mode with tables written out by hand. The bind test reduces the calls
 * caught by a GL recorder to pairs of unit and texture. Tests that read a program call init first,
 * since the scene materials start without one.
 */
#include "game/render/c_material_forward_scene.h"
#include "game/render/c_material_forward_scene_add.h"
#include "game/render/c_material_forward_scene_alpha.h"
#include "game/render/c_material_forward_scene_cone.h"
#include "game/render/c_material_forward_scene_rain.h"
#include "game/render/c_material_forward_scene_water.h"
#include "game/render/c_renderer_forward_light_set.h"
#include "game/world/lights/c_scene_light_directional.h"
#include "tests/engine/gpu/mm_gl_recorder_fixture.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "engine/gpu/mm_vertex_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class c_material_forward_test : public ::testing::Test {
protected:
    mm_unit_context unit;
};

// An unnamed slot holds a null name, which EXPECT_STREQ treats as different from an empty string.
// Mapping null to "" lets one comparison serve named and unnamed slots.
const char* slot_name(const mm_shader_program_extended& program, uint32_t slot)
{
    return program.uniform(slot).name ? program.uniform(slot).name : "";
}

// The texture bound on each unit, in the order the binds came.
std::vector<std::string> unit_binds(const std::vector<std::string>& calls)
{
    std::vector<std::string> binds;
    // Keeps the last unit selected, because a bind acts on whichever unit is active and does not
    // name it.
    std::string unit;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        // "active_texture 2" followed by a bind whose last word is 20 yields "2 <- 20".
        if (call.rfind("active_texture ", 0) == 0)
            unit = call.substr(strlen("active_texture "));
        else if (call.rfind("bind_texture ", 0) == 0)
            binds.push_back(unit + " <- " + call.substr(call.rfind(' ') + 1));
    }
    return binds;
}

} // namespace

TEST_F(c_material_forward_test, scene_programs_name_slots_0_to_64_with_the_light_arrays)
{
    c_material_forward_scene scene;
    c_material_forward_scene_alpha scene_alpha;
    struct row {
        c_material_forward_scene* material;
        const char* pair;
        const char* slot_11;
    };
    const row rows[] = {
        {&scene, "forward/scene", ""},
        {&scene_alpha, "forward/scene_alpha", "texture_alpha"},
    };
    // The arrays are laid out flat. An omni takes three slots from 21 on, so omnis[7].bounds is 21
    // + 7 * 3 + 2 = 44; a spot takes five from 45 on, so spots[3].max_range is 45 + 3 * 5 + 4 =
    // 64. Checking both ends of an array catches a wrong stride.
    const std::pair<uint32_t, const char*> named[] = {
        {0, "mat_view_proj"},
        {1, "mat_world"},
        {3, "mat_view"},
        {10, "texture_shadow_4"},
        {16, "main_light_mat_world_to_light"},
        {20, "main_light_fog_color"},
        {21, "omnis[0].position_range"},
        {23, "omnis[0].bounds"},
        {24, "omnis[1].position_range"},
        {44, "omnis[7].bounds"},
        {45, "spots[0].matrix_world_to_light"},
        {49, "spots[0].max_range"},
        {50, "spots[1].matrix_world_to_light"},
        {64, "spots[3].max_range"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.pair);
        EXPECT_EQ(nullptr, r.material->program) << "built empty";
        r.material->init(&unit.context);
        // Fatal, unlike the checks around it, because extended is dereferenced just below.
        ASSERT_NE(nullptr, r.material->extended);
        // Both pointers must lead to one object, so that code using the base type works on the
        // same program.
        EXPECT_EQ(static_cast<mm_shader_program*>(r.material->extended), r.material->program);
        const mm_shader_program_extended& program = *r.material->extended;
        EXPECT_EQ(std::string(r.pair) + ".glslv", program.vertex_file.data());
        EXPECT_EQ(std::string(r.pair) + ".glslf", program.fragment_file.data());
        EXPECT_EQ(mm_material_layout::BIND_WITH_VIEW, r.material->layout.bind);
        for (const auto& n : named)
            EXPECT_STREQ(n.second, slot_name(program, n.first)) << "slot " << n.first;
        EXPECT_STREQ(r.slot_11, slot_name(program, 11));
        // Slots 12 to 15 stay unnamed, so the main light starts at 16 whether or not slot 11 is
        // used.
        for (uint32_t slot = 12; slot <= 15; ++slot)
            EXPECT_STREQ("", slot_name(program, slot)) << "slot " << slot;
        for (uint32_t slot = 65; slot < mm_shader_program_extended::ALL_UNIFORM_SLOT_COUNT; ++slot)
            EXPECT_STREQ("", slot_name(program, slot)) << "slot " << slot;
        const uint32_t attributes[] = {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::NORMAL,
            mm_vertex_format::TANGENT, mm_vertex_format::BITANGENT};
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(attributes[i], program.attributes[i].bit);
    }
}

TEST_F(c_material_forward_test, the_four_plain_materials_have_their_pairs_and_slots)
{
    struct row {
        std::unique_ptr<mm_material_slots> material;
        const char* pair;
        std::vector<uint32_t> attributes;
        std::vector<std::string> uniforms;
    };
    row rows[4];
    rows[0] = {std::make_unique<c_material_forward_scene_add>(), "forward/scene_add",
        {mm_vertex_format::POSITION, mm_vertex_format::COORD0}, {"mat_view_proj", "mat_world", "texture_diffuse"}};
    rows[1] = {std::make_unique<c_material_forward_scene_rain>(), "forward/scene_rain", {mm_vertex_format::POSITION},
        {"mat_view_proj", "mat_world", "texture_diffuse", "height_offset"}};
    rows[2] = {std::make_unique<c_material_forward_scene_cone>(), "forward/scene_cone",
        {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
        {"mat_view_proj", "mat_world", "texture_diffuse", "texture_shadow", "world_to_light_matrix"}};
    rows[3] = {std::make_unique<c_material_forward_scene_water>(), "forward/scene_water", {mm_vertex_format::POSITION},
        {"mat_view_proj", "mat_world", "camera_pos", "fog_color", "is_surface"}};
    for (row& r : rows) {
        SCOPED_TRACE(r.pair);
        r.material->init(&unit.context);
        const mm_shader_program* program = r.material->program;
        ASSERT_NE(nullptr, program);
        EXPECT_EQ(nullptr, r.material->extended);
        EXPECT_EQ(std::string(r.pair) + ".glslv", program->vertex_file.data());
        EXPECT_EQ(mm_material_layout::BIND_VIEW_PROJ, r.material->layout.bind);
        // The world matrix slot must agree with the name tables above, where mat_world stands at
        // index 1 in each row.
        EXPECT_EQ(1, r.material->layout.world_slot);
        // Slots past the expected list must be zero too: the rain material lists one attribute, so
        // from index 1 on every bit must be 0.
        for (uint32_t i = 0; i < mm_shader_program::ATTRIBUTE_SLOT_COUNT; ++i)
            EXPECT_EQ(i < r.attributes.size() ? r.attributes[i] : 0u, program->attributes[i].bit) << i;
        for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
            const char* name = program->uniforms[i].name;
            EXPECT_EQ(i < r.uniforms.size() ? r.uniforms[i] : "", name ? name : "") << i;
        }
    }
}

TEST_F(c_material_forward_test, textures_bind_to_their_units_and_a_null_one_binds_zero)
{
    mm_texture color(1, mm_string("c.bmp"));
    mm_texture normal(1, mm_string("n.bmp"));
    mm_texture alpha(1, mm_string("a.bmp"));
    color.texture = 11;
    normal.texture = 12;
    alpha.texture = 13;
    mm_render_target main_shadow(0, 512, 512);
    mm_render_target spot_a(0, 256, 256);
    mm_render_target spot_b(0, 256, 256);
    main_shadow.texture = 20;
    spot_a.texture = 21;
    spot_b.texture = 22;
    c_scene_light_directional sun;

    c_renderer_forward_light_set lights;
    lights.shadow_textures[0] = &spot_a;
    lights.shadow_textures[1] = nullptr; // a slot no choice filled
    lights.shadow_textures[2] = &spot_b;
    // The same map as in slot 0, so texture 21 must be bound twice, on units 3 and 6.
    lights.shadow_textures[3] = &spot_a;

    // Without a linked program every slot is -1: the uniform uploads send
    // nothing, and only the texture binds reach GL.
    c_material_forward_scene scene;
    c_material_forward_scene_alpha scene_alpha;
    {
        mm_gl_recorder gl;
        scene.set_frame(sun, &main_shadow, 1.0f, 2.0f, 3.0f);
        scene.set_item(&color, nullptr, lights);
        // The main shadow comes first, from set_frame; set_item then binds units 0, 1 and 3 to 6.
        // Shadow slot i lands on unit 3 + i. The null normal map and the null slot 1 still bind 0,
        // so no texture of an earlier item stays on units 1 and 4.
        const std::vector<std::string> expected = {"2 <- 20", "0 <- 11", "1 <- 0", "3 <- 21",
            "4 <- 0", "5 <- 22", "6 <- 21"};
        EXPECT_EQ(expected, unit_binds(gl.calls));
    }
    {
        mm_gl_recorder gl;
        scene_alpha.set_item(&color, &normal, &alpha, lights);
        // The alpha map goes to unit 7 but is bound before the shadow maps. Unit 2 is absent
        // because set_frame is not called here.
        const std::vector<std::string> expected = {"0 <- 11", "1 <- 12", "7 <- 13", "3 <- 21",
            "4 <- 0", "5 <- 22", "6 <- 21"};
        EXPECT_EQ(expected, unit_binds(gl.calls));
    }
}

TEST_F(c_material_forward_test, init_starts_the_rain_offset_at_zero)
{
    c_material_forward_scene_rain rain;
    // A nonzero start value shows that init itself resets the offset.
    rain.height_offset = 5.0f;
    rain.init(&unit.context);
    EXPECT_EQ(0.0f, rain.height_offset);
    rain.advance();
    EXPECT_FLOAT_EQ(0.04f, rain.height_offset);
}
