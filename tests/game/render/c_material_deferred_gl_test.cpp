#include "tests/game/render/c_material_deferred_fixture.h"
#include "game/render/c_material_deferred_flat.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/math/mm_mat4.h"
#include "engine/math/mm_transform.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// Names the shaders declare but whose arithmetic does not need them, so the
// compiler drops them: they have no location, and their uploads do nothing.
const std::set<std::string> UNUSED = {
    "deferred/omni_light light_view_normal",
    "deferred/spot_light light_view_normal",
    "deferred/spot_volume light_view_normal",
};

class c_material_deferred_gl_test : public mm_gpu_test {
protected:
    // The committed shader pair copied into the working folder's content
    // root.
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

    // The material's program, made as init makes it, then loaded here (the
    // resource queue is not run) with everything it printed in log.
    mm_shader_program* load(mm_material_slots& material, const char* pair, std::string& log)
    {
        copy_pair(pair);
        programs.emplace_back(mm_material_slots::make_program(material.layout));
        material.program = programs.back().get();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        material.program->load(content.files);
        log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return material.program;
    }

    static std::vector<float> uniform_values(GLuint program, int location, int count)
    {
        std::vector<float> values(16, -99.0f);
        glGetUniformfv(program, location, values.data());
        values.resize(size_t(count));
        return values;
    }

    std::vector<std::unique_ptr<mm_shader_program>> programs;
};

} // namespace

TEST_F(c_material_deferred_gl_test, every_program_compiles_links_and_finds_its_slots)
{
    for (const c_material_case& row : c_material_cases()) {
        SCOPED_TRACE(row.pair);
        std::unique_ptr<mm_material_slots> material = row.make();
        std::string log;
        mm_shader_program* program = load(*material, row.pair, log);
        EXPECT_EQ("", log);
        ASSERT_NE(0u, program->program);
        for (const mm_shader_program::attribute_slot& slot : program->attributes) {
            if (slot.name) {
                EXPECT_GE(slot.location, 0) << slot.name;
            }
        }
        for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
            const mm_shader_program::uniform_slot& slot = program->uniforms[i];
            if (!slot.name) {
                EXPECT_EQ(-1, slot.location) << "empty slot " << i;
                continue;
            }
            bool unused = UNUSED.count(std::string(row.pair) + " " + slot.name) != 0;
            EXPECT_EQ(unused, slot.location < 0)
                << slot.name << (unused ? " was listed as unused" : " has no location");
        }
        program->unload();
    }
}

TEST_F(c_material_deferred_gl_test, bind_uploads_the_camera_and_set_world_the_transform)
{
    mm_camera_perspective camera;
    camera.fov = 1.0f;
    camera.rotation = mm_mat3_rotation_y(0.3f);
    camera.position = {1.0f, -2.0f, 3.0f};
    camera.update(1.25f);
    mm_transform world;
    world.rotation = mm_mat3_rotation_z(0.5f);
    world.position = {1.0f, 2.0f, 3.0f};
    const mm_mat4 world_matrix(world);

    for (const c_material_case& row : c_material_cases()) {
        SCOPED_TRACE(row.pair);
        std::unique_ptr<mm_material_slots> material = row.make();
        std::string log;
        mm_shader_program* program = load(*material, row.pair, log);
        ASSERT_NE(0u, program->program);
        program->use();
        material->bind(&camera);
        material->set_world(world);

        EXPECT_EQ(std::vector<float>(camera.view_proj.m, camera.view_proj.m + 16),
            uniform_values(program->program, program->uniforms[0].location, 16));
        if (row.bind == mm_material_layout::BIND_WITH_VIEW) {
            EXPECT_EQ(std::vector<float>(camera.view.m, camera.view.m + 16),
                uniform_values(program->program, program->uniforms[3].location, 16));
        }
        // Every mat_world slot takes the transform exactly when the row says
        // set_world writes it.
        for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
            const mm_shader_program::uniform_slot& slot = program->uniforms[i];
            if (!slot.name || strcmp(slot.name, "mat_world") != 0)
                continue;
            std::vector<float> value = uniform_values(program->program, slot.location, 16);
            if (int(i) == row.world_slot) {
                EXPECT_EQ(std::vector<float>(world_matrix.m, world_matrix.m + 16), value);
            } else {
                EXPECT_EQ(std::vector<float>(16, 0.0f), value) << "slot " << i << " is not the world slot";
            }
        }
        program->unbind();
        program->unload();
    }
}

TEST_F(c_material_deferred_gl_test, flat_colour_reaches_its_uniform)
{
    c_material_deferred_flat flat;
    std::string log;
    mm_shader_program* program = load(flat, flat.layout.pair, log);
    ASSERT_NE(0u, program->program);
    program->use();
    flat.set_color(0x000F0000);
    std::vector<float> expected = {0.0f, 0.0f, 15.0f / 255.0f, 0.0f};
    EXPECT_EQ(expected, uniform_values(program->program, program->uniforms[2].location, 4));
    program->unbind();
    program->unload();
}
