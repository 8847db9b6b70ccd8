// A GLSL program made from one vertex and one fragment shader file, with a
// fixed table of named vertex attributes and one of named uniforms.
//
// Every program of the system is a subclass that fills the slot names in its
// constructor (constant texts it owns); an unused slot has a null name. The
// program is an mm_resource: the owner builds it with new and hands it to
// mm_context::queue_load, whose load step compiles and links it (load); the
// queue's release calls unload, which deletes the GL shaders and program.
// Materials set uniforms through the looked-up locations; the context makes
// the program current (use), points its attributes at a render buffer
// (set_attribute_pointers) and ends with unbind.
//
// A missing file, a compile error or a link error prints its lines and
// leaves the matching GL name 0: a shader that failed is not attached, a
// program that failed is not used (use selects program 0), and a slot whose
// location is negative (a name the program does not use, or every slot of a
// failed program) is skipped when arrays are enabled or pointed. Nothing
// reaches the caller.
//
// Constructors make no GL call. Main thread only.
#pragma once

#include "engine/app/mm_resource.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;
class mm_vertex_format;

class mm_shader_program : public mm_resource {
public:
    enum : uint32_t {
        ATTRIBUTE_SLOT_COUNT = 8,
        UNIFORM_SLOT_COUNT = 16,
    };

    struct attribute_slot {
        int location;
        const char* name; // null: slot not used
        uint32_t bit; // the mm_vertex_format bit the attribute reads
    };

    struct uniform_slot {
        int location;
        const char* name; // null: slot not used
    };

    // Stores the root and the two paths; GL names 0, every slot cleared
    // (location -1, no name, bit 0).
    mm_shader_program(uint8_t root, const mm_string& vertex_file, const mm_string& fragment_file);

    // "shader <vertex file> <fragment file>"
    mm_string describe() const override;
    void load(mm_file_system& file_system) override;
    void unload() override;

    // Compiles file (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER in kind) into
    // shader. False, with shader 0, when the file is missing or does not
    // compile.
    bool compile_shader(mm_file_system& file_system, const mm_string& file, uint32_t& shader, uint32_t kind);
    // Looks up the location of every named slot; every location is -1 when
    // the program did not link.
    void find_locations();

    // Selects the program and enables the attribute array of each named slot
    // with a location.
    void use() const;
    // Points the named slots with a location at the bound vertex buffer laid
    // out as format; the array of a slot whose attribute the format lacks is
    // disabled, and the input reads the constant (1, 1, 1, 1).
    void set_attribute_pointers(const mm_vertex_format& format) const;
    // Disables the attribute arrays that use enabled, then selects program 0.
    void unbind() const;

    uint8_t root;
    mm_string vertex_file;
    mm_string fragment_file;
    uint32_t vertex_shader = 0; // GL names, 0 when none
    uint32_t fragment_shader = 0;
    uint32_t program = 0;
    attribute_slot attributes[ATTRIBUTE_SLOT_COUNT];
    uniform_slot uniforms[UNIFORM_SLOT_COUNT];

protected:
    // Location of name in the linked program, -1 when not linked or absent.
    int find_uniform(const char* name) const;
};
