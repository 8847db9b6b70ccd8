// c_scene_ui_element_emoticon: a bubble with one icon, the question or
// exclamation mark over a guard. A part of a multibox, which picks the
// icon's material and ends it by setting is_finished (it then only fades
// out).
//
// The icon's buffer belongs to the context's resource queue, its material to
// the layer's resources. Main thread only.
#pragma once

#include "game/play/c_scene_ui_box.h"
#include "game/play/c_scene_ui_element.h"
#include "engine/gpu/mm_quad.h"

class c_scene_ui_element_emoticon : public c_scene_ui_element {
public:
    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override;
    void render(mm_context* context, c_scene_ui_resources* resources) override;

    c_scene_ui_box box;
    mm_quad icon;
};
