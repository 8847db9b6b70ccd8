// c_scene_ui_element_button_cover: a cover spot the current character may
// run to, shown as an icon 1 unit above the spot while the camera is near
// (the icon between 3 below the camera and the camera's height, within 5
// sideways). Releasing the pointer on its 1 x 1 x 0.2 box posts a go-to-cover
// action (code 0) for target, whether the icon shows or not.
//
// The icon grows with alpha (0.5 units at 255). While a character stands on
// the spot (is_occupied, set by the game state) it dims to 167 and stays.
// The quad's buffer belongs to the context's resource queue, its material to
// the layer's resources. Main thread only.
#pragma once

#include "game/play/c_scene_ui_element.h"
#include "engine/gpu/mm_quad.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene_ui_element_button_cover : public c_scene_ui_element {
public:
    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override;
    void render(mm_context* context, c_scene_ui_resources* resources) override;
    bool on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                       mm_list<c_scene_ui_action*>& actions) override;
    void collect_buttons(mm_array<c_scene_ui_focus_entry>& list) override;

    bool is_near(const mm_vec3& camera_position) const;

    mm_quad quad;
    int highlight_timer = 0; // ticks
    mm_vec3 target;
    uint8_t alpha = 0;
    bool is_occupied = false;

private:
    void set_alpha(mm_context* context, uint8_t new_alpha);
};
