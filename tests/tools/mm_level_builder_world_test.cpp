// The test level played headless: its characters made as a game state makes
// them when a level starts, then ten seconds of world steps.
#include "tests/engine/files/mm_run_content_fixture.h"

#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each stub becomes a character on the nearest point of the network, facing
// along its link, patrolling its route; guards carry their torches.
void create_characters(mm_context* context, c_scene& scene)
{
    for (auto* n = scene.characters.stubs.head(); n; n = n->next) {
        const c_scene_character_stub* stub = n->payload;
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        mm_vec3 point;
        scene.paths.find_nearest_link_point(stub->position.x, stub->position.y, stub->position.z, &link, &fraction,
                                            &point);
        ASSERT_NE(nullptr, link) << stub->name.data();
        c_scene_character_object* character = scene.characters.create(link->opposite->target);
        character->walker.link = link;
        character->walker.fraction = fraction;
        character->position = point;
        character->patrol_route = stub->route;
        if (link->direction.x < 0.0f) {
            character->walker.facing = false;
            character->turn_around();
        }
        character->name = stub->name;
        character->type = stub->type;
        character->faction = c_scene_character_faction_of(stub->type);
        if (character->patrol_route)
            character->start_patrol();
        if (character->faction == c_scene_faction::guards)
            character->set_torch(context, &scene.lights, true);
    }
}

// Leaves loaded, bodies fitted, links barred or opened, shrouds found.
void prepare_doors(mm_context* context, c_scene& scene)
{
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        door->load_mesh(context);
        door->update_path_links();
        door->body = scene.physics.add_default_box();
        door->update_body(&scene.physics);
        const mm_vec3& a = door->shroud_pos_0;
        const mm_vec3& b = door->shroud_pos_1;
        if (door->is_shroud_0)
            door->shroud_0 = scene.meshes.find_node_at(a.x, a.y, a.z);
        if (door->is_shroud_1)
            door->shroud_1 = scene.meshes.find_node_at(b.x, b.y, b.z);
    }
}

float distance_to_network(const c_scene& scene, const mm_vec3& p)
{
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 nearest = {1e9f, 1e9f, 1e9f};
    scene.paths.find_nearest_link_point(p.x, p.y, p.z, &link, &fraction, &nearest);
    const mm_vec3 off = nearest - p;
    return sqrtf(mm_vec3_dot(off, off));
}

} // namespace

TEST(mm_level_builder, the_test_level_runs_600_steps_with_the_guard_on_patrol_and_everyone_on_the_network)
{
    mm_run_content run;
    c_app_data app_data;
    c_scene scene;
    testing::internal::CaptureStdout();
    scene.init(&run.context);
    scene.load(&run.context, mm_string("tex/scene.xml"));
    scene.positions.collect_effect_areas();
    create_characters(&run.context, scene);
    prepare_doors(&run.context, scene);
    scene.paths.connect_cover_points();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    c_scene_character_object* guard = scene.characters.find(mm_string("guard"), true);
    ASSERT_NE(nullptr, guard);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    const mm_vec3 first = guard->patrol_route->points[0].position;
    const mm_vec3 second = guard->patrol_route->points[1].position;
    float nearest_first = 1e9f, nearest_second = 1e9f;
    for (int step = 0; step < 600; ++step) {
        scene.update(&run.context, &app_data, true);
        const mm_vec3 at = guard->position;
        nearest_first = fminf(nearest_first, fabsf(at.x - first.x));
        nearest_second = fminf(nearest_second, fabsf(at.x - second.x));
        for (auto* n = scene.characters.objects.head(); n; n = n->next) {
            const c_scene_character_object* c = n->payload;
            ASSERT_NE(nullptr, c->walker.node) << c->name.data() << " at step " << step;
            ASSERT_LT(distance_to_network(scene, c->walker_position()), 1e-3f) << c->name.data() << " at step " << step;
        }
    }
    // Four units apart at walking pace: the guard reaches both ends.
    EXPECT_LT(nearest_first, 0.1f);
    EXPECT_LT(nearest_second, 0.1f);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    scene.clear(&run.context);
}
