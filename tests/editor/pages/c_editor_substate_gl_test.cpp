// The pages' grid with the font the program ships, at 1280 x 720: every
// label and heading drawn at one readable size, each button's label inside
// its button, no text over another control, everything inside the window
// and left of the view's centre, on every page.
#include "tests/editor/state/c_editor_fixture.h"

#include "editor/state/c_editor_tools.h"
#include "engine/ui/mm_font.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shipped font's glyph rectangles hold the ink inside a transparent
// border of one pixel.
const int GLYPH_BORDER = 1;
const float CAPITAL_PIXELS_MIN = 10.0f;
// Edges that meet are not counted as crossing.
const float TOUCH = 1e-4f;

struct rect {
    float left, right, bottom, top;
    std::string name;

    bool crosses(const rect& o) const
    {
        return left < o.right - TOUCH && o.left < right - TOUCH && bottom < o.top - TOUCH && o.bottom < top - TOUCH;
    }
    bool inside(const rect& o) const
    {
        return left >= o.left - TOUCH && right <= o.right + TOUCH && bottom >= o.bottom - TOUCH &&
               top <= o.top + TOUCH;
    }
};

std::ostream& operator<<(std::ostream& out, const rect& r)
{
    return out << '"' << r.name << "\" x " << r.left << " .. " << r.right << ", y " << r.bottom << " .. " << r.top;
}

rect element_rect(const mm_ui_element* e, float x, float y, const std::string& name)
{
    return {x - e->width / 2.0f, x + e->width / 2.0f, y - e->height / 2.0f, y + e->height / 2.0f, name};
}

// The laid-out block of text drawn from (x, y), by the text's anchor cell.
rect text_rect(const mm_render_text& text, float x, float y, const std::string& name)
{
    const int column = text.anchor % 3;
    const int row = text.anchor / 3;
    const float left = x + (column == 0 ? text.margin_x : column == 1 ? -text.width / 2.0f : -text.width - text.margin_x);
    const float top = y + (row == 0 ? -text.margin_y : row == 1 ? text.height / 2.0f : text.margin_y + text.height);
    return {left, left + text.width, top - text.height, top, name};
}

// What one page shows, tab column included: the controls, each button's
// label, and the texts.
struct page_layout {
    std::vector<rect> controls;
    std::vector<std::pair<rect, size_t>> labels; // a button's label and the button's index
    std::vector<rect> texts;
    std::vector<const mm_ui_element_text*> text_elements; // as texts
    std::vector<const mm_render_text*> drawn; // every label and text, for its size
};

class c_editor_substate_gl : public c_editor_fixture {
protected:
    void add_content() override { link_shipped_font(); }

    page_layout shown_layout() const
    {
        page_layout layout;
        each_shown([&](const mm_ui_element* e, float x, float y) {
            if (const auto* button = dynamic_cast<const mm_ui_element_button_push*>(e)) {
                const std::string name(button->text.data(), button->text.length());
                layout.controls.push_back(element_rect(e, x, y, name));
                layout.labels.push_back({text_rect(button->label, x, y, name), layout.controls.size() - 1});
                layout.drawn.push_back(&button->label);
            } else if (const auto* box = dynamic_cast<const mm_ui_element_editbox*>(e)) {
                layout.controls.push_back(element_rect(e, x, y, "edit box"));
                layout.drawn.push_back(&box->label);
            } else if (dynamic_cast<const mm_ui_element_slider*>(e)) {
                layout.controls.push_back(element_rect(e, x, y, "slider"));
            } else if (const auto* text = dynamic_cast<const mm_ui_element_text*>(e)) {
                layout.drawn.push_back(&text->text);
                if (text->text.width > 0.0f) {
                    layout.texts.push_back(text_rect(text->text, x, y, "text of " + std::to_string(text->char_count)
                                                                           + " characters"));
                    layout.text_elements.push_back(text);
                }
            }
        });
        return layout;
    }
};

const char* const TABS[] = {"file",     "camera", "physics", "paths", "graphics", "lighting",
                            "ai",       "audio",  "position", "doors", "smoke",   "anim"};

} // namespace

TEST_F(c_editor_substate_gl, capitals_of_every_label_stand_at_least_ten_pixels_high)
{
    if (skipped)
        return;
    const mm_font::glyph* capital = editor->view.font.find_glyph('X');
    ASSERT_NE(nullptr, capital);
    const float pixels_per_unit = float(WINDOW_HEIGHT) / editor->view.ui.height;
    const float capital_pixels = float(capital->height - 2 * GLYPH_BORDER) * C_EDITOR_LABEL_SCALE * pixels_per_unit;
    EXPECT_GE(capital_pixels, CAPITAL_PIXELS_MIN);
    for (const char* tab : TABS) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(click_control(tab));
        const page_layout layout = shown_layout();
        ASSERT_FALSE(layout.drawn.empty());
        for (const mm_render_text* text : layout.drawn)
            EXPECT_FLOAT_EQ(C_EDITOR_LABEL_SCALE, text->slots[0].scale);
    }
}

// Every edit box of every page, typed into far past its width, keeps its
// label inside it, showing the end of what was typed.
TEST_F(c_editor_substate_gl, a_long_value_stays_inside_its_edit_box_on_every_page)
{
    if (skipped)
        return;
    const std::string long_value = "levels/a_value_that_runs_on_well_past_its_box/scene_09.xml";
    int boxes = 0;
    for (const char* tab : TABS) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(click_control(tab));
        std::vector<std::pair<mm_ui_element_editbox*, rect>> shown;
        each_shown([&](const mm_ui_element* e, float x, float y) {
            if (const auto* box = dynamic_cast<const mm_ui_element_editbox*>(e))
                shown.push_back({const_cast<mm_ui_element_editbox*>(box), element_rect(e, x, y, "edit box")});
        });
        for (const auto& s : shown) {
            mm_ui_element_editbox* box = s.first;
            // A click on a box takes the focus from the box before it first.
            for (int i = 0; i < 2 && !box->focused; ++i) {
                ASSERT_TRUE(click_element(box));
            }
            ASSERT_TRUE(box->focused);
            type(long_value);
            ++boxes;
            const float x = (s.second.left + s.second.right) / 2.0f + box->label_x;
            const float y = (s.second.bottom + s.second.top) / 2.0f;
            const rect label = text_rect(box->label, x, y, box->value.data());
            EXPECT_TRUE(label.inside(s.second)) << label << " in " << s.second;
            ASSERT_GE(box->value.length(), long_value.size());
            EXPECT_GT(box->shown_from, 0u);
            EXPECT_LT(label.right, 0.0f) << "clear of the view's centre";
        }
        ASSERT_TRUE(click_control(tab)); // the last box loses its focus
    }
    EXPECT_GE(boxes, 10);
}

// The file page's note is shown too, holding a long name that loaded
// nothing: it wraps below the buttons.
TEST_F(c_editor_substate_gl, no_text_of_a_page_crosses_a_control_or_leaves_the_window)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout();
    load_level("levels/a_level_whose_name_runs_on/scene.xml");
    testing::internal::GetCapturedStdout();
    const mm_ui& ui = editor->view.ui;
    const rect window = {-ui.width / 2.0f, ui.width / 2.0f, -ui.height / 2.0f, ui.height / 2.0f, "window"};
    for (const char* tab : TABS) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(click_control(tab));
        step();
        const page_layout layout = shown_layout();
        ASSERT_GT(layout.controls.size(), size_t(12)) << "the tabs and the page's controls";
        // Each text with the control it belongs to (none for a heading or note).
        const size_t NONE = layout.controls.size();
        std::vector<std::pair<rect, size_t>> written = layout.labels;
        for (const rect& text : layout.texts)
            written.push_back({text, NONE});
        for (const auto& label : layout.labels)
            EXPECT_TRUE(label.first.inside(layout.controls[label.second])) << label.first;
        for (const auto& text : written) {
            EXPECT_TRUE(text.first.inside(window)) << text.first;
            // The view's centre stays clear.
            EXPECT_LT(text.first.right, 0.0f) << text.first;
            for (size_t c = 0; c < layout.controls.size(); ++c) {
                if (c != text.second) {
                    EXPECT_FALSE(text.first.crosses(layout.controls[c])) << text.first << " over " << layout.controls[c];
                }
            }
        }
        // Headings and notes stand on one line; only the file page's note
        // wraps a name too long for it, downwards.
        for (size_t i = 0; i < layout.texts.size(); ++i) {
            const mm_render_text& text = layout.text_elements[i]->text;
            if (layout.text_elements[i] != editor->file_page.note)
                EXPECT_FLOAT_EQ(text.line_height, text.height) << layout.texts[i];
        }
        for (size_t i = 0; i < layout.texts.size(); ++i) {
            for (size_t j = i + 1; j < layout.texts.size(); ++j)
                EXPECT_FALSE(layout.texts[i].crosses(layout.texts[j])) << layout.texts[i] << " over " << layout.texts[j];
        }
        for (const rect& control : layout.controls) {
            EXPECT_TRUE(control.inside(window)) << control;
            EXPECT_LT(control.right, 0.0f) << control;
        }
    }
}
