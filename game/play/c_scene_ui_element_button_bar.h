// c_scene_ui_element_button_bar: a row of in-world buttons in a bubble, part
// of a multibox. The anchor is 2 units above the owner's point; the buttons
// available to the current character sit in 1-unit cells centred on the
// anchor, half a unit up, inside a box n units wide and 1 high.
//
// The bar shows only while the camera is near (its anchor between 2.5 below
// and 1.5 above the camera, within sqrt(28) sideways), it has available
// buttons, is not suppressed and nothing hides all; the buttons are drawn,
// picked and collected only while it is fully shown (alpha 255). The bar's
// alpha is its box's.
//
// Owns its buttons (deleted with it, or by whoever clears the list). Main
// thread only.
#pragma once

#include "game/play/c_scene_ui_box.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element.h"
#include "engine/core/mm_list.h"

class c_scene_ui_element_button_bar : public c_scene_ui_element {
public:
    c_scene_ui_element_button_bar(float x = 0.0f, float y = 0.0f, float z = 0.0f);

    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override;
    void render(mm_context* context, c_scene_ui_resources* resources) override;
    bool on_pointer_down(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                         mm_list<c_scene_ui_action*>& actions) override;
    // The shown button nearest the ray within the pick radius, with its
    // squared distance from the ray; null when there is none.
    c_scene_ui_button* button_at(const mm_segment& ray, float* distance_sq) const;
    bool on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                       mm_list<c_scene_ui_action*>& actions) override;
    void collect_buttons(mm_array<c_scene_ui_focus_entry>& list) override;
    // The box, while it shows with buttons in it.
    void add_button_areas(mm_array<c_scene_ui_rect>& areas) const override;

    // Appends button (the bar owns it from now on).
    c_scene_ui_button* add_button(c_scene_ui_button* button);

    // Whether the anchor is close enough to the camera to show the bar.
    bool is_near(const mm_vec3& camera_position) const;
    // The centre of the i-th of the available buttons.
    mm_vec3 button_position(int i) const;

    c_scene_ui_box box;
    mm_owning_list<c_scene_ui_button> buttons;
    bool is_suppressed = false;
    int available_count = 0;
};
