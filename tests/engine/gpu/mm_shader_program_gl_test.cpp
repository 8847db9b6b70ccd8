/*
 * Loads shader programs from files through a real GL driver and checks what they leave behind:
 * names, attribute and uniform locations, printed messages and vertex array state. A program's
 * slots are given names before load, which compiles, links and looks the locations up; use,
 * set_attribute_pointers and unbind then work from those locations. Expected values are mostly
 * asked from the driver itself, so the tests do not depend on its numbering or its wording of
 * errors. The programs are unloaded explicitly at the end of each use.
 */
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_shader_program_extended.h"
#include "engine/gpu/mm_vertex_format.h"

#include <memory>
#include <string>

namespace {

using mm_shader_program_test = mm_gpu_test;

// No version line here, because the loader puts its own in front of the file's text.
const char* const VERTEX_SOURCE =
    "attribute vec3 vertexPosition_in;\n"
    "void main() { gl_Position = vec4(vertexPosition_in, 1.0); }\n";
const char* const FRAGMENT_SOURCE = "void main() { gl_FragColor = vec4(1.0); }\n";

// A program over two files of the system root with the given attribute
// names in slots 0, 1, ...; every slot reads the position.
struct test_program : mm_shader_program {
    // The slots are filled in the constructor, ahead of load, which needs the names to look up
    // locations. The default names the one input that VERTEX_SOURCE declares.
    test_program(const char* vertex_file, const char* fragment_file,
                 std::initializer_list<const char*> attribute_names = {"vertexPosition_in"})
        : mm_shader_program(mm_file_system::ROOT_SYSTEM, vertex_file, fragment_file)
    {
        uint32_t slot = 0;
        // The leading 0 is only a starting location; load replaces it with the driver's answer, or
        // with -1 when the shader has no such input.
        for (const char* name : attribute_names)
            attributes[slot++] = {0, name, mm_vertex_format::POSITION};
    }
};

// What the driver says about compiling source as the loader hands it over
// (the version line in front).
std::string driver_compile_log(GLenum kind, const std::string& text)
{
    // The text must match the loader's byte for byte, blank line included, since drivers report
    // line numbers in their logs.
    std::string source = "#version 120\n\n" + text;
    const GLchar* sources[1] = {source.c_str()};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    // Zeroed, so an empty log yields an empty string. Longer logs are cut to 511 characters plus
    // the terminator.
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return log;
}

// What the driver says about linking the two sources.
std::string driver_link_log(const std::string& vertex_text, const std::string& fragment_text)
{
    GLuint program = glCreateProgram();
    GLuint shaders[2];
    GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    std::string texts[2] = {"#version 120\n\n" + vertex_text, "#version 120\n\n" + fragment_text};
    // Compile results are not looked at here; a stage that failed would show up in the link log.
    for (int i = 0; i < 2; ++i) {
        const GLchar* sources[1] = {texts[i].c_str()};
        shaders[i] = glCreateShader(kinds[i]);
        glShaderSource(shaders[i], 1, sources, nullptr);
        glCompileShader(shaders[i]);
        glAttachShader(program, shaders[i]);
    }
    glLinkProgram(program);
    char log[512] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    // Deleting the program detaches its shaders, so the two deletions that follow free them at
    // once.
    glDeleteProgram(program);
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
    return log;
}

// Returns 0 when no program is in use, and -1 if the query itself failed.
GLint current_program()
{
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

GLint attached_shader_count(GLuint program)
{
    GLint count = -1;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    return count;
}

// Reads one piece of the vertex array state of a location, such as its size, stride or enabled
// flag, depending on name.
GLint attribute_array(GLuint location, GLenum name)
{
    GLint value = -1;
    glGetVertexAttribiv(location, name, &value);
    return value;
}

} // namespace

TEST_F(mm_shader_program_test, basic_programs_compile_link_and_find_their_slots)
{
    copy_basic_shaders();
    std::unique_ptr<mm_shader_program> programs[] = {std::make_unique<mm_shader_program_color>(),
                                                     std::make_unique<mm_shader_program_color_texture>()};
    const char* descriptions[] = {
        "shader shaders/basic_shader_color.glslv shaders/basic_shader_color.glslf",
        "shader shaders/basic_shader_color_texture.glslv shaders/basic_shader_color_texture.glslf",
    };
    // The colour program names two inputs and the textured one three. Slots are filled from 0
    // without gaps, so the loop below can tell named from unnamed ones by index.
    const uint32_t attribute_counts[] = {2, 3};
    for (int p = 0; p < 2; ++p) {
        mm_shader_program& program = *programs[p];
        SCOPED_TRACE(descriptions[p]);
        EXPECT_STREQ(descriptions[p], program.describe().data());
        // Loading prints only when something goes wrong, so the captured output must be empty.
        testing::internal::CaptureStdout();
        program.load(content.files);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        ASSERT_NE(0u, program.program);
        EXPECT_EQ(2, attached_shader_count(program.program));

        for (uint32_t i = 0; i < mm_shader_program::ATTRIBUTE_SLOT_COUNT; ++i) {
            const mm_shader_program::attribute_slot& slot = program.attributes[i];
            EXPECT_EQ(i < attribute_counts[p], slot.name != nullptr) << "attribute slot " << i;
            if (slot.name) {
                // The location is compared with the driver's own answer, because the linker is
                // free to number attributes as it likes.
                EXPECT_EQ(glGetAttribLocation(program.program, slot.name), slot.location) << slot.name;
            }
        }
        EXPECT_EQ(glGetUniformLocation(program.program, "mat_view_proj"), program.uniforms[0].location);
        EXPECT_EQ(glGetUniformLocation(program.program, "mat_world"), program.uniforms[1].location);
        // The comparison above would also hold if both sides were -1, so the uniforms must be
        // shown to exist as well.
        EXPECT_GE(program.uniforms[0].location, 0);
        EXPECT_GE(program.uniforms[1].location, 0);

        // use enables exactly the named slots' arrays; unbind undoes it.
        program.use();
        EXPECT_EQ(GLint(program.program), current_program());
        for (uint32_t i = 0; i < attribute_counts[p]; ++i)
            EXPECT_EQ(GL_TRUE, attribute_array(GLuint(program.attributes[i].location), GL_VERTEX_ATTRIB_ARRAY_ENABLED));
        program.unbind();
        EXPECT_EQ(0, current_program());
        for (uint32_t i = 0; i < attribute_counts[p]; ++i)
            EXPECT_EQ(GL_FALSE, attribute_array(GLuint(program.attributes[i].location), GL_VERTEX_ATTRIB_ARRAY_ENABLED));

        // Kept aside because unload sets the fields to 0, and GL has to be asked about the old
        // names afterwards.
        GLuint names[3] = {program.program, program.vertex_shader, program.fragment_shader};
        program.unload();
        EXPECT_FALSE(glIsProgram(names[0]));
        EXPECT_FALSE(glIsShader(names[1]));
        EXPECT_FALSE(glIsShader(names[2]));
        EXPECT_EQ(0u, program.program);
        EXPECT_EQ(0u, program.vertex_shader);
        EXPECT_EQ(0u, program.fragment_shader);
    }
}

TEST_F(mm_shader_program_test, failures_print_their_exact_messages_and_leave_no_name)
{
    // With the loader's line in front this text has two version lines, and GLSL allows the
    // directive only once, at the start.
    const std::string versioned = "#version 120\n" + std::string(VERTEX_SOURCE);
    // The fragment shader reads a varying that VERTEX_SOURCE never declares. Each stage compiles
    // alone, and the fault appears only at linking.
    const std::string unlinkable = "varying vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";
    write_text("data/system/good.glslv", VERTEX_SOURCE);
    write_text("data/system/good.glslf", FRAGMENT_SOURCE);
    write_text("data/system/versioned.glslv", versioned);
    write_text("data/system/unlinkable.glslf", unlinkable);

    // Compile errors and missing files are reported on stdout, while a failed link puts its
    // heading on stderr and the driver's log on stdout. The expected logs are fetched from the
    // driver as the table is built. A failed or missing stage does not stop the link, so those
    // rows expect a program with one shader attached; attached is not consulted where linked is
    // false.
    struct Case {
        const char* vertex_file;
        const char* fragment_file;
        std::string out;
        std::string err;
        bool vertex_compiled, fragment_compiled, linked;
        GLint attached;
    } cases[] = {
        // The file's own version line comes after the loader's and is refused.
        {"versioned.glslv", "good.glslf",
         "Failed to compile versioned.glslv:\nshader info: " + driver_compile_log(GL_VERTEX_SHADER, versioned) + "\n",
         "", false, true, true, 1},
        // A missing stage is not attached; whether the rest links is the driver's call.
        {"good.glslv", "missing.glslf", "mm_program: file not found missing.glslf\n", "", true, false, true, 1},
        {"good.glslv", "unlinkable.glslf",
         "program info: " + driver_link_log(VERTEX_SOURCE, unlinkable) + "\n", "Failed to link shader program:\n",
         true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertex_file << " " << c.fragment_file);
        test_program program(c.vertex_file, c.fragment_file);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        program.load(content.files);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.out, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.err, err);
        // A stage that failed must leave its name at 0, so nothing later uses or deletes a shader
        // that is not there.
        EXPECT_EQ(c.vertex_compiled, program.vertex_shader != 0);
        EXPECT_EQ(c.fragment_compiled, program.fragment_shader != 0);
        EXPECT_EQ(c.linked, program.program != 0);
        if (c.linked) {
            EXPECT_EQ(c.attached, attached_shader_count(program.program));
        } else {
            // Nothing to look up in a program that did not link.
            EXPECT_EQ(-1, program.attributes[0].location);
            // use and unbind must cope with a program name of 0 and leave no program current.
            program.use();
            EXPECT_EQ(0, current_program());
            program.unbind();
        }
        program.unload();
    }
}

TEST_F(mm_shader_program_test, names_the_shader_does_not_use_are_skipped)
{
    write_text("data/system/good.glslv", VERTEX_SOURCE);
    write_text("data/system/good.glslf", FRAGMENT_SOURCE);
    // The second name does not occur in the vertex shader, so its slot stays without a location
    // while the first gets one.
    test_program program("good.glslv", "good.glslf", {"vertexPosition_in", "vertexNormal_in"});
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    EXPECT_GE(program.attributes[0].location, 0);
    EXPECT_EQ(-1, program.attributes[1].location);

    // Enabling, pointing and disabling touch only the slot with a location:
    // index -1 would be a GL error.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // GL takes attribute pointers as offsets into the buffer bound at the time of the call. The
    // buffer has no contents, which is enough because nothing is drawn.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    program.use();
    // The format has both attributes, so only the missing location can keep the normal from being
    // pointed.
    program.set_attribute_pointers(mm_vertex_format(mm_vertex_format::POSITION | mm_vertex_format::NORMAL));
    program.unbind();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    program.unload();
}

TEST_F(mm_shader_program_test, attribute_pointers_follow_every_vertex_format)
{
    // One input per attribute, in slots whose order differs from the bits.
    write_text("data/system/all.glslv",
               "attribute vec3 position;\nattribute vec4 color;\nattribute vec2 coord0;\nattribute vec2 coord1;\n"
               "attribute vec3 normal;\nattribute vec3 tangent;\nattribute vec3 bitangent;\n"
               "varying vec4 sum;\n"
               "void main() {\n"
               "    sum = color + vec4(coord0, coord1) + vec4(normal + tangent + bitangent, 0.0);\n"
               "    gl_Position = vec4(position, 1.0);\n"
               "}\n");
    // The vertex shader sums its other inputs into a varying that is read here. An input without
    // effect on the output could be dropped by the linker and would then have no location.
    write_text("data/system/all.glslf", "varying vec4 sum;\nvoid main() { gl_FragColor = sum; }\n");
    // How GL should see each attribute: number of components, their type, and whether integers are
    // scaled to 0..1. Only the colour is stored as bytes, so it alone is normalized and 255 reads
    // as 1.0.
    struct expected_layout {
        const char* name;
        uint32_t bit;
        GLint components;
        GLenum type;
        GLint normalized;
    } layouts[] = {
        {"bitangent", mm_vertex_format::BITANGENT, 3, GL_FLOAT, GL_FALSE},
        {"color", mm_vertex_format::COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE},
        {"coord1", mm_vertex_format::COORD1, 2, GL_FLOAT, GL_FALSE},
        {"normal", mm_vertex_format::NORMAL, 3, GL_FLOAT, GL_FALSE},
        {"position", mm_vertex_format::POSITION, 3, GL_FLOAT, GL_FALSE},
        {"tangent", mm_vertex_format::TANGENT, 3, GL_FLOAT, GL_FALSE},
        {"coord0", mm_vertex_format::COORD0, 2, GL_FLOAT, GL_FALSE},
    };
    struct all_attributes_program : mm_shader_program {
        all_attributes_program() : mm_shader_program(mm_file_system::ROOT_SYSTEM, "all.glslv", "all.glslf") {}
    } program;
    // Filled before load, which looks locations up by these names.
    for (uint32_t i = 0; i < 7; ++i)
        program.attributes[i] = {0, layouts[i].name, layouts[i].bit};
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    for (uint32_t i = 0; i < 7; ++i)
        ASSERT_GE(program.attributes[i].location, 0) << layouts[i].name;

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    program.use();
    // Runs through each combination of attributes. Array state carries over from one mask to the
    // next, so an attribute missing from the current format must be switched off actively, not
    // merely left alone.
    for (uint32_t mask = 0; mask < mm_vertex_format::MASK_LIMIT; ++mask) {
        mm_vertex_format format(mask);
        program.set_attribute_pointers(format);
        for (uint32_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << " " << layouts[i].name);
            GLuint location = GLuint(program.attributes[i].location);
            // Turns the bit into its position, because offset takes an attribute's index and not
            // its mask: bit 4 gives index 2.
            uint32_t attribute = 0;
            while ((1u << attribute) != layouts[i].bit)
                ++attribute;
            // Size, type, stride and pointer are checked for absent attributes too, so
            // set_attribute_pointers has to set them whether or not the format holds the
            // attribute.
            EXPECT_EQ(layouts[i].components, attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_SIZE));
            EXPECT_EQ(GLint(layouts[i].type), attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_TYPE));
            EXPECT_EQ(layouts[i].normalized, attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED));
            EXPECT_EQ(GLint(format.stride()), attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE));
            EXPECT_EQ(GLint(buffer), attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
            // With a buffer bound, GL's pointer is a byte offset into that buffer, which is why it
            // is compared as an integer.
            void* pointer = nullptr;
            glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            EXPECT_EQ(uintptr_t(format.offset(attribute)), uintptr_t(pointer));
            // An attribute the format lacks is read as a constant, not from the buffer.
            const bool present = (mask & layouts[i].bit) != 0;
            EXPECT_EQ(present ? GL_TRUE : GL_FALSE, attribute_array(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
            // GL keeps no current value for generic attribute 0 to read back.
            if (!present && location != 0) {
                // Only the first and last components are compared, and both must be 1.
                GLfloat value[4] = {};
                glGetVertexAttribfv(location, GL_CURRENT_VERTEX_ATTRIB, value);
                EXPECT_EQ(1.0f, value[0]);
                EXPECT_EQ(1.0f, value[3]);
            }
        }
    }
    program.unbind();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    program.unload();
}

TEST_F(mm_shader_program_test, extended_program_reads_the_content_root_and_finds_all_80_uniforms)
{
    // Each uniform declared here has an effect on the output. The linker may drop an unused one,
    // and its location would then be -1.
    write_text("data/rom/fx/light.glslv",
               "uniform mat4 mat_view_proj;\nuniform vec4 offset;\nuniform float scale;\n"
               "attribute vec3 vertexPosition_in;\n"
               "void main() { gl_Position = mat_view_proj * vec4(vertexPosition_in * scale, 1.0) + offset; }\n");
    write_text("data/rom/fx/light.glslf", "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n");
    struct light_program : mm_shader_program_extended {
        light_program() : mm_shader_program_extended("fx/light.glslv", "fx/light.glslf")
        {
            attributes[0] = {0, "vertexPosition_in", mm_vertex_format::POSITION};
            // uniform returns a reference, so a slot is filled by assignment. The numbers chosen
            // include neighbours 15 and 16 and the last slot, 79, and they are not assigned in
            // ascending order.
            uniform(0) = {0, "mat_view_proj"};
            uniform(16) = {0, "offset"};
            uniform(40) = {0, "not_in_the_shader"};
            uniform(79) = {0, "tint"};
            uniform(15) = {0, "scale"};
        }
    } program;
    EXPECT_EQ(mm_file_system::ROOT_CONTENT, program.root);
    // Starts at 1 because slot 0 is named; the other named slots are skipped. Filling one slot
    // must not spill into another.
    for (uint32_t i = 1; i < mm_shader_program_extended::ALL_UNIFORM_SLOT_COUNT; ++i) {
        if (i != 15 && i != 16 && i != 40 && i != 79) {
            EXPECT_EQ(nullptr, program.uniform(i).name) << "slot " << i;
        }
    }
    program.load(content.files);
    ASSERT_NE(0u, program.program);
    // Slot 40 is left out, as its name is not in the shader and it has no location to compare.
    const uint32_t named[] = {0, 15, 16, 79};
    for (uint32_t i : named) {
        SCOPED_TRACE(program.uniform(i).name);
        EXPECT_GE(program.uniform(i).location, 0);
        EXPECT_EQ(glGetUniformLocation(program.program, program.uniform(i).name), program.uniform(i).location);
    }
    // The slot began with location 0, which can belong to a real uniform. Load has to overwrite it
    // with -1, a location for which GL ignores uploads silently.
    EXPECT_EQ(-1, program.uniform(40).location);
    // An upload through an unnamed slot must reach no uniform of the program.
    EXPECT_EQ(-1, program.uniform(41).location) << "unnamed slots keep their cleared location";
    EXPECT_EQ(-1, program.uniform(1).location);
    program.unload();
}
