/*
 * Binds the texture names in slot order, empty ones included.
 */
#include "engine/files/mm_mmm_material.h"

#include "engine/files/mm_binary.h"

void mm_mmm_material::parse(mm_binary& stream)
{
    for (mm_string& name : textures)
        stream.parse_string(name);
}
