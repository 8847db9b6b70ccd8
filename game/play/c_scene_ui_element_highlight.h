// c_scene_ui_element_highlight: the glow around the in-world button or cover
// marker that the gamepad focus is on. The game state moves it (transform)
// and sets button or cover; it is drawn while either is set.
//
// The pointers name elements the layer owns; the quad's buffer belongs to
// the context's resource queue. Main thread only.
#pragma once

#include "game/play/c_scene_ui_element.h"
#include "engine/gpu/mm_quad.h"

class c_scene_ui_button;
class c_scene_ui_element_button_cover;

class c_scene_ui_element_highlight : public c_scene_ui_element {
public:
    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override
    {
    }
    void render(mm_context* context, c_scene_ui_resources* resources) override;

    mm_quad quad;
    c_scene_ui_button* button = nullptr;
    c_scene_ui_element_button_cover* cover = nullptr;
};
