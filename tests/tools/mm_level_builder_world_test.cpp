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
#include <cstring>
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

// Does the same search as distance_to_network but returns the point itself, so a test can compare
// two places on the walkways.
mm_vec3 nearest_on_network(const c_scene& scene, const mm_vec3& p)
{
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 nearest = {1e9f, 1e9f, 1e9f};
    scene.paths.find_nearest_link_point(p.x, p.y, p.z, &link, &fraction, &nearest);
    return nearest;
}

// Leaves z out, so two points that differ only in depth count as 0 apart.
float distance_xy(const mm_vec3& a, const mm_vec3& b)
{
    return hypotf(a.x - b.x, a.y - b.y);
}

} // namespace

TEST(mm_level_builder, the_test_level_runs_600_steps_with_the_guard_on_patrol_and_everyone_on_the_network)
{
    mm_run_content run;
    c_app_data app_data;
    c_scene scene;
    // A clean load prints nothing. Any captured line makes the comparison with the empty string
    // fail and shows up in the test's output.
    testing::internal::CaptureStdout();
    scene.init(&run.context);
    scene.load(&run.context, mm_string("tex/scene.xml"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // The views are left empty (nothing is drawn here), so binding them
    // reports every clip missing.
    mm_model side, quarter, back;
    // Every view set holds the addresses of the three local models, so these are declared before
    // level_start and outlive it.
    c_scene_level_start level_start;
    for (c_scene_level_start::views& views : level_start.character_views)
        views = {&side, &quarter, &back};
    testing::internal::CaptureStdout();
    level_start.start(&run.context, &scene);
    testing::internal::GetCapturedStdout();

    c_scene_character_object* guard = scene.characters.find(mm_string("guard"), true);
    // An assertion, not an expectation, because the lines below dereference guard.
    ASSERT_NE(nullptr, guard);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    // The first two points are taken as the ends of the patrol, so the guard's route must hold at
    // least two.
    const mm_vec3 first = guard->patrol_route->points[0].position;
    const mm_vec3 second = guard->patrol_route->points[1].position;
    // Starts far above any real distance so that the first step replaces it. Only x is compared,
    // so height and depth do not affect whether an end counts as reached.
    float nearest_first = 1e9f, nearest_second = 1e9f;
    // 600 steps for the ten seconds means 60 world steps a second.
    for (int step = 0; step < 600; ++step) {
        scene.update(&run.context, &app_data, true);
        const mm_vec3 at = guard->position;
        nearest_first = fminf(nearest_first, fabsf(at.x - first.x));
        nearest_second = fminf(nearest_second, fabsf(at.x - second.x));
        for (auto* n = scene.characters.objects.head(); n; n = n->next) {
            const c_scene_character_object* c = n->payload;
            // Checked before the distance, so a character that has lost its path node is reported
            // as that and not as being off the network.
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

TEST(mm_level_builder, a_talk_with_someone_is_had_beside_them_not_on_their_spot)
{
    // A talk's point of interest lies 2 below its named marker; the speaker
    // sent there stops on the network nearest to it.
    const float POINT_DROP = 2.0f;
    // One limit used in both directions: the talk point and the stopping place must be at least
    // this far from the person, yet closer than this to each other.
    const float BESIDE = 0.8f;
    struct talk {
        const char* level;
        const char* point;
        const char* person;
    } talks[] = {
        {"oph/scene.xml", "entity_fennick", "fennick"},
        {"cpl/scene.xml", "entity_oszlan", "oszlan"},
    };
    // The content is shared by both levels, while each pass makes its own scene and clears it at
    // the end.
    mm_run_content run;
    for (const talk& t : talks) {
        // Adds the level and marker to any failure below, since both passes run the same
        // assertions.
        SCOPED_TRACE(std::string(t.level) + " " + t.point);
        c_scene scene;
        // The captured output is dropped, so lines printed while loading do not fail this test.
        testing::internal::CaptureStdout();
        scene.init(&run.context);
        scene.load(&run.context, mm_string(t.level));
        testing::internal::GetCapturedStdout();
        mm_transform marker;
        ASSERT_TRUE(scene.positions.find(mm_string(t.point), marker));
        const c_scene_character_stub* person = nullptr;
        // The walk does not stop at a match, so with a repeated name the last stub would be used.
        for (auto* n = scene.characters.stubs.head(); n; n = n->next)
            if (strcmp(n->payload->name.data(), t.person) == 0)
                person = n->payload;
        ASSERT_NE(nullptr, person);
        // People are compared by their nearest spot on the network, the same way the speaker's
        // stopping place is found.
        const mm_vec3 place = nearest_on_network(scene, person->position);
        // With a marker at y 5 the point lies at y 3.
        const mm_vec3 point = {marker.position.x, marker.position.y - POINT_DROP, marker.position.z};
        const mm_vec3 stand = nearest_on_network(scene, point);
        EXPECT_GE(distance_xy(point, place), BESIDE) << "the point itself";
        EXPECT_GE(distance_xy(stand, place), BESIDE) << "where the speaker stops";
        // Without this check the test could pass with a point far from any walkway, where the
        // speaker would stop nowhere near it.
        EXPECT_LT(distance_xy(stand, point), BESIDE) << "the point lies by the walkway";
        scene.clear(&run.context);
    }
}
