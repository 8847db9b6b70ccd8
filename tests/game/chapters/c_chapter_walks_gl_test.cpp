// Every walk a chapter sends a figure on, from wherever that figure may be
// when it is sent (each point of a guard's rounds, where a figure stands
// at the checkpoint, where the chapter puts it first): the route planned
// there aims at the network point nearest the walk's end and crosses only
// ways the figure may take, and the figure, moved by its own steps alone
// (nothing else of the world runs), comes to rest there. Each chapter is
// loaded once per checkpoint its walks need.
//
// Left out: chapter 7's walk from the cable car's upper stop (the car
// carries Oszlan there; its walkthrough plays it), companions following
// their leader (they walk to wherever he stands) and Lirenne's walk on
// chapter 5's roof (sent from within a trigger's reach of where she
// stops, a few steps along one floor).
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_path_walker.h"
#include "game/world/routes/c_scene_route_object.h"
#include "platform/system/mm_random.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The most steps a walk may take, and how near the network point nearest
// its end the figure comes to rest (he brakes on a little at a walk).
const int MOST_STEPS = 9000;
const float ARRIVED = 0.3f;

struct sent_walk {
    const char* what;
    int32_t checkpoint;
    // The figure sent: by name, or picked from the chapter's state.
    const char* figure;
    // Where it may be when sent: where it stands at the checkpoint, each
    // point of its rounds, and the named positions the chapter puts it at.
    bool from_stand;
    std::vector<const char*> starts;
    // Where it is sent: named positions, or points the chapter works out.
    std::vector<const char*> ends;
    std::function<std::vector<mm_vec3>(c_application_state_game*, c_scene_character_object*)> worked_out_ends = nullptr;
    std::function<c_scene_character_object*(c_application_state_game*)> picked = nullptr;
    // What the story has done by the time it sends the figure.
    std::function<void(c_application_state_game*)> prepare = nullptr;
};

struct chapter_walks {
    int32_t level;
    std::vector<sent_walk> walks;
};

// Where chapter 3's alarmed bodyguard stops beside Kovrin: the nearest and
// farthest of his draws.
std::vector<mm_vec3> bodyguard_lookouts(c_application_state_game* state, c_scene_character_object* guard)
{
    const c_application_state_game_ch3* ch3 = static_cast<c_application_state_game_ch3*>(state);
    std::vector<mm_vec3> ends;
    if (!ch3->kovrin)
        return ends;
    for (int32_t draw : {0, int32_t(MM_RAND_MAX)})
        ends.push_back({c_application_state_game_ch3::bodyguard_lookout_x(ch3->kovrin->position.x,
                                                                          guard->position.x, draw),
                        ch3->kovrin->position.y, ch3->kovrin->position.z});
    return ends;
}

c_scene_character_object* bodyguard(c_application_state_game* state, uint32_t i)
{
    const c_application_state_game_ch3* ch3 = static_cast<c_application_state_game_ch3*>(state);
    return i < ch3->bodyguards.count() ? ch3->bodyguards[i] : nullptr;
}

c_scene_character_object* first_passenger(c_application_state_game* state)
{
    const c_application_state_game_ch4* ch4 = static_cast<c_application_state_game_ch4*>(state);
    return ch4->passengers.count() ? ch4->passengers[0].character : nullptr;
}

// Chapter 5's valves, where Tobel runs between them.
std::vector<mm_vec3> valve_points(c_application_state_game* state, c_scene_character_object*)
{
    const c_application_state_game_ch5* ch5 = static_cast<c_application_state_game_ch5*>(state);
    std::vector<mm_vec3> ends;
    for (uint32_t i = 0; i < ch5->valves.count(); ++i)
        ends.push_back(ch5->valves[i]->position);
    return ends;
}

c_scene_character_object* first_worker(c_application_state_game* state)
{
    const c_application_state_game_ch5* ch5 = static_cast<c_application_state_game_ch5*>(state);
    return ch5->workers.count() ? ch5->workers[0] : nullptr;
}

// Chapter 5's talk between Lirenne and Tobel opens the way from the start.
void open_chapter_5s_start(c_application_state_game* state)
{
    const c_application_state_game_ch5* ch5 = static_cast<c_application_state_game_ch5*>(state);
    c_application_state_game::set_link_pair_passable(ch5->node_start_a, ch5->node_start_b, true);
}

const chapter_walks CHAPTERS[] = {
    {2, {{"the fire alarm's guard lured to the alarm", 1, "fire_alarm_guard", true, {}, {"fire_alarm"}}}},
    {3,
     {{"Tobel off to the library", 1, "tobel", true, {}, {"library"}},
      {"Lirenne down to the church's crypt", 6, "lirenne", true, {}, {"church_lower"}},
      {"the first bodyguard to his lookout beside Kovrin", 6, nullptr, true, {}, {}, bodyguard_lookouts,
       [](c_application_state_game* state) { return bodyguard(state, 0); }},
      {"the second bodyguard to his lookout beside Kovrin", 6, nullptr, true, {}, {}, bodyguard_lookouts,
       [](c_application_state_game* state) { return bodyguard(state, 1); }}}},
    {4,
     {{"Brask to the end of the platform", 0, "brask", true, {}, {"wp_brask_end"}},
      {"a passenger wandering", 0, nullptr, true, {}, {"npc_wp1", "npc_wp2", "npc_wp3"}, nullptr, first_passenger}}},
    {5,
     {{"Tobel to the lift", 0, "tobel", true, {}, {"wp_lift"}, nullptr, nullptr, open_chapter_5s_start},
      {"the capture guard into the cells", 0, "guard_capture", false, {"wp_guard_1"}, {"wp_guard_2"}},
      {"Oszlan into the cells and out again", 0, "oszlan", false, {"wp_oszlan_1", "wp_oszlan_2"},
       {"wp_oszlan_2", "wp_oszlan_1"}},
      {"Tobel between the valves", 3, "tobel", true, {}, {}, valve_points},
      {"a worker out by either exit", 3, nullptr, true, {}, {"exit_left", "exit_right"}, nullptr, first_worker}}},
    {7,
     {{"Oszlan to the cable car", 2, "oszlan", true, {}, {"wp_cc_o_01"}},
      {"Brask to the cable car", 2, "brask", true, {}, {"wp_cc_b_01"}}}},
};

class c_chapter_walks : public c_chapter_driver_test, public testing::WithParamInterface<const chapter_walks*> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // The network point nearest point.
    bool network_point(const mm_vec3& point, mm_vec3* at)
    {
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        state->scene.paths.find_nearest_link_point(point.x, point.y, point.z, &link, &fraction, at);
        return link != nullptr;
    }

    // Puts c at start and sends him to end as the chapters do: the route
    // his go-to plans, then his own steps along it until he stands. Says
    // where it ended and why; empty when he arrived.
    std::string walk(c_scene_character_object* c, const mm_vec3& start, const mm_vec3& end)
    {
        mm_vec3 aim;
        if (!network_point(end, &aim))
            return "off the network";
        state->place_character(c, start);
        auto said = [&](const char* why, const mm_vec3& at) {
            return std::string(why) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                   "), the end's point (" + std::to_string(aim.x) + ", " + std::to_string(aim.y) + ")";
        };
        mm_array<c_scene_path_link*> route;
        float stop = 0.0f;
        bool turn = false;
        mm_vec3 reached = c->position;
        if (c->walker.find_route(end, &route, &stop, &turn, &reached)) {
            if ((reached - aim).length() > 0.01f)
                return said("the route aims elsewhere", reached);
            for (uint32_t i = 0; i < route.count(); ++i)
                if (!route[i]->walkable())
                    return said("the route crosses a closed way", route[i]->target->position);
        }
        c->walk_to(end);
        for (int step = 0; step < MOST_STEPS && (c->moving || c->motion != C_SCENE_CHARACTER_MOTION_STANDING); ++step)
            c->update_motion(context(), &state->scene.audio);
        if (c->moving || c->motion != C_SCENE_CHARACTER_MOTION_STANDING)
            return said("still walking", c->position);
        if ((c->position - aim).length() > ARRIVED)
            return said("stopped short", c->position);
        return std::string();
    }
};

TEST_P(c_chapter_walks, every_walk_a_chapter_sends_a_figure_on_arrives_by_ways_it_may_take)
{
    const chapter_walks& chapter = *GetParam();
    int32_t entered = -1;
    for (const sent_walk& sent : chapter.walks) {
        SCOPED_TRACE(sent.what);
        if (sent.checkpoint != entered) {
            if (entered >= 0)
                leave();
            enter_at(make_chapter(chapter.level), chapter.level, sent.checkpoint);
            entered = sent.checkpoint;
        }
        if (sent.prepare)
            sent.prepare(state.get());
        c_scene_character_object* c = sent.figure ? state->scene.characters.find(mm_string(sent.figure), true)
                                                  : sent.picked(state.get());
        ASSERT_TRUE(c) << (sent.figure ? sent.figure : "the figure picked");
        std::vector<mm_vec3> starts;
        if (sent.from_stand) {
            starts.push_back(c->position);
            if (c->patrol_route)
                for (uint32_t i = 0; i < c->patrol_route->points.count(); ++i)
                    starts.push_back(c->patrol_route->points[i].position);
        }
        for (const char* name : sent.starts)
            starts.push_back(state->get_position(mm_string(name)));
        std::vector<mm_vec3> ends;
        for (const char* name : sent.ends)
            ends.push_back(state->get_position(mm_string(name)));
        if (sent.worked_out_ends)
            for (const mm_vec3& end : sent.worked_out_ends(state.get(), c))
                ends.push_back(end);
        ASSERT_FALSE(ends.empty());
        for (const mm_vec3& start : starts)
            for (const mm_vec3& end : ends)
                EXPECT_EQ("", walk(c, start, end))
                    << "from (" << start.x << ", " << start.y << ") to (" << end.x << ", " << end.y << ")";
    }
    leave();
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_walks, testing::ValuesIn([] {
                             std::vector<const chapter_walks*> chapters;
                             for (const chapter_walks& c : CHAPTERS)
                                 chapters.push_back(&c);
                             return chapters;
                         }()),
                         [](const testing::TestParamInfo<const chapter_walks*>& info) {
                             return "chapter_" + std::to_string(info.param->level);
                         });

} // namespace
