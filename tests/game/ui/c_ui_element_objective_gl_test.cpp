// The objective's label drawn at 1280 x 720 in every language's own font:
// its dark box holds every lit pixel of its text, whatever the script's
// tallest and deepest glyphs.
#include "game/ui/c_ui_element_objective.h"

#include "game/ui/c_font_local.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "tests/game/states/game/c_application_state_game_fixture.h"
#include "engine/core/mm_globals.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A pixel counts as lit (ink, or the box over a light clear colour) past this
// sum of its red, green and blue.
const int LIT = 24;
// The rows read: the label stands in the middle of the window, its arrow
// near the foot, out of the band.
const int BAND_FOOT = 240;
const int BAND_ROWS = 240;

class c_ui_element_objective_gl : public c_application_state_game_fixture {
protected:
    // The band of rows around the window's middle, where the label stands,
    // after the UI root is drawn over the clear colour.
    std::vector<uint8_t> draw_over(mm_ui& ui, float grey)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui.draw(context());
        context()->unbind_all();
        std::vector<uint8_t> pixels(size_t(WINDOW_WIDTH) * BAND_ROWS * 4);
        glReadPixels(0, BAND_FOOT, WINDOW_WIDTH, BAND_ROWS, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static int sum_at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * WINDOW_WIDTH + x) * 4];
        return p[0] + p[1] + p[2];
    }
};

} // namespace

TEST_F(c_ui_element_objective_gl, the_box_holds_every_lit_pixel_of_each_objective_in_every_language)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    auto* program_color = context()->queue_load(new mm_shader_program_color);
    auto* program_color_texture = context()->queue_load(new mm_shader_program_color_texture);
    mm_material_basic_color box_material;
    box_material.program = program_color;
    box_material.program_color = program_color;

    int drawn = 0;
    for (uint32_t language = 0; c_local_table::get_language_code(language).length(); ++language) {
        const std::string code = c_local_table::get_language_code(language).data();
        SCOPED_TRACE(code);
        right_to_left = language == 0;
        c_local_table table;
        table.load(&context()->file_system, language);
        c_font_local font;
        ASSERT_TRUE(font.load(context(), program_color_texture, "fonts/font", language));
        mm_ui ui;
        auto* objective = new c_ui_element_objective(context(), &box_material, &box_material, &font.font);
        ui.add_child(objective);
        objective->active = true;
        objective->y = -0.8f;
        objective->label_offset = {0.0f, 0.8f, 0.0f};
        std::vector<std::string> keys;
        for (auto* e = table.texts.first(); e; e = table.texts.next(e)) {
            const std::string key = e->key.data();
            if (key.rfind("LOC_INSTRUCTION_CH", 0) == 0)
                keys.push_back(key);
        }
        ASSERT_GE(keys.size(), 30u);
        for (const std::string& key : keys) {
            objective->set_text(context(), table.get_text(key.c_str()));
            load_queued();
            // Over black the box vanishes and only the text is lit; over
            // white the box is the dark rectangle.
            const std::vector<uint8_t> text = draw_over(ui, 0.0f);
            const std::vector<uint8_t> backing = draw_over(ui, 1.0f);
            int x0 = WINDOW_WIDTH, y0 = WINDOW_HEIGHT, x1 = -1, y1 = -1;
            for (int y = 0; y < BAND_ROWS; ++y)
                for (int x = 0; x < WINDOW_WIDTH; ++x)
                    if (sum_at(backing, x, y) < 3 * 255 - LIT) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
            ASSERT_GE(x1, 0) << key << ": no box";
            int lit = 0;
            int outside = 0;
            int first_x = -1, first_y = -1;
            for (int y = 0; y < BAND_ROWS; ++y)
                for (int x = 0; x < WINDOW_WIDTH; ++x) {
                    if (sum_at(text, x, y) <= LIT)
                        continue;
                    ++lit;
                    if (x < x0 || x > x1 || y < y0 || y > y1) {
                        if (!outside++) {
                            first_x = x;
                            first_y = y;
                        }
                    }
                }
            EXPECT_GT(lit, 0) << key;
            EXPECT_EQ(0, outside) << key << " \"" << table.get_text(key.c_str()).data() << "\": " << outside
                                  << " lit pixels outside the box " << x0 << ".." << x1 << " x " << y0 << ".."
                                  << y1 << " (rows from the band's foot), the first at " << first_x << ", " << first_y;
            ++drawn;
        }
    }
    right_to_left = false;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    EXPECT_GT(drawn, 13 * 30);
}
