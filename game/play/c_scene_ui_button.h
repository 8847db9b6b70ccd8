// c_scene_ui_button: the base of the in-world icon buttons that float next to
// characters, doors, lifts, cranes, coins and points of interest.
//
// A button never acts by itself: the button bar that holds it picks it with
// the pointer ray and calls press and release; release (or, for a hold
// button, press and release) makes the subclass append one
// c_scene_ui_action at the tail of the layer's action list. The icon is a
// 0.8-unit square quad centred on the button's place, white, tinted while
// highlight_timer runs.
//
// Owned by the button bar that holds it. The quad's material is one of the
// layer's shared materials; its buffer belongs to the context's resource
// queue. Constructors make no GL call. Main thread only.
#pragma once

#include "game/play/c_scene_ui_action.h"
#include "engine/core/mm_list.h"
#include "engine/gpu/mm_quad.h"

#include <cstdint>

class mm_context;
class mm_material;

class c_scene_ui_button {
public:
    enum : uint32_t {
        COLOR_WHITE = 0xffffffffu,
        COLOR_TINT = 0xff00ffffu, // yellow
    };
    enum : int {
        HIGHLIGHT_TICKS = 20, // drawn frames
    };
    // The side of the square a button is drawn on, in world units.
    static constexpr float SIZE = 0.8f;

    c_scene_ui_button(mm_context* context, mm_material* material);
    virtual ~c_scene_ui_button() = default;
    c_scene_ui_button(const c_scene_ui_button&) = delete;
    c_scene_ui_button& operator=(const c_scene_ui_button&) = delete;

    // The pointer went down on the button; nothing in the base.
    virtual void on_press(mm_context* context, mm_list<c_scene_ui_action*>& actions) {}
    // Appends the button's action.
    virtual void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) = 0;
    // is_available: unbound buttons always; bound ones for their own type.
    virtual void update_availability(int current_character_type);

    // Pointer handling by the bar: the press highlights the icon, calls
    // on_press and marks the button pressed; the release acts (a hold
    // button gets activate alone).
    void press(mm_context* context, mm_list<c_scene_ui_action*>& actions);
    void release(mm_context* context, mm_list<c_scene_ui_action*>& actions);
    // Once per drawn frame of a fully shown bar: a running highlight counts
    // down and the icon turns white at 0.
    void count_down_highlight(mm_context* context);
    // The bar is not fully shown: a running highlight ends at once.
    void stop_highlight(mm_context* context);
    void set_highlight(mm_context* context, int frames, uint32_t colour);

    mm_quad quad;
    int highlight_timer = 0;
    bool is_available = true;
    int character_type = 0;
    bool is_bound = false;
    bool is_hold = false;
    bool is_pressed = false;

protected:
    // A new record at the tail of actions.
    static c_scene_ui_action* post(mm_list<c_scene_ui_action*>& actions, int type);
};
