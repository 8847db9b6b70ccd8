// c_scene_ui_element_warning_bar: a guard's alert bar, 0.8 units wide and
// 0.1 high on a black background, filled from the left by level / 255. Drawn
// whenever level is above 0, without fading; its owner places it.
//
// The quads' buffers belong to the context's resource queue, their materials
// to the layer's resources. Main thread only.
#pragma once

#include "game/play/c_scene_ui_element.h"
#include "engine/gpu/mm_quad.h"

#include <cstdint>

class c_scene_ui_element_warning_bar : public c_scene_ui_element {
public:
    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override
    {
    }
    void render(mm_context* context, c_scene_ui_resources* resources) override;

    // Refills the bar for a new level (one upload); nothing when unchanged.
    void set_level(mm_context* context, uint8_t new_level);

    mm_quad background;
    mm_quad bar;
    uint8_t level = 0;
};
