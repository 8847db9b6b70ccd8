#include "engine/ui/mm_ui_element_slider_color.h"

#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_text.h"
#include "engine/ui/mm_ui_widget.h"

#include <cmath>

namespace {

// Knob colours of the three colour sliders (packed, red in the low byte).
const uint32_t KNOB_COLOURS[3] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u};
// The caption is this many row steps wide.
const float CAPTION_WIDTH_STEPS = 8.0f;

} // namespace

mm_ui_element_slider_color::mm_ui_element_slider_color(float x, float y, float width, float height, float row_step,
                                                       mm_context* context, mm_font* font, const mm_string& caption,
                                                       mm_material* slider_material, int event_id)
{
    anchor = 4;
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    const float s = row_step;
    label = static_cast<mm_ui_element_text*>(
        add_child(new mm_ui_element_text(0.0f, 2.0f * s, CAPTION_WIDTH_STEPS * s, s, context, font, caption)));
    mm_ui_element_slider** sliders[4] = {&red, &green, &blue, &intensity};
    for (int i = 0; i < 4; ++i) {
        *sliders[i] = static_cast<mm_ui_element_slider*>(add_child(new mm_ui_element_slider(
            0.0f, s * float(1 - i), SLIDER_WIDTH, SLIDER_HEIGHT, context, slider_material, event_id)));
        if (i < 3)
            mm_ui_recolor(context, (*sliders[i])->knob, KNOB_COLOURS[i]);
    }
}

void mm_ui_element_slider_color::get_values(mm_vec3* colour, float* intensity_out) const
{
    *colour = {red->value, green->value, blue->value};
    const float v = intensity->value;
    *intensity_out = v * v * INTENSITY_SCALE;
}

void mm_ui_element_slider_color::set_values(const mm_vec3& colour, float intensity_value)
{
    red->value = colour.x;
    green->value = colour.y;
    blue->value = colour.z;
    // A negative intensity read from a level would give the square root of a
    // negative number.
    const float clamped = intensity_value > 0.0f ? intensity_value : 0.0f;
    intensity->value = std::sqrt(clamped / INTENSITY_SCALE);
}
