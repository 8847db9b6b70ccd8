/*
 * Adds further uniform slots to the base program and resolves them after the base load.
 */
#include "engine/gpu/mm_shader_program_extended.h"

#include "engine/files/mm_file_system.h"

mm_shader_program_extended::mm_shader_program_extended(const mm_string& vertex_file, const mm_string& fragment_file)
    : mm_shader_program(mm_file_system::ROOT_CONTENT, vertex_file, fragment_file)
{
    for (uniform_slot& slot : extra_uniforms)
        slot = {-1, nullptr};
}

void mm_shader_program_extended::load(mm_file_system& file_system)
{
    mm_shader_program::load(file_system);
    // Must follow the base load, since find_uniform needs the linked program; without one each
    // name gets -1.
    for (uniform_slot& slot : extra_uniforms) {
        if (slot.name)
            slot.location = find_uniform(slot.name);
    }
}
