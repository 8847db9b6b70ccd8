// The harness of the widget tests (the toolkit's and the game's): an engine
// context without GL, a test font (mm_font_fixture.h) and a material to build
// widgets with, the UI event queue, and input steps played into an element
// the way the composite hands them down (positions relative to the
// element's centre).
#pragma once

#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum mm_ui_step_kind {
    MM_UI_PRESS,
    MM_UI_RELEASE,
    MM_UI_MOVE, // (x, y) the position, (code, action) unused, dx in dx
    MM_UI_KEY, // code and action
    MM_UI_CHAR, // code
    MM_UI_PAD_PRESS,
    MM_UI_PAD_RELEASE,
};

struct mm_ui_step {
    mm_ui_step_kind kind;
    float x;
    float y;
    int code;
    int action;
    float dx;
};

inline mm_ui_step mm_ui_press(float x, float y) { return {MM_UI_PRESS, x, y, 0, 1, 0.0f}; }
inline mm_ui_step mm_ui_release(float x, float y) { return {MM_UI_RELEASE, x, y, 0, 0, 0.0f}; }
inline mm_ui_step mm_ui_move(float dx) { return {MM_UI_MOVE, 0.0f, 0.0f, 0, 0, dx}; }
inline mm_ui_step mm_ui_key(int key, int action) { return {MM_UI_KEY, 0.0f, 0.0f, key, action, 0.0f}; }
inline mm_ui_step mm_ui_char(int character) { return {MM_UI_CHAR, 0.0f, 0.0f, character, 0, 0.0f}; }
inline mm_ui_step mm_ui_pad_press() { return {MM_UI_PAD_PRESS, 0.0f, 0.0f, 0, 1, 0.0f}; }
inline mm_ui_step mm_ui_pad_release() { return {MM_UI_PAD_RELEASE, 0.0f, 0.0f, 0, 0, 0.0f}; }

// The packed colour of vertex i of a quad's buffer.
inline uint32_t mm_ui_vertex_color(const mm_quad& quad, uint32_t i = 0)
{
    const unsigned char* rgba = mm_vertex_attribute(quad.buffer->vertices, i, MM_ATTRIBUTE_COLOR);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

class mm_ui_widget_test : public ::testing::Test {
protected:
    void SetUp() override { font.load(context, "fonts/ui.fnt", mm_test_font_text(mm_test_latin_codes())); }

    // Plays one step; operations without a result count as not handled.
    bool play(mm_ui_element& element, const mm_ui_step& step)
    {
        switch (step.kind) {
        case MM_UI_PRESS:
            return element.on_mouse_press(&context, &events, step.x, step.y);
        case MM_UI_RELEASE:
            return element.on_mouse_release(&context, &events, step.x, step.y);
        case MM_UI_MOVE:
            return element.on_mouse_move(&context, &events, step.x, step.y, step.dx, 0.0f);
        case MM_UI_KEY:
            return element.on_key(&context, &events, step.code, step.action);
        case MM_UI_CHAR:
            element.on_char(&context, &events, uint32_t(step.code));
            return false;
        case MM_UI_PAD_PRESS:
            element.gamepad_press(&context, &events);
            return false;
        case MM_UI_PAD_RELEASE:
            element.gamepad_release(&context, &events);
            return false;
        }
        return false;
    }

    // The ids posted since the last call, oldest first; the queue is emptied.
    std::vector<int> take_events()
    {
        std::vector<int> out;
        for (uint32_t i = 0; i < events.count(); ++i)
            out.push_back(events[i]);
        while (events.count())
            events.remove_at(events.count() - 1);
        return out;
    }

    // Upload requests waiting, dropped.
    uint32_t take_updates()
    {
        uint32_t n = context.resource_queue.pending_updates.count();
        context.resource_queue.pending_updates.remove_all();
        return n;
    }

    mm_unit_context unit;
    mm_context& context = unit.context;
    mm_test_font font;
    mm_material material;
    mm_paged_array<int> events;
};
