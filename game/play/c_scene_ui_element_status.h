// c_scene_ui_element_status: a text bubble, part of a multibox. A non-empty
// text shows for 120 ticks and then fades out; an empty text hides it.
// Markup "<1>" and "<2>" in the text switch to the regular font and to the
// light-blue bold font; the text starts in the bold font, white. Its
// capitals stand some 11 pixels high at the chapters' camera distance, and
// the lines are centred in the box.
//
// The text's fonts belong to the game state (through the layer's resources),
// its batches and the box's buffer to the context's resource queue. Main
// thread only.
#pragma once

#include "game/play/c_scene_ui_box.h"
#include "game/play/c_scene_ui_element.h"
#include "engine/ui/mm_render_text.h"
#include "engine/core/mm_string.h"

class c_scene_ui_element_status : public c_scene_ui_element {
public:
    enum : int {
        SHOW_TICKS = 120,
    };

    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override;
    void render(mm_context* context, c_scene_ui_resources* resources) override;

    // Lays the text out and fits the box around it.
    void set_text(mm_context* context, mm_string new_text);
    // The box, while it shows.
    void add_word_areas(mm_array<c_scene_ui_rect>& areas) const override;

    c_scene_ui_box box;
    mm_render_text text;
    int timer = 0; // ticks left to show
};
