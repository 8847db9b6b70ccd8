// One flat colour (cut and shroud geometry in the normal and colour passes).
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_flat : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_FLAT_COLOR = 2,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_flat()
        : mm_material_slots(LAYOUT)
    {
    }

    // flat_color = (red, green, blue, alpha) / 255 of colour, packed RGBA8
    // with red in the lowest byte.
    virtual void set_color(uint32_t colour);
    // The four floats set_color uploads.
    static void unpack_color(uint32_t colour, float out[4]);
};
