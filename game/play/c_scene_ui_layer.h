// c_scene_ui_layer: the game state's in-world layer: the markers drawn over
// the 3D scene (elements, drawn in list order, later ones over earlier
// ones), the queue of actions their buttons post for the game state
// (actions, oldest first), and the resources they all draw with.
//
// update runs once per tick and deletes the elements whose owners ended
// them, after their last update, then keeps every marker clear of what must
// stay visible, as seen from the camera (keep_clear; again before the words
// are drawn, for a text set after the update); render draws them after the
// scene with depth testing and writing off, their text bubbles last;
// on_pointer turns
// a pointer press or release into a picking ray and offers it to the
// elements in order until one takes it.
//
// Owned by the game state by value; owns its elements and the actions still
// queued. Only render makes GL calls. Main thread only.
#pragma once

#include "game/play/c_scene_ui_action.h"
#include "game/play/c_scene_ui_element.h"
#include "game/play/c_scene_ui_focus_entry.h"
#include "game/play/c_scene_ui_resources.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_vec3.h"

class c_scene_ui_element_button_cover;
class c_scene_ui_element_multibox;
class c_scene_ui_element_warning_bar;
class mm_camera;
class mm_context;

class c_scene_ui_layer {
public:
    c_scene_ui_layer() = default;
    c_scene_ui_layer(const c_scene_ui_layer&) = delete;
    c_scene_ui_layer& operator=(const c_scene_ui_layer&) = delete;

    // Appends element (the layer owns it from now on) and attaches it.
    c_scene_ui_element* add_element(mm_context* context, c_scene_ui_element* element);
    c_scene_ui_element_multibox* add_multibox(mm_context* context, const mm_vec3& position);
    // A cover marker for the spot target, its icon 1 unit above position.
    c_scene_ui_element_button_cover* add_button_cover(mm_context* context, const mm_vec3& target,
                                                      const mm_vec3& position);
    // A warning bar 2 units above position, at level 0.
    c_scene_ui_element_warning_bar* add_warning_bar(mm_context* context, const mm_vec3& position);

    // hide_all is set while a dialogue runs; character_type is the current
    // character's type, 0 when there is none.
    void update(mm_context* context, const mm_vec3& camera_position, bool hide_all, int character_type);
    // The markers, then the words over all of them.
    void render(mm_context* context);
    // The two passes of render apart, so that a screen marker can be drawn
    // between them: render_markers switches depth testing and writing off
    // and on again as render does; render_words draws with the depth state
    // the caller left (off over the scene).
    void render_markers(mm_context* context);
    void render_words(mm_context* context);
    // press 1 (button down) or 0 (button up) at window pixel (x, y), over
    // the window's size even when the frame buffer is larger; any
    // other press value is refused. True when an element took it.
    bool on_pointer(mm_context* context, int press, int x, int y, const mm_camera& camera);
    void collect_buttons(mm_array<c_scene_ui_focus_entry>& list);
    // As the camera at eye sees them: lifts every bar off what its marker
    // marks and off the bars and icons before it, then raises the words of every element, in list order, off the
    // buttons that show, off what any marker marks and off the words before
    // it.
    void keep_clear(const mm_vec3& eye);
    // Appends what a marker outside the layer (the HUD's objective) must
    // leave visible: the buttons, icons and words that show and what the
    // markers mark.
    void add_kept_areas(mm_array<c_scene_ui_rect>& areas) const;

    mm_owning_list<c_scene_ui_element> elements;
    mm_owning_list<c_scene_ui_action> actions;
    c_scene_ui_resources resources;
};
