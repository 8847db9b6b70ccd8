#include "game/play/c_scene_ui_element_status.h"

#include "game/ui/c_font_local.h"
#include "game/play/c_scene_ui_resources.h"

#include <cassert>

namespace {

// World units per font pixel: a capital letter of the game's bold font
// (some 24 pixels) stands about 11.6 pixels high in a 720-pixel-high window
// over a character 17 units from the camera.
const float TEXT_SCALE = 0.0125f;
// Lines break at this width in world units: as many words to a line as at
// the bubble's first size.
const float MAX_WIDTH = 11.0f;

} // namespace

void c_scene_ui_element_status::attach(mm_context* context, c_scene_ui_resources* resources)
{
    assert(resources->bold_font && resources->regular_font &&
           "c_scene_ui_element_status: give the layer's resources both fonts before adding a status");
    box.width = 12.0f;
    box.height = 3.0f;
    box.init(context, &resources->color_material);
    mm_font* bold = &resources->bold_font->font;
    mm_font* regular = &resources->regular_font->font;
    text.add_slot(bold, 0xffffffffu, TEXT_SCALE);
    text.add_slot(regular, 0xffffffffu, TEXT_SCALE);
    text.add_slot(bold, 0xfffce07eu, TEXT_SCALE);
    text.anchor = 4;
    text.max_width = MAX_WIDTH;
    timer = 0;
}

void c_scene_ui_element_status::update(mm_context* context, c_scene_ui_resources* resources,
                                       const mm_vec3& camera_position, bool hide_all, int character_type)
{
    if (timer > 0)
        --timer;
    box.alpha = timer > 0 && !is_finished ? fade_in(box.alpha) : fade_out(box.alpha);
}

void c_scene_ui_element_status::render(mm_context* context, c_scene_ui_resources* resources)
{
    box.draw(context, transform);
    // The lines stand centred in the box, whatever their number.
    if (box.alpha == 255)
        text.draw(context, raised(0.0f, box.height * 0.5f));
}

void c_scene_ui_element_status::set_text(mm_context* context, mm_string new_text)
{
    text.set_text(context, new_text);
    box.set_size(context, text.width + 0.15f, text.height + 0.1f);
    timer = new_text.length() ? SHOW_TICKS : 0;
}

void c_scene_ui_element_status::add_word_areas(mm_array<c_scene_ui_rect>& areas) const
{
    if (box.alpha > 0)
        *areas.add() = box.area(transform.position);
}
