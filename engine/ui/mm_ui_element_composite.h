// mm_ui_element_composite: a UI element that owns child elements and places
// them on its 3x3 anchor grid (panels, tool pages, the UI root).
//
// Children stay in the order they were added and every forwarding walks
// them first to last. Invisible children get update but none of draw, mouse,
// key, character or button collection, so an invisible composite hides its
// whole subtree. Mouse positions are made relative to each child's centre on
// the way down. Every visible child sees a mouse press, release or move even
// after another handled it; a key stops at the first child that handles it.
// Gamepad presses are not forwarded.
//
// The composite owns its children and deletes them (through their virtual
// destructors) when it is destroyed. Main thread only.
#pragma once

#include "engine/core/mm_list.h"
#include "engine/ui/mm_ui_element.h"

class mm_ui_element_composite : public mm_ui_element {
public:
    // Appends child, takes ownership and returns it.
    mm_ui_element* add_child(mm_ui_element* child);

    void update(mm_context* context, uintptr_t reserved) override;
    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y, float dx,
                       float dy) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void on_char(mm_context* context, mm_paged_array<int>* events, uint32_t character) override;
    // Each visible child gets the offsets accumulated from the start and,
    // restarting at root_composite, from the root composite's centre.
    void collect_buttons(float x, float y, float local_x, float local_y, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite* root_composite) override;

    mm_owning_list<mm_ui_element> children;

private:
    // The child's centre from this composite's centre.
    void child_offset(const mm_ui_element* child, float* px, float* py) const;
    template <typename Call>
    bool forward_pointer(float x, float y, Call call);
};
