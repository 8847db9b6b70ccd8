// c_editor_substate_lighting: the "lighting" page. Creates, picks, moves,
// turns, sizes, duplicates and removes the scene's spot and omni lights,
// edits the selected light's colour and intensity, the scene-wide light,
// ambient and fog values, the renderer's depth-of-field amount and each
// light's volume flag.
//
// A left press with "spot" or "omni" on creates that light on the ground
// under the cursor; a short click (see c_editor_conventions) selects the
// light nearest to the cursor ray, spots before omnis; motions while the
// button is held apply the tool that is on through the ground delta. The
// three scene-wide colour composites show the scene's values again at every
// refresh, so the scene stays the truth.
//
// The scene owns the lights; the page holds at most one of selected_spot and
// selected_omni, emptied when the scene is cleared. Controls belong to the UI
// root. Main thread only.
#pragma once

#include "editor/pages/c_editor_conventions.h"
#include "editor/pages/c_editor_substate.h"
#include "engine/core/mm_paged_array.h"

class mm_ui_element_slider;
class mm_ui_element_slider_color;
class c_scene_light_omni;
class c_scene_light_spot;

class c_editor_substate_lighting : public c_editor_substate {
public:
    static constexpr float NEW_SPOT_RANGE = 16.0f;
    static constexpr float NEW_SPOT_FOV = 1.0f;
    static constexpr float NEW_SPOT_NEAR = 1.0f;
    static constexpr float NEW_SPOT_FAR = 20.0f;
    // Per unit of ground delta.
    static constexpr float TURN_PER_UNIT = 0.03f;
    static constexpr float RANGE_PER_UNIT = 0.5f;
    static constexpr float FOV_PER_UNIT = 0.2f;
    static constexpr float SPOT_RANGE_MIN = 1.0f;
    static constexpr float SPOT_RANGE_MAX = 10.0f;
    static constexpr float OMNI_RANGE_MIN = 1.0f;
    static constexpr float OMNI_RANGE_MAX = 20.0f;
    static constexpr float FOV_MIN = 0.2f;
    static constexpr float FOV_MAX = 2.5f;
    static constexpr float MAX_RANGE_MIN = 1.0f;
    // The renderer's depth-of-field amount at the slider's full value.
    static constexpr float DEPTH_OF_FIELD_SCALE = 0.01f;
    // A duplicate lies this far along x from its original.
    static constexpr float DUPLICATE_OFFSET = 1.0f;

    enum : int {
        EVENT_REMOVE = 44,
        EVENT_DUPLICATE = 45,
        EVENT_SELECTED_LIGHT = 46,
        EVENT_DIRECTIONAL = 47,
        EVENT_AMBIENT = 48,
        EVENT_FOG = 49,
        EVENT_DEPTH_OF_FIELD = 50,
        EVENT_VOLUME = 51,
    };

    explicit c_editor_substate_lighting(c_editor_view* editor_view);
    ~c_editor_substate_lighting();

    void activate(mm_context* context, c_app_data* app_data) override;
    void refresh_panel(mm_context* context) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    // The selected light's colour and intensity into selected_light_sliders.
    void show_spot();
    void show_omni();

    mm_paged_array<mm_ui_element_button_toggle*> mode_group;
    mm_ui_element_button_toggle* spot = nullptr;
    mm_ui_element_button_toggle* omni = nullptr;
    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* move_z = nullptr;
    mm_ui_element_button_toggle* bound_left = nullptr;
    mm_ui_element_button_toggle* bound_right = nullptr;
    mm_ui_element_button_toggle* bound_bottom = nullptr;
    mm_ui_element_button_toggle* bound_top = nullptr;
    mm_ui_element_button_toggle* rot_x = nullptr;
    mm_ui_element_button_toggle* rot_y = nullptr;
    mm_ui_element_button_toggle* rot_z = nullptr;
    mm_ui_element_button_toggle* range = nullptr;
    mm_ui_element_button_toggle* fov = nullptr;
    mm_ui_element_button_push* remove = nullptr;
    mm_ui_element_button_push* duplicate = nullptr;
    mm_ui_element_slider_color* selected_light_sliders = nullptr;
    mm_ui_element_slider_color* directional_sliders = nullptr;
    mm_ui_element_slider_color* ambient_sliders = nullptr;
    mm_ui_element_slider_color* fog_sliders = nullptr;
    mm_ui_element_slider* depth_of_field = nullptr;
    mm_ui_element_button_push* volume = nullptr;
    c_editor_conventions::click_drag pointer;
    c_scene_light_spot* selected_spot = nullptr;
    c_scene_light_omni* selected_omni = nullptr;

private:
    void on_left_press(mm_context* context, int x, int y);
    // The light nearest to the cursor ray; nothing changes without lights.
    void pick(mm_context* context, int x, int y);
    void move_spot(mm_context* context, c_scene_light_spot* light, float delta_x, float delta_y);
    void move_omni(mm_context* context, c_scene_light_omni* light, float delta_x, float delta_y);
    void duplicate_selection(mm_context* context);
    bool any_bound_on() const;
};
