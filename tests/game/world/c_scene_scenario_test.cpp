// A small level played through the world step alone: a guard on patrol
// hears a party member running behind a locked door, comes to see, opens
// the door as he walks through it, sees her, is alarmed, draws, aims and
// fires once, and the shot kills her.
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class c_scene_scenario_test : public c_world_test {
protected:
    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        c_scene_write_fixture_files();
        scene.init(context());
    }

    void TearDown() override { scene.clear(context()); }

    // A corridor of nodes 2 apart from x 0 to 30, with a door between x 18
    // and x 20; the guard patrols from x 24 between x 22 and x 28; Lirenne
    // stands at x 10.
    void build()
    {
        c_scene_path_node* previous = nullptr;
        for (int i = 0; i <= 15; ++i) {
            c_scene_path_node* node = scene.paths.add_node(float(i) * 2.0f, 0.0f, 0.0f);
            if (previous) {
                c_scene_path_link* back = scene.paths.link_nodes(previous, node);
                back->update_geometry(node);
                back->opposite->update_geometry(previous);
            }
            previous = node;
        }
        mm_transform floor_at;
        floor_at.position = {15.0f, -0.5f, 0.0f};
        scene.physics.add_box(0.0f, {16.0f, 0.5f, 2.0f}, floor_at);

        door = scene.doors.add_door(context(), "gate", "doors/leaf.mmm", 19.0f, 0.0f, 0.0f);
        door->path_node_0 = scene.paths.nodes[9];
        door->path_node_1 = scene.paths.nodes[10];
        door->attach_to_path_links();
        // Locked: she cannot pass it, the guard may.
        door->is_locked = true;

        c_scene_route_object* patrol = scene.routes.add_route(21.0f, 0.0f, 0.0f);
        patrol->points[0].wait = 6.0f;
        c_scene_route_point* far_end = patrol->points.add();
        far_end->position = {28.0f, 0.0f, 0.0f};
        far_end->wait = 3.0f;
        c_scene_character_stub* guard_stub = scene.characters.add_stub(24.0f, 0.0f, 0.0f);
        guard_stub->type = C_SCENE_CHARACTER_GUARD;
        guard_stub->name = "guard";
        guard_stub->route = patrol;
        c_scene_character_stub* lirenne_stub = scene.characters.add_stub(10.0f, 0.0f, 0.0f);
        lirenne_stub->type = C_SCENE_CHARACTER_LIRENNE;
        lirenne_stub->name = "lirenne";

        views.start(context(), &scene);
        guard = scene.characters.find("guard", true);
        lirenne = scene.characters.find("lirenne", true);
    }

    // One game step: the world, then a rendered frame's posing.
    void step()
    {
        scene.update(context(), &app_data, true);
        c_scene_pose_characters(context(), &scene);
        for (const std::string& call : sound_log.take())
            shots_heard += call.find("jh_handgun_fire") != std::string::npos && call.rfind("play ", 0) == 0 ? 1 : 0;
    }

    c_app_data app_data;
    c_scene_fixture_start views;
    c_scene scene;
    c_scene_door_object* door = nullptr;
    c_scene_character_object* guard = nullptr;
    c_scene_character_object* lirenne = nullptr;
    int shots_heard = 0;
};

} // namespace

TEST_F(c_scene_scenario_test, a_guard_hears_comes_through_the_door_sees_draws_and_shoots)
{
    build();
    ASSERT_TRUE(guard && lirenne);
    ASSERT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    ASSERT_FALSE(door->is_open);

    // The first step at which each thing happened (-1: never).
    int patrolled = -1, heard = -1, investigating = -1, door_opened = -1, guard_at_door = -1;
    int alarmed = -1, drawn = -1, fired = -1, killed = -1;
    const float start_x = guard->position.x;
    const int BOUND = 3000;
    for (int t = 0; t < BOUND && killed < 0; ++t) {
        // Lirenne runs back and forth behind the door until the guard has
        // heard her, then goes to stand further back.
        if (heard < 0 && lirenne->action == C_SCENE_CHARACTER_ACTION_NONE)
            lirenne->run_to({lirenne->position.x < 16.0f ? 18.5f : 15.0f, 0.0f, 0.0f});
        if (heard >= 0 && heard == t - 1)
            lirenne->run_to({6.0f, 0.0f, 0.0f});
        step();
        if (patrolled < 0 && guard->position.x != start_x)
            patrolled = t;
        if (heard < 0 && guard->alert_level == C_SCENE_CHARACTER_ALERT_SUSPICIOUS)
            heard = t;
        if (investigating < 0 && guard->action == C_SCENE_CHARACTER_ACTION_INVESTIGATE)
            investigating = t;
        if (door_opened < 0 && door->is_open)
            door_opened = t;
        if (guard_at_door < 0 && guard->position.x < 19.0f)
            guard_at_door = t;
        if (alarmed < 0 && guard->alert_level >= C_SCENE_CHARACTER_ALERT_ALARMED)
            alarmed = t;
        if (drawn < 0 && guard->visual.held_item == 1)
            drawn = t;
        if (fired < 0 && shots_heard > 0)
            fired = t;
        if (killed < 0 && lirenne->dead)
            killed = t;
    }
    SCOPED_TRACE("patrolled " + std::to_string(patrolled) + " heard " + std::to_string(heard) + " investigating " +
                 std::to_string(investigating) + " door " +
                 std::to_string(door_opened) + " through " + std::to_string(guard_at_door) + " alarmed " +
                 std::to_string(alarmed) + " drawn " + std::to_string(drawn) + " fired " + std::to_string(fired) +
                 " killed " + std::to_string(killed));
    EXPECT_LE(0, patrolled);
    EXPECT_LT(patrolled, heard);
    EXPECT_LE(heard, investigating);
    // The door opens as the guard reaches it on his way to the noise.
    EXPECT_LT(investigating, door_opened);
    EXPECT_LE(door_opened, guard_at_door);
    EXPECT_LT(guard_at_door, alarmed);
    EXPECT_LE(alarmed, drawn);
    EXPECT_LT(drawn, fired);
    EXPECT_EQ(fired, killed);
    EXPECT_EQ(1, shots_heard);
    EXPECT_TRUE(lirenne->dead);
    EXPECT_FALSE(guard->dead);
    EXPECT_EQ(2, scene.characters.threat_level);
}
