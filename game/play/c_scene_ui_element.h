// c_scene_ui_element: the base of the markers drawn over the 3D world above
// characters, doors, lifts, coins and points of interest, kept by the
// in-world layer (c_scene_ui_layer).
//
// transform's position is the element's anchor (its rotation stays the
// identity). The layer calls attach once when the element joins it, update
// once per tick, render and then render_words once per drawn frame, and
// offers pointer rays to the elements in list order. An owner ends an
// element by setting is_finished: the layer runs its update once more and
// then deletes it (is_done), so the owner clears its own pointer at the same
// time.
//
// After every element's update, the layer keeps each marker clear of what
// must stay visible, in a fixed order: first, in list order, each element
// lifts its buttons and icon off what it marks and off the buttons and icons
// of the elements before it (keep_buttons_clear, which then adds its own),
// so that the bars of figures standing close stack instead of covering one
// another, or stand side by side where a floor over them leaves no room;
// then the layer gathers the areas of the buttons and icons that show
// (add_button_areas, add_icon_areas) and of what every marker marks
// (add_marked_areas) and, in list order, has each element raise its words
// off them and off the words of the elements before it (keep_words_clear,
// which then adds its own words):
// a bubble stands above a bar it would cover, its own or another's, such as
// a point of interest's beside a character. Markers rise, or step aside
// under a floor, so a bubble's tip stays near its anchor.
//
// Fading elements move their alpha by 8 a tick (fade_in, fade_out): 0 to 255
// in 32 ticks. Owned by the layer (or by a multibox, for its parts). Main
// thread only.
#pragma once

#include "game/play/c_scene_ui_action.h"
#include "game/play/c_scene_ui_focus_entry.h"
#include "game/play/c_scene_ui_rect.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene_ui_resources;
class mm_context;

class c_scene_ui_element {
public:
    c_scene_ui_element() = default;
    virtual ~c_scene_ui_element() = default;
    c_scene_ui_element(const c_scene_ui_element&) = delete;
    c_scene_ui_element& operator=(const c_scene_ui_element&) = delete;

    // Builds the geometry once the element joins a layer.
    virtual void attach(mm_context* context, c_scene_ui_resources* resources) = 0;
    // character_type is the current character's type (0 when there is none);
    // hide_all is set while a dialogue runs.
    virtual void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position,
                        bool hide_all, int character_type) = 0;
    virtual void render(mm_context* context, c_scene_ui_resources* resources) = 0;
    // Text bubbles: drawn after every element's render (and after the HUD's
    // objective marker), so that no button, icon or marker covers words.
    virtual void render_words(mm_context* context, c_scene_ui_resources* resources) {}
    // True when the element took the pointer; ray runs from the near plane
    // to the far plane.
    virtual bool on_pointer_down(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                                 mm_list<c_scene_ui_action*>& actions);
    virtual bool on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                               mm_list<c_scene_ui_action*>& actions);
    // True when the layer is to delete the element.
    virtual bool is_done() const { return is_finished; }
    // Appends what a gamepad may move the focus to.
    virtual void collect_buttons(mm_array<c_scene_ui_focus_entry>& list) {}
    // Raises its buttons and icon off what it marks and off earlier (the
    // buttons and icons of the elements before it) as seen from eye (the
    // camera's position); then appends its own to earlier.
    virtual void keep_buttons_clear(mm_array<c_scene_ui_rect>& earlier, const mm_vec3& eye) {}
    // Appends the area of the buttons it shows: no element's words may
    // cover them.
    virtual void add_button_areas(mm_array<c_scene_ui_rect>& areas) const {}
    // Appends the area of its icon while it shows: no other element's words
    // or buttons may cover it.
    virtual void add_icon_areas(mm_array<c_scene_ui_rect>& areas) const {}
    // Raises its words until they meet none of areas (what it marks among
    // them), as seen from eye, or, held down by a floor, moves them aside;
    // then appends the area of its words that show.
    virtual void keep_words_clear(mm_array<c_scene_ui_rect>& areas, const mm_vec3& eye) {}
    // Appends the area of its words that show.
    virtual void add_word_areas(mm_array<c_scene_ui_rect>& areas) const {}
    // Appends the area of what it marks, when its owner gave one.
    virtual void add_marked_areas(mm_array<c_scene_ui_rect>& areas) const {}

    static uint8_t fade_in(uint8_t alpha) { return alpha >= 247 ? 255 : uint8_t(alpha + 8); }
    static uint8_t fade_out(uint8_t alpha) { return alpha < 8 ? 0 : uint8_t(alpha - 8); }

    mm_transform transform;
    bool is_finished = false;

protected:
    // The anchor moved by (dx, dy) with the element's rotation.
    mm_transform raised(float dx, float dy) const;
};
