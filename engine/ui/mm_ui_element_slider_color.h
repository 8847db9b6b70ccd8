// mm_ui_element_slider_color: a caption over four sliders that edit a light's
// colour and intensity: red, green and blue from 0 to 1, and an intensity
// slider whose value v stands for v * v * 10, so the low intensities get
// most of the track.
//
// With element height h and row step s, the caption sits at (0, 2s), the
// sliders (0.32 wide, 0.04 high) at y = s, 0, -s and -2s; all four post the
// same event on every drag motion. set_values writes the colour as it comes
// (a level may hold components above 1) and leaves the owner to decide
// when a moved slider's event writes back.
//
// The composite owns its five children (label, red, green, blue, intensity,
// in that order); the pointers below are views into them. Main thread only.
#pragma once

#include "engine/math/mm_vec3.h"
#include "engine/ui/mm_ui_element_composite.h"

class mm_font;
class mm_material;
class mm_string;
class mm_ui_element_slider;
class mm_ui_element_text;

class mm_ui_element_slider_color : public mm_ui_element_composite {
public:
    static constexpr float SLIDER_WIDTH = 0.32f;
    static constexpr float SLIDER_HEIGHT = 0.04f;
    // An intensity slider at 1 stands for this intensity.
    static constexpr float INTENSITY_SCALE = 10.0f;

    mm_ui_element_slider_color(float x, float y, float width, float height, float row_step, mm_context* context,
                               mm_font* font, const mm_string& caption, mm_material* slider_material, int event_id);
    ~mm_ui_element_slider_color() override = default;

    void get_values(mm_vec3* colour, float* intensity) const;
    // An intensity below 0 shows as 0.
    void set_values(const mm_vec3& colour, float intensity);

    mm_ui_element_text* label;
    mm_ui_element_slider* red;
    mm_ui_element_slider* green;
    mm_ui_element_slider* blue;
    mm_ui_element_slider* intensity;
};
