// The base of the renderers' programs: shader files from the content root
// (the archive, then "data/rom/") and 80 uniform slots, the 16 of
// mm_shader_program followed by 64 more.
//
// Subclasses fill attribute and uniform names in their constructors; load
// looks up every named slot of the 80. uniform(i) reaches slot i of all 80.
#pragma once

#include "engine/gpu/mm_shader_program.h"

#include <cassert>

class mm_shader_program_extended : public mm_shader_program {
public:
    enum : uint32_t {
        EXTRA_UNIFORM_SLOT_COUNT = 64,
        ALL_UNIFORM_SLOT_COUNT = UNIFORM_SLOT_COUNT + EXTRA_UNIFORM_SLOT_COUNT,
    };

    mm_shader_program_extended(const mm_string& vertex_file, const mm_string& fragment_file);

    void load(mm_file_system& file_system) override;

    uniform_slot& uniform(uint32_t i)
    {
        assert(i < ALL_UNIFORM_SLOT_COUNT && "mm_shader_program_extended: uniform slot past 79");
        return i < UNIFORM_SLOT_COUNT ? uniforms[i] : extra_uniforms[i - UNIFORM_SLOT_COUNT];
    }
    const uniform_slot& uniform(uint32_t i) const
    {
        assert(i < ALL_UNIFORM_SLOT_COUNT && "mm_shader_program_extended: uniform slot past 79");
        return i < UNIFORM_SLOT_COUNT ? uniforms[i] : extra_uniforms[i - UNIFORM_SLOT_COUNT];
    }

    uniform_slot extra_uniforms[EXTRA_UNIFORM_SLOT_COUNT];
};
