// c_scene_ui_element_multibox: the marker over a character, door, lift, coin
// or point of interest: an alert icon (emoticon) over a button bar over a
// text bubble (status), sharing one anchor and stacked upwards by whichever
// of them show: when set_position runs and again after every update, so
// that a bar that comes to show under a standing text lifts it (a point of
// interest is placed once, and its bar shows when the camera comes near).
//
// The layer then lifts the bar and the icon, with the parts over them, off
// what the marker marks (marked) and off the bars and icons of the markers
// before it, and the status off the buttons, icons, words and marked areas
// around it. No part's top rises over ceiling, the floor or ceiling over
// what the marker stands for: a figure under a floor is marked where it is
// seen, under that floor; where that leaves the bar and icon, or the
// status, over what they must clear, they step right of it instead.
//
// Owners show the alert icon by choosing its material, setting
// is_emoticon_shown and emoticon_timer (ticks; at 0 the icon fades out),
// fill the bar with buttons, and show a text with status.set_text. The bar
// fades out while it has no buttons or is_suppressed is set on it.
//
// Owns its three parts by value; added to the layer, which owns it. Main
// thread only.
#pragma once

#include "game/play/c_scene_ui_element.h"
#include "game/play/c_scene_ui_element_button_bar.h"
#include "game/play/c_scene_ui_element_emoticon.h"
#include "game/play/c_scene_ui_element_status.h"

#include <cfloat>

class c_scene_ui_element_multibox : public c_scene_ui_element {
public:
    void attach(mm_context* context, c_scene_ui_resources* resources) override;
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override;
    // The icon and the bar; the status is drawn with the words.
    void render(mm_context* context, c_scene_ui_resources* resources) override;
    void render_words(mm_context* context, c_scene_ui_resources* resources) override;
    bool on_pointer_down(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                         mm_list<c_scene_ui_action*>& actions) override;
    bool on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                       mm_list<c_scene_ui_action*>& actions) override;
    void collect_buttons(mm_array<c_scene_ui_focus_entry>& list) override;
    // The bar and the icon, with the parts stacked over them, while they
    // show over what the marker marks or over earlier bars and icons; where
    // a ceiling holds them down over an earlier one, they stand right of it.
    void keep_buttons_clear(mm_array<c_scene_ui_rect>& earlier, const mm_vec3& eye) override;
    void add_button_areas(mm_array<c_scene_ui_rect>& areas) const override;
    void add_icon_areas(mm_array<c_scene_ui_rect>& areas) const override;
    // The status, while it shows; where a ceiling holds it down over what
    // it must clear, it stands right of it.
    void keep_words_clear(mm_array<c_scene_ui_rect>& areas, const mm_vec3& eye) override;
    void add_word_areas(mm_array<c_scene_ui_rect>& areas) const override;
    void add_marked_areas(mm_array<c_scene_ui_rect>& areas) const override;

    // The anchor becomes (x, y, z); the parts start 2 units above it, the
    // status raised 1.2 for a showing icon and 1.2 more for a showing bar,
    // which lifts the icon to 3.2.
    void set_position(float x, float y, float z);

    c_scene_ui_resources* resources = nullptr;
    c_scene_ui_element_emoticon emoticon;
    c_scene_ui_element_button_bar button_bar;
    c_scene_ui_element_status status;
    bool is_emoticon_shown = false;
    int emoticon_timer = 0; // ticks
    // What the marker points at (a valve's lamp, a crane's hook and load),
    // kept up to date by its owner while is_marking is set: the bar and the
    // words stand clear of it.
    c_scene_ui_rect marked;
    bool is_marking = false;
    // The near edge of the underside the showing parts stay under as the
    // camera sees them (c_scene_physics::find_ceiling), kept by the owner;
    // none (y FLT_MAX) by default.
    mm_vec3 ceiling = {0.0f, FLT_MAX, 0.0f};

private:
    // What moves off what it must clear: the bar and the icon, carrying the
    // words over them, or the words alone.
    enum class movers { BAR_AND_ICON, WORDS };

    // The parts over the anchor, by what shows now.
    void stack();
    // Lowers which, together, until the highest showing part of it is
    // under ceiling as seen from the last eye the layer gave.
    void keep_under_ceiling(movers which);
    // The height under ceiling at the anchor's depth; FLT_MAX for none.
    float ceiling_cap() const;
    // Moves the three parts together.
    void shift(float dx, float dy);
    void move(movers which, float dx, float dy);
    // The showing bar's and icon's areas (up to two); their count.
    int solid_areas(c_scene_ui_rect* out) const;
    // The showing areas of which that keep clear (up to two); their count.
    int clearing_areas(movers which, c_scene_ui_rect* out) const;
    // Moves which off each of kept as seen from the last eye: up over it,
    // then down under ceiling, then right of what a floor keeps it over.
    void keep_clear_of(movers which, const mm_array<c_scene_ui_rect>& kept);
    mm_vec3 m_eye;
};
