// The party on the test level: the next member with its card and line,
// members leaving, the card's slide, and the chapter helpers.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A chapter whose party is named by the test before it enters.
class party_chapter : public c_application_state_game {
public:
    explicit party_chapter(std::vector<std::string> members) : m_members(std::move(members)) {}
    void load_level(mm_context* context, c_app_data*) override { scene.load(context, mm_string("tex/scene.xml")); }
    void setup_level(mm_context*, c_app_data*) override
    {
        for (const std::string& name : m_members) {
            c_scene_character_object* member = scene.characters.find(mm_string(name.c_str()), true);
            member->playable = true;
            party.add(member);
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
        if (device.engine)
            device.engine->drop();
        device.engine = fake_sound_engine_create(&sound_log);
        app_data.local_table.load(&context()->file_system, 2);
    }

    void enter_party(std::vector<std::string> members)
    {
        enter(new party_chapter(std::move(members)));
        sound_log.take();
    }

    std::string current() const { return state->current_character->name.data(); }

    int change_lines()
    {
        int lines = 0;
        for (const std::string& call : sound_log.take())
            lines += call.compare(0, 16, "play data/rom/vo") == 0 ? 1 : 0;
        return lines;
    }

    mm_material* portrait(uint32_t index)
    {
        return state->scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + index);
    }

    fake_sound_log sound_log;
};

} // namespace

TEST_F(c_application_state_game_party, the_next_member_after_the_last_is_the_first_and_brings_its_card_and_line)
{
    enter_party({"Brask", "Lirenne", "Tobel"});
    ASSERT_EQ("Tobel", current());
    c_scene_character_object* brask = character("Brask");
    brask->run_selected = true;
    brask->set_torch(context(), &state->scene.lights, true);
    state->next_party_member(context(), &app_data, true);
    EXPECT_EQ("Brask", current());
    EXPECT_EQ(150, state->card_ticks);
    EXPECT_EQ(portrait(0), state->card_portrait->quad.material);
    EXPECT_TRUE(state->toggle_run->on);
    EXPECT_TRUE(state->toggle_torch->on);
    EXPECT_EQ(1, change_lines());

    state->next_party_member(context(), &app_data, false);
    EXPECT_EQ("Lirenne", current());
    EXPECT_EQ(portrait(1), state->card_portrait->quad.material);
    EXPECT_FALSE(state->toggle_run->on);
    EXPECT_EQ(0, change_lines());

    // A member without a card keeps the one before.
    state->party.add(character("bellhop"));
    state->next_party_member(context(), &app_data, false);
    state->next_party_member(context(), &app_data, false);
    EXPECT_EQ("bellhop", current());
    EXPECT_EQ(portrait(5), state->card_portrait->quad.material);

    // A current character outside the party changes nothing.
    state->current_character = character("guard");
    state->card_ticks = 0;
    state->next_party_member(context(), &app_data, true);
    EXPECT_EQ("guard", current());
    EXPECT_EQ(0, state->card_ticks);
}

TEST_F(c_application_state_game_party, a_party_of_one_keeps_its_member_and_still_shows_the_card_and_speaks)
{
    enter_party({"Lirenne"});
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
    EXPECT_EQ((std::vector<std::string>{"Lirenne", "Tobel"}), party_names());
    EXPECT_EQ("Lirenne", current());
    EXPECT_EQ(0, state->card_ticks);

    state->remove_from_party(context(), &app_data, character("Lirenne"), false);
    EXPECT_EQ((std::vector<std::string>{"Tobel"}), party_names());
    EXPECT_EQ("Tobel", current());
    // The card took its first step.
    EXPECT_EQ(149, state->card_ticks);
    EXPECT_EQ(8, state->card_alpha);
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
    state->next_party_member(context(), &app_data, false);
    const struct {
        int step;
        int alpha;
        float y;
    } rows[] = {{1, 8, 1.4f - 0.4f * 8.0f / 255.0f}, {31, 248, 1.4f - 0.4f * 248.0f / 255.0f}, {32, 255, 1.0f},
                {150, 255, 1.0f}, {151, 247, 1.4f - 0.4f * 247.0f / 255.0f}, {182, 0, 1.4f}, {200, 0, 1.4f}};
    int step = 0;
    for (const auto& row : rows) {
        while (step < row.step) {
            state->step_character_card();
            ++step;
        }
        SCOPED_TRACE(step);
        EXPECT_EQ(row.alpha, state->card_alpha);
        EXPECT_NEAR(row.y, state->card->y, 1e-6f);
    }
}

TEST_F(c_application_state_game_party, the_helpers_place_entities_show_the_objective_and_lock_doors)
{
    enter_party({"Brask"});
    const uint32_t entities = state->scene.entities.entities.count();
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, state->add_entity_at(context(), mm_string("no_such_place")));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(entities, state->scene.entities.entities.count());

    mm_transform key;
    ASSERT_TRUE(state->scene.positions.find(mm_string("key01"), key));
    c_scene_entity_object* entity = state->add_entity_at(context(), mm_string("key01"));
    ASSERT_NE(nullptr, entity);
    EXPECT_STREQ("key01", entity->name.data());
    EXPECT_EQ(key.position.y - 2.0f, entity->position.y);
    ASSERT_NE(nullptr, entity->element);
    EXPECT_EQ(entity->position.x, entity->element->transform.position.x);

    state->show_objective(context(), {4.0f, 1.0f, 0.0f}, mm_string("LOC_GOAL"));
    EXPECT_TRUE(state->objective->active);
    EXPECT_EQ(4.0f, state->objective->goal.x);

    c_scene_door_object* door = state->scene.doors.find(mm_string("door_a"));
    ASSERT_FALSE(door->is_locked);
    state->lock_door(context(), mm_string("door_a"));
    EXPECT_TRUE(door->is_locked);
    testing::internal::CaptureStdout();
    state->lock_door(context(), mm_string("door_z"));
    EXPECT_NE("", testing::internal::GetCapturedStdout());
}
