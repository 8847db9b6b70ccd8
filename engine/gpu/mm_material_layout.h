// The description of a thin material: its shader pair, its vertex attributes
// and its uniform names by slot, which camera matrices it uploads when bound
// and where it takes a world transform.
//
// A layout is a constant record owned by the material class that uses it. The
// pair "dir/name" names the files "dir/name.glslv" and "dir/name.glslf" under
// the content root. A zero attribute bit or a null uniform name marks an
// empty slot; the slots after it keep their numbers.
#pragma once

#include "engine/gpu/mm_shader_program.h"

#include <cstdint>

struct mm_material_layout {
    enum bind_kind : uint8_t {
        BIND_VIEW_PROJ, // uniform slot 0 = the camera's view_proj
        BIND_WITH_VIEW, // slot 0 as above and slot 3 = the camera's view
    };
    enum : int {
        NO_WORLD = -1,
    };

    const char* pair;
    uint32_t attribute_bits[mm_shader_program::ATTRIBUTE_SLOT_COUNT]; // mm_vertex_format
        // bits, 0
        // for none
    const char* uniforms[mm_shader_program::UNIFORM_SLOT_COUNT];
    bind_kind bind;
    int world_slot; // uniform slot set_world writes, or NO_WORLD

    // The shader attribute name of one vertex-format bit; null for any value
    // that is not a single attribute bit.
    static const char* attribute_name(uint32_t bit);
};
