// Who speaks with which face, over every chapter's dialogue script: each
// speaker keeps one portrait through the script, a speaker with a portrait
// of their own speaks with it, and a character of the level who speaks and
// has a character card shows on the card the portrait it speaks with (the
// card and the figure come from the character's type).
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/records/c_dialogue_script.h"
#include "game/world/characters/c_scene_character_object.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// The portraits of the set that belong to someone, by their name's key.
const std::map<std::string, int32_t> OWN_PORTRAITS = {
    {"LOC_CHARACTER_NAME_BRASK", 0},  {"LOC_CHARACTER_NAME_LIRENNE", 1}, {"LOC_CH1_NAME_BARTENDER", 2},
    {"LOC_CHARACTER_NAME_TUNNICK", 3}, {"LOC_CHARACTER_NAME_KOVRIN", 4}, {"LOC_CHARACTER_NAME_TOBEL", 5},
    {"LOC_CHARACTER_NAME_BELLHOP", 6}, {"LOC_CHARACTER_NAME_VIMSEL", 8}, {"LOC_CHARACTER_NAME_BRUNETH", 9},
    {"LOC_CHARACTER_NAME_OSZLAN", 11},
};

const char* const SCRIPTS[c_chapter_driver_test::CHAPTER_COUNT] = {
    "script/ch1.xml", "script/ch2.xml", "script/ch3.xml", "script/ch4.xml",
    "script/ch5.xml", "script/ch6.xml", "script/ch7.xml",
};

// The key of a level character's name: "fennick" speaks as
// "LOC_CHARACTER_NAME_FENNICK".
std::string name_key(const mm_string& name)
{
    std::string key = "LOC_CHARACTER_NAME_";
    for (const char* c = name.data(); *c; ++c)
        key += char(std::toupper(static_cast<unsigned char>(*c)));
    return key;
}

class c_chapter_portraits_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // The portrait the card shows for character as the only member of the
    // party, or -1 when its type has no card (the card is left as it was).
    int32_t card_portrait_of(c_scene_character_object* character)
    {
        state->party.remove_all();
        state->party.add(character);
        state->current_character = character;
        state->card_portrait->quad.material = nullptr;
        state->next_party_member(context(), &app_data, false);
        for (int32_t p = 0; p < int32_t(c_scene_ui_resources::PORTRAIT_COUNT); ++p)
            if (state->card_portrait->quad.material ==
                state->scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + p))
                return p;
        return -1;
    }
};

} // namespace

TEST_F(c_chapter_portraits_test, each_speaker_keeps_one_portrait_their_own_or_their_cards)
{
    for (int32_t level = 1; level <= CHAPTER_COUNT; ++level) {
        SCOPED_TRACE("chapter " + std::to_string(level));
        enter_at(make_chapter(level), level, 0);
        c_dialogue_script script;
        script.load(context(), mm_string(SCRIPTS[level - 1]));
        ASSERT_GT(script.sequences.count(), 0u);

        std::map<std::string, std::set<int32_t>> portraits; // by speaker
        for (uint32_t s = 0; s < script.sequences.count(); ++s)
            for (uint32_t i = 0; i < script.sequences[s].messages.count(); ++i) {
                const c_dialogue_line& line = script.sequences[s].messages[i];
                if (std::string(line.character_name.data()) != "narrator")
                    portraits[line.character_name.data()].insert(line.portrait);
            }
        ASSERT_FALSE(portraits.empty());

        std::map<std::string, c_scene_character_object*> cast; // by name key
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next)
            cast[name_key(n->payload->name)] = n->payload;

        for (const auto& speaker : portraits) {
            SCOPED_TRACE(speaker.first);
            ASSERT_EQ(1u, speaker.second.size()) << "one portrait for all of a speaker's lines";
            const int32_t spoken = *speaker.second.begin();
            const auto own = OWN_PORTRAITS.find(speaker.first);
            if (own != OWN_PORTRAITS.end()) {
                EXPECT_EQ(own->second, spoken) << "the speaker's own portrait";
            }
            const auto member = cast.find(speaker.first);
            const int32_t card = member == cast.end() ? -1 : card_portrait_of(member->second);
            if (card >= 0) {
                EXPECT_EQ(card, spoken) << "the portrait of the speaker's card";
            }
            EXPECT_TRUE(own != OWN_PORTRAITS.end() || card >= 0)
                << "a speaker without a portrait of their own speaks with their card's";
        }
    }
}
