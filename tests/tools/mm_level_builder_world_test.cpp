// The test level played headless: started as a game state starts a level,
// then ten seconds of world steps.
#include "tests/engine/files/mm_run_content_fixture.h"

#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/c_scene_level_start.h"
#include "game/world/characters/c_scene_character_type.h"
#include "engine/model/mm_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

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
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // The views are left empty (nothing is drawn here), so binding them
    // reports every clip missing.
    mm_model side, quarter, back;
    c_scene_level_start level_start;
    for (c_scene_level_start::views& views : level_start.character_views)
        views = {&side, &quarter, &back};
    testing::internal::CaptureStdout();
    level_start.start(&run.context, &scene);
    testing::internal::GetCapturedStdout();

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
