// A texture to render into: a depth, RGBA8 or RG8 image of a fixed size that
// frame buffers attach and materials sample.
//
// The owner (a renderer, a light's shadow map) builds it with new and hands
// it to mm_context::queue_load before any frame buffer that attaches it;
// load makes the texture (no data, linear filtering, clamped to the edge)
// and leaves it bound on unit 0, unload deletes it. texture is 0 until
// loaded. Constructor and destructor make no GL call. Main thread only.
#pragma once

#include "engine/app/mm_resource.h"

#include <cstdint>

class mm_render_target : public mm_resource {
public:
    enum kind_t : int {
        KIND_DEPTH = 0, // depth component, 32-bit unsigned integers
        KIND_RGBA = 1, // four 8-bit channels
        KIND_RG = 2, // two 8-bit channels
    };

    mm_render_target(int kind, int width, int height);

    // "render target"
    mm_string describe() const override;
    void load(mm_file_system& file_system) override;
    void unload() override;

    uint32_t texture = 0; // GL texture name, 0 when none
    int kind;
    int width;
    int height;
};
