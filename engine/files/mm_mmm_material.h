// One material of an .mmm file: four texture file names, each stored as its
// bytes and one NUL.
//
// textures[0] is the diffuse texture, [1] the normal map, [3] the alpha
// texture; [2] is carried but not read by the scene. Empty names mean "none".
// Owned by mm_format_mmm's material list; one thread.
#pragma once

#include "engine/core/mm_string.h"

class mm_binary;

class mm_mmm_material {
public:
    static const int TEXTURE_COUNT = 4;

    void parse(mm_binary& stream);

    mm_string textures[TEXTURE_COUNT];
};
