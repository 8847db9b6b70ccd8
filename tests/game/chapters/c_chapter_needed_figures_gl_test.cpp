// The figures each chapter cannot go on without: marked so that no guard's
// shot takes them, and so that losing one all the same fails the chapter
// instead of leaving it with no way on.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_object.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each chapter's party and the people its talks and scenes wait for.
const char* const NEEDED_FIGURES[][6] = {
    {"brask", "tunnick"},
    {"brask", "tobel", "lirenne"},
    {"brask", "tobel", "lirenne", "bellhop", "kovrin"},
    {"brask", "lirenne", "kovrin", "vimsel"},
    {"lirenne", "tobel", "oszlan"},
    {"lirenne", "fennick"},
    {"brask", "lirenne", "oszlan"},
};
static_assert(sizeof(NEEDED_FIGURES) / sizeof(NEEDED_FIGURES[0]) == c_chapter_driver_test::CHAPTER_COUNT,
              "a row for every chapter");

} // namespace

class c_chapter_needed_figures_test : public c_chapter_driver_test {};

TEST_F(c_chapter_needed_figures_test, each_chapter_marks_its_needed_figures_and_fails_when_one_falls)
{
    for (int32_t level = 1; level <= CHAPTER_COUNT; ++level) {
        SCOPED_TRACE(testing::Message() << "chapter " << level);
        c_application_state_game* chapter = make_chapter(level);
        enter_at(chapter, level, 0);
        std::set<std::string> listed;
        for (const char* name : NEEDED_FIGURES[level - 1])
            if (name)
                listed.insert(name);
        std::set<std::string> marked;
        for (auto* n = chapter->scene.characters.objects.head(); n; n = n->next)
            if (n->payload->needed)
                marked.insert(n->payload->name.data());
        EXPECT_EQ(listed, marked);

        // Each in turn is lost outside the party's reach; the chapter fails.
        for (const std::string& name : listed) {
            SCOPED_TRACE(name);
            c_scene_character_object* figure = chapter->scene.characters.find(mm_string(name.c_str()), false);
            ASSERT_NE(figure, nullptr);
            const bool playable = figure->playable;
            figure->playable = false;
            figure->dead = true;
            step();
            EXPECT_TRUE(chapter->failed);
            figure->dead = false;
            figure->playable = playable;
            chapter->failed = false;
            chapter->fail_ticks = 0;
        }
    }
}
