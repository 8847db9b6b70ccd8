#include "engine/gpu/mm_shader_program.h"

#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_vertex_format.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdio>

namespace {

// How each vertex attribute is handed to its shader input, by attribute index
// (bit number of the vertex-format mask).
struct attribute_layout {
    GLint components;
    GLenum type;
    GLboolean normalized;
};

const attribute_layout ATTRIBUTE_LAYOUTS[] = {
    {3, GL_FLOAT, GL_FALSE}, // position
    {4, GL_UNSIGNED_BYTE, GL_TRUE}, // colour, RGBA8
    {2, GL_FLOAT, GL_FALSE}, // coordinate 0
    {2, GL_FLOAT, GL_FALSE}, // coordinate 1
    {3, GL_FLOAT, GL_FALSE}, // normal
    {3, GL_FLOAT, GL_FALSE}, // tangent
    {3, GL_FLOAT, GL_FALSE}, // bitangent
};
static_assert(sizeof(ATTRIBUTE_LAYOUTS) / sizeof(ATTRIBUTE_LAYOUTS[0]) == mm_vertex_format::ATTRIBUTE_COUNT,
              "one layout per vertex attribute");

// The attribute a slot's bit names; a bit that names none reads as the
// position.
uint32_t attribute_of_bit(uint32_t bit)
{
    for (uint32_t i = 1; i < mm_vertex_format::ATTRIBUTE_COUNT; ++i) {
        if (bit == (1u << i))
            return i;
    }
    return 0;
}

const GLsizei INFO_LOG_SIZE = 512;

} // namespace

mm_shader_program::mm_shader_program(uint8_t root, const mm_string& vertex_file, const mm_string& fragment_file)
    : root(root)
    , vertex_file(vertex_file)
    , fragment_file(fragment_file)
{
    // An unnamed slot holds location -1, which GL ignores: an upload through
    // it reaches nothing (location 0 is a real uniform of most programs).
    for (attribute_slot& slot : attributes)
        slot = {-1, nullptr, 0};
    for (uniform_slot& slot : uniforms)
        slot = {-1, nullptr};
}

mm_string mm_shader_program::describe() const
{
    mm_string text("shader ");
    text += vertex_file;
    text.append(" ");
    text += fragment_file;
    return text;
}

bool mm_shader_program::compile_shader(mm_file_system& file_system, const mm_string& file, uint32_t& shader,
                                       uint32_t kind)
{
    shader = 0;
    mm_string text;
    if (!file_system.read_text(root, file, text)) {
        printf("mm_program: file not found %s\n", file.data());
        return false;
    }
    mm_string source("#version 120\n\n");
    source += text;

    shader = glCreateShader(kind);
    const GLchar* sources[1] = {source.data()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        printf("Failed to compile %s:\n", file.data());
        char info[INFO_LOG_SIZE] = {};
        glGetShaderInfoLog(shader, INFO_LOG_SIZE, nullptr, info);
        printf("shader info: %s\n", info);
        glDeleteShader(shader);
        shader = 0;
        return false;
    }
    return true;
}

void mm_shader_program::load(mm_file_system& file_system)
{
    compile_shader(file_system, vertex_file, vertex_shader, GL_VERTEX_SHADER);
    compile_shader(file_system, fragment_file, fragment_shader, GL_FRAGMENT_SHADER);

    program = glCreateProgram();
    if (vertex_shader)
        glAttachShader(program, vertex_shader);
    if (fragment_shader)
        glAttachShader(program, fragment_shader);
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        fprintf(stderr, "Failed to link shader program:\n");
        char info[INFO_LOG_SIZE] = {};
        glGetProgramInfoLog(program, INFO_LOG_SIZE, nullptr, info);
        printf("program info: %s\n", info);
        glDeleteProgram(program);
        program = 0;
    }
    find_locations();
}

void mm_shader_program::unload()
{
    // Deleting 0 is ignored by GL, so names of failed steps need no test.
    glDeleteProgram(program);
    glDeleteShader(vertex_shader);
    glDeleteShader(fragment_shader);
    program = 0;
    vertex_shader = 0;
    fragment_shader = 0;
}

void mm_shader_program::find_locations()
{
    for (attribute_slot& slot : attributes) {
        if (slot.name)
            slot.location = program ? glGetAttribLocation(program, slot.name) : -1;
    }
    for (uniform_slot& slot : uniforms) {
        if (slot.name)
            slot.location = find_uniform(slot.name);
    }
}

int mm_shader_program::find_uniform(const char* name) const
{
    return program ? glGetUniformLocation(program, name) : -1;
}

void mm_shader_program::use() const
{
    glUseProgram(program);
    for (const attribute_slot& slot : attributes) {
        if (slot.name && slot.location >= 0)
            glEnableVertexAttribArray(GLuint(slot.location));
    }
}

void mm_shader_program::set_attribute_pointers(const mm_vertex_format& format) const
{
    for (const attribute_slot& slot : attributes) {
        if (!slot.name || slot.location < 0)
            continue;
        uint32_t attribute = attribute_of_bit(slot.bit);
        const attribute_layout& layout = ATTRIBUTE_LAYOUTS[attribute];
        // The offset into the bound vertex buffer travels as a pointer.
        const void* offset = reinterpret_cast<const void*>(uintptr_t(format.offset(attribute)));
        glVertexAttribPointer(GLuint(slot.location), layout.components, layout.type, layout.normalized,
                              GLsizei(format.stride()), offset);
        if (format.mask() & (1u << attribute)) {
            glEnableVertexAttribArray(GLuint(slot.location));
        } else {
            // The buffer has no such attribute: the pointer would read the
            // next attribute's bytes, or past the last vertex. The input
            // reads one constant instead, white for a colour.
            glDisableVertexAttribArray(GLuint(slot.location));
            glVertexAttrib4f(GLuint(slot.location), 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
}

void mm_shader_program::unbind() const
{
    for (const attribute_slot& slot : attributes) {
        if (slot.name && slot.location >= 0)
            glDisableVertexAttribArray(GLuint(slot.location));
    }
    glUseProgram(0);
}
