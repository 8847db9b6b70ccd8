// The lit scene material for alpha-tested geometry, props and characters: the
// scene material with the alpha texture on unit 7 (slot 11), whose pixels
// below one half are discarded. See c_material_forward_scene. Main thread
// only.
#pragma once

#include "game/render/c_material_forward_scene.h"

class c_material_forward_scene_alpha : public c_material_forward_scene {
public:
    static const mm_material_layout LAYOUT;

    c_material_forward_scene_alpha()
        : c_material_forward_scene(LAYOUT)
    {
    }

    // As the scene material's, with the alpha sampler on unit 7 too.
    void set_frame(const c_scene_light_directional& light, const mm_render_target* shadow_target, float camera_x,
                   float camera_y, float camera_z);
    void set_item(const mm_texture* color, const mm_texture* normal, const mm_texture* alpha,
                  const c_renderer_forward_light_set& lights);
};
