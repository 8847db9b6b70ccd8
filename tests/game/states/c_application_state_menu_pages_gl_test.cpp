// The menu as a player meets it, over the built run folder's content (the
// backdrop level, the localised tables and fonts): a language chosen on the
// flag screen and the home page it leads to, and every page drawn at
// 1280 x 720 with its controls legible over the lit backdrop.
#include "game/states/c_application_state_lang.h"
#include "game/states/c_application_state_menu.h"

#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_push_text.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "tests/game/render/c_contrast.h"
#include "engine/core/mm_globals.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_text.h"
#include "platform/system/mm_random.h"
#include "platform/system/mm_user_folder.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

const int WINDOW_WIDTH = 1280;
const int WINDOW_HEIGHT = 720;

// The common rule for legible text: white over the backdrop at least 4.5 : 1.
const double MIN_CONTRAST = 4.5;
// "Just around a control": this many pixels beyond its ink on every side.
const int AROUND_PIXELS = 8;
// The backdrop moves (rain, smoke, flickering lights): its brightest pixel
// is taken over frames this many updates apart.
const int BACKDROP_FRAMES = 3;
const int UPDATES_BETWEEN_FRAMES = 15;
// Updates that let the pages finish sliding to the page shown.
const int SLIDE_UPDATES = 90;

// The code points of UTF-8 text.
std::u32string code_points(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = code << 6 | (uint8_t(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

// The x of each glyph quad's left edge, in layout order.
std::vector<float> quad_lefts(const mm_render_text& text)
{
    std::vector<float> lefts;
    const mm_render_text::slot& slot = text.slots[0];
    for (int q = 0; slot.batch.buffer && q < slot.batch.count; ++q)
        lefts.push_back(mm_vertex_get_vec3(slot.batch.buffer->vertices, uint32_t(4 * q), MM_ATTRIBUTE_POSITION).x);
    return lefts;
}

// The text as it reads on screen: each line's glyphs from left to right,
// lines joined by line feeds; spaces are left out (their quads have no ink).
std::u32string read_on_screen(const mm_render_text& laid_out, const std::string& text)
{
    const std::u32string letters = code_points(text);
    const std::vector<float> lefts = quad_lefts(laid_out);
    std::u32string seen;
    std::vector<std::pair<float, char32_t>> line;
    size_t quad = 0;
    for (size_t i = 0; i <= letters.size(); ++i) {
        if (i == letters.size() || letters[i] == U'\n') {
            std::sort(line.begin(), line.end());
            for (const auto& p : line)
                seen.push_back(p.second);
            line.clear();
            if (i < letters.size())
                seen.push_back(U'\n');
            continue;
        }
        if (quad == lefts.size())
            return U"<fewer glyphs than letters>";
        if (letters[i] != U' ')
            line.push_back({lefts[quad], letters[i]});
        ++quad;
    }
    return seen;
}

class c_application_state_menu_pages_gl : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        link_run_content();
        user_folder = unit.folder.path() + "/user/";
        mm_user_folder_set_override(user_folder.c_str());
        // The harness's small window gives way to one of the player's size,
        // made the same way.
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        window = glfwCreateWindow(WINDOW_WIDTH, WINDOW_HEIGHT, "menu pages", nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        glfwMakeContextCurrent(window);
        ASSERT_EQ(GLenum(GLEW_OK), glewInit());
        mm_gl_take_error();
        glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        mm_context& context = unit.context;
        context.window_width = context.framebuffer_width = WINDOW_WIDTH;
        context.window_height = context.framebuffer_height = WINDOW_HEIGHT;
        context.aspect = float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);
        mm_srand(1);
    }
    void TearDown() override
    {
        right_to_left = false;
        mm_user_folder_set_override(nullptr);
        mm_gl_fixture::TearDown();
    }

    // Every entry of the run folder's data/system and data/rom, linked into
    // the working folder's.
    static void link_run_content()
    {
        for (const char* root : {"data/system", "data/rom"}) {
            const std::string from = std::string(MM_RUN_FOLDER) + "/" + root;
            DIR* dir = opendir(from.c_str());
            ASSERT_NE(nullptr, dir) << from;
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                EXPECT_EQ(0, symlink((from + "/" + name).c_str(), (std::string(root) + "/" + name).c_str()))
                    << name;
            }
            closedir(dir);
        }
    }

    void load_queued()
    {
        mm_file_system& files = unit.context.file_system;
        while (unit.context.texture_queue.step(files) || unit.context.resource_queue.step(files)) {
        }
        unit.context.resource_queue.flush_updates();
    }

    // The language screen as a player uses it: a click on the flag of
    // language; then the menu that the click asks for, entered and updated
    // once (which builds the home page's buttons).
    c_application_state_menu* choose_language_then_enter_menu(int language)
    {
        c_application_state_lang lang;
        lang.enter(&unit.context, &app_data);
        lang.ui.fit(&unit.context);
        const mm_ui_element* flag = lang.flag_buttons[language];
        const int x = int(std::lround(WINDOW_WIDTH * (flag->x / lang.ui.width + 0.5f)));
        const int y = int(std::lround(WINDOW_HEIGHT * (0.5f - flag->y / lang.ui.height)));
        lang.on_mouse_button(&unit.context, &app_data, 0, 1, x, y);
        lang.on_mouse_button(&unit.context, &app_data, 0, 0, x, y);
        lang.update(&unit.context, &app_data);
        lang.exit(&unit.context, &app_data);
        EXPECT_TRUE(app_data.change_state);
        EXPECT_EQ(1, app_data.next_state_id);

        c_application_state_menu* menu = new c_application_state_menu;
        menu->enter(&unit.context, &app_data);
        menu->update(&unit.context, &app_data);
        return menu;
    }

    void leave(c_application_state_menu* menu)
    {
        menu->exit(&unit.context, &app_data);
        delete menu;
    }

    mm_unit_context unit;
    std::string user_folder;
    c_app_data app_data;
};

// Each control of the pages container and of its pages, in order.
std::vector<mm_ui_element*> controls_of(c_application_state_menu* menu)
{
    std::vector<mm_ui_element*> out;
    for (auto* n = menu->pages->children.head(); n; n = n->next) {
        auto* page = dynamic_cast<mm_ui_element_composite*>(n->payload);
        if (!page) {
            out.push_back(n->payload);
            continue;
        }
        for (auto* c = page->children.head(); c; c = c->next)
            out.push_back(c->payload);
    }
    return out;
}

} // namespace

TEST_F(c_application_state_menu_pages_gl, each_language_chosen_shows_its_own_texts_on_the_home_page)
{
    // The play button's text as each table writes it, in flag order.
    const struct {
        const char* code;
        const char* play;
    } languages[] = {
        {"ar", "\uFE8D\uFEDF\uFECC\uFE90"}, {"br", "Jogar"}, {"en", "Play"}, {"fr", "Jouer"},
        {"de", "Spielen"}, {"it", "Gioca"}, {"ja", "プレイ"}, {"kr", "게임 시작"},
        {"ru", "Играть"}, {"cn", "开始游戏"}, {"tw", "開始遊戲"}, {"es", "Jugar"}, {"tr", "Oyna"},
    };
    static_assert(sizeof languages / sizeof languages[0] == c_application_state_lang::LANGUAGE_COUNT,
                  "one case per flag");
    std::vector<std::vector<std::u32string>> credits_seen(c_application_state_lang::LANGUAGE_COUNT);
    for (int language = 0; language < c_application_state_lang::LANGUAGE_COUNT; ++language) {
        SCOPED_TRACE(languages[language].code);
        app_data.save_data.lang = 2;
        app_data.save_data.is_lang_set = false;
        testing::internal::CaptureStdout();
        c_application_state_menu* menu = choose_language_then_enter_menu(language);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string::npos, printed.find("LOC string not found")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("missing glyph")) << printed;
        EXPECT_EQ(language, app_data.save_data.lang);
        EXPECT_EQ(language == 0, right_to_left);

        const c_local_table& table = app_data.local_table;
        EXPECT_STREQ(languages[language].play, table.get_text("LOC_BUTTON_PLAY").data());
        EXPECT_STREQ(table.get_text("LOC_CREDIT_CREATED_BY").data(), menu->credit_titles[0].data());

        // The button shows the table's text in the language's bold font: the
        // same glyphs at the same places as that text laid out alone.
        auto* play = dynamic_cast<c_ui_element_button_push_text*>(menu->home_focus_button);
        ASSERT_NE(nullptr, play);
        mm_render_text alone;
        alone.add_slot(play->label.slots[0].font, 0xffffffffu, play->label.slots[0].scale);
        alone.anchor = play->label.anchor;
        alone.max_width = play->label.max_width;
        alone.set_text(&unit.context, table.get_text("LOC_BUTTON_PLAY"));
        EXPECT_EQ(quad_lefts(alone), quad_lefts(play->label));
        EXPECT_EQ(code_points(languages[language].play).size(), quad_lefts(play->label).size());
        if (language == 0) {
            for (char32_t letter : code_points(table.get_text("LOC_BUTTON_PLAY").data()))
                EXPECT_TRUE((letter >= 0x600 && letter <= 0x6FF) || (letter >= 0xFE70 && letter <= 0xFEFF))
                    << "U+" << std::hex << uint32_t(letter) << " is not Arabic";
        }

        // The title reads the same from left to right on screen in both
        // directions of layout.
        mm_ui_element_text* title = nullptr;
        for (auto* n = menu->page_home->children.head(); n && !title; n = n->next)
            title = dynamic_cast<mm_ui_element_text*>(n->payload);
        ASSERT_NE(nullptr, title);
        const std::u32string letters = code_points(language == 0 ? "H T E K S O \xc2\xb7 L E E T N A V"
                                                                  : "V A N T E E L \xc2\xb7 O S K E T H");
        const std::vector<float> lefts = quad_lefts(title->text);
        ASSERT_EQ(letters.size(), lefts.size());
        std::vector<std::pair<float, char32_t>> placed;
        for (size_t i = 0; i < letters.size(); ++i)
            if (letters[i] != U' ')
                placed.push_back({lefts[i], letters[i]});
        std::sort(placed.begin(), placed.end());
        std::u32string seen;
        for (const auto& p : placed)
            seen.push_back(p.second);
        EXPECT_TRUE(seen == U"VANTEEL\u00B7OSKETH");

        // The first credit comes up on the home page, both its lines inside
        // the window: the role first in reading order, then the names.
        for (int i = 0; i < 60; ++i)
            menu->update(&unit.context, &app_data);
        menu->ui.fit(&unit.context);
        const float half_width = menu->ui.width / 2.0f;
        float role_min = 1e9f, role_max = -1e9f, names_min = 1e9f, names_max = -1e9f;
        auto extent = [](const mm_ui_element_text* label, float* low, float* high) {
            const std::vector<float> lefts = quad_lefts(label->text);
            EXPECT_FALSE(lefts.empty());
            for (float left : lefts) {
                *low = std::min(*low, label->x + left);
                *high = std::max(*high, label->x + left);
            }
        };
        extent(menu->credit_role_label, &role_min, &role_max);
        extent(menu->credit_names_label, &names_min, &names_max);
        EXPECT_GT(std::min(role_min, names_min), -half_width);
        EXPECT_LT(std::max(role_max, names_max), half_width - 0.05f);
        if (language == 0) {
            EXPECT_GT(role_min, names_max) << "the role reads first, from the right";
        } else {
            EXPECT_LT(role_max, names_min);
        }

        // The credits' names (people and companies, not translated) read as
        // they do in English in every language and either direction.
        std::vector<std::u32string>& names = credits_seen[size_t(language)];
        for (uint32_t i = 0; i < menu->credit_names.count(); ++i) {
            menu->credit_names_label->set_text(&unit.context, menu->credit_names[i]);
            names.push_back(read_on_screen(menu->credit_names_label->text, menu->credit_names[i].data()));
        }

        leave(menu);
        right_to_left = false;
    }
    const std::vector<std::u32string>& english = credits_seen[2];
    ASSERT_EQ(41u, english.size());
    EXPECT_TRUE(english[1] == U"MarenHolt\nIliasVerbeek\nSannaRuel");
    for (int language = 0; language < c_application_state_lang::LANGUAGE_COUNT; ++language) {
        ASSERT_EQ(english.size(), credits_seen[size_t(language)].size()) << languages[language].code;
        for (size_t i = 0; i < english.size(); ++i)
            EXPECT_TRUE(english[i] == credits_seen[size_t(language)][i])
                << languages[language].code << ": credit " << i << " reads otherwise";
    }
}

TEST_F(c_application_state_menu_pages_gl, every_control_of_every_page_stands_out_from_the_backdrop)
{
    // A player with a finished chapter: the home page shows all three
    // buttons, the chapter page open and locked chapters.
    app_data.save_data.lang = 2;
    app_data.save_data.is_lang_set = true;
    app_data.save_data.completed_levels = 1;
    testing::internal::CaptureStdout();
    c_application_state_menu* menu = new c_application_state_menu;
    menu->enter(&unit.context, &app_data);
    menu->update(&unit.context, &app_data);
    load_queued();
    testing::internal::GetCapturedStdout();
    // A lightning flash lights the street for a moment; the steady backdrop
    // is the one measured.
    menu->thunder_timer = 1 << 30;

    const std::vector<mm_ui_element*> controls = controls_of(menu);
    std::vector<bool> shown(controls.size());
    for (size_t i = 0; i < controls.size(); ++i)
        shown[i] = controls[i]->visible;
    // One control, or none for -1.
    auto show_only = [&](int only) {
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->visible = shown[i] && int(i) == only;
    };
    auto show_all = [&] {
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->visible = shown[i];
    };
    std::vector<uint8_t> pixels(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT * 4);
    auto read_window = [&](std::vector<uint8_t>& out) {
        glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    };

    const struct {
        const char* name;
        int event; // shows the page; 0: the home page, already shown
        int min_controls;
    } pages[] = {
        {"home", 0, 6}, {"chapters", 22, 10}, {"progress", 24, 10}, {"reset", 26, 3}, {"settings", 11, 3},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        testing::internal::CaptureStdout();
        if (page.event) {
            menu->ui.events.add(21); // back home first, as the player goes
            menu->update(&unit.context, &app_data);
            menu->ui.events.add(page.event);
        }
        for (int i = 0; i < SLIDE_UPDATES; ++i)
            menu->update(&unit.context, &app_data);
        load_queued();

        // The brightest the backdrop gets at each pixel over a few frames.
        std::vector<double> backdrop(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT, 0.0);
        show_only(-1);
        for (int frame = 0; frame < BACKDROP_FRAMES; ++frame) {
            for (int i = 0; i < UPDATES_BETWEEN_FRAMES; ++i)
                menu->update(&unit.context, &app_data);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            menu->render(&unit.context, &app_data);
            unit.context.unbind_all();
            read_window(pixels);
            for (size_t p = 0; p < backdrop.size(); ++p)
                backdrop[p] = std::max(backdrop[p], c_relative_luminance(&pixels[p * 4]));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;

        // Each control's ink, drawn alone over black; then the backdrop's
        // brightest pixel under and just around it.
        int measured = 0;
        for (size_t c = 0; c < controls.size(); ++c) {
            if (!shown[c])
                continue;
            show_only(int(c));
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            menu->ui.draw(&unit.context);
            unit.context.unbind_all();
            read_window(pixels);
            int x0 = WINDOW_WIDTH, y0 = WINDOW_HEIGHT, x1 = -1, y1 = -1;
            for (int y = 0; y < WINDOW_HEIGHT; ++y)
                for (int x = 0; x < WINDOW_WIDTH; ++x) {
                    const uint8_t* p = &pixels[(size_t(y) * WINDOW_WIDTH + x) * 4];
                    if (p[0] + p[1] + p[2] > 24) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
                }
            if (x1 < 0)
                continue; // off screen: a control of another page
            ++measured;
            double brightest = 0.0;
            int at_x = 0, at_y = 0;
            for (int y = std::max(0, y0 - AROUND_PIXELS); y <= std::min(WINDOW_HEIGHT - 1, y1 + AROUND_PIXELS); ++y)
                for (int x = std::max(0, x0 - AROUND_PIXELS); x <= std::min(WINDOW_WIDTH - 1, x1 + AROUND_PIXELS);
                     ++x)
                    if (backdrop[size_t(y) * WINDOW_WIDTH + x] > brightest) {
                        brightest = backdrop[size_t(y) * WINDOW_WIDTH + x];
                        at_x = x;
                        at_y = y;
                    }
            const double contrast = c_contrast_ratio(1.0, brightest);
            EXPECT_GE(contrast, MIN_CONTRAST)
                << "control " << c << " (pixels " << x0 << ".." << x1 << " x " << y0 << ".." << y1
                << ", from the bottom): the backdrop reaches luminance " << brightest << " at " << at_x << ", "
                << at_y;
        }
        show_all();
        EXPECT_GE(measured, page.min_controls);
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    }
    leave(menu);
}

