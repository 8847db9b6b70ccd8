/*
 * Drives single lifts and a lift pair step by step on a stage of meshes and path nodes, and checks
 * their motion, their links to the landings and their sounds. The fixture's platform() lays out
 * what init() looks up by mesh file and node name, so the stage must be complete before a lift or
 * pair is initialised. One test follows a lone lift's speed and wheel, another which meshes and
 * stop heights each lift takes. The last sends a pair through one full exchange of stops, reading
 * links through links_between() and sounds through the fixture's log.
 */
#include "game/chapters/ch6/c_stage_lift.h"

#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/world/machinery/c_scene_machinery_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// A stage of small cube meshes: platform N stands at x with its nodes
// "lpp<N>1"/"lpp<N>2" at the given height, linked to each other, and its
// landings at heights 0 (lower) and 4 (upper) beside it.
class c_stage_lift_test : public c_scene_machinery_test {
protected:
    // A platform built at one of these heights counts as standing at that stop: at_upper is 0 at
    // LOWER and 1 at UPPER.
    static constexpr float LOWER = 0.0f;
    static constexpr float UPPER = 4.0f;

    void SetUp() override
    {
        c_scene_machinery_test::SetUp();
        // One cube serves all three files, since the tests tell the meshes apart by file name and
        // position, not by shape. The files must be written before mesh() adds them.
        const auto bytes = mm_mesh_files::mmm_bytes(1, {{"", "", "", ""}}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {}, "p"}});
        for (const char* file : {"props/stagelift01.mmm", "props/stageliftwheel.mmm", "props/ophsandbag.mmm"})
            mm_mesh_files::write_content(file, bytes);
    }

    void mesh(const char* file, float x, float y = 0.0f)
    {
        mm_transform at;
        at.position = {x, y, 0};
        scene.meshes.add_mesh(context(), file, at);
    }

    c_scene_path_node* node(const char* format, int number, float x, float y)
    {
        char name[16];
        snprintf(name, sizeof name, format, number);
        c_scene_path_node* n = scene.paths.add_node(x, y, 0);
        n->name = name;
        return n;
    }

    // The platform's meshes, nodes and (unless skipped) all four landings.
    void platform(int number, float x, float height, const char* skip_landing = nullptr)
    {
        mesh("props/stagelift01.mmm", x, height);
        mesh("props/stageliftwheel.mmm", x, height + 3);
        mesh("props/ophsandbag.mmm", x, height);
        // Only the platform's own two nodes are linked here. The landings stay unlinked, so a link
        // between platform and landing found later was made by the lift code.
        c_scene_path::link_nodes(node("lpp%d1", number, x - 0.5f, height), node("lpp%d2", number, x + 0.5f, height));
        const struct {
            const char* format;
            float dx, y;
        } landings[] = {{"lpa%dl1", -1.5f, LOWER}, {"lpa%dl2", 1.5f, LOWER}, {"lpa%du1", -1.5f, UPPER},
                        {"lpa%du2", 1.5f, UPPER}};
        for (const auto& l : landings) {
            char name[16];
            snprintf(name, sizeof name, l.format, number);
            if (!skip_landing || std::string(name) != skip_landing)
                node(l.format, number, x + l.dx, l.y);
        }
    }

    c_scene_path_node* named(const char* name) { return scene.paths.find_node(name); }

    // Counts links in one direction only, from a to b. A null node gives 0, so an expected 0 does
    // not show that both nodes exist.
    static int links_between(const c_scene_path_node* a, const c_scene_path_node* b)
    {
        int n = 0;
        for (uint32_t i = 0; a && b && i < a->links.count(); ++i)
            n += a->links[i]->target == b ? 1 : 0;
        return n;
    }
};

TEST_F(c_stage_lift_test, a_platform_speeds_up_by_the_formula_keeps_below_the_limit_and_stops_unsnapped_near_its_target)
{
    platform(2, 0, LOWER);
    c_stage_lift lift;
    lift.init(&scene, 2);
    ASSERT_EQ(0, lift.at_upper);
    // A target set by hand, in place of a landing's height, makes the first distance exactly 1, so
    // the first velocity is the acceleration factor itself.
    lift.target_height = 1.0f;
    lift.moving = true;

    lift.update();
    EXPECT_FLOAT_EQ(1.0f * c_stage_lift::ACCELERATION, lift.velocity) << "0 damped, then 1.0 times the factor";
    // The height moves by the velocity just computed, so from 0 the two are equal after one step.
    EXPECT_FLOAT_EQ(lift.velocity, lift.height);

    // Damping comes before the acceleration: from a known speed the next
    // step is v * 0.999 + distance * 0.00001.
    lift.velocity = 0.01f;
    // Taken before the update, because the step works from the height it starts at. The tolerance
    // below is tight enough to tell the order: damping after the acceleration would give a result
    // about 0.00000001 lower.
    const float distance = lift.target_height - lift.height;
    lift.update();
    EXPECT_NEAR(0.01f * 0.999f + distance * 0.00001f, lift.velocity, 1e-9f);

    float wheel_sum = 0.0f;
    float fastest = 0.0f;
    int ticks = 0;
    // The two updates above have already turned the wheel, so the sum starts from its present
    // angle.
    wheel_sum = lift.wheel_angle;
    // The tick limit turns a lift that never stops into a failed assertion instead of an endless
    // loop.
    while (lift.moving && ticks < 20000) {
        lift.update();
        wheel_sum += lift.velocity * c_stage_lift::WHEEL_RATIO;
        fastest = std::max(fastest, fabsf(lift.velocity));
        ASSERT_NEAR(lift.height, lift.platform_model->transform.position.y, 1e-4f);
        ASSERT_NEAR(lift.height, lift.platform_node_1->position.y, 1e-4f);
        ++ticks;
    }
    ASSERT_FALSE(lift.moving) << "stopped within the budget";
    EXPECT_LE(fastest, c_stage_lift::SPEED_LIMIT);
    EXPECT_LE(fabsf(lift.height - 1.0f), c_stage_lift::STOP_TOLERANCE);
    EXPECT_NE(1.0f, lift.height) << "the stop does not snap the height";
    EXPECT_EQ(0.0f, lift.velocity);
    EXPECT_NEAR(wheel_sum, lift.wheel_angle, 1e-4f);
    // A turn about z with the axes in rows: an angle of 0.1 gives about 0.995 and 0.100 in the
    // first row, and -0.100 at the start of the second.
    const mm_mat3& r = lift.wheel_model->transform.rotation;
    EXPECT_NEAR(cosf(lift.wheel_angle), r.rows[0].x, 1e-5f);
    EXPECT_NEAR(sinf(lift.wheel_angle), r.rows[0].y, 1e-5f);
    EXPECT_NEAR(-sinf(lift.wheel_angle), r.rows[1].x, 1e-5f);
}

TEST_F(c_stage_lift_test, platforms_take_the_meshes_nearest_x_zero_in_init_order_and_their_stops_from_the_reference_nodes)
{
    // Added neither in order of distance nor with the nearest first: by distance from zero the
    // order is 1, -3, 5, while the order of adding or the lowest x would begin with -3.
    mesh("props/stagelift01.mmm", -3);
    mesh("props/stagelift01.mmm", 1);
    mesh("props/stagelift01.mmm", 5);
    // Only platforms 2 and 3 have landings here, so platform 1 must read its stops from 2's nodes
    // and platform 4 from 3's.
    node("lpa%dl2", 2, 0, -1);
    node("lpa%du2", 2, 0, 6);
    node("lpa%dl2", 3, 0, 2);
    node("lpa%du2", 3, 0, 9);
    const struct {
        int number;
        float x, lower, upper;
    } cases[] = {{1, 1, -1, 6}, {4, -3, 2, 9}, {3, 5, 2, 9}};
    c_stage_lift lifts[3];
    for (int i = 0; i < 3; ++i) {
        lifts[i].init(&scene, cases[i].number);
        ASSERT_NE(nullptr, lifts[i].platform_model) << cases[i].number;
        EXPECT_EQ(cases[i].x, lifts[i].platform_model->transform.position.x) << cases[i].number;
        EXPECT_EQ(cases[i].lower, lifts[i].lower_height) << cases[i].number;
        EXPECT_EQ(cases[i].upper, lifts[i].upper_height) << cases[i].number;
        EXPECT_EQ(nullptr, lifts[i].platform_node_1) << "a missing node stays null";
    }
    EXPECT_EQ(nullptr, scene.meshes.find_next("props/stagelift01.mmm", nullptr)) << "every mesh taken from the level";
}

TEST_F(c_stage_lift_test, a_pair_swaps_its_stops_unlinked_while_moving_with_one_start_a_loop_and_one_end)
{
    platform(1, -2, LOWER, "lpa1u2");
    platform(2, 2, UPPER);
    c_stage_lift_pair pair;
    pair.init(context(), &scene, 1, 2);
    c_scene_entity_object point;
    point.position = {-2, LOWER, 0};
    pair.first.carried_point = &point;
    scene.audio.listener_position = pair.pulley_point;
    EXPECT_EQ(0.0f, pair.pulley_point.x);
    EXPECT_FALSE(pair.first.sandbag_model->visible);
    ASSERT_EQ(0, pair.first.at_upper);
    ASSERT_EQ(1, pair.second.at_upper);
    EXPECT_EQ(1, links_between(named("lpp11"), named("lpa1l1")));
    EXPECT_EQ(1, links_between(named("lpp22"), named("lpa2u2")));
    EXPECT_TRUE(pair.loop->muted);
    // Empties the log, so that the next count holds only what toggle() plays.
    sound_log.take();

    ASSERT_TRUE(pair.toggle(context(), &scene));
    EXPECT_EQ(1, plays_of(sound_log.take(), c_stage_lift_pair::START_SOUND));
    // The landings being left, lower for platform 1 and upper for platform 2, must lose their
    // links at once, or a path would still lead onto a floor that has gone.
    for (const char* landing : {"lpa1l1", "lpa1l2"})
        EXPECT_EQ(0, links_between(named(landing), named("lpp11")) + links_between(named(landing), named("lpp12")));
    for (const char* landing : {"lpa2u1", "lpa2u2"})
        EXPECT_EQ(0, links_between(named(landing), named("lpp21")) + links_between(named(landing), named("lpp22")));

    int ticks = 0;
    int ends = 0;
    while ((pair.first.moving || pair.second.moving) && ticks < 20000) {
        EXPECT_FALSE(pair.toggle(context(), &scene)) << "tick " << ticks;
        ASSERT_FALSE(pair.loop->muted) << "tick " << ticks;
        // The landings ahead stay unlinked too until arrival. This is checked before update(),
        // while the pair is known to be moving.
        ASSERT_EQ(0, links_between(named("lpp11"), named("lpa1u1")) + links_between(named("lpp21"), named("lpa2l1")))
            << "tick " << ticks;
        pair.update(context(), &scene);
        ends += plays_of(sound_log.take(), c_stage_lift_pair::END_SOUND);
        if (pair.first.moving || pair.second.moving) {
            ASSERT_EQ(0, ends) << "tick " << ticks;
        }
        ++ticks;
    }
    ASSERT_FALSE(pair.first.moving || pair.second.moving);
    // One more step after both have stopped shows that the end sound is not repeated.
    pair.update(context(), &scene);
    ends += plays_of(sound_log.take(), c_stage_lift_pair::END_SOUND);
    EXPECT_EQ(1, ends) << "once, when the second has stopped";
    EXPECT_TRUE(pair.loop->muted);
    EXPECT_FALSE(pair.loop_on);

    EXPECT_EQ(1, pair.first.at_upper);
    EXPECT_EQ(0, pair.second.at_upper);
    // Near, not equal, because a lift stops within its tolerance without snapping to the landing.
    EXPECT_NEAR(UPPER, named("lpp11")->position.y, 0.01f);
    EXPECT_NEAR(LOWER, named("lpp22")->position.y, 0.01f);
    EXPECT_EQ(1, links_between(named("lpp11"), named("lpa1u1")));
    EXPECT_EQ(1, links_between(named("lpa1u1"), named("lpp11")));
    // Counting links to the absent lpa1u2 would give 0 in any case, so this asks whether the old
    // lower link has come back in its place.
    EXPECT_EQ(0, links_between(named("lpp12"), named("lpa1l2"))) << "the missing upper landing is skipped";
    EXPECT_EQ(1, links_between(named("lpp21"), named("lpa2l1")));
    EXPECT_EQ(1, links_between(named("lpp22"), named("lpa2l2")));
    EXPECT_NEAR(pair.first.height, point.position.y, 1e-3f) << "the carried point rides along";
}

} // namespace
