// The twenty-two thin materials of the deferred and shadow passes as a table
// of what each must be: its shader pair, its attribute bits and uniform names
// by slot, its bind and its world slot. Shared by the table tests with and
// without a GL context.
#pragma once

#include "engine/gpu/mm_material_slots.h"

#include <memory>
#include <string>
#include <vector>

struct c_material_case {
    std::unique_ptr<mm_material_slots> (*make)();
    const char* pair;
    std::vector<uint32_t> attribute_bits; // by slot, 0 for an empty slot
    const char* uniforms; // names by slot, blank-separated; "_" for an empty slot
    mm_material_layout::bind_kind bind;
    int world_slot;

    // Uniform names by slot, "" for an empty one.
    std::vector<std::string> uniform_names() const;
};

const std::vector<c_material_case>& c_material_cases();
