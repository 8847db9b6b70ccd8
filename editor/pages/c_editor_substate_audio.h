// c_editor_substate_audio: the "audio" page. Places, picks, moves, sizes and
// removes the scene's ambient sound emitters. An emitter plays one sound
// file and has an inner box and an outer box that always holds the inner
// one with a margin of OUTER_MARGIN on x and y.
//
// Tools are toggles without a group. A short click (see
// c_editor_conventions) runs create (under the file name typed), select and
// remove, in that order; a motion while the button is held applies one of
// move, inner and outer, in that order of precedence, then widens the outer
// box to keep its margin.
//
// The scene's sound bank owns the emitters; the page holds a plain pointer,
// emptied when the scene is cleared. Controls belong to the UI root. Main
// thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"

class c_scene_audio_ambient;

class c_editor_substate_audio : public c_editor_substate {
public:
    // Half the width of a new emitter's inner box; its outer box is twice as
    // wide.
    static constexpr float NEW_RADIUS = 5.0f;
    static constexpr float OUTER_MARGIN = 0.4f;

    explicit c_editor_substate_audio(c_editor_view* editor_view);

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    mm_ui_element_editbox* file_name = nullptr;
    mm_ui_element_button_toggle* select_tool = nullptr;
    mm_ui_element_button_toggle* create_tool = nullptr;
    mm_ui_element_button_toggle* remove_tool = nullptr;
    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* inner_tool = nullptr;
    mm_ui_element_button_toggle* outer_tool = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_audio_ambient* selected_ambient = nullptr;

private:
    void on_click(mm_context* context, int x, int y);
    void move_selection(const mm_vec3& delta);
};
