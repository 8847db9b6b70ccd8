// c_ui_element_move_order: the pulsing marker over the point a party member
// was ordered to walk to.
//
// While active, update_position (once per update step) places it just above
// the target's place on screen and fades it in by 0.03 a step, or out once
// the owner sets fading_out; its size pulses and scales with the fade. It
// is drawn only while active.
//
// The quad's buffer belongs to the context's resource queue, the material
// to the owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"
#include "engine/math/mm_vec3.h"

class mm_camera_perspective;

class c_ui_element_move_order : public mm_ui_element {
public:
    c_ui_element_move_order(mm_context* context, mm_material* material);
    ~c_ui_element_move_order() override = default;

    void update_position(mm_context* context, const mm_camera_perspective& camera);

    void draw(mm_context* context, mm_transform& transform) override;

    mm_quad quad;
    mm_vec3 target;
    bool active = false;
    bool fading_out = false;
    int pulse_count = 0;
    float fade = 0.0f; // 0 hidden .. 1 full size
};
