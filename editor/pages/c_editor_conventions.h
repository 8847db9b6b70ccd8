// c_editor_conventions: what the tool pages share beyond the page base: the
// cursor ray, the ground point with its fallback to the origin, the ground
// delta of a mouse motion, the click-or-drag rule, and controls placed
// anywhere on a panel (the base's helpers keep to its grid and its events
// on release).
//
// The cursor ray is the picking segment under a window pixel (near plane
// first). The ground point is where its line meets the plane z = 0, by the
// shared tools' rule; these helpers give the origin when there is none. A
// page keeps one click_drag record: every motion adds its pixels, held or
// not, and a left release after no more than CLICK_DISTANCE_MAX pixels is a
// click.
//
// Stateless apart from click_drag, which its page owns; controls made here
// belong to the panel they are added to. Main thread only.
#pragma once

#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"
#include "engine/core/mm_paged_array.h"

class mm_context;
class mm_material;
class mm_ui_element_button_push;
class mm_ui_element_button_toggle;
class mm_ui_element_composite;
class mm_ui_element_text;
struct c_editor_view;

class c_editor_conventions {
public:
    // More motion than this (pixels, |dx| + |dy| summed) between a left press
    // and its release makes the release the end of a drag.
    static const int CLICK_DISTANCE_MAX = 15;
    static constexpr float CONTROL_HEIGHT = 0.08f;

    struct click_drag {
        int drag_distance = 0;
        bool button_held = false;

        // Every motion, held or not.
        void on_motion(int dx, int dy);
        void on_press();
        // True when the release ends a click rather than a drag.
        bool on_release();
    };

    static mm_segment cursor_ray(mm_context* context, const c_editor_view* view, int x, int y);
    // The ground point of ray, or the origin when it has none.
    static mm_vec3 ground_point(const mm_segment& ray);
    static mm_vec3 ground_point_at(mm_context* context, const c_editor_view* view, int x, int y);
    // The ground point under (x, y) less the one under (x - dx, y - dy), in x
    // and y.
    static mm_vec2 ground_delta(mm_context* context, const c_editor_view* view, int x, int y, int dx, int dy);

    // Controls centred at (x, y) on panel, CONTROL_HEIGHT high, with the
    // view's font; 0 for an event posts nothing any page handles. Texts are
    // made at the editor's label scale; the editor puts every button label
    // at it once the pages are built.
    static mm_ui_element_button_push* add_push(mm_context* context, c_editor_view* view,
                                               mm_ui_element_composite* panel, float x, float y, float width,
                                               mm_material* material, const char* label, int press_event,
                                               int click_event);
    static mm_ui_element_button_toggle* add_toggle(mm_context* context, c_editor_view* view,
                                                   mm_ui_element_composite* panel, float x, float y, float width,
                                                   const char* label, mm_paged_array<mm_ui_element_button_toggle*>* group,
                                                   int hot_key);
    static mm_ui_element_text* add_text(mm_context* context, c_editor_view* view, mm_ui_element_composite* panel,
                                        float x, float y, float width, float height, const char* text);
};
