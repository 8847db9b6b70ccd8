/*
 * Tests the two basic materials against real shader programs, first through the uniforms and
 * bindings they leave behind and then through drawn pixels. Each test copies the shaders into the
 * temporary folder, loads the program and makes it current before the material is bound, because
 * uniform uploads go to the program in use. Binding sends the camera's matrix to uniform 0, and
 * set_world sends the object's matrix to uniform 1. The last test runs the whole path, from a BMP
 * file through texture, quad and camera to the window's back buffer.
 */
#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_transform.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cstring>
#include <string>

namespace {

using mm_material_basic_color_test = mm_gpu_test;
using mm_material_basic_color_texture_test = mm_gpu_test;

// A location of -1 means that the linked program has no such active uniform. The assertion then
// leaves only this helper, and the calling test goes on.
void expect_uniform_matrix(GLuint program, GLint location, const float (&expected)[16])
{
    ASSERT_GE(location, 0);
    float actual[16];
    glGetUniformfv(program, location, actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << "element " << i;
}

// The binding query answers for the active unit, so unit 0 is selected for the read and the
// previous unit is put back, leaving the caller's state as it was.
GLint texture_on_unit_0()
{
    GLint unit = 0, texture = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glActiveTexture(GLenum(unit));
    return texture;
}

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST_F(mm_material_basic_color_test, bind_and_set_world_upload_the_two_matrices)
{
    copy_basic_shaders();
    mm_shader_program_color program;
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    mm_material_basic_color material;
    material.program = &program;
    material.program_color = &program;
    program.use();

    mm_camera camera; // view_proj stays the identity
    material.bind(&camera);
    expect_uniform_matrix(program.program, program.uniforms[0].location, IDENTITY);

    // Position, rotation and aspect all differ from the defaults, so the result can't be mistaken
    // for the identity uploaded just before.
    mm_camera_perspective moved;
    moved.position = {1, 2, 3};
    moved.rotation = mm_mat3_rotation_y(0.3f);
    moved.update(1.5f);
    material.bind(&moved);
    // Copied out so that the same numbers can be compared again after the bind without a camera.
    float view_proj[16];
    memcpy(view_proj, moved.view_proj.m, sizeof view_proj);
    expect_uniform_matrix(program.program, program.uniforms[0].location, view_proj);

    // No current camera: the last view-projection stays.
    material.bind(nullptr);
    expect_uniform_matrix(program.program, program.uniforms[0].location, view_proj);

    mm_transform world;
    world.rotation = mm_mat3_rotation_z(3.14159265f / 2.0f);
    world.position = {1, 2, 3};
    material.set_world(world);
    // Columns hold the rotation's rows; the position sits in 12, 13, 14.
    const float r0x = world.rotation.rows[0].x, r0y = world.rotation.rows[0].y;
    const float r1x = world.rotation.rows[1].x, r1y = world.rotation.rows[1].y;
    // The expected values come from the rotation itself, so the check is about layout: elements 0
    // and 1 are the first row's x and y, elements 4 and 5 the second row's. A transposed upload
    // would swap elements 1 and 4, which have opposite signs for a quarter turn.
    const float expected_world[16] = {r0x, r0y, 0, 0, r1x, r1y, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expect_uniform_matrix(program.program, program.uniforms[1].location, expected_world);

    material.unbind();
    program.unbind();
    program.unload();
}

TEST_F(mm_material_basic_color_texture_test, bind_selects_unit_0_and_the_texture_or_none)
{
    copy_basic_shaders();
    mm_shader_program_color_texture program;
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    // One 32-bit pixel makes a 58-byte file, 54 for the headers and 4 for the pixel. The explicit
    // length fixes the string at exactly four bytes.
    write_text("data/system/t.bmp", bmp_file(1, 1, 32, std::string("\x01\x02\x03\x04", 4)));
    mm_texture texture(mm_file_system::ROOT_SYSTEM, "t.bmp");
    texture.load(content.files);
    ASSERT_NE(0u, texture.texture);

    mm_material_basic_color_texture material;
    material.program = &program;
    material.program_color_texture = &program;
    program.use();
    mm_camera camera;

    // The null case matters as much as the texture: it must clear the binding, not leave the last
    // one in place.
    mm_texture* textures[] = {&texture, nullptr};
    for (mm_texture* t : textures) {
        SCOPED_TRACE(t ? "texture" : "no texture");
        // Something else bound first, on another unit as well.
        glActiveTexture(GL_TEXTURE0);
        // Unit 0 is given the opposite of what is expected: nothing when the material has a
        // texture, the texture when it has none. A bind that did nothing would fail in both
        // rounds.
        glBindTexture(GL_TEXTURE_2D, t ? 0 : texture.texture);
        glActiveTexture(GL_TEXTURE2);
        material.texture = t;
        material.bind(&camera);
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(GL_TEXTURE0, unit);
        EXPECT_EQ(t ? GLint(texture.texture) : 0, texture_on_unit_0());
        expect_uniform_matrix(program.program, program.uniforms[0].location, IDENTITY);
    }

    program.unbind();
    texture.unload();
    program.unload();
}

TEST_F(mm_material_basic_color_texture_test, textured_quad_shows_the_bmp_colours)
{
    copy_basic_shaders();
    // 64 x 64, one colour per quadrant; the file's rows run bottom up and
    // hold blue, green, red.
    const unsigned char quadrant_bgr[2][2][3] = {
        {{0, 0, 255}, {0, 255, 0}}, // bottom: red left, green right
        {{255, 0, 0}, {50, 100, 200}}, // top: blue left, (200, 100, 50) right
    };
    std::string pixels;
    // y / 32 and x / 32 pick the quadrant, so rows 0 to 31 are the bottom half. A row is 64 * 3 =
    // 192 bytes, already a multiple of 4, so it needs no padding.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            pixels.append(reinterpret_cast<const char*>(quadrant_bgr[y / 32][x / 32]), 3);
    }
    write_text("data/rom/quadrants.bmp", bmp_file(64, 64, 24, pixels));

    mm_shader_program_color_texture program;
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    mm_texture texture(mm_file_system::ROOT_CONTENT, "quadrants.bmp");
    texture.load(content.files);
    ASSERT_NE(0u, texture.texture);

    // A quad from (0, 0) to (2, 2), moved by the world transform onto the
    // camera's -1..1 view.
    mm_render_buffer quad(mm_vertex_format::POSITION | mm_vertex_format::COLOR | mm_vertex_format::COORD0, 4, 6);
    // Each row is x, y, u, v. The coordinates run from 0 to 1 while the positions run from 0 to 2,
    // so the image spans the quad once.
    const float corners[4][4] = {{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 2, 1, 1}, {0, 2, 0, 1}};
    const mm_vertex_format& format = quad.vertices.format();
    for (int i = 0; i < 4; ++i) {
        // Vertices are written through the format's stride and offsets, where 0, 1 and 2 are
        // position, colour and texture coordinate. The last copy takes u and v together, starting
        // at column 2.
        unsigned char* vertex = quad.vertices.data() + i * format.stride();
        const float position[3] = {corners[i][0], corners[i][1], 0};
        const unsigned char white[4] = {255, 255, 255, 255};
        memcpy(vertex + format.offset(0), position, sizeof position);
        memcpy(vertex + format.offset(1), white, sizeof white);
        memcpy(vertex + format.offset(2), &corners[i][2], 2 * sizeof(float));
    }
    // Two triangles share the diagonal from corner 0 to corner 2, and both run in the same
    // direction, which gives them the same facing.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(quad.indices.data(), indices, sizeof indices);
    // Uploads the arrays, so they must be filled by now.
    quad.load(content.files);

    mm_camera_orthographic camera;
    camera.position = {0, 0, -5};
    camera.update(1.0f);
    mm_material_basic_color_texture material;
    material.program = &program;
    material.program_color_texture = &program;
    material.texture = &texture;
    mm_transform world;
    // Corner (0, 0) moves to (-1, -1) and corner (2, 2) to (1, 1), which fills the view.
    world.position = {-1, -1, 0};

    // The background has alpha 0 while the expected pixels have 255, so a spot the quad missed
    // can't pass.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The binding order of the engine context: program and its arrays, the
    // buffers with their attribute pointers, then the material.
    program.use();
    glBindBuffer(GL_ARRAY_BUFFER, quad.vertex_buffer.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad.index_buffer.buffer);
    program.set_attribute_pointers(format);
    material.bind(&camera);
    material.set_world(world);
    // With an element buffer bound, the null pointer means offset 0 in that buffer, so the bind
    // above has to come first.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    material.unbind();
    quad.unbind();
    program.unbind();

    // The 64 x 64 window shows one texel per pixel. Samples at 16 and 48 sit in the middle of the
    // quadrants, away from the seams at 32 where filtering could mix colours.
    EXPECT_EQ((mm_rgba{255, 0, 0, 255}), read_pixel(16, 16));
    EXPECT_EQ((mm_rgba{0, 255, 0, 255}), read_pixel(48, 16));
    EXPECT_EQ((mm_rgba{0, 0, 255, 255}), read_pixel(16, 48));
    EXPECT_EQ((mm_rgba{200, 100, 50, 255}), read_pixel(48, 48));
    EXPECT_EQ((mm_rgba{255, 0, 0, 255}), read_pixel(0, 0)) << "the quad covers the whole view";
    EXPECT_EQ((mm_rgba{200, 100, 50, 255}), read_pixel(63, 63));

    quad.unload();
    texture.unload();
    program.unload();
}
