// Chapter 1 as a new player meets it in each language: a click on the
// language's flag, Play on the menu's home page, then the chapter state the
// menu asks for. The prologue's first line and the first objective show the
// language's own texts in its fonts: the same glyphs at the same places as
// each text laid out alone in that font.
#include "game/chapters/ch1/c_application_state_game_ch1.h"

#include "game/states/c_application_state_lang.h"
#include "game/states/c_application_state_menu.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_font.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ch1 = c_application_state_game_ch1;

// Where a glyph quad starts and which part of the page it shows.
struct placed_glyph {
    float left;
    float u_left;
    float v_top;
    bool operator==(const placed_glyph& o) const { return left == o.left && u_left == o.u_left && v_top == o.v_top; }
};

void append_glyphs(const mm_render_text& text, std::vector<placed_glyph>* out)
{
    const mm_render_text::slot& slot = text.slots[0];
    for (int q = 0; slot.batch.buffer && q < slot.batch.count; ++q) {
        mm_vertex_array& vertices = slot.batch.buffer->vertices;
        const uint32_t corner = uint32_t(4 * q);
        const float* uv = reinterpret_cast<const float*>(mm_vertex_attribute(vertices, corner, MM_ATTRIBUTE_COORD0));
        out->push_back({mm_vertex_get_vec3(vertices, corner, MM_ATTRIBUTE_POSITION).x, uv[0], uv[1]});
    }
}

// text laid out alone with the first slot, the anchor and the width of like.
std::vector<placed_glyph> laid_out_alone(mm_context* context, const mm_render_text& like, const mm_string& text)
{
    mm_render_text alone;
    alone.add_slot(like.slots[0].font, 0xffffffffu, like.slots[0].scale);
    alone.anchor = like.anchor;
    alone.max_width = like.max_width;
    alone.set_text(context, text);
    std::vector<placed_glyph> glyphs;
    append_glyphs(alone, &glyphs);
    return glyphs;
}

// Every character of text (markup aside) has a glyph in font.
void expect_every_glyph(const mm_font* font, const mm_string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (uint32_t p = 0; p < text.length();) {
        const uint32_t length = mm_render_text::sequence_length(bytes[p]);
        uint32_t code = length == 1 ? bytes[p] : bytes[p] & (0xFFu >> (length + 1));
        for (uint32_t k = 1; k < length && p + k < text.length(); ++k)
            code = code << 6 | (bytes[p + k] & 0x3Fu);
        EXPECT_NE(nullptr, font->find_glyph(code)) << "U+" << std::hex << code;
        p += length;
    }
}

class c_application_state_game_ch1_languages : public c_chapter_driver_test,
                                               public testing::WithParamInterface<int> {
protected:
    // The pixel of a UI point of the root ui, y running down.
    static void pixel_of_ui(const mm_ui& ui, float x, float y, int* px, int* py)
    {
        *px = int(std::lround(WINDOW_WIDTH * (x / ui.width + 0.5f)));
        *py = int(std::lround(WINDOW_HEIGHT * (0.5f - y / ui.height)));
    }

    // The first start's language screen: a click on the flag of language.
    void choose_language(int language)
    {
        c_application_state_lang lang;
        lang.enter(context(), &app_data);
        load_queued();
        lang.ui.fit(context());
        const mm_ui_element* flag = lang.flag_buttons[language];
        int x = 0;
        int y = 0;
        pixel_of_ui(lang.ui, flag->x, flag->y, &x, &y);
        lang.on_mouse_button(context(), &app_data, 0, 1, x, y);
        lang.on_mouse_button(context(), &app_data, 0, 0, x, y);
        lang.update(context(), &app_data);
        lang.exit(context(), &app_data);
        load_queued();
    }

    // The menu it opens, and a click on its home page's Play button.
    void press_play()
    {
        app_data.change_state = false;
        auto menu = std::make_unique<c_application_state_menu>();
        menu->enter(context(), &app_data);
        load_queued();
        menu->update(context(), &app_data);
        load_queued();
        menu->ui.fit(context());
        const mm_ui_element* play = menu->home_focus_button;
        ASSERT_NE(nullptr, play);
        int x = 0;
        int y = 0;
        pixel_of_ui(menu->ui, play->x, play->y, &x, &y);
        menu->on_mouse_button(context(), &app_data, 0, 1, x, y);
        menu->on_mouse_button(context(), &app_data, 0, 0, x, y);
        menu->update(context(), &app_data);
        menu->exit(context(), &app_data);
        menu.reset();
        load_queued();
    }
};

} // namespace

TEST_P(c_application_state_game_ch1_languages, the_prologue_and_the_first_objective_are_in_the_chosen_language)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    const int language = GetParam();
    testing::internal::CaptureStdout();
    choose_language(language);
    press_play();
    const std::string printed_before_game = testing::internal::GetCapturedStdout();
    ASSERT_EQ(language, app_data.save_data.lang);
    ASSERT_TRUE(app_data.change_state);
    ASSERT_EQ(3, app_data.next_state_id) << "the game";
    ASSERT_EQ(1, app_data.save_data.current_level);
    ASSERT_EQ(0, app_data.save_data.current_checkpoint);

    enter(new ch1);
    ch1* c = static_cast<ch1*>(state.get());
    ASSERT_NE(nullptr, c->prologue_box);
    testing::internal::CaptureStdout();
    const bool typed = wait_for(
        [c]() { return c->prologue_ticks >= ch1::PROLOGUE_LINE_TICKS[0] && !c->prologue_box->is_typing(); },
        ch1::PROLOGUE_LINE_TICKS[1] - 1, "the prologue's first line");
    const std::string printed_in_game = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(typed);
    for (const std::string* out : {&printed_before_game, &printed_in_game, static_cast<const std::string*>(&printed)}) {
        EXPECT_EQ(std::string::npos, out->find("missing glyph")) << *out;
        EXPECT_EQ(std::string::npos, out->find("LOC string not found")) << *out;
    }

    c_local_table english;
    english.load(&context()->file_system, 2);
    const c_local_table& table = app_data.local_table;
    const struct {
        const char* key;
        const mm_render_text* like;
        const mm_font* font; // the language's font the text must come from
    } texts[] = {
        {"LOC_CH1_PROLOGUE_00", &c->prologue_box->lines[0]->text, &c->font_bold.font},
        {"LOC_INSTRUCTION_CH1_SPEAK_BARTENDER", &c->objective->label, &c->font_regular.font},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.key);
        const mm_string text = table.get_text(t.key);
        if (language != 2) {
            EXPECT_STRNE(english.get_text(t.key).data(), text.data()) << "still English";
        }
        EXPECT_EQ(t.font, t.like->slots[0].font);
        expect_every_glyph(t.font, text);
        std::vector<placed_glyph> shown;
        if (t.like == &c->objective->label) {
            ASSERT_TRUE(c->objective->active);
            append_glyphs(c->objective->label, &shown);
        } else {
            // The printer holds the line's wrapped parts, oldest at the top.
            for (int k = c_ui_element_vidi_printer::LINE_COUNT - 1; k >= 0; --k)
                append_glyphs(c->prologue_box->lines[k]->text, &shown);
        }
        const std::vector<placed_glyph> alone = laid_out_alone(context(), *t.like, text);
        EXPECT_FALSE(alone.empty());
        EXPECT_TRUE(alone == shown) << alone.size() << " glyphs laid out alone, " << shown.size() << " shown";
    }
}

INSTANTIATE_TEST_SUITE_P(every_flag, c_application_state_game_ch1_languages,
                         testing::Range(0, int(c_application_state_lang::LANGUAGE_COUNT)),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(c_local_table::get_language_code(uint32_t(info.param)).data());
                         });
