// The party on the test level: the next member with its card and line,
// members leaving, the card's slide, and the chapter helpers.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/game/render/c_contrast.h"
#include "game/render/c_renderer_base.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A chapter whose party is named by the test before it enters.
class party_chapter : public c_application_state_game {
public:
    explicit party_chapter(std::vector<std::string> members) : m_members(std::move(members)) {}
    void load_level(mm_context* context, c_app_data*) override { scene.load(context, mm_string("tex/scene.xml")); }
    // Looks the members up in the loaded scene, so it depends on load_level having run, and the
    // names must be those of characters in the level.
    void setup_level(mm_context*, c_app_data*) override
    {
        for (const std::string& name : m_members) {
            c_scene_character_object* member = scene.characters.find(mm_string(name.c_str()), true);
            member->playable = true;
            party.add(member);
            // Overwritten on each pass, so the last name given ends up as the current character: a
            // party of Brask, Lirenne and Tobel starts with Tobel.
            current_character = member;
        }
    }

private:
    std::vector<std::string> m_members;
};

class c_application_state_game_party : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        mm_sound_device& device = context()->sound_device;
        // The real engine is released before its pointer is overwritten. The swap is done before
        // any chapter is entered, so the sounds a test causes go to the log.
        if (device.engine)
            device.engine->drop();
        device.engine = fake_sound_engine_create(&sound_log);
        app_data.local_table.load(&context()->file_system, 2);
    }

    void enter_party(std::vector<std::string> members)
    {
        enter(new party_chapter(std::move(members)));
        // Empties the log of what was played while entering, so change_lines counts only what the
        // test itself sets off.
        sound_log.take();
    }

    std::string current() const { return state->current_character->name.data(); }

    // The prefix "play data/rom/vo" is 16 characters long, which is the length compared. Taking
    // the log also empties it, so each call counts the lines since the one before.
    int change_lines()
    {
        int lines = 0;
        for (const std::string& call : sound_log.take())
            lines += call.compare(0, 16, "play data/rom/vo") == 0 ? 1 : 0;
        return lines;
    }

    // The index counts portraits among the UI resources and not places in the party: Tobel is
    // third in the party, but his portrait is number 5.
    mm_material* portrait(uint32_t index)
    {
        return state->scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + index);
    }

    // The HUD alone over a window cleared to one grey, as RGB rows from the
    // bottom.
    std::vector<uint8_t> hud_frame_over(float grey)
    {
        if (state->renderer)
            render();
        // Without a renderer the scene is not drawn and only the HUD is left over the clear
        // colour. The pointer is set to null because later calls test it and delete it again, and
        // deleting null does nothing. The state has no renderer for the rest of the test.
        delete state->renderer;
        state->renderer = nullptr;
        state->title_backdrop->visible = false;
        state->title_text->visible = false;
        glClearColor(grey, grey, grey, 1.0f);
        return draw_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
    }

    fake_sound_log sound_log;
};

const int NEXT_CHARACTER_EVENT = 10;

} // namespace

TEST_F(c_application_state_game_party, after_a_switch_the_card_shows_whole_and_legible_then_leaves_the_screen)
{
    enter_party({"Brask", "Lirenne"});
    state->title_showing = false;
    state->on_ui_event(context(), &app_data, NEXT_CHARACTER_EVENT);
    // The portrait's y is its centre, so half its height is added for the top edge and subtracted
    // for the bottom one.
    const float portrait_half = state->card_portrait->height * 0.5f;
    for (int i = 1; i <= 250; ++i) {
        step();
        // Slid in, the whole portrait lies inside the window.
        if (state->card_alpha == 255) {
            // The children's positions are relative to the card, so the card's own y is added. The
            // window's top edge is at 1 and its bottom edge at -1.
            const float top = state->card->y + state->card_portrait->y + portrait_half;
            EXPECT_LE(top, 1.0f) << i;
            EXPECT_GE(state->card->y + state->card_portrait->y - portrait_half, -1.0f) << i;
        }
        // Step 60 lies well inside the time the card stands still, which runs from step 32 to step
        // 150.
        if (i != 60)
            continue;
        // Shown: over a light ground and over a dark one, the text's glyphs
        // stand 3:1 against the backing they are drawn on.
        ASSERT_TRUE(state->card->visible);
        const float text_x = state->card->x + state->card_text->x;
        const float text_y = state->card->y + state->card_text->y;
        const int half_width = WINDOW_WIDTH / 2, half_height = WINDOW_HEIGHT / 2;
        const float aspect = float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);
        const int x0 = half_width + int(text_x / aspect * float(half_height));
        const int x1 = half_width + int((text_x + state->card_text->text.width) / aspect * float(half_height));
        // The text's y is its top edge and the frame's rows count from the bottom, so y1 is the
        // upper limit and subtracting the height gives the lower one, y0.
        const int y1 = half_height + int(text_y * float(half_height));
        const int y0 = half_height + int((text_y - state->card_text->text.height) * float(half_height));
        // The area must be more than 4 pixels wide and high, so that the scan below has pixels to
        // judge.
        ASSERT_LT(x0 + 4, x1);
        ASSERT_LT(y0 + 4, y1);
        for (float grey : {1.0f, 0.6f, 0.0f}) {
            SCOPED_TRACE(grey);
            const std::vector<uint8_t> frame = hud_frame_over(grey);
            // Each starts at the opposite end of the range, so the first pixel replaces both.
            double lightest = 0.0, darkest = 1.0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const double l = c_relative_luminance(&frame[(size_t(y) * WINDOW_WIDTH + size_t(x)) * 3]);
                    lightest = std::max(lightest, l);
                    darkest = std::min(darkest, l);
                }
            // Contrast alone could also come from dark glyphs on the light ground, which is why
            // the darkest pixel is checked as well.
            EXPECT_GE(c_contrast_ratio(lightest, darkest), 3.0);
            // The backing, not the ground, lies behind the text.
            EXPECT_LT(darkest, 0.05);
        }
    }
    // Fully out: not drawn, and wholly above the top edge.
    EXPECT_EQ(0, state->card_alpha);
    EXPECT_FALSE(state->card->visible);
    // The text hangs down from its y, so y minus the height is its lowest edge, and that must lie
    // at or above the window's top.
    EXPECT_GE(state->card->y + state->card_text->y - state->card_text->text.height, 1.0f);
    // Over a white ground anything drawn darkens a pixel. The scan covers the top 120 rows and 400
    // columns about the middle, where the card would be, and reads the first channel of each
    // pixel.
    const std::vector<uint8_t> frame = hud_frame_over(1.0f);
    for (int y = WINDOW_HEIGHT - 120; y < WINDOW_HEIGHT; ++y)
        for (int x = WINDOW_WIDTH / 2 - 200; x < WINDOW_WIDTH / 2 + 200; ++x)
            ASSERT_EQ(255, frame[(size_t(y) * WINDOW_WIDTH + size_t(x)) * 3]) << x << "," << y;
}

TEST_F(c_application_state_game_party, the_next_member_after_the_last_is_the_first_and_brings_its_card_and_line)
{
    enter_party({"Brask", "Lirenne", "Tobel"});
    ASSERT_EQ("Tobel", current());
    c_scene_character_object* brask = character("Brask");
    // Set on Brask before he takes the lead, so the two toggles can be on afterwards only if the
    // switch copies them from the new member.
    brask->run_selected = true;
    brask->set_torch(context(), &state->scene.lights, true);
    state->next_party_member(context(), &app_data, true);
    EXPECT_EQ("Brask", current());
    EXPECT_EQ(150, state->card_ticks);
    EXPECT_EQ(portrait(0), state->card_portrait->quad.material);
    EXPECT_TRUE(state->toggle_run->on);
    EXPECT_TRUE(state->toggle_torch->on);
    EXPECT_EQ(1, change_lines());

    // The last argument decides whether a line is spoken: true gave one above, false gives none
    // here. Lirenne does not run, so the toggle must go off again.
    state->next_party_member(context(), &app_data, false);
    EXPECT_EQ("Lirenne", current());
    EXPECT_EQ(portrait(1), state->card_portrait->quad.material);
    EXPECT_FALSE(state->toggle_run->on);
    EXPECT_EQ(0, change_lines());

    // A member without a card keeps the one before.
    state->party.add(character("bellhop"));
    state->next_party_member(context(), &app_data, false);
    // Two calls go from Lirenne over Tobel to the bellhop. The portrait that stays is number 5,
    // Tobel's, which the first of them set.
    state->next_party_member(context(), &app_data, false);
    EXPECT_EQ("bellhop", current());
    EXPECT_EQ(portrait(5), state->card_portrait->quad.material);

    // A current character outside the party changes nothing.
    state->current_character = character("guard");
    // Set to 0 so that a card started by mistake would show up as a new tick count.
    state->card_ticks = 0;
    state->next_party_member(context(), &app_data, true);
    EXPECT_EQ("guard", current());
    EXPECT_EQ(0, state->card_ticks);
}

TEST_F(c_application_state_game_party, a_party_of_one_keeps_its_member_and_still_shows_the_card_and_speaks)
{
    enter_party({"Lirenne"});
    // The step after the last member wraps round to the first, which here is the same one.
    state->next_party_member(context(), &app_data, true);
    EXPECT_EQ("Lirenne", current());
    EXPECT_EQ(150, state->card_ticks);
    EXPECT_EQ(portrait(1), state->card_portrait->quad.material);
    EXPECT_EQ(1, change_lines());
}

TEST_F(c_application_state_game_party, leaving_the_party_moves_the_lead_on_only_when_the_lead_leaves)
{
    enter_party({"Brask", "Lirenne", "Tobel"});
    state->current_character = character("Lirenne");
    state->remove_from_party(context(), &app_data, character("Brask"), false);
    // Removal keeps the order of those who stay, and that order decides who is next.
    EXPECT_EQ((std::vector<std::string>{"Lirenne", "Tobel"}), party_names());
    EXPECT_EQ("Lirenne", current());
    EXPECT_EQ(0, state->card_ticks);

    state->remove_from_party(context(), &app_data, character("Lirenne"), false);
    EXPECT_EQ((std::vector<std::string>{"Tobel"}), party_names());
    // The lead passes to the member that followed Lirenne in the party.
    EXPECT_EQ("Tobel", current());
    // The card took its first step.
    EXPECT_EQ(149, state->card_ticks);
    EXPECT_EQ(8, state->card_alpha);
    // Leaving the party does not take the character out of the scene.
    EXPECT_NE(nullptr, character("Lirenne"));

    // Not a member: nothing changes.
    state->remove_from_party(context(), &app_data, character("Lirenne"), false);
    state->remove_from_party(context(), &app_data, character("guard"), false);
    EXPECT_EQ((std::vector<std::string>{"Tobel"}), party_names());
    EXPECT_EQ("Tobel", current());
}

TEST_F(c_application_state_game_party, the_card_slides_down_in_32_steps_stays_and_slides_back_up)
{
    enter_party({"Brask", "Lirenne"});
    EXPECT_FALSE(state->card->visible);
    state->next_party_member(context(), &app_data, false);
    // Hidden at 2.2, the portrait and the text under it above the top edge;
    // shown at 0.97, the portrait's top a little inside it.
    auto y_at = [](int alpha) { return 2.2f - (2.2f - 0.97f) * float(alpha) / 255.0f; };
    // Alpha rises by 8 a step: 31 steps give 248, and the 32nd would give 256 and is held at 255.
    // It stays there up to step 150, then falls by 8, to 247 at step 151, and reaches 0 at step
    // 182, again after 32 steps.
    const struct {
        int step;
        int alpha;
        bool visible;
    } rows[] = {{1, 8, true},     {31, 248, true},  {32, 255, true}, {150, 255, true},
                {151, 247, true}, {182, 0, false}, {250, 0, false}};
    int step = 0;
    for (const auto& row : rows) {
        // The count runs on from row to row, so the rows must be in rising order of step.
        while (step < row.step) {
            state->step_character_card();
            ++step;
        }
        SCOPED_TRACE(step);
        EXPECT_EQ(row.alpha, state->card_alpha);
        EXPECT_NEAR(y_at(row.alpha), state->card->y, 1e-6f);
        EXPECT_EQ(row.visible, state->card->visible);
    }
}

TEST_F(c_application_state_game_party, the_helpers_place_entities_show_the_objective_and_lock_doors)
{
    enter_party({"Brask"});
    const uint32_t entities = state->scene.entities.entities.count();
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, state->add_entity_at(context(), mm_string("no_such_place")));
    testing::internal::GetCapturedStdout();
    // The failed call must not leave a half-made entity in the scene.
    EXPECT_EQ(entities, state->scene.entities.entities.count());

    mm_transform key;
    ASSERT_TRUE(state->scene.positions.find(mm_string("key01"), key));
    c_scene_entity_object* entity = state->add_entity_at(context(), mm_string("key01"));
    ASSERT_NE(nullptr, entity);
    EXPECT_STREQ("key01", entity->name.data());
    // The entity stands 2 units below its marker, and its name is the marker's.
    EXPECT_EQ(key.position.y - 2.0f, entity->position.y);
    ASSERT_NE(nullptr, entity->element);
    EXPECT_EQ(entity->position.x, entity->element->transform.position.x);

    state->show_objective(context(), {4.0f, 1.0f, 0.0f}, mm_string("LOC_GOAL"));
    EXPECT_TRUE(state->objective->active);
    EXPECT_EQ(4.0f, state->objective->goal.x);

    c_scene_door_object* door = state->scene.doors.find(mm_string("door_a"));
    // The door has to start unlocked, or finding it locked afterwards would prove nothing.
    ASSERT_FALSE(door->is_locked);
    state->lock_door(context(), mm_string("door_a"));
    EXPECT_TRUE(door->is_locked);
    testing::internal::CaptureStdout();
    state->lock_door(context(), mm_string("door_z"));
    // An unknown door only has to print something; the exact words are not fixed here.
    EXPECT_NE("", testing::internal::GetCapturedStdout());
}
