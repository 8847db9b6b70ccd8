// c_ui_element_blinking_image: an image over a glow that fades in and out
// (the dialogue's "next" arrow).
//
// Each update raises blink_count; the glow's alpha climbs by 8 a step from 0
// to 240 and falls back to 0 over 60 steps, then repeats. The glow is drawn
// first, the image over it.
//
// Buffers belong to the context's resource queue, materials to the owner.
// Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class c_ui_element_blinking_image : public mm_ui_element {
public:
    c_ui_element_blinking_image(float x, float y, float width, float height, mm_context* context,
                                mm_material* image_material, mm_material* blink_material);
    ~c_ui_element_blinking_image() override = default;

    void update(mm_context* context, uintptr_t reserved) override;
    void draw(mm_context* context, mm_transform& transform) override;

    mm_quad image;
    mm_quad blink;
    int blink_count = 0;
};
