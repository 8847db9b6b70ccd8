// The rule every chapter's in-world markers and the objective's pin keep,
// checked on a game state as it stands: no marker covers a shown button,
// another marker's words, or what a marker marks, and the markers of a
// figure under a floor stand where that figure is seen, under the floor's
// edge.
//
// The areas are the ones the game lays its markers out by: each part's box
// at its anchor, the objective's arrow and label as the camera sees them,
// and what a marker marks, a figure's head among them. Only an overlap that shows on screen counts;
// each is told with the moment given, the two parts and their window
// rectangles.
#pragma once

#include "engine/math/mm_vec3.h"

#include <functional>
#include <string>
#include <vector>

class c_application_state_game;
struct c_scene_ui_rect;

class c_chapter_marker_check {
public:
    // The window pixel of a world point, false behind the camera, and the
    // window's size in pixels.
    typedef std::function<bool(const mm_vec3& point, int* x, int* y)> pixel_mapper;
    c_chapter_marker_check(const pixel_mapper& pixel_of, int window_width, int window_height);

    // Every break of the rule in state now, one line each, led by when.
    std::vector<std::string> violations(const c_application_state_game& state, const std::string& when);

    // Parts of markers under a floor seen so far.
    int under_floor = 0;

    // A window rectangle, rows from the top.
    struct pixels;

private:
    pixels on_window(const c_scene_ui_rect& r) const;
    // Whether the two rectangles share pixels inside the window.
    bool overlap_shows(const pixels& a, const pixels& b) const;
    // The window row of the floor's edge over a figure, as the camera sees
    // it at the given depth: the lower of the underside over the point and
    // its near edge.
    int floor_edge_row(const mm_vec3& ceiling, const mm_vec3& under) const;

    pixel_mapper m_pixel_of;
    int m_window_width;
    int m_window_height;
};
