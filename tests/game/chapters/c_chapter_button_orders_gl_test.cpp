// Every chapter's in-world buttons pressed from where a player stands when
// he sees them: each node of a floor (a node with a level link) from which
// the button's bar shows, and from which the button's point is a walk no
// longer than the bar's sight. From each, the current character is given
// the button's order (its point, its reach, the figure it follows) and must
// carry it out on that first press, where a figure stands: never on a
// ladder or a stair, and no walk for a button may be planned to end on one.
//
// Each chapter is entered once, at its start, and that entering serves
// every row: the order given is the button's own with nothing to carry out
// (no trigger, talk, door, lift or coin named), so that no row changes the
// chapter for the next. Doors are the door test's; take-downs chase their
// guard, shots and the crane's arrows act where they are pressed, and cover
// markers are no buttons.
#include "game/play/c_scene_ui_action.h"
#include "game/play/c_scene_ui_button.h"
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

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using places = c_chapter_button_places;

// Steps after entering, before anything is tried.
const int SETTLE_STEPS = 10;
// A button order's walk from where its bar shows, and its performing.
const int ORDER_STEPS = 900;
// A walker this near a link's end stands on its node.
const float AT_NODE = 0.01f;

// A button's order as its button gives it.
struct button_order {
    int type;
    mm_vec3 position;
    float reach;
    c_scene_character_object* followed;
    mm_vec3 bar; // where the button's bar is drawn
    bool bound;
    int character_type;
};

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
        return false;
    }
}

// A walker between the ends of a ladder or a stair.
bool on_ladder_or_stair(const c_scene_path_link* link, float fraction)
{
    return link && link->kind != C_SCENE_PATH_LINK_LEVEL && fraction > AT_NODE && fraction < 1.0f - AT_NODE;
}

const char* kind_name(const c_scene_path_link* link)
{
    const bool ladder = link->is_ladder();
    return ladder ? "a ladder" : "a stair";
}

class c_chapter_button_orders : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    std::vector<button_order> orders()
    {
        std::vector<button_order> out;
        mm_owning_list<c_scene_ui_action> scratch;
        for (auto* e = state->scene_ui.elements.head(); e; e = e->next) {
            auto* box = dynamic_cast<c_scene_ui_element_multibox*>(e->payload);
            if (!box || box->button_bar.is_suppressed)
                continue;
            for (auto* n = box->button_bar.buttons.head(); n; n = n->next) {
                c_scene_ui_button* button = n->payload;
                button->activate(context(), scratch);
                const c_scene_ui_action* a = scratch.count() ? scratch.head()->payload : nullptr;
                if (a && sends_its_member(a->type))
                    out.push_back({a->type, a->position, a->reach,
                                   a->type == c_scene_ui_action::TRIGGER ? a->character : nullptr,
                                   box->button_bar.transform.position, button->is_bound, button->character_type});
                scratch.delete_all();
            }
        }
        return out;
    }

    c_scene_character_object* performer_for(const button_order& order)
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (!order.bound || n->payload->type == order.character_type)
                return n->payload;
        return nullptr;
    }

    // The member given the order from the node; empty when it was carried
    // out where a figure stands, else what went wrong.
    std::string press_from(c_scene_character_object* member, const c_scene_path_node* from, const button_order& order)
    {
        state->current_character = member;
        state->place_character(member, from->position);
        member->cancel_action();
        if (member->overhead_element)
            member->overhead_element->status.timer = 0;
        c_scene_ui_action* action = state->scene_ui.actions.add(new c_scene_ui_action);
        action->type = c_scene_ui_action::TRIGGER;
        action->position = order.position;
        action->reach = order.reach;
        action->character = order.followed;
        for (int i = 0; i < ORDER_STEPS; ++i) {
            step();
            if (i == 0 && member->route_plan.count() &&
                on_ladder_or_stair(member->route_plan[0], member->stop_fraction))
                return "the walk is planned to end on " + std::string(kind_name(member->route_plan[0])) + " at " +
                       places::where(member->reached_point);
            if (member->overhead_element && member->overhead_element->status.timer > 0)
                return "the member said why he could not";
            if (!state->pending_active) {
                if (on_ladder_or_stair(member->walker.link, member->walker.fraction))
                    return "carried out on " + std::string(kind_name(member->walker.link)) + " at " +
                           places::where(member->position);
                return "";
            }
            if (i > 0 && member->motion == C_SCENE_CHARACTER_MOTION_STANDING && !member->moving)
                return "the walk ended at " + places::where(member->position) + " with the order left hanging";
        }
        return "still walking";
    }
};

} // namespace

TEST_P(c_chapter_button_orders, every_button_is_carried_out_on_its_first_press_from_where_it_shows)
{
    const int32_t level = GetParam();
    enter_at(make_chapter(level), level, 0);
    step(SETTLE_STEPS);
    // No talk or tutorial from a trigger on the way.
    for (auto* n = state->scene.positions.triggers.head(); n; n = n->next) {
        n->payload->centre = {0.0f, -1000.0f, 0.0f};
        n->payload->radius_sq = 0.0f;
    }
    state->input_locked = false;
    int rows = 0;
    for (const button_order& order : orders()) {
        c_scene_character_object* member = performer_for(order);
        const c_scene_path_node* end = places::node_nearest(state->scene, order.position);
        if (!member || !end)
            continue;
        for (const auto& walked : places::walkable_from(end, places::WALK_REACH)) {
            const c_scene_path_node* from = walked.first;
            if (!places::stands_on_floor(from) || !places::bar_shows_from(order.bar, from->position))
                continue;
            ++rows;
            const std::string fault = press_from(member, from, order);
            EXPECT_EQ("", fault) << member->name.data() << " pressing a button of type " << order.type << " at "
                                 << places::where(order.position) << " from " << from->name.data() << " "
                                 << places::where(from->position);
        }
    }
    EXPECT_GT(rows, 0) << "no button was pressed";
    leave();
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_button_orders, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
