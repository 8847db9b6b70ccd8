// Every chapter's doors and in-world buttons, at each checkpoint's start:
//
// - A closed door the chapter offers the party no way to open (its buttons
//   withheld, or a bar holding no door button) is never passed: each party
//   member is put at one end of the door's link and walks past the other,
//   from both ends.
// - Every door, lock and peek button is carried out from where its walk
//   ends, or its member says why: the current character, put a link away on
//   either side of the door, presses it and the order is carried out (the
//   door's state changes) or a text shows over him, never an order left
//   hanging with no word.
// - Every other button that sends its member somewhere lies within its reach
//   of the path network, where a walk toward it can end.
//
// Position triggers are moved out of every walk's way first, so that no talk
// or tutorial stops the world while the doors are tried.
//
// All three read a checkpoint's start, so each checkpoint is entered once
// for the three, in the order that keeps that start for each: the buttons'
// reach is only read; the walks past shut doors open none (a door that opens
// fails them) and put every member back where he stood; the presses, which
// open and lock doors, come last.
#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/play/c_scene_ui_action.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Steps after entering, before anything is tried.
const int SETTLE_STEPS = 10;
// A walk past a door, a link or two long, ends well within this.
const int WALK_STEPS = 900;
// How far past the door's far end the walk past it aims.
const float PAST_DOOR = 1.5f;
// A button order's walk from a link away and its performing.
const int ORDER_STEPS = 900;
// The title card is over and clicks reach the world from here.
const int INPUT_TICKS = 250;

c_scene_ui_element_button_bar* bar_of(const c_scene_door_object* door)
{
    return door->ui_element ? &static_cast<c_scene_ui_element_multibox*>(door->ui_element)->button_bar : nullptr;
}

bool opens_doors(const c_scene_ui_action& action)
{
    return action.type == c_scene_ui_action::OPEN_DOOR || action.type == c_scene_ui_action::UNLOCK_DOOR ||
           action.type == c_scene_ui_action::PICK_LOCK || action.type == c_scene_ui_action::PEAK_DOOR;
}

// The action a button posts, in a list of the test's own.
c_scene_ui_action* action_of(mm_context* context, c_scene_ui_button* button, mm_owning_list<c_scene_ui_action>* list)
{
    button->activate(context, *list);
    return list->count() ? list->head()->payload : nullptr;
}

// A closed door that the party is offered no button to open.
bool kept_shut(mm_context* context, const c_scene_door_object* door)
{
    if (door->is_open)
        return false;
    const c_scene_ui_element_button_bar* bar = bar_of(door);
    if (!bar)
        return false;
    if (bar->is_suppressed)
        return true;
    if (bar->buttons.count() == 0)
        return false;
    mm_owning_list<c_scene_ui_action> scratch;
    bool door_button = false;
    for (auto* n = bar->buttons.head(); n; n = n->next) {
        c_scene_ui_action* action = action_of(context, n->payload, &scratch);
        door_button = door_button || (action && opens_doors(*action));
        scratch.delete_all();
    }
    return !door_button;
}

float distance_xy(const mm_vec3& a, const mm_vec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The nearest point of any link of the network to point, in x and y.
float network_distance(const c_scene& scene, const mm_vec3& point)
{
    float best = 1e30f;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        const c_scene_path_node* a = scene.paths.nodes[i];
        best = std::min(best, distance_xy(a->position, point));
        for (uint32_t k = 0; k < a->links.count(); ++k) {
            const c_scene_path_node* b = a->links[k]->target;
            const mm_vec3 d = b->position - a->position;
            const float length_sq = d.x * d.x + d.y * d.y;
            if (!(length_sq > 0.0f))
                continue;
            float t = ((point.x - a->position.x) * d.x + (point.y - a->position.y) * d.y) / length_sq;
            t = std::max(0.0f, std::min(1.0f, t));
            best = std::min(best, distance_xy(a->position + d * t, point));
        }
    }
    return best;
}

class c_chapter_doors : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    void enter_checkpoint(int32_t checkpoint)
    {
        enter_at(make_chapter(GetParam()), GetParam(), checkpoint);
        step(SETTLE_STEPS);
        // No talk or tutorial from a trigger on the way.
        for (auto* n = state->scene.positions.triggers.head(); n; n = n->next) {
            n->payload->centre = {0.0f, -1000.0f, 0.0f};
            n->payload->radius_sq = 0.0f;
        }
    }

    std::vector<c_scene_character_object*> members() const
    {
        std::vector<c_scene_character_object*> out;
        for (auto* n = state->party.head(); n; n = n->next)
            out.push_back(n->payload);
        return out;
    }

    // The member walks from beside one end of the door's link past the
    // other; the world runs with the guards still. False when he set foot
    // on the link or the door opened.
    bool walk_past(c_scene_character_object* member, c_scene_door_object* door, const c_scene_path_node* from,
                   const c_scene_path_node* to)
    {
        const c_scene_path_link* there = from->find_link_to(to);
        const c_scene_path_link* back = to->find_link_to(from);
        // A link short of the door: a member put on the door's own node
        // could be given the door's link to stand on. Behind a dead end
        // nobody stands who has not come through the door.
        const c_scene_path_node* start = beside(from, to);
        if (start == from)
            return true;
        state->place_character(member, start->position);
        mm_vec3 past = to->position - from->position;
        past = to->position + past * (PAST_DOOR / std::max(distance_xy(to->position, from->position), 0.01f));
        member->walk_to(past);
        for (int i = 0; i < WALK_STEPS; ++i) {
            state->scene.update(context(), &app_data, false);
            const c_scene_path_link* on = member->walker.link;
            const bool on_door = (on == there && member->walker.fraction > 0.01f) ||
                                 (on == back && member->walker.fraction < 0.99f);
            if (on && on_door)
                return false;
            if (door->is_open)
                return false;
            if (member->motion == C_SCENE_CHARACTER_MOTION_STANDING && !member->moving)
                break;
        }
        member->cancel_action();
        return true;
    }

    // A node a link away from end, not across the door: where a member
    // stands before he presses the door's button.
    static const c_scene_path_node* beside(const c_scene_path_node* end, const c_scene_path_node* other)
    {
        for (uint32_t k = 0; k < end->links.count(); ++k) {
            const c_scene_path_link* l = end->links[k];
            if (l->target != other && l->passable && !l->door)
                return l->target;
        }
        return end;
    }

    // The current character presses button from beside end; true when the
    // order was carried out or he said why it could not be.
    bool press_from(c_scene_door_object* door, c_scene_ui_button* button, const c_scene_path_node* end,
                    const c_scene_path_node* other, std::string* what)
    {
        c_scene_character_object* c = state->current_character;
        state->place_character(c, beside(end, other)->position);
        if (c->overhead_element)
            c->overhead_element->status.timer = 0;
        const bool was_open = door->is_open, was_locked = door->is_locked;
        const bool shrouded = door->is_shrouded();
        button->activate(context(), state->scene_ui.actions);
        for (int i = 0; i < ORDER_STEPS; ++i) {
            step();
            const bool said = c->overhead_element && c->overhead_element->status.timer > 0;
            const bool done = door->is_open != was_open || door->is_locked != was_locked ||
                              door->is_shrouded() != shrouded || door->peek_countdown > 0;
            if (done || said) {
                *what = done ? "carried out" : "said why";
                return true;
            }
            if (!state->pending_active && i > 0 && c->motion == C_SCENE_CHARACTER_MOTION_STANDING && !c->moving) {
                *what = "dropped without a word";
                return false;
            }
        }
        *what = state->pending_active ? "still pending" : "dropped";
        return false;
    }

    void no_member_walks_through_a_door_the_chapter_keeps_shut()
    {
        SCOPED_TRACE("no member walks through a door the chapter keeps shut");
        // Where each member stood, to be put back for the presses.
        struct standing {
            c_scene_character_object* member;
            mm_vec3 position;
            c_scene_path_walker walker;
        };
        std::vector<standing> stood;
        for (c_scene_character_object* member : members())
            stood.push_back({member, member->position, member->walker});
        for (uint32_t i = 0; i < state->scene.doors.doors.count(); ++i) {
            c_scene_door_object* door = state->scene.doors.doors[i];
            if (!kept_shut(context(), door) || !door->path_node_0 || !door->path_node_1)
                continue;
            for (c_scene_character_object* member : members()) {
                EXPECT_TRUE(walk_past(member, door, door->path_node_0, door->path_node_1))
                    << member->name.data() << " passes " << door->name.data() << " westward or down";
                EXPECT_TRUE(walk_past(member, door, door->path_node_1, door->path_node_0))
                    << member->name.data() << " passes " << door->name.data() << " eastward or up";
            }
        }
        for (const standing& s : stood) {
            s.member->cancel_action();
            s.member->position = s.position;
            s.member->walker = s.walker;
        }
    }

    void every_door_button_is_carried_out_where_its_walk_ends_or_its_member_says_why()
    {
        SCOPED_TRACE("every door button is carried out where its walk ends or its member says why");
        state->input_locked = false;
        for (uint32_t i = 0; i < state->scene.doors.doors.count(); ++i) {
            c_scene_door_object* door = state->scene.doors.doors[i];
            c_scene_ui_element_button_bar* bar = bar_of(door);
            if (!bar || bar->is_suppressed || !door->path_node_0 || !door->path_node_1 || !state->current_character)
                continue;
            for (const c_scene_path_node* end : {door->path_node_0, door->path_node_1}) {
                const c_scene_path_node* other = end == door->path_node_0 ? door->path_node_1 : door->path_node_0;
                // The bar is rebuilt as the door changes: one button a press,
                // the first offered to the current character.
                c_scene_ui_button* button = nullptr;
                for (auto* n = bar->buttons.head(); n && !button; n = n->next)
                    if (!n->payload->is_bound || n->payload->character_type == state->current_character->type)
                        button = n->payload;
                if (!button)
                    continue;
                std::string what;
                EXPECT_TRUE(press_from(door, button, end, other, &what))
                    << state->current_character->name.data() << " at " << door->name.data() << " from the "
                    << (end == door->path_node_0 ? "first" : "second") << " end: " << what;
            }
        }
    }

    void every_button_that_sends_its_member_lies_within_reach_of_the_network()
    {
        SCOPED_TRACE("every button that sends its member lies within reach of the network");
        std::vector<c_scene_ui_element*> elements;
        for (auto* n = state->scene_ui.elements.head(); n; n = n->next)
            elements.push_back(n->payload);
        mm_owning_list<c_scene_ui_action> scratch;
        for (c_scene_ui_element* element : elements) {
            auto* box = dynamic_cast<c_scene_ui_element_multibox*>(element);
            if (!box || box->button_bar.is_suppressed)
                continue;
            for (auto* n = box->button_bar.buttons.head(); n; n = n->next) {
                c_scene_ui_action* action = action_of(context(), n->payload, &scratch);
                // Doors are the presses'; the take-down chases its guard and
                // the crane's arrows act where they are pressed.
                if (action && !opens_doors(*action) && action->type != c_scene_ui_action::TAKE_DOWN &&
                    action->type != c_scene_ui_action::SHOOT_CHARACTER &&
                    action->type != c_scene_ui_action::CRANE_CONTROL &&
                    action->type != c_scene_ui_action::GO_TO_COVER) {
                    const float off = network_distance(state->scene, action->position);
                    EXPECT_LT(off, action->reach)
                        << "a button of type " << action->type << " at (" << action->position.x << ", "
                        << action->position.y << ") lies " << off << " off the network";
                }
                scratch.delete_all();
            }
        }
    }
};

} // namespace

TEST_P(c_chapter_doors, at_every_checkpoint_shut_doors_hold_and_every_button_is_carried_out_within_reach)
{
    if (!window)
        GTEST_SKIP() << "no display";
    for (int32_t checkpoint = 0; checkpoint <= last_checkpoint(GetParam()); ++checkpoint) {
        SCOPED_TRACE(testing::Message() << "checkpoint " << checkpoint);
        enter_checkpoint(checkpoint);
        every_button_that_sends_its_member_lies_within_reach_of_the_network();
        no_member_walks_through_a_door_the_chapter_keeps_shut();
        every_door_button_is_carried_out_where_its_walk_ends_or_its_member_says_why();
        leave();
    }
}

// Chapter 1's sewer door, played: the key taken on the clock tower, Brask
// climbs down to the sewer and a click on the door's lock opens it. The
// door's link is twice the reach long: its middle is out of reach of the
// ladder's foot, where the locked door stops him.
TEST_F(c_chapter_driver_test, chapter_1_the_sewer_door_unlocks_with_its_key_from_the_ladder_foot)
{
    if (!window)
        GTEST_SKIP() << "no display";
    enter_at(new c_application_state_game_ch1, 1, 5);
    tick(INPUT_TICKS);
    auto* chapter = static_cast<c_application_state_game_ch1*>(state.get());
    ASSERT_TRUE(press_first(chapter->points[c_application_state_game_ch1::KEY03]->element));
    ASSERT_TRUE(finish_dialogue());
    c_scene_door_object* door = state->scene.doors.find(mm_string("sewerdoor"));
    ASSERT_NE(nullptr, door);
    ASSERT_TRUE(door->is_locked);
    c_scene_ui_button* lock = door->buttons[2];
    ASSERT_NE(nullptr, lock) << "the sewer door offers no lock button";
    // Down the sewer ladder, where the door's lock comes into view.
    const c_scene_path_node* ladder_foot = state->scene.paths.find_node(mm_string("sewer_west"));
    ASSERT_NE(nullptr, ladder_foot);
    ASSERT_TRUE(walk_to_point(ladder_foot->position, "the sewer ladder's foot"));
    EXPECT_TRUE(press(door->ui_element, lock, 3000, [door]() { return !door->is_locked; }));
    EXPECT_FALSE(door->is_locked);
}

// Chapter 1's look behind the sewer door, pressed at the ladder's foot before
// the key is had: the locked door stops the walk, and Brask says it is
// locked instead of standing there with the order hanging.
TEST_F(c_chapter_driver_test, chapter_1_a_look_behind_the_locked_sewer_door_is_answered_at_the_door)
{
    if (!window)
        GTEST_SKIP() << "no display";
    enter_at(new c_application_state_game_ch1, 1, 5);
    tick(INPUT_TICKS);
    auto* chapter = static_cast<c_application_state_game_ch1*>(state.get());
    const c_scene_path_node* ladder_foot = state->scene.paths.find_node(mm_string("sewer_west"));
    ASSERT_NE(nullptr, ladder_foot);
    ASSERT_TRUE(walk_to_point(ladder_foot->position, "the sewer ladder's foot"));
    c_scene_door_object* door = state->scene.doors.find(mm_string("sewerdoor"));
    ASSERT_NE(nullptr, door);
    ASSERT_TRUE(door->is_locked);
    c_scene_character_object* brask = state->current_character;
    ASSERT_TRUE(press_first(chapter->points[c_application_state_game_ch1::BRASK06]->element, PRESS_TICKS));
    EXPECT_TRUE(wait_for([brask]() { return brask->overhead_element->status.timer > 0; }, PRESS_TICKS,
                         "Brask's word at the locked door"));
    EXPECT_FALSE(state->pending_active);
    EXPECT_FALSE(state->dialogue_active);
    EXPECT_GT(brask->position.x, door->transform.position.x) << "Brask stays on his side of the door";
}

// One case per chapter, so that CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_doors,
                         testing::Range(int32_t(1), int32_t(c_chapter_driver_test::CHAPTER_COUNT + 1)),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
