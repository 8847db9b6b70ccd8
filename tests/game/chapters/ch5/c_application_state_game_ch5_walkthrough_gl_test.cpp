// Chapter 5 played without a player, by the chapter driver alone: from the
// start through the meeting with Tobel, the lift to the roof and its four
// looks, the speech point, the capture, Oszlan's visit and the trapdoor to
// the sabotage talk; then Tobel's crane, the cart and the crucible, the
// valves that set the cooling tower on fire, and Lirenne's escape past it
// to the road and the chapter's end; with the checkpoints saved in order and
// no one of the party hurt. Under seeds, who is current, the order of the
// walks and of the valves, where on the cabin and on the roof the clicks
// land are drawn as a player would choose them.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_camera_perspective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using ch5 = c_application_state_game_ch5;

// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;
const int CAPTURE_BUDGET = 1400;
// Half the cabin's width, as it is drawn.
const float CABIN_HALF_WIDTH = 0.9f;

class c_application_state_game_ch5_walkthrough_test : public c_chapter_driver_test,
                                                    public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch5* chapter() { return static_cast<ch5*>(state.get()); }

    bool talking(int dialogue)
    {
        return state->dialogue_active && state->dialogue == chapter()->dialogues[dialogue];
    }
    // Both walked to their places, in an order drawn from the seed; then
    // the one the player picks is current.
    bool both_to(const char* lirenne_to, const char* tobel_to)
    {
        using walk = std::pair<const char*, const char*>;
        for (const walk& w : in_any_order<walk>({{"lirenne", lirenne_to}, {"tobel", tobel_to}}))
            if (!select(w.first) || !walk_to(w.second))
                return false;
        return select(choose(2) ? "tobel" : "lirenne");
    }
    static c_scene_ui_button* first_button(c_scene_ui_element* element)
    {
        auto* n = static_cast<c_scene_ui_element_multibox*>(element)->button_bar.buttons.head();
        return n ? n->payload : nullptr;
    }
    // The hook's place, as the crane's model shows it.
    mm_vec3 hook() const { return static_cast<const ch5*>(state.get())->crane->hook_model->transform.position; }
    // Whether the game's camera draws the point: beyond its near plane and
    // inside the view.
    bool on_screen(const mm_vec3& p)
    {
        const mm_camera_perspective& camera = state->camera;
        float x = 0.0f;
        float y = 0.0f;
        camera.project(p, context()->aspect, x, y);
        return p.z - camera.position.z > camera.near && std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f;
    }
    // The cart and the crucible, each a little above its origin, on screen.
    bool cart_and_crucible_on_screen()
    {
        const ch5* c = static_cast<const ch5*>(state.get());
        const mm_vec3 up = {0.0f, 0.5f, 0.0f};
        return on_screen(c->cart->transform.position + up) && on_screen(c->crucible->transform.position + up);
    }
    // The crane's arrow held until done holds.
    bool hold(int control, const std::function<bool()>& done, const char* what)
    {
        return hold_crane_arrow(chapter()->points[ch5::POI_CRANE_CONTROL]->element, control, done, what);
    }
};

TEST_P(c_application_state_game_ch5_walkthrough_test, from_the_meeting_to_the_road_out)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    enter_at(new ch5, 5, 0);
    ch5* c = chapter();
    tick(INPUT_TICKS);

    // The meeting opens the way out of the start area.
    ASSERT_TRUE(press_first(c->tobel->overhead_element));
    ASSERT_TRUE(talking(ch5::LIRENNETOBEL1));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->awaiting_lift);

    // Lirenne takes the lift up, stepping in wherever on the cabin's floor
    // the click lands; Tobel boards it as it arrives.
    c_scene_lift* lift = c->lift;
    // The walk's own spread keeps the click on the cabin.
    mm_vec3 on_cabin = lift->cabin->transform.position;
    on_cabin.x += (CABIN_HALF_WIDTH - WALK_JITTER) * (float(choose(11)) / 5.0f - 1.0f);
    ASSERT_TRUE(walk_to_point(on_cabin, "the cabin"));
    ASSERT_TRUE(press_first(lift->cabin_element));
    ASSERT_TRUE(wait_for([lift]() { return !lift->target && lift->current_floor == 1; }, WALK_TICKS,
                         "the lift's arrival"));
    ASSERT_TRUE(wait_for([c]() { return c->tobel_following; }, 10, "Tobel to board"));

    // The roof's four looks lie one after the other on the walk from the
    // lift to the speech point: each click goes to the next look or to any
    // spot beyond it, every look on the way is heard out, then the speech
    // point's talk.
    const mm_vec3 spots[] = {state->get_position(mm_string("trigger_cooling_tower")),
                             state->get_position(mm_string("trigger_chimneys")),
                             state->get_position(mm_string("trigger_vents")),
                             state->get_position(mm_string("trigger_vehicle_factory")),
                             c->points[ch5::POI_SPEECH]->position};
    const int SPOTS = int(sizeof spots / sizeof spots[0]);
    std::vector<c_dialogue_sequence*> looks;
    while (!talking(ch5::OSZLAN1)) {
        const int next = std::min(int(looks.size()), SPOTS - 1);
        ASSERT_TRUE(walk_until(spots[next + choose(SPOTS - next)], [this]() { return state->dialogue_active; },
                               "a talk on the roof"));
        if (talking(ch5::OSZLAN1))
            break;
        ASSERT_LT(looks.size(), 4u) << "a look heard twice";
        looks.push_back(state->dialogue);
        ASSERT_TRUE(finish_dialogue());
    }
    EXPECT_EQ((std::vector<c_dialogue_sequence*>{c->dialogues[ch5::ROOFOBSERVATION1], c->dialogues[ch5::ROOFOBSERVATION2],
                                                 c->dialogues[ch5::ROOFOBSERVATION3], c->dialogues[ch5::FACTORYOBS1]}),
              looks);
    ASSERT_TRUE(finish_dialogue());

    // The capture runs by itself as a cut-scene, its guard never roused by
    // the pair he takes, and ends with Oszlan at the cell.
    ASSERT_TRUE(c->capture_running);
    ASSERT_TRUE(c->capture_guard);
    bool calm = true;
    ASSERT_TRUE(wait_for(
        [&]() {
            calm = calm && c->capture_guard->alert_level == C_SCENE_CHARACTER_ALERT_CALM;
            return talking(ch5::OSZLAN2);
        },
        CAPTURE_BUDGET, "Oszlan's visit"));
    EXPECT_TRUE(calm) << "the capture's guard was roused";
    ASSERT_TRUE(finish_dialogue());
    EXPECT_EQ((std::vector<std::string>{"lirenne", "tobel"}), party_names());

    // The trapdoor's talk, asked for by either, saves checkpoint 1 and
    // opens it; the sabotage talk is offered at the machinery.
    ASSERT_TRUE(select(choose(2) ? "tobel" : "lirenne"));
    ASSERT_TRUE(walk_to_point(c->cell_trapdoor->transform.position - mm_vec3{1.0f, 0.0f, 0.0f}, "the trapdoor"));
    ASSERT_TRUE(press_first(c->cell_trapdoor->ui_element));
    ASSERT_TRUE(talking(ch5::ESCAPE1));
    ASSERT_TRUE(finish_dialogue());
    EXPECT_TRUE(c->cell_trapdoor->is_open);
    EXPECT_EQ(std::vector<int32_t>{1}, saved_checkpoints);
    ASSERT_TRUE(both_to("cp_machine_l", "cp_machine_t"));
    EXPECT_FALSE(state->failed) << "no one of the party dies";
    ASSERT_TRUE(c->cargo) << "the crane hall's props";
    ASSERT_TRUE(press_first(c->points[ch5::POI_IMPORTANT_MACHINERY]->element));
    EXPECT_TRUE(talking(ch5::MACHINERYDESTRUCT1));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), saved_checkpoints);
    ASSERT_TRUE(finish_dialogue());

    // Tobel carries the machinery to its drop point with the crane's arrows.
    ASSERT_TRUE(select("tobel"));
    ASSERT_TRUE(walk_to_point(c->points[ch5::POI_CRANE_CONTROL]->position, "the crane's controls"));
    const mm_vec3 pick = c->cargo_pick_point;
    const mm_vec3 drop = c->cargo_drop_point;
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_MOVE_LEFT, [&]() { return hook().x < pick.x + 0.1f; }, "over the cargo"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_LOWER, [&]() { return c->awaiting_cargo_drop; }, "the cargo hooked"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_RAISE, [&]() { return hook().y > pick.y + 1.5f; }, "the cargo lifted"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_MOVE_RIGHT, [&]() { return hook().x > drop.x - 0.1f; }, "over the drop"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_LOWER, [&]() { return c->holding_crane_raise; }, "the cargo set down"));

    // The roller sends the cart into the zinc; the crucible tips.
    ASSERT_TRUE(walk_to_point(c->points[ch5::POI_ROLLER_CONTROL]->position, "the roller"));
    ASSERT_TRUE(press_first(c->points[ch5::POI_ROLLER_CONTROL]->element));
    ASSERT_TRUE(talking(ch5::PUZZLE1TROLLEY));
    EXPECT_TRUE(cart_and_crucible_on_screen()) << "as the cart starts";
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(wait_for([c]() { return c->trigger_crucible != nullptr; }, 600, "the cart in the zinc"));
    EXPECT_TRUE(cart_and_crucible_on_screen()) << "as the cart meets the zinc";
    ASSERT_TRUE(walk_to_point(c->points[ch5::POI_CRUCIBLE_CONTROL]->position, "the crucible's lever"));
    ASSERT_TRUE(press_first(c->points[ch5::POI_CRUCIBLE_CONTROL]->element));
    ASSERT_TRUE(talking(ch5::PUZZLE1MOLTENZINC));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(wait_for([c]() { return !c->crucible_tipping; }, 400, "the crucible"));
    EXPECT_TRUE(cart_and_crucible_on_screen()) << "as the crucible has tipped";
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), saved_checkpoints);

    // Maybe, as a player may, a look at one of the machines on the way.
    if (choose(2)) {
        c_scene_entity_object* machine = c->points[choose(2) ? ch5::POI_MACHINE_OBS_2 : ch5::POI_MACHINE_OBS_1];
        ASSERT_TRUE(walk_to_point(machine->position, "a machine"));
        ASSERT_TRUE(press_first(machine->element));
        ASSERT_TRUE(finish_dialogue());
    }

    // The cooling room: both come, then Tobel closes valves 1, 2 and 3 in
    // any order.
    ASSERT_TRUE(both_to("cp_control_l", "cp_control_t"));
    ASSERT_TRUE(press_first(c->points[ch5::POI_COOLING_CONTROLROOM]->element));
    ASSERT_TRUE(talking(ch5::MACHINERYDESTRUCT3));
    ASSERT_TRUE(finish_dialogue());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), saved_checkpoints);
    ASSERT_TRUE(select("tobel"));
    ASSERT_TRUE(walk_to_point(c->points[ch5::POI_VALVE_WHEELS]->position, "the valve wheels"));
    c_scene_ui_element* wheels = c->points[ch5::POI_VALVE_WHEELS]->element;
    ASSERT_TRUE(press(wheels, first_button(wheels), PRESS_TICKS, [c]() { return c->valves_active; }));
    for (int i : in_any_order<int>({0, 1, 2})) {
        ch5::valve* v = c->valves[uint32_t(i)];
        ASSERT_TRUE(walk_to_point(v->position, "a valve"));
        ASSERT_TRUE(press(v->marker, first_button(v->marker), PRESS_TICKS, [v]() { return v->closed; }));
    }
    ASSERT_TRUE(wait_for([c]() { return c->awaiting_tower_escape; }, 10, "the fire"));
    EXPECT_EQ((std::vector<std::string>{"lirenne"}), party_names());

    // Lirenne escapes past the burning tower to the road.
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(walk_to_point(c->node_tower_2b->position, "the tower's far side"));
    c_scene_path_node* beyond = state->scene.paths.find_node(mm_string("escape_west"));
    ASSERT_TRUE(beyond);
    ASSERT_TRUE(walk_until(beyond->position, [this]() { return talking(ch5::FINALDIALOGUE); },
                           "the talk past the tower"));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(walk_to_point(c->points[ch5::POI_ESCAPE_ROAD]->position, "the escape road"));
    ASSERT_TRUE(press_first(c->points[ch5::POI_ESCAPE_ROAD]->element));
    ASSERT_TRUE(talking(ch5::FINALDIALOGUE2));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->chapter_complete);
    EXPECT_FALSE(state->failed) << "no one of the party dies";
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), saved_checkpoints);
    tick(321 - c->complete_ticks);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(6, app_data.save_data.current_level);
    EXPECT_LE(5, app_data.save_data.completed_levels);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(5);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch5_walkthrough_test,
                         ::testing::ValuesIn(walkthrough_seeds()));

} // namespace
