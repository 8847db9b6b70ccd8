/*
 * Walks a list of owned children and translates between this composite's coordinates and each
 * child's. Drawing and button collection add a child's offset on the way down, while pointer
 * events subtract it, and all of them take it from child_offset so that what is drawn and what is
 * hit agree. Since a child may itself be a composite, the same steps carry calls through a whole
 * tree.
 */
#include "engine/ui/mm_ui_element_composite.h"

#include "engine/math/mm_transform.h"

#include <cassert>

namespace {

typedef mm_list<mm_ui_element*>::node child_node;

} // namespace

mm_ui_element* mm_ui_element_composite::add_child(mm_ui_element* child)
{
    // The check vanishes when NDEBUG is defined, so callers must keep to it themselves. An element
    // belongs in one composite, once, because the list deletes what it holds.
    assert(child && "mm_ui_element_composite::add_child: hand over an element built with new");
    children.add(child);
    return child;
}

void mm_ui_element_composite::child_offset(const mm_ui_element* child, float* px, float* py) const
{
    float ox = 0.0f;
    float oy = 0.0f;
    // In a 2 x 2 composite, a child at (0.1, -0.1) with anchor 0, the top left, gets the offset
    // (-1, 1) and so its centre at (-0.9, 0.9).
    anchor_offset(child->anchor, width, height, &ox, &oy);
    *px = child->x + ox;
    *py = child->y + oy;
}

void mm_ui_element_composite::update(mm_context* context, uintptr_t reserved)
{
    for (child_node* n = children.head(); n; n = n->next)
        n->payload->update(context, reserved);
}

void mm_ui_element_composite::draw(mm_context* context, mm_transform& transform)
{
    for (child_node* n = children.head(); n; n = n->next) {
        mm_ui_element* child = n->payload;
        if (!child->visible)
            continue;
        float px, py;
        child_offset(child, &px, &py);
        // One transform is moved and moved back instead of copied, so a child must leave the
        // position as it found it or its later siblings shift.
        transform.position.x += px;
        transform.position.y += py;
        child->draw(context, transform);
        transform.position.x -= px;
        transform.position.y -= py;
    }
}

// A pointer event reaches every visible child in the child's own
// coordinates; it counts as handled when any of them took it.
template <typename Call>
bool mm_ui_element_composite::forward_pointer(float x, float y, Call call)
{
    // The result is gathered without stopping early: a focused edit box, for instance, loses its
    // focus through a press that another element may already have taken.
    bool handled = false;
    for (child_node* n = children.head(); n; n = n->next) {
        mm_ui_element* child = n->payload;
        if (!child->visible)
            continue;
        float px, py;
        child_offset(child, &px, &py);
        // A point at (-0.8, 0.9) reaches a child centred on (-0.9, 0.9) as (0.1, 0).
        if (call(child, x - px, y - py))
            handled = true;
    }
    return handled;
}

bool mm_ui_element_composite::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    return forward_pointer(x, y, [&](mm_ui_element* child, float cx, float cy) {
        return child->on_mouse_press(context, events, cx, cy);
    });
}

bool mm_ui_element_composite::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    return forward_pointer(x, y, [&](mm_ui_element* child, float cx, float cy) {
        return child->on_mouse_release(context, events, cx, cy);
    });
}

bool mm_ui_element_composite::on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y,
                                            float dx, float dy)
{
    return forward_pointer(x, y, [&](mm_ui_element* child, float cx, float cy) {
        // The motion goes down unchanged, since moving the origin does not alter a difference.
        return child->on_mouse_move(context, events, cx, cy, dx, dy);
    });
}

bool mm_ui_element_composite::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    for (child_node* n = children.head(); n; n = n->next) {
        mm_ui_element* child = n->payload;
        // Order matters here: a focused edit box takes every key press, so siblings added after it
        // miss the key while those before it have already seen it.
        if (child->visible && child->on_key(context, events, key, action))
            return true;
    }
    return false;
}

void mm_ui_element_composite::on_char(mm_context* context, mm_paged_array<int>* events, uint32_t character)
{
    for (child_node* n = children.head(); n; n = n->next) {
        if (n->payload->visible)
            n->payload->on_char(context, events, character);
    }
}

void mm_ui_element_composite::collect_buttons(float x, float y, float local_x, float local_y,
                                              mm_paged_array<mm_ui_button_position*>* list,
                                              mm_ui_element_composite* root_composite)
{
    // Inside the root composite the local pair starts again from its centre.
    const bool is_root = this == root_composite;
    for (child_node* n = children.head(); n; n = n->next) {
        mm_ui_element* child = n->payload;
        if (!child->visible)
            continue;
        float px, py;
        child_offset(child, &px, &py);
        // Take a panel at (0.5, 0) in the root with a button at (0.1, 0.2) in it, all on anchor 4.
        // A walk from the root gives the button (0.6, 0.2). Its local pair is (0.1, 0.2) if the
        // panel is root_composite, but (0.6, 0.2) if the root is. When the walk never meets
        // root_composite, the local pair just keeps adding to its starting values.
        child->collect_buttons(px + x, py + y, px + (is_root ? 0.0f : local_x), py + (is_root ? 0.0f : local_y),
                               list, root_composite);
    }
}
