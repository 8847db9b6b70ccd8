#include "game/render/c_material_forward_scene.h"
#include "game/render/c_material_forward_scene_add.h"
#include "game/render/c_material_forward_scene_alpha.h"
#include "game/render/c_material_forward_scene_cone.h"
#include "game/render/c_material_forward_scene_rain.h"
#include "game/render/c_material_forward_scene_water.h"
#include "game/render/c_renderer_forward_light_set.h"
#include "game/world/lights/c_scene_light_directional.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class c_material_forward_gl_test : public mm_gpu_test {
protected:
    static void copy_pair(const std::string& pair)
    {
        for (const char* extension : {".glslv", ".glslf"}) {
            std::string source = std::string(MM_SOURCE_DIR) + "/data/rom/" + pair + extension;
            FILE* f = fopen(source.c_str(), "rb");
            ASSERT_NE(nullptr, f) << source;
            std::string text;
            char block[4096];
            size_t n;
            while ((n = fread(block, 1, sizeof block, f)) > 0)
                text.append(block, n);
            fclose(f);
            write_text("data/rom/" + pair + extension, text);
        }
    }

    // Loads the program the material was given, capturing what it printed.
    void load(mm_material_slots& material, std::string& log)
    {
        copy_pair(material.layout.pair);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        material.program->load(content.files);
        log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }

    void load_scene(c_material_forward_scene& material)
    {
        owned.emplace_back(c_material_forward_scene::make_program(material.layout));
        material.extended = static_cast<mm_shader_program_extended*>(owned.back().get());
        material.program = material.extended;
        std::string log;
        load(material, log);
        EXPECT_EQ("", log);
    }

    static std::vector<float> floats(GLuint program, int location, int count)
    {
        std::vector<float> values(16, -99.0f);
        if (location >= 0)
            glGetUniformfv(program, location, values.data());
        values.resize(size_t(count));
        return values;
    }

    static int sampler(GLuint program, int location)
    {
        GLint value = -99;
        glGetUniformiv(program, location, &value);
        return value;
    }

    std::vector<std::unique_ptr<mm_shader_program>> owned;
};

} // namespace

TEST_F(c_material_forward_gl_test, the_six_pairs_compile_link_and_every_named_slot_finds_its_location)
{
    std::vector<std::unique_ptr<mm_material_slots>> materials;
    materials.emplace_back(std::make_unique<c_material_forward_scene>());
    materials.emplace_back(std::make_unique<c_material_forward_scene_alpha>());
    materials.emplace_back(std::make_unique<c_material_forward_scene_add>());
    materials.emplace_back(std::make_unique<c_material_forward_scene_rain>());
    materials.emplace_back(std::make_unique<c_material_forward_scene_cone>());
    materials.emplace_back(std::make_unique<c_material_forward_scene_water>());
    for (size_t m = 0; m < materials.size(); ++m) {
        mm_material_slots& material = *materials[m];
        SCOPED_TRACE(material.layout.pair);
        if (m < 2) {
            load_scene(static_cast<c_material_forward_scene&>(material));
        } else {
            owned.emplace_back(mm_material_slots::make_program(material.layout));
            material.program = owned.back().get();
            std::string log;
            load(material, log);
            EXPECT_EQ("", log);
        }
        const mm_shader_program* program = material.program;
        ASSERT_NE(0u, program->program);
        for (const mm_shader_program::attribute_slot& slot : program->attributes) {
            if (slot.name) {
                EXPECT_GE(slot.location, 0) << slot.name;
            }
        }
        uint32_t slot_count = material.extended ? uint32_t(mm_shader_program_extended::ALL_UNIFORM_SLOT_COUNT)
                                                : uint32_t(mm_shader_program::UNIFORM_SLOT_COUNT);
        for (uint32_t i = 0; i < slot_count; ++i) {
            const mm_shader_program::uniform_slot& slot =
                material.extended ? material.extended->uniform(i) : program->uniforms[i];
            if (slot.name) {
                EXPECT_GE(slot.location, 0) << slot.name;
            } else {
                EXPECT_EQ(-1, slot.location) << "empty slot " << i;
            }
        }
    }
    EXPECT_GE(materials[0]->location(64), 0) << "spots[3].max_range";
    EXPECT_GE(materials[1]->location(64), 0) << "spots[3].max_range";
    for (auto& program : owned)
        program->unload();
}

TEST_F(c_material_forward_gl_test, set_frame_sets_seven_samplers_and_eight_with_alpha_and_the_main_light)
{
    c_scene_light_directional sun;
    sun.rotation = mm_mat3_rotation_x(0.7f);
    sun.update(1.0f);
    sun.light_color = {1.0f, 0.5f, 0.25f};
    sun.light_intensity = 2.0f;
    sun.ambient_color = {0.5f, 0.5f, 1.0f};
    sun.ambient_intensity = 0.5f;
    sun.fog_color = {0.2f, 0.4f, 0.6f};
    sun.fog_intensity = 0.5f;

    c_material_forward_scene scene;
    c_material_forward_scene_alpha scene_alpha;
    c_material_forward_scene* materials[] = {&scene, &scene_alpha};
    for (int m = 0; m < 2; ++m) {
        c_material_forward_scene& material = *materials[m];
        SCOPED_TRACE(material.layout.pair);
        load_scene(material);
        GLuint program = material.program->program;
        ASSERT_NE(0u, program);
        material.program->use();
        if (m == 1)
            scene_alpha.set_frame(sun, nullptr, 1.0f, 2.0f, 3.0f);
        else
            scene.set_frame(sun, nullptr, 1.0f, 2.0f, 3.0f);

        const uint32_t samplers[] = {2, 4, 5, 7, 8, 9, 10, 11};
        const int units[] = {0, 1, 2, 3, 4, 5, 6, 7};
        uint32_t sampler_count = m == 0 ? 7 : 8;
        for (uint32_t i = 0; i < sampler_count; ++i)
            EXPECT_EQ(units[i], sampler(program, material.location(samplers[i]))) << "slot " << samplers[i];
        if (m == 0) {
            EXPECT_EQ(-1, material.location(11)) << "no alpha sampler";
        }

        EXPECT_EQ(std::vector<float>(sun.view_proj.m, sun.view_proj.m + 16),
            floats(program, material.location(16), 16));
        EXPECT_EQ(std::vector<float>({sun.forward.x, sun.forward.y, sun.forward.z}),
            floats(program, material.location(17), 3));
        EXPECT_EQ(std::vector<float>({2.0f, 1.0f, 0.5f}), floats(program, material.location(18), 3));
        EXPECT_EQ(std::vector<float>({0.25f, 0.25f, 0.5f}), floats(program, material.location(19), 3));
        EXPECT_EQ(std::vector<float>({0.1f, 0.2f, 0.3f}), floats(program, material.location(20), 3));
        EXPECT_EQ(std::vector<float>({1.0f, 2.0f, 3.0f}), floats(program, material.location(6), 3));
        material.program->unbind();
    }
    for (auto& program : owned)
        program->unload();
}

TEST_F(c_material_forward_gl_test, set_item_uploads_each_light_slot_to_its_array_entry_and_empties_cleared_ones)
{
    c_material_forward_scene scene;
    load_scene(scene);
    GLuint program = scene.program->program;
    ASSERT_NE(0u, program);
    scene.program->use();

    c_renderer_forward_light_set lights;
    for (uint32_t j = 0; j < 4; ++j)
        lights.shadow_textures[j] = nullptr;
    const float bounds[4] = {-1.0f, 9.0f, -2.0f, 8.0f};
    for (int k = 0; k < 8; ++k)
        lights.offer_omni(4.0f + float(k), {float(k), 1.0f, 2.0f}, {0.5f, 0.25f, 1.0f}, 10.0f + float(k), bounds);
    mm_mat4 to_light;
    for (int i = 0; i < 16; ++i)
        to_light.m[i] = float(i);
    for (int j = 0; j < 4; ++j)
        lights.offer_spot(20.0f, {1.0f, 2.0f, float(j)}, {0.0f, 0.0f, 1.0f}, 0.8f, {1.0f, 1.0f, 0.5f}, 6.0f + float(j),
            30.0f + float(j), nullptr, to_light);
    scene.set_item(nullptr, nullptr, lights);

    // Omni slot k at 21 + 3k, spot slot j at 45 + 5j.
    EXPECT_EQ(std::vector<float>({3.0f, 1.0f, 2.0f, 7.0f}), floats(program, scene.location(21 + 9), 4));
    EXPECT_EQ(std::vector<float>({0.5f, 0.25f, 1.0f, 13.0f}), floats(program, scene.location(22 + 9), 4));
    EXPECT_EQ(std::vector<float>({-1.0f, 9.0f, -2.0f, 8.0f}), floats(program, scene.location(44), 4));
    EXPECT_EQ(std::vector<float>(to_light.m, to_light.m + 16), floats(program, scene.location(50), 16));
    EXPECT_EQ(std::vector<float>({1.0f, 2.0f, 3.0f, 20.0f}), floats(program, scene.location(61), 4));
    EXPECT_EQ(std::vector<float>({0.0f, 0.0f, 1.0f, 0.8f}), floats(program, scene.location(62), 4));
    EXPECT_EQ(std::vector<float>({1.0f, 1.0f, 0.5f, 33.0f}), floats(program, scene.location(63), 4));
    EXPECT_EQ(std::vector<float>({9.0f}), floats(program, scene.location(64), 1));

    c_renderer_forward_light_set cleared;
    for (uint32_t j = 0; j < 4; ++j)
        cleared.shadow_textures[j] = nullptr;
    scene.set_item(nullptr, nullptr, cleared);
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(0.0f, floats(program, scene.location(21 + 3 * k), 4)[3]) << "omni range " << k;
        EXPECT_EQ(0.0f, floats(program, scene.location(22 + 3 * k), 4)[3]) << "omni relevance " << k;
    }
    for (uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(0.0f, floats(program, scene.location(46 + 5 * j), 4)[3]) << "spot range " << j;
        EXPECT_EQ(0.0f, floats(program, scene.location(48 + 5 * j), 4)[3]) << "spot relevance " << j;
    }
    scene.program->unbind();
    for (auto& p : owned)
        p->unload();
}
