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
// The areas are the ones the game lays its markers out by: each part's box
// at its anchor, the objective's arrow and label as the camera sees them,
// and what a marker marks. Only an overlap that shows on screen counts;
// each is printed with the chapter, the checkpoint, the two parts and their
// window rectangles.
#include "engine/ui/mm_ui_element_graphic.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_rect.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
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

// What a marker's part is to the rule: a button bar and words must stay
// uncovered, and so must what a marker marks; an icon and the objective's
// arrow only have to stay off those.
enum part_kind { BUTTONS, WORDS, ICON, PIN, MARKED };

struct part {
    std::string what;
    part_kind kind;
    const void* owner;
    c_scene_ui_rect area;
};

// A window rectangle, rows from the top.
struct pixels {
    int left, top, right, bottom;
};

std::string text_of(const pixels& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "[%d..%d x %d..%d]", p.left, p.right, p.top, p.bottom);
    return text;
}

std::string where(const mm_vec3& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
    return text;
}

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

    // The name of what a multibox marks: its figure, its door, or where it
    // stands.
    std::string owner_name(const c_scene_ui_element_multibox* box) const
    {
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next)
            if (n->payload->overhead_element == box)
                return n->payload->name.data();
        for (uint32_t i = 0; i < state->scene.doors.doors.count(); ++i)
            if (state->scene.doors.doors[i]->ui_element == box)
                return std::string("door ") + state->scene.doors.doors[i]->name.data();
        return "the marker at " + where(box->transform.position);
    }

    std::vector<part> shown_parts() const
    {
        std::vector<part> out;
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next) {
            const auto* box = dynamic_cast<const c_scene_ui_element_multibox*>(e->payload);
            if (!box)
                continue;
            const std::string name = owner_name(box);
            if (box->emoticon.box.alpha > 0)
                out.push_back({name + "'s icon", ICON, box, box->emoticon.box.area(box->emoticon.transform.position)});
            if (box->button_bar.box.alpha > 0 && box->button_bar.available_count > 0)
                out.push_back({name + "'s buttons", BUTTONS, box,
                               box->button_bar.box.area(box->button_bar.transform.position)});
            if (box->status.box.alpha > 0)
                out.push_back({name + "'s words", WORDS, box, box->status.box.area(box->status.transform.position)});
            if (box->is_marking)
                out.push_back({"what " + name + " marks", MARKED, box, box->marked});
        }
        const c_ui_element_objective* pin = state->objective;
        if (pin && pin->active) {
            out.push_back({"the objective's arrow", PIN, pin, pin->arrow_area(state->camera)});
            if (pin->label.width > 0.001f)
                out.push_back({"the objective's label", WORDS, pin, pin->label_area(state->camera)});
            if (pin->is_marking)
                out.push_back({"what the objective marks", MARKED, pin, pin->marked});
        }
        return out;
    }

    // Whether a, drawn where it is, covers b against the rule: b is a
    // button bar (any but itself), another marker's words, or what any
    // marker marks.
    static bool breaks_rule(const part& a, const part& b)
    {
        if (a.kind == MARKED)
            return false;
        switch (b.kind) {
        case BUTTONS:
            return true;
        case WORDS:
            return a.owner != b.owner;
        case MARKED:
            return true;
        default:
            return false;
        }
    }

    pixels on_window(const c_scene_ui_rect& r) const
    {
        pixels p = {0, 0, 0, 0};
        pixel_of({r.left, r.top, r.z}, &p.left, &p.top);
        pixel_of({r.right, r.bottom, r.z}, &p.right, &p.bottom);
        return p;
    }

    // Whether the two rectangles share pixels inside the window.
    bool overlap_shows(const pixels& a, const pixels& b)
    {
        const int left = std::max({a.left, b.left, 0});
        const int right = std::min({a.right, b.right, int(context()->window_width)});
        const int top = std::max({a.top, b.top, 0});
        const int bottom = std::min({a.bottom, b.bottom, int(context()->window_height)});
        return left < right && top < bottom;
    }

    // The window row of the floor's edge over a figure, as the camera sees
    // it at the given depth: the lower of the underside over the point and
    // its near edge.
    int floor_edge_row(const mm_vec3& ceiling, const mm_vec3& under) const
    {
        int x = 0;
        int over_point = 0;
        int near_edge = 0;
        pixel_of({under.x, ceiling.y, under.z}, &x, &over_point);
        pixel_of(ceiling, &x, &near_edge);
        return std::max(over_point, near_edge);
    }

    // Every break of the rule now, one line each.
    std::vector<std::string> violations(const std::string& when)
    {
        std::vector<std::string> out;
        const std::vector<part> parts = shown_parts();
        const mm_vec3& eye = state->camera.position;
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = 0; j < parts.size(); ++j) {
                const part& a = parts[i];
                const part& b = parts[j];
                // A pair each must keep clear of is told once.
                const bool told = j < i && breaks_rule(b, a);
                if (i == j || told || !breaks_rule(a, b) || !a.area.meets(b.area, eye))
                    continue;
                const pixels pa = on_window(a.area);
                const pixels pb = on_window(b.area);
                if (overlap_shows(pa, pb))
                    out.push_back(when + ": " + a.what + " " + text_of(pa) + " covers " + b.what + " " + text_of(pb));
            }
        // A figure under a floor is seen under the floor's edge.
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next) {
            const c_scene_ui_element_multibox* box = n->payload->overhead_element;
            if (!box || box->ceiling.y == FLT_MAX)
                continue;
            for (const part& p : parts) {
                if (p.owner != box || p.kind == MARKED)
                    continue;
                ++under_floor;
                const pixels pp = on_window(p.area);
                const int edge = floor_edge_row(box->ceiling, {p.area.left, p.area.top, p.area.z});
                if (pp.top < edge)
                    out.push_back(when + ": " + p.what + " " + text_of(pp) + " rises over the floor's edge at row " +
                                  std::to_string(edge) + " over " + n->payload->name.data());
            }
        }
        const c_ui_element_objective* pin = state->objective;
        if (pin && pin->active && pin->goal_on_screen && pin->ceiling.y != FLT_MAX) {
            const int edge = floor_edge_row(pin->ceiling, pin->goal);
            for (const part& p : parts) {
                if (p.owner != pin || p.kind == MARKED)
                    continue;
                ++under_floor;
                const pixels pp = on_window(p.area);
                if (pp.top < edge)
                    out.push_back(when + ": " + p.what + " " + text_of(pp) + " rises over the floor's edge at row " +
                                  std::to_string(edge) + " over the goal " + where(pin->goal));
            }
        }
        return out;
    }

    // Parts of markers under a floor seen so far.
    int under_floor = 0;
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
                under_floor);
    EXPECT_TRUE(found.empty()) << found.size() << " markers cover what must stay visible (listed above)";
    EXPECT_GT(looked, 0) << "no checkpoint came to rest";
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_markers, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
