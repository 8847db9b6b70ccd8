// Every chapter's in-world buttons, at each checkpoint's start, clicked as a
// player clicks them: at the centre of the button's drawn disc and on its
// rim where it comes nearest another drawn button or cover spot, through
// the game's own mouse input, by the member the button is offered to, standing
// on the floor farthest (by walk) from the button's point from which its bar
// shows. Talk buttons over figures who stand and over figures who walk are
// among them. The first click must post that button's own order (no other
// marker's, no walk on the ground) and the game must take it up.
//
// Each checkpoint is entered once for all its buttons: an order taken up is
// called off before it is performed, so that each press finds the
// checkpoint as it began. Take-downs and shots act on guards who see the
// party and the crane's arrows are held: the walkthroughs press those. Of
// two figures' buttons drawn almost on one spot, the one on top is clicked
// at its centre and on its rim toward the other, the one under it on the
// rim that shows. After each press the party goes back to where it stood
// as the checkpoint began.
#include "engine/ui/mm_ui_element_graphic.h"
#include "game/play/c_scene_ui_action.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_status.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "tests/game/chapters/c_chapter_button_places_fixture.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using places = c_chapter_button_places;

// Steps after entering, before anything is tried.
const int SETTLE_STEPS = 10;
// The longest title card, held black under chapter 1's prologue, is gone
// within this.
const int TITLE_WAIT_TICKS = 4000;
// Talks and title cards that follow each other on entering.
const int QUIET_ROUNDS = 4;
// Steps with no card or fade showing before the world counts as quiet.
const int QUIET_TICKS = 120;
// A bar fades in over 32 steps.
const int BAR_SHOW_STEPS = 40;
// A button is drawn half a unit above its place in the bar, a disc of this
// radius about its centre.
const float BUTTON_RAISE = 0.5f;
const float DISC_RADIUS = 0.4f;
// Another figure's button drawn closer than this to a button's point
// covers most of it: a click on the rim toward it would land on that one.
// Farther off, the button nearer the pointer takes the click.
const float OVERLAP = 0.3f;
// A member put on a spot stays there when he is this near it after.
const float STAYS_SQ = 0.04f;

bool is_door_order(int type)
{
    return type == c_scene_ui_action::OPEN_DOOR || type == c_scene_ui_action::UNLOCK_DOOR ||
           type == c_scene_ui_action::PICK_LOCK || type == c_scene_ui_action::PEAK_DOOR;
}

bool sends_its_member(int type)
{
    switch (type) {
    case c_scene_ui_action::CHAT:
    case c_scene_ui_action::ADD_KEY:
    case c_scene_ui_action::CALL_LIFT:
    case c_scene_ui_action::TRIGGER:
    case c_scene_ui_action::COLLECT_COIN:
        return true;
    default:
        return is_door_order(type);
    }
}

// One button of a bar, with what its press posts.
struct button_row {
    c_scene_ui_element_multibox* box;
    c_scene_ui_button* button;
    std::string what;
};

class c_chapter_buttons : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    void enter_checkpoint(int32_t checkpoint)
    {
        enter_at(make_chapter(GetParam()), GetParam(), checkpoint);
        step(SETTLE_STEPS);
        // A talk the checkpoint resumes with ends as a player ends it; a
        // fade to black, a talk or the title card may follow. While the
        // card shows, a click presses nothing in the world.
        int quiet = 0;
        for (int i = 0; i < QUIET_ROUNDS; ++i) {
            wait_for([&]() {
                const bool still = !state->title_showing && !state->title_backdrop->visible;
                quiet = still ? quiet + 1 : 0;
                return state->dialogue_active || quiet > QUIET_TICKS;
            }, TITLE_WAIT_TICKS, "the title card to end");
            if (!state->dialogue_active)
                break;
            finish_dialogue();
        }
        // No talk or tutorial from a trigger on the way.
        for (auto* n = state->scene.positions.triggers.head(); n; n = n->next) {
            n->payload->centre = {0.0f, -1000.0f, 0.0f};
            n->payload->radius_sq = 0.0f;
        }
        state->input_locked = false;
    }

    // Whether the box still holds the button: a press may take buttons off.
    static bool offers(const c_scene_ui_element_multibox* box, const c_scene_ui_button* button)
    {
        for (auto* n = box->button_bar.buttons.head(); n; n = n->next)
            if (n->payload == button)
                return true;
        return false;
    }

    // How a button of another shown bar lies over the button drawn at
    // drawn (figures standing together): none closer than OVERLAP, or one
    // drawn over it (its bar later in the layer), or one it is drawn over.
    enum overlap { APART, UNDER, ON_TOP };
    overlap overlapped(const c_scene_ui_element_multibox* box, const mm_vec3& drawn, mm_vec3* other_drawn) const
    {
        bool after_box = false;
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next) {
            auto* other = dynamic_cast<c_scene_ui_element_multibox*>(e->payload);
            after_box = after_box || other == box;
            if (!other || other == box || other->button_bar.box.alpha != 255)
                continue;
            int i = 0;
            for (auto* n = other->button_bar.buttons.head(); n; n = n->next) {
                if (!n->payload->is_available)
                    continue;
                mm_vec3 p = other->button_bar.button_position(i++);
                p.y += BUTTON_RAISE;
                const mm_vec3 d = p - drawn;
                if (d.x * d.x + d.y * d.y < OVERLAP * OVERLAP) {
                    *other_drawn = p;
                    return after_box ? UNDER : ON_TOP;
                }
            }
        }
        return APART;
    }

    // Whether the layer still holds the box.
    bool holds(const c_scene_ui_element_multibox* box) const
    {
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next)
            if (e->payload == box)
                return true;
        return false;
    }

    // What a button's press posts, in a list of the test's own.
    c_scene_ui_action posted_by(c_scene_ui_button* button)
    {
        mm_owning_list<c_scene_ui_action> scratch;
        button->activate(context(), scratch);
        c_scene_ui_action copy;
        copy.type = -1;
        if (scratch.count())
            copy = *scratch.head()->payload;
        scratch.delete_all();
        return copy;
    }

    std::vector<button_row> rows()
    {
        std::vector<button_row> out;
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next) {
            auto* box = dynamic_cast<c_scene_ui_element_multibox*>(e->payload);
            if (!box || box->button_bar.is_suppressed)
                continue;
            for (auto* n = box->button_bar.buttons.head(); n; n = n->next) {
                const c_scene_ui_action a = posted_by(n->payload);
                if (!sends_its_member(a.type))
                    continue;
                std::string what = "a button of type " + std::to_string(a.type) + " at " + places::where(a.position);
                if (a.character)
                    what += std::string(" on ") + a.character->name.data();
                out.push_back({box, n->payload, what});
            }
        }
        return out;
    }

    c_scene_character_object* performer_for(const c_scene_ui_button* button) const
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (!button->is_bound || n->payload->type == button->character_type)
                return n->payload;
        return nullptr;
    }

    // The floor nodes a walk of places::WALK_REACH leads from the button's point
    // to, from which its bar shows, the farthest first.
    std::vector<const c_scene_path_node*> spots(const mm_vec3& point, const mm_vec3& bar) const
    {
        std::vector<std::pair<float, const c_scene_path_node*>> found;
        if (const c_scene_path_node* end = places::node_nearest(state->scene, point))
            for (const auto& walked : places::walkable_from(end, places::WALK_REACH))
                if (places::stands_on_floor(walked.first) && places::bar_shows_from(bar, walked.first->position))
                    found.push_back({walked.second, walked.first});
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<const c_scene_path_node*> out;
        for (const auto& f : found)
            out.push_back(f.second);
        return out;
    }

    // The member put on the farthest of the spots where he stays (a lift's
    // cabin elsewhere leaves none under a spot on its floor), the camera
    // over him; null when there is none.
    const c_scene_path_node* stand(c_scene_character_object* member, const mm_vec3& point, const mm_vec3& bar)
    {
        for (const c_scene_path_node* from : spots(point, bar)) {
            state->place_character(member, from->position);
            member->cancel_action();
            state->camera.position.x = member->position.x;
            state->camera.position.y = member->position.y + places::CAMERA_RAISE;
            tick(2);
            const mm_vec3 d = member->position - from->position;
            if (d.x * d.x + d.y * d.y < STAYS_SQ)
                return from;
        }
        return nullptr;
    }

    // What a click near a button's rim might take instead: the drawn
    // centre of every other button shown and of every cover spot drawn.
    struct drawn_mark {
        mm_vec3 centre;
        bool is_cover;
    };
    std::vector<drawn_mark> others_drawn(const c_scene_ui_button* button) const
    {
        std::vector<drawn_mark> out;
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next) {
            if (auto* cover = dynamic_cast<c_scene_ui_element_button_cover*>(e->payload)) {
                if (cover->alpha > 0)
                    out.push_back({cover->transform.position, true});
                continue;
            }
            auto* other = dynamic_cast<c_scene_ui_element_multibox*>(e->payload);
            if (!other || other->button_bar.box.alpha != 255)
                continue;
            int i = 0;
            for (auto* n = other->button_bar.buttons.head(); n; n = n->next) {
                if (!n->payload->is_available)
                    continue;
                mm_vec3 p = other->button_bar.button_position(i++);
                p.y += BUTTON_RAISE;
                if (n->payload != button)
                    out.push_back({p, false});
            }
        }
        return out;
    }

    // The pixel of the button's drawn disc, centred at drawn, a pixel in
    // from its rim where it comes nearest on screen to any other drawn
    // mark; false when there is none.
    bool rim_toward_others(const c_scene_ui_button* button, const mm_vec3& drawn, int* x, int* y,
                           std::string* toward) const
    {
        int cx = 0;
        int cy = 0;
        int rx = 0;
        int ry = 0;
        if (!pixel_of(drawn, &cx, &cy) || !pixel_of({drawn.x + DISC_RADIUS, drawn.y, drawn.z}, &rx, &ry))
            return false;
        const float radius = std::hypot(float(rx - cx), float(ry - cy)) - 1.0f;
        float best = 0.0f;
        for (const drawn_mark& m : others_drawn(button)) {
            int ox = 0;
            int oy = 0;
            if (!pixel_of(m.centre, &ox, &oy))
                continue;
            const float off = std::hypot(float(ox - cx), float(oy - cy));
            if (off < 1.0f || (best > 0.0f && off >= best))
                continue;
            best = off;
            *x = int(std::lround(float(cx) + float(ox - cx) * radius / off));
            *y = int(std::lround(float(cy) + float(oy - cy) * radius / off));
            *toward = (m.is_cover ? "toward the cover spot at " : "toward the button at ") + places::where(m.centre);
        }
        return best > 0.0f;
    }

    // The pixel a pixel in from the rim of the disc drawn at drawn, on the
    // side away from the point other; false behind the camera.
    bool rim_away_from(const mm_vec3& drawn, const mm_vec3& other, int* x, int* y) const
    {
        int cx = 0;
        int cy = 0;
        int rx = 0;
        int ry = 0;
        int ox = 0;
        int oy = 0;
        if (!pixel_of(drawn, &cx, &cy) || !pixel_of({drawn.x + DISC_RADIUS, drawn.y, drawn.z}, &rx, &ry) ||
            !pixel_of(other, &ox, &oy))
            return false;
        const float radius = std::hypot(float(rx - cx), float(ry - cy)) - 1.0f;
        const float off = std::hypot(float(ox - cx), float(oy - cy));
        const float ux = off >= 1.0f ? float(cx - ox) / off : 1.0f;
        const float uy = off >= 1.0f ? float(cy - oy) / off : 0.0f;
        *x = int(std::lround(float(cx) + ux * radius));
        *y = int(std::lround(float(cy) + uy * radius));
        return true;
    }

    // Empty when each click pressed the row's button and its order was
    // taken up; else what went wrong. The member stands once for both
    // clicks, on the button's rim nearest another drawn button or cover
    // spot and at its centre: the rim first, as a talk its click starts
    // may take the button away.
    std::string press(const button_row& row)
    {
        if (!holds(row.box) || !offers(row.box, row.button))
            return "";
        c_scene_ui_element_multibox* box = row.box;
        c_scene_ui_button* button = row.button;
        c_scene_character_object* member = performer_for(button);
        // Offered to no one in the party here: it never shows.
        if (!member)
            return "";
        const c_scene_ui_action expected = posted_by(button);
        // Where a player stands who sees the bar: the camera follows him
        // there, as it does when he walks.
        state->current_character = member;
        const c_scene_path_node* from = stand(member, expected.position, box->button_bar.transform.position);
        // A title card a place shows on arriving there is waited out.
        if (from && state->title_showing) {
            wait_for([this]() { return !state->title_showing; }, TITLE_WAIT_TICKS, "the title card to end");
            from = stand(member, expected.position, box->button_bar.transform.position);
        }
        if (!from) {
            std::printf("%s: left out, %s stays on no floor spot it shows from\n", row.what.c_str(),
                        member->name.data());
            return "";
        }
        const std::string spot = " (" + std::string(member->name.data()) + " from " + places::where(from->position);
        c_scene_ui_element_button_bar& bar = box->button_bar;
        for (bool at_rim : {true, false}) {
            if (!holds(box) || !offers(box, button))
                return "";
            for (int i = 0; i < BAR_SHOW_STEPS && !(bar.box.alpha == 255 && button->is_available); ++i)
                tick();
            if (bar.box.alpha != 255 || !button->is_available)
                return "the bar does not show" + spot + ")";
            int index = 0;
            for (auto* n = bar.buttons.head(); n && n->payload != button; n = n->next)
                index += n->payload->is_available ? 1 : 0;
            mm_vec3 drawn = bar.button_position(index);
            drawn.y += BUTTON_RAISE;
            int x = 0;
            int y = 0;
            if (!pixel_of(drawn, &x, &y))
                return "the button is behind the camera" + spot + ")";
            // Of two buttons drawn almost on one spot, the one on top is
            // clicked anywhere on it, and the one under it on the rim that
            // shows, away from the other.
            mm_vec3 other = drawn;
            const overlap lies = overlapped(box, drawn, &other);
            if (lies == UNDER && !at_rim) {
                std::printf("%s: pressed on the rim that shows only, under another figure's button\n",
                            row.what.c_str());
                continue;
            }
            std::string toward;
            if (lies == UNDER) {
                if (!rim_away_from(drawn, other, &x, &y))
                    return "the button is behind the camera" + spot + ")";
                toward = "away from the button drawn over it at " + places::where(other);
            } else if (at_rim && !rim_toward_others(button, drawn, &x, &y, &toward)) {
                continue;
            }
            const std::string where =
                spot + (at_rim ? ", clicked on its rim " + toward + ")" : ", clicked at its centre)");
            click(x, y);
            const c_scene_ui_action* posted =
                state->scene_ui.actions.count() ? state->scene_ui.actions.head()->payload : nullptr;
            if (!posted)
                return "the click posted no order" + where;
            if (posted->type != expected.type || posted->character != expected.character ||
                posted->door != expected.door || posted->dialogue != expected.dialogue)
                return "the click posted an order of type " + std::to_string(posted->type) + where;
            tick();
            // Taken up: the pending order, performed at once where the
            // member stands within its reach.
            const bool taken_up = state->pending_action == posted && state->scene_ui.actions.count() == 0;
            // Called off before it is performed.
            state->pending_active = false;
            member->cancel_action();
            const bool talked = state->dialogue_active;
            if (talked)
                finish_dialogue();
            if (!taken_up)
                return "the order was not taken up" + where;
            // A talk played has moved the checkpoint on (its end may send
            // guards out, say): the centre is pressed as it began or not.
            if (talked && at_rim) {
                std::printf("%s: pressed on its rim only, where its talk played\n", row.what.c_str());
                break;
            }
        }
        return "";
    }
};

} // namespace

TEST_P(c_chapter_buttons, at_every_checkpoint_each_button_clicked_where_drawn_is_taken_up_on_its_first_click)
{
    if (!window)
        GTEST_SKIP() << "no display";
    int pressed = 0;
    for (int32_t checkpoint = 0; checkpoint <= last_checkpoint(GetParam()); ++checkpoint) {
        SCOPED_TRACE(testing::Message() << "checkpoint " << checkpoint);
        enter_checkpoint(checkpoint);
        // Where the party stood as the checkpoint began: each member put by
        // a press goes back there after it, out of the way of the guards
        // whose sight the press may have put him in.
        std::vector<std::pair<c_scene_character_object*, mm_vec3>> began;
        for (auto* n = state->party.head(); n; n = n->next)
            began.push_back({n->payload, n->payload->position});
        for (const button_row& row : rows()) {
            EXPECT_EQ("", press(row)) << row.what;
            for (const auto& member : began)
                if (!member.first->dead) {
                    state->place_character(member.first, member.second);
                    member.first->cancel_action();
                }
            ++pressed;
        }
        leave();
    }
    EXPECT_GT(pressed, 0) << "no button was pressed";
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_buttons, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
