// The texts of every language in the controls of fixed width that show
// them: the menu's buttons and reset message, and the game's pause menu,
// HUD panels and dialogue panel. Each control is taken as the states build
// it (in English); its layout settings are then given each language's fonts
// of the same styles and the rows it shows are broken into lines as the
// control breaks them. Every line fits the control's width, in no more
// lines than the control has room for. The menu's underlined buttons, built
// with each language's fonts, draw an underline under the whole of their
// label, and the chapter page's act headings and chapter labels stand at
// least 10 pixels tall in a 720-pixel-high window, counting the pixels their
// glyphs ink (not the blank rim of a glyph's cell). Each underlined label
// lies inside its button.
#include "game/play/c_scene_ui_element_status.h"
#include "game/states/c_application_state_menu.h"
#include "game/ui/c_ui_element_button_push_text.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "tests/game/states/game/c_application_state_game_fixture.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/files/mm_image.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_font.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

enum style { REGULAR, BOLD, ITALIC, TITLE, STYLE_COUNT };
const char* const STYLE_FILES[STYLE_COUNT] = {"fonts/font", "fonts/bold", "fonts/italic", "fonts/title"};

// A control's layout settings with its fonts named by style.
struct control {
    std::string name;
    std::vector<style> slot_styles;
    std::vector<float> slot_scales;
    float box_width;
    int max_lines;
    std::vector<std::string> keys;
    std::string prefix; // put before each row as the control does ("" or a speaker's name line)
};

// The style of a slot's font among the four fonts of its state.
style style_of(const mm_font* font, const mm_font* const (&fonts)[STYLE_COUNT])
{
    for (int s = 0; s < STYLE_COUNT; ++s)
        if (fonts[s] == font)
            return style(s);
    ADD_FAILURE() << "a slot's font is none of its state's four";
    return REGULAR;
}

control control_of(const std::string& name, const mm_render_text& text, const mm_font* const (&fonts)[STYLE_COUNT],
                   float box_width, int max_lines, std::vector<std::string> keys, std::string prefix = "")
{
    control c{name, {}, {}, box_width, max_lines, std::move(keys), std::move(prefix)};
    for (int s = 0; s < text.slot_count; ++s) {
        c.slot_styles.push_back(style_of(text.slots[s].font, fonts));
        c.slot_scales.push_back(text.slots[s].scale);
    }
    return c;
}

// The lines text breaks into at width with the slots: the width of each
// that must fit. A line keeps the space that passed the width, unseen at its
// end. Text without spaces (Chinese, Japanese) breaks where a glyph passes
// the width, and that glyph stays at the end of its line, a little over the
// edge; what must fit there is the line before it.
std::vector<float> line_widths(const mm_string& text, const mm_render_text::slot* slots, int slot_count, float width)
{
    mm_array<mm_render_text::item, 256> items;
    mm_array<mm_render_text::line, 256> lines;
    int glyph_counts[mm_render_text::SLOT_COUNT] = {};
    mm_render_text::break_lines(text, slots, glyph_counts, slot_count, width, 100, &items, &lines);
    auto advance = [&](const mm_render_text::item& item) {
        return item.glyph ? float(item.glyph->xadvance) * slots[item.slot].scale : 0.0f;
    };
    std::vector<float> widths;
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const mm_render_text::line& line = lines[i];
        float fitting = line.line_width;
        int end = line.first + line.count;
        while (end > line.first && items[uint32_t(end - 1)].code == ' ')
            fitting -= advance(items[uint32_t(--end)]);
        bool has_space = false;
        for (int k = line.first; k < end; ++k)
            has_space = has_space || items[uint32_t(k)].code == ' ';
        if (!has_space && end - line.first > 1 && fitting > width)
            fitting -= advance(items[uint32_t(end - 1)]);
        widths.push_back(fitting);
    }
    return widths;
}

// An underlined menu button's size, label font and scale, and the texts it
// shows.
struct underlined {
    std::string name;
    float width, height;
    style label_style;
    float label_scale;
    std::vector<std::string> keys;
};

// The least and greatest coordinate (0 x, 1 y) of a buffer's vertices.
void extent(mm_render_buffer* buffer, uint32_t vertex_count, int axis, float* low, float* high)
{
    *low = 1e9f;
    *high = -1e9f;
    for (uint32_t v = 0; buffer && v < vertex_count; ++v) {
        const mm_vec3 p = mm_vertex_get_vec3(buffer->vertices, v, MM_ATTRIBUTE_POSITION);
        const float value = axis == 0 ? p.x : p.y;
        *low = std::min(*low, value);
        *high = std::max(*high, value);
    }
}

// The first row (from the cell's top) in which the glyph's cell on the font's
// page holds a pixel at least half covered; the cell's height when none does.
int first_inked_row(const mm_font& font, const mm_image& page, const mm_font::glyph& g)
{
    const int left = int(g.u_left * float(font.scale_w) + 0.5f);
    const int top = int((1.0f - g.v_top) * float(font.scale_h) + 0.5f); // rows from the page's top
    for (int r = 0; r < g.height; ++r) {
        const int row = int(page.height) - 1 - (top + r); // the image keeps the bottom row first
        if (row < 0 || row >= int(page.height))
            continue;
        for (int c = 0; c < g.width && left + c < int(page.width); ++c)
            if (page.pixels.data()[size_t(row) * page.stride + size_t(left + c) * 4 + 3] >= 128)
                return r;
    }
    return g.height;
}

// The height in the slot's units (font pixels times its scale) that the
// text's tallest glyph inks above the baseline: a capital letter's height
// where the script has capitals.
float inked_height(const mm_string& text, const mm_render_text::slot& slot, const mm_image& page)
{
    mm_array<mm_render_text::item, 256> items;
    mm_array<mm_render_text::line, 256> lines;
    int glyph_counts[mm_render_text::SLOT_COUNT] = {};
    mm_render_text::break_lines(text, &slot, glyph_counts, 1, 100.0f, 100, &items, &lines);
    int tallest = 0;
    for (uint32_t i = 0; i < items.count(); ++i) {
        const mm_font::glyph* g = items[i].glyph;
        if (g && g->height > 0)
            tallest = std::max(tallest, slot.font->base - g->yoffset - first_inked_row(*slot.font, page, *g));
    }
    return float(tallest) * slot.scale;
}

class c_local_table_fit : public c_application_state_game_fixture {};

} // namespace

TEST_F(c_local_table_fit, the_longest_row_of_each_fixed_width_control_fits_its_box_in_every_language)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    std::vector<control> controls;
    std::vector<underlined> underlined_buttons;
    mm_render_text::slot act_heading; // its style's font filled in per language
    style act_heading_style = BOLD;
    const std::vector<std::string> act_keys = {"LOC_TITLE_ACT1", "LOC_TITLE_ACT2", "LOC_TITLE_ACT3"};
    mm_render_text::slot chapter_label; // as the act heading
    style chapter_label_style = BOLD;
    std::vector<std::string> chapter_keys;
    // The status bubble over a character: its refusals, and the window
    // pixels a world unit spans at the chapters' camera distance.
    mm_render_text::slot status_slot;
    style status_style = BOLD;
    float status_pixels_per_unit = 0.0f;
    const std::vector<std::string> refusal_keys = {
        "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR", "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR",
        "LOC_INSTRUCTION_GAME_MUST_UNLOCK_DOOR", "LOC_INSTRUCTION_GAME_MUST_FIND_KEY"};

    // The menu, built as a fresh install in English sees it.
    {
        testing::internal::CaptureStdout();
        auto menu = std::make_unique<c_application_state_menu>();
        menu->enter(context(), &app_data);
        load_queued();
        menu->update(context(), &app_data);
        load_queued();
        testing::internal::GetCapturedStdout();
        const mm_font* const fonts[STYLE_COUNT] = {&menu->font_regular.font, &menu->font_bold.font,
                                                   &menu->font_italic.font, &menu->font_title.font};
        const c_ui_element_button_push_text* cancel = menu->reset_cancel_button;
        ASSERT_NE(nullptr, cancel);
        controls.push_back(control_of("home and reset buttons", cancel->label, fonts, cancel->width, 1,
                                      {"LOC_BUTTON_PLAY", "LOC_BUTTON_RESUME", "LOC_BUTTON_CHAPTERS",
                                       "LOC_BUTTON_PROGRESS", "LOC_BUTTON_DELETE", "LOC_BUTTON_CANCEL"}));
        const c_ui_element_button_push_text* chapter = menu->chapter_buttons[0];
        ASSERT_NE(nullptr, chapter);
        for (int n = 1; n <= 7; ++n)
            chapter_keys.push_back("LOC_TITLE_CHAPTER" + std::to_string(n));
        controls.push_back(control_of("chapter buttons", chapter->label, fonts, chapter->width, 1, chapter_keys));
        underlined_buttons.push_back({"home and reset buttons", cancel->width, cancel->height,
                                      style_of(cancel->label.slots[0].font, fonts), cancel->label.slots[0].scale,
                                      controls[0].keys});
        underlined_buttons.push_back({"chapter buttons", chapter->width, chapter->height,
                                      style_of(chapter->label.slots[0].font, fonts), chapter->label.slots[0].scale,
                                      chapter_keys});
        chapter_label_style = style_of(chapter->label.slots[0].font, fonts);
        chapter_label.scale = chapter->label.slots[0].scale;
        // The act headings stand over the chapter columns, as wide as the
        // chapters' buttons at most.
        std::vector<const mm_ui_element_text*> headings;
        for (auto* n = menu->page_chapters->children.head(); n; n = n->next)
            if (auto* heading = dynamic_cast<const mm_ui_element_text*>(n->payload))
                headings.push_back(heading);
        ASSERT_EQ(3u, headings.size());
        controls.push_back(control_of("act headings", headings[0]->text, fonts, chapter->width, 1, act_keys));
        act_heading_style = style_of(headings[0]->text.slots[0].font, fonts);
        act_heading.scale = headings[0]->text.slots[0].scale;
        // The reset question stands above its two buttons with room for two
        // lines.
        const mm_ui_element_text* question = nullptr;
        for (auto* n = menu->page_reset->children.head(); n && !question; n = n->next)
            question = dynamic_cast<mm_ui_element_text*>(n->payload);
        ASSERT_NE(nullptr, question);
        controls.push_back(
            control_of("reset question", question->text, fonts, question->width, 2, {"LOC_MESSAGE_RESET"}));
        menu->exit(context(), &app_data);
        menu.reset();
        load_queued();
    }

    // The game's HUD, information, dialogue and pause panels.
    enter(new c_application_state_game);
    {
        const mm_font* const fonts[STYLE_COUNT] = {&state->font_regular.font, &state->font_bold.font,
                                                   &state->font_italic.font, &state->font_title.font};
        std::vector<const mm_ui_element_text*> pause_labels;
        for (auto* n = state->panel_pause->children.head(); n; n = n->next)
            if (auto* label = dynamic_cast<const mm_ui_element_text*>(n->payload))
                pause_labels.push_back(label);
        ASSERT_EQ(3u, pause_labels.size());
        controls.push_back(control_of("pause menu", pause_labels[0]->text, fonts, pause_labels[0]->width, 1,
                                      {"LOC_INSTRUCTION_MAIN_MENU", "LOC_INSTRUCTION_RESTART",
                                       "LOC_INSTRUCTION_RESUME"}));
        controls.push_back(control_of("continue button", state->info_continue->label, fonts,
                                      state->info_continue->width, 1, {"LOC_INSTRUCTION_TUTORIAL_CONTINUE"}));
        // The notice grows its box around its text's centre, up to its icon.
        const mm_render_text& notice = state->notice_text->text;
        const float notice_room =
            2.0f * (state->notice_icon->y - state->notice_icon->height / 2.0f - state->notice_text->y);
        controls.push_back(control_of("checkpoint notice", notice, fonts, state->notice_text->width,
                                      int((notice_room + notice.line_spacing) / (notice.line_height + notice.line_spacing)),
                                      {"LOC_INSTRUCTION_GAME_CHECKPOINT"}));
        // The tutorial text runs down from its top to the continue button.
        const mm_render_text& info = state->info_text->text;
        const float info_room =
            state->info_text->y - (state->info_continue->y + state->info_continue->height / 2.0f);
        controls.push_back(control_of("tutorial panel", info, fonts, info.max_width,
                                      int((info_room + info.line_spacing) / (info.line_height + info.line_spacing)),
                                      {"LOC_INSTRUCTION_TUTORIAL_RUNNING", "LOC_INSTRUCTION_TUTORIAL_TORCH",
                                       "LOC_INSTRUCTION_TUTORIAL_SNEAKING",
                                       "LOC_INSTRUCTION_TUTORIAL_SWITCHING_CHARACTERS"}));
        // Every spoken or thought line, under its speaker's name, as the
        // dialogue panel types it: all of it in the printer's lines at once.
        std::vector<std::string> dialogue_keys;
        for (auto* e = app_data.local_table.texts.first(); e; e = app_data.local_table.texts.next(e)) {
            const std::string key = e->key.data();
            if (key.rfind("LOC_CH", 0) == 0 && key.find("_NAME_") == std::string::npos)
                dialogue_keys.push_back(key);
        }
        const mm_render_text& printer_line = state->dialogue_printer->lines[0]->text;
        controls.push_back(control_of("dialogue panel", printer_line, fonts, printer_line.max_width,
                                      c_ui_element_vidi_printer::LINE_COUNT, dialogue_keys,
                                      "LOC_CHARACTER_NAME_BRASK"));
        // The camera as the chapters place it, over characters in the plane
        // z = 0.
        step();
        c_scene_ui_element_status status;
        status.attach(context(), &state->scene_ui.resources);
        status_style = style_of(status.text.slots[0].font, fonts);
        status_slot.scale = status.text.slots[0].scale;
        const float distance = std::fabs(state->camera.position.z);
        ASSERT_GT(distance, 10.0f);
        status_pixels_per_unit = float(WINDOW_HEIGHT) / (2.0f * distance * std::tan(state->camera.fov / 2.0f));
    }

    for (uint32_t language = 0; c_local_table::get_language_code(language).length(); ++language) {
        const std::string code = c_local_table::get_language_code(language).data();
        SCOPED_TRACE(code);
        std::array<mm_font, STYLE_COUNT> fonts;
        for (int s = 0; s < STYLE_COUNT; ++s)
            ASSERT_TRUE(fonts[size_t(s)].load(&context()->file_system, nullptr, mm_file_system::ROOT_CONTENT,
                                              mm_string((std::string(STYLE_FILES[s]) + "_" + code + ".fnt").c_str())));
        c_local_table table;
        table.load(&context()->file_system, language);

        for (const control& c : controls) {
            mm_render_text::slot slots[mm_render_text::SLOT_COUNT];
            for (size_t s = 0; s < c.slot_styles.size(); ++s) {
                slots[s].font = &fonts[size_t(c.slot_styles[s])];
                slots[s].scale = c.slot_scales[s];
            }
            for (const std::string& key : c.keys) {
                mm_string text;
                if (!c.prefix.empty()) {
                    text = table.get_text(c.prefix.c_str());
                    text.append(":\n<1>");
                }
                text += table.get_text(key.c_str());
                const std::vector<float> widths = line_widths(text, slots, int(c.slot_styles.size()), c.box_width);
                const float widest = *std::max_element(widths.begin(), widths.end());
                EXPECT_LE(widest, c.box_width) << c.name << ": " << key << " \"" << text.data() << "\"";
                EXPECT_LE(int(widths.size()), c.max_lines)
                    << c.name << ": " << key << " takes " << widths.size() << " lines: \"" << text.data() << "\"";
            }
        }

        for (const underlined& u : underlined_buttons) {
            for (const std::string& key : u.keys) {
                const mm_string text = table.get_text(key.c_str());
                c_ui_element_button_push_text button(0.0f, 0.0f, u.width, u.height, context(), nullptr,
                                                     &fonts[size_t(u.label_style)], text, 0, 0, u.label_scale);
                mm_render_text::slot& slot = button.label.slots[0];
                float label_left = 0.0f, label_right = 0.0f, line_left = 0.0f, line_right = 0.0f;
                float label_bottom = 0.0f, label_top = 0.0f;
                extent(slot.batch.buffer, uint32_t(4 * slot.batch.count), 0, &label_left, &label_right);
                extent(slot.batch.buffer, uint32_t(4 * slot.batch.count), 1, &label_bottom, &label_top);
                extent(button.quad.buffer, mm_quad::LINE_VERTEX_COUNT, 0, &line_left, &line_right);
                EXPECT_LE(line_left, label_left) << u.name << ": " << key << " \"" << text.data() << "\"";
                EXPECT_GE(line_right, label_right) << u.name << ": " << key << " \"" << text.data() << "\"";
                EXPECT_LE(line_right - line_left, u.width + 0.01f) << u.name << ": " << key;
                // The label's glyphs stand inside the button's box.
                EXPECT_GE(label_left, -u.width / 2.0f) << u.name << ": " << key;
                EXPECT_LE(label_right, u.width / 2.0f) << u.name << ": " << key;
                EXPECT_GE(label_bottom, -u.height / 2.0f) << u.name << ": " << key;
                EXPECT_LE(label_top, u.height / 2.0f) << u.name << ": " << key;
            }
        }

        // The chapter page's headings and labels, by the pixels their glyphs
        // ink on the font's page.
        std::array<mm_image, STYLE_COUNT> pages;
        for (style s : {act_heading_style, chapter_label_style, status_style}) {
            if (pages[size_t(s)].pixels.size() != 0)
                continue;
            ASSERT_TRUE(pages[size_t(s)].load_bmp(context()->file_system, mm_file_system::ROOT_CONTENT,
                                                  fonts[size_t(s)].pages[0]));
            ASSERT_EQ(mm_image::KIND_RGBA8, pages[size_t(s)].kind) << "the glyphs' cover in the alpha channel";
        }
        act_heading.font = &fonts[size_t(act_heading_style)];
        chapter_label.font = &fonts[size_t(chapter_label_style)];
        status_slot.font = &fonts[size_t(status_style)];
        // The menu's window height spans 2 UI units.
        const float ui_pixels_per_unit = float(WINDOW_HEIGHT) / 2.0f;
        for (const std::string& key : chapter_keys) {
            const mm_string text = table.get_text(key.c_str());
            EXPECT_GE(inked_height(text, chapter_label, pages[size_t(chapter_label_style)]) * ui_pixels_per_unit,
                      10.0f)
                << key << " \"" << text.data() << "\"";
        }
        for (const std::string& key : act_keys) {
            const mm_string text = table.get_text(key.c_str());
            EXPECT_GE(inked_height(text, act_heading, pages[size_t(act_heading_style)]) * ui_pixels_per_unit, 10.0f)
                << key << " \"" << text.data() << "\"";
        }
        for (const std::string& key : refusal_keys) {
            const mm_string text = table.get_text(key.c_str());
            EXPECT_GE(inked_height(text, status_slot, pages[size_t(status_style)]) * status_pixels_per_unit, 10.0f)
                << "status bubble: " << key << " \"" << text.data() << "\"";
        }
    }
}
