// Every chapter's in-world markers, at each checkpoint's start once the
// talks, fades and title card are over and the party stands at rest, and
// again after a switch to each other member (a switch shows the member's
// name tag and moves the camera, the objective's box with it), and with a
// refusal's words over the member chosen last: no marker
// covers a shown button, another marker's words, or what a marker marks,
// and the markers of a figure under a floor stand where that figure is
// seen, under the floor's edge.
//
// Only the game's updates run, no frame: the layout is the update's. A
// title card's time is skipped and talks are ended through the dialogue
// panel's events.
//
// The rule is c_chapter_marker_check's; each break is printed with the
// chapter, the checkpoint, the two parts and their window rectangles.
#include "engine/ui/mm_ui_element_graphic.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "tests/game/chapters/c_chapter_marker_check_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Steps after entering, before anything is looked at.
const int SETTLE_STEPS = 10;
// A title card's step count past the end of its longest fade.
const int TITLE_SKIP_TO = 1000;
// Steps with no card or fade showing before the world counts as quiet.
const int QUIET_TICKS = 120;
// The talks, fades and walks that follow entering are over within this.
const int SETTLE_BUDGET = 6000;
// A name tag shown by a switch fades in over 32 steps; the camera has come
// over the new member by then.
const int SWITCH_STEPS = 40;
// The refusal with the longest words.
const char* const REFUSAL_KEY = "LOC_INSTRUCTION_GAME_CANNOT_PEAK_DOOR";

class c_chapter_markers : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    // Enters the checkpoint and waits, as a player does, until no talk,
    // fade or title card is left and the party stands still; false when
    // that does not come within the budget. Talks are ended as the
    // dialogue panel ends them. Only updates run: the layout is the
    // update's, and no frame is needed for it.
    bool enter_checkpoint(int32_t checkpoint)
    {
        enter_at(make_chapter(GetParam()), GetParam(), checkpoint);
        step(SETTLE_STEPS);
        int quiet = 0;
        for (int i = 0; i < SETTLE_BUDGET; ++i) {
            if (state->dialogue_active) {
                const int event = state->reply_count > 0 ? c_application_state_game::EVENT_REPLY_1
                                                         : c_application_state_game::EVENT_NEXT_LINE;
                state->on_ui_event(context(), &app_data, event);
                step();
                quiet = 0;
                continue;
            }
            // The card's own time is skipped: the world waits for it.
            if (state->title_showing && state->title_ticks < TITLE_SKIP_TO)
                state->title_ticks = TITLE_SKIP_TO;
            const bool still = !state->title_showing && !state->title_backdrop->visible;
            quiet = still ? quiet + 1 : 0;
            if (quiet > QUIET_TICKS && at_rest()) {
                // No talk or tutorial from a trigger while the party
                // stands or switches.
                for (auto* n = state->scene.positions.triggers.head(); n; n = n->next) {
                    n->payload->centre = {0.0f, -1000.0f, 0.0f};
                    n->payload->radius_sq = 0.0f;
                }
                return true;
            }
            step();
        }
        return false;
    }

    // The cycle button until the named member is current.
    bool choose_member(const std::string& name)
    {
        for (int i = 0; i < c_chapter_driver_test::CHAPTER_COUNT; ++i) {
            if (state->current_character && name == state->current_character->name.data())
                return true;
            state->on_ui_event(context(), &app_data, c_application_state_game::EVENT_NEXT_CHARACTER);
            step();
        }
        return false;
    }

    bool at_rest() const
    {
        if (state->dialogue_active)
            return false;
        for (auto* n = state->party.head(); n; n = n->next) {
            const int32_t action = n->payload->action;
            if (action == C_SCENE_CHARACTER_ACTION_WALK_TO || action == C_SCENE_CHARACTER_ACTION_RUN_TO)
                return false;
        }
        return true;
    }

    // Every break of the rule now, one line each.
    std::vector<std::string> violations(const std::string& when)
    {
        return check.violations(*state, when);
    }

    c_chapter_marker_check check{[this](const mm_vec3& point, int* x, int* y) { return pixel_of(point, x, y); },
                                 int(WINDOW_WIDTH), int(WINDOW_HEIGHT)};
};

} // namespace

TEST_P(c_chapter_markers, at_every_checkpoint_and_after_each_switch_no_marker_covers_what_must_stay_visible)
{
    if (!window)
        GTEST_SKIP() << "no display";
    const int32_t chapter = GetParam();
    std::vector<std::string> found;
    int looked = 0;
    for (int32_t checkpoint = 0; checkpoint <= last_checkpoint(chapter); ++checkpoint) {
        SCOPED_TRACE(testing::Message() << "checkpoint " << checkpoint);
        const std::string at = "chapter " + std::to_string(chapter) + ", checkpoint " + std::to_string(checkpoint);
        if (!enter_checkpoint(checkpoint)) {
            ADD_FAILURE() << at << ": the party does not come to rest";
            leave();
            continue;
        }
        for (const std::string& v : violations(at))
            found.push_back(v);
        ++looked;
        // Round the party, back to the first chosen, whose tag shows then.
        std::vector<std::string> members;
        for (auto* n = state->party.head(); n; n = n->next)
            if (n->payload != state->current_character)
                members.push_back(n->payload->name.data());
        if (!members.empty() && state->current_character)
            members.push_back(state->current_character->name.data());
        for (const std::string& name : members) {
            if (!choose_member(name)) {
                ADD_FAILURE() << "no party member " << name;
                continue;
            }
            step(SWITCH_STEPS);
            for (const std::string& v : violations(at + ", " + name + " chosen"))
                found.push_back(v);
            ++looked;
        }
        // A refused order's words over the chosen member, the longest the
        // game gives.
        if (c_scene_character_object* member = state->current_character) {
            member->overhead_element->status.set_text(context(), app_data.local_table.get_text(REFUSAL_KEY));
            step(SWITCH_STEPS);
            for (const std::string& v : violations(at + ", " + member->name.data() + " refused"))
                found.push_back(v);
            ++looked;
        }
        leave();
    }
    for (const std::string& v : found)
        std::printf("%s\n", v.c_str());
    std::printf("chapter %d: %d layouts looked at, %d parts of markers under a floor among them\n", chapter, looked,
                check.under_floor);
    EXPECT_TRUE(found.empty()) << found.size() << " markers cover what must stay visible (listed above)";
    EXPECT_GT(looked, 0) << "no checkpoint came to rest";
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_markers, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
