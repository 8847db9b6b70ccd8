// The machinery props a chapter builds from the test level's meshes: the
// winch and the lift come out as the world tests' machinery builder makes
// them, props fall as boxes over their bounds, sprites stand at markers.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/gpu/mm_render_buffer.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// A chapter on the test level that builds nothing itself.
class tex_chapter : public c_application_state_game {
public:
    // Loads the scene and stops there, so when a test body starts, the props are still plain scene
    // meshes and the machines under test are made by the test's own add_ calls.
    void load_level(mm_context* context, c_app_data*) override
    {
        scene.load(context, mm_string("tex/scene.xml"));
    }
};

class c_application_state_game_machinery : public c_application_state_game_fixture {
protected:
    // GTEST_SKIP returns from SetUp at once, so without a window no chapter is entered, and
    // googletest then leaves out the test body, which would otherwise use a state that was never
    // set up.
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        enter(new tex_chapter);
    }

    // A reference into the current state, so it must not be kept past that state's life.
    c_scene& scene() { return state->scene; }

    // With after left null the search starts at the first mesh of that file name; given an earlier
    // hit it goes on behind it. A null result means no further match, which the tests use to show
    // that a build has taken a mesh out of the static set.
    c_scene_mesh_object* mesh(const char* file, const c_scene_mesh_object* after = nullptr)
    {
        return scene().meshes.find_next(mm_string(file), after);
    }

    // Walks an intrusive list from head() through next, for the lists that are counted this way
    // rather than with count(). An empty list has a null head and gives 0.
    template <typename LIST>
    static uint32_t count_of(const LIST& list)
    {
        uint32_t n = 0;
        for (auto* i = list.head(); i; i = i->next)
            ++n;
        return n;
    }

    // What a failed build must leave alone.
    std::vector<uint32_t> census()
    {
        // Nine counts in a fixed order, so two results can be compared as whole vectors. Static
        // meshes and model instances are counted separately: a build that converted one mesh and
        // then gave up would show as one fewer of the first and one more of the second.
        c_scene& s = scene();
        return {count_of(s.meshes.objects),        s.meshes.model_instances.count(), count_of(s.machinery.lifts),
                count_of(s.machinery.cranes),      count_of(s.machinery.attached_bodies),
                s.physics.boxes.count(),           count_of(s.audio.ambients),
                count_of(state->scene_ui.elements), uint32_t(s.physics.world->getNumConstraints())};
    }

    // Each round steps Bullet first and the machinery second, because the machinery update moves
    // the visible models to where the bodies now are. In the other order the models would lag one
    // step behind, and the comparisons of model and body after this call would fail.
    void step_physics(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // A sixtieth of a second is cut into substeps of 1/180, about three per call. That is
            // well under the limit of 10, so no simulated time is dropped, and 60 calls make one
            // second.
            scene().physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
            scene().machinery.update(context(), &scene().audio, &scene().noise);
        }
    }
};

// Checks each axis on its own with an absolute tolerance, so a failure names the axis that is off
// and the other two are still reported.
void expect_vec3(const mm_vec3& expected, const mm_vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Bullet's scalar is float or double depending on how the library is built, hence the casts. The
// fourth component of btVector3 is padding here and is dropped.
mm_vec3 from_bt(const btVector3& v)
{
    return {float(v.x()), float(v.y()), float(v.z())};
}

// Compares the rotation as matrix rows, not as quaternions, since a quaternion and its negative
// stand for the same turn and would look different.
void expect_same_frame(const btTransform& expected, const btTransform& actual)
{
    for (int row = 0; row < 3; ++row)
        expect_vec3(from_bt(expected.getBasis().getRow(row)), from_bt(actual.getBasis().getRow(row)));
    expect_vec3(from_bt(expected.getOrigin()), from_bt(actual.getOrigin()));
}

// A hinge keeps its two frames in the local space of body A and of body B. Two hinges that stand
// in different places in the world therefore still compare equal when they are built alike, which
// is what lets a winch be checked against another one some way off.
void expect_same_hinge(const btHingeConstraint& expected, const btHingeConstraint& actual)
{
    expect_same_frame(expected.getAFrame(), actual.getAFrame());
    expect_same_frame(expected.getBFrame(), actual.getBFrame());
    EXPECT_FLOAT_EQ(expected.getLowerLimit(), actual.getLowerLimit());
    EXPECT_FLOAT_EQ(expected.getUpperLimit(), actual.getUpperLimit());
    EXPECT_FLOAT_EQ(expected.getLimitSoftness(), actual.getLimitSoftness());
    EXPECT_FLOAT_EQ(expected.getLimitBiasFactor(), actual.getLimitBiasFactor());
    EXPECT_FLOAT_EQ(expected.getLimitRelaxationFactor(), actual.getLimitRelaxationFactor());
}

// The emitter's inner box is its centre +- (radius, radius, 0).
void expect_loop(const c_scene_audio_ambient* loop, const char* file, const mm_vec3& centre, float radius)
{
    // An ASSERT in a helper leaves only the helper. It protects the reads below from a null loop,
    // but the calling test goes on after the failure.
    ASSERT_NE(nullptr, loop);
    EXPECT_STREQ(file, loop->file_name.data());
    // Both callers check this straight after the build, before the machine has moved, and the loop
    // has to be silent at that point.
    EXPECT_TRUE(loop->muted);
    // With radius 15 the box reaches 15 units to each side and up and down, 30 by 30 in all, and
    // has no depth in z.
    expect_vec3(centre - mm_vec3{radius, radius, 0.0f}, loop->inner_min);
    expect_vec3(centre + mm_vec3{radius, radius, 0.0f}, loop->inner_max);
}

} // namespace

TEST_F(c_application_state_game_machinery, a_winch_takes_the_hook_nearest_in_x_and_is_the_builders_machine)
{
    // Copied by value, because the build takes this mesh out of the static set and the later
    // checks still need to know where it stood.
    const mm_transform body = mesh("props/gantrycrane.mmm")->transform;
    // The hook right under the winch lies lower than the other one.
    const c_scene_mesh_object* first_hook = mesh("props/cranehook.mmm");
    // Passing the first hook as the start of the search gives the second one, so the test needs a
    // level with at least two meshes of this file.
    const c_scene_mesh_object* second_hook = mesh("props/cranehook.mmm", first_hook);
    ASSERT_TRUE(first_hook && second_hook);
    const c_scene_mesh_object* near_hook =
        fabsf(first_hook->transform.position.x - body.position.x) <
                fabsf(second_hook->transform.position.x - body.position.x)
            ? first_hook
            : second_hook;
    const c_scene_mesh_object* far_hook = near_hook == first_hook ? second_hook : first_hook;
    // Makes sure the level still tells the two rules apart. The hook nearest in x is the lower
    // one, so a build that chose by closeness in height would take the other hook and fail below.
    ASSERT_LT(near_hook->transform.position.y, far_hook->transform.position.y);
    // Saved before the build for the same reason as the winch's own transform: the static mesh is
    // gone afterwards.
    const mm_vec3 near_hook_at = near_hook->transform.position;

    c_scene_crane* crane = state->add_winch(context(), mm_string("props/gantrycrane.mmm"),
                                            mm_string("props/cranehook.mmm"), true);
    ASSERT_NE(nullptr, crane);
    // Both meshes left the static set as model instances where they stood.
    EXPECT_EQ(nullptr, mesh("props/gantrycrane.mmm"));
    // The far hook is now the first match, and the next check finds nothing behind it, so exactly
    // one hook was taken and it was the right one.
    EXPECT_EQ(far_hook, mesh("props/cranehook.mmm"));
    EXPECT_EQ(nullptr, mesh("props/cranehook.mmm", far_hook));
    expect_vec3(body.position, crane->crane_model->transform.position);
    expect_vec3(near_hook_at, crane->hook_model->transform.position);
    EXPECT_EQ(scene().physics.world, crane->world);
    // This compares pointers, not pixels. It holds because get_texture gives back the same texture
    // when asked again for the same path.
    EXPECT_EQ(context()->get_texture(1, "textures/metal/metalpole_d.bmp"), crane->rope_colour);
    EXPECT_EQ(context()->get_texture(1, "textures/metal/metalpole_n.bmp"), crane->rope_normal);
    // The spot over the winch rides with it.
    ASSERT_NE(nullptr, crane->light);
    EXPECT_EQ(scene().lights.find_nearest_spot(body.position.x, body.position.y, body.position.z), crane->light);
    // The offset is the spot's position minus the winch's, so adding it to the carriage's position
    // gives the light's place again.
    expect_vec3(crane->light->camera.position - body.position, crane->light_offset);
    expect_loop(crane->ambient, "audio/misc/jh_02_winch_lp.wav", body.position, 15.0f);

    // The world tests' builder, away along the beam's line.
    const mm_vec3 elsewhere = body.position + mm_vec3{30.0f, 0.0f, 0.0f};
    // The second winch goes into the same scene, 30 units along x. Absolute positions therefore
    // differ, and everything below is compared relative to each winch's own starting point or in a
    // body's local space.
    c_scene_machinery_builder builder;
    // Whatever the builder prints is caught and thrown away. Googletest allows one stdout capture
    // at a time, so each capture has to be ended before the next one starts.
    testing::internal::CaptureStdout();
    c_scene_crane* model = builder.add_crane(context(), &scene(), elsewhere, false);
    testing::internal::GetCapturedStdout();
    const struct {
        c_scene_physics_box* built;
        c_scene_physics_box* expected;
        const mm_vec3 origin;
        const mm_vec3 expected_origin;
    } boxes[] = {
        {crane->crane_body, model->crane_body, body.position, elsewhere},
        {crane->rope_body, model->rope_body, body.position, elsewhere},
        {crane->hook_body, model->hook_body, body.position, elsewhere},
    };
    // Subtracting each winch's origin removes the 30 units between them. What is left is where the
    // carriage, rope and hook boxes sit relative to their winch, which must agree.
    for (const auto& b : boxes) {
        EXPECT_EQ(b.expected->mass, b.built->mass);
        expect_vec3(b.expected->half_size, b.built->half_size);
        expect_vec3(b.expected->transform.position - b.expected_origin, b.built->transform.position - b.origin);
    }
    // The slider's own frame on the carriage, and the world frame's turn.
    expect_same_frame(model->slider->getFrameOffsetB(), crane->slider->getFrameOffsetB());
    // Only the rotation rows of frame A are compared. Its origin is a place in the world and so
    // differs between the two winches.
    for (int row = 0; row < 3; ++row)
        expect_vec3(from_bt(model->slider->getFrameOffsetA().getBasis().getRow(row)),
                    from_bt(crane->slider->getFrameOffsetA().getBasis().getRow(row)));
    expect_same_hinge(*model->upper_hinge, *crane->upper_hinge);
    expect_same_hinge(*model->lower_hinge, *crane->lower_hinge);
    // These four checks pin down the chain: carriage, upper hinge, rope, lower hinge, hook. The
    // rope is body B of the upper hinge and body A of the lower one, and swapping them would also
    // swap the local frames compared above.
    EXPECT_EQ(crane->crane_body->body, &crane->upper_hinge->getRigidBodyA());
    EXPECT_EQ(crane->rope_body->body, &crane->upper_hinge->getRigidBodyB());
    EXPECT_EQ(crane->rope_body->body, &crane->lower_hinge->getRigidBodyA());
    EXPECT_EQ(crane->hook_body->body, &crane->lower_hinge->getRigidBodyB());
    ASSERT_NE(nullptr, crane->feedback);
    // Bullet writes a constraint's forces only into the feedback struct that was attached to it,
    // so the crane's own struct must be the one the upper hinge holds.
    EXPECT_EQ(crane->feedback, crane->upper_hinge->getJointFeedback());
    EXPECT_EQ(nullptr, crane->load_hinge);

    // Hanging still: the carriage stays on the beam, the hook below it where
    // the hinges' pivots hold it: half the carriage, the rope, half the hook.
    step_physics(120);
    // The positions come from the rigid bodies after two simulated seconds, not from the models,
    // so this checks the physics itself.
    const mm_vec3 top = c_scene_physics_transform_from_bullet(crane->crane_body->body->getWorldTransform()).position;
    const mm_vec3 hook = c_scene_physics_transform_from_bullet(crane->hook_body->body->getWorldTransform()).position;
    EXPECT_NEAR(body.position.x, top.x, 0.01f);
    EXPECT_NEAR(body.position.y, top.y, 0.01f);
    EXPECT_NEAR(top.x, hook.x, 0.05f);
    // The centres should be 0.85 apart. The tolerance of 0.02 leaves room for the small give of
    // joints that are solved by iteration.
    EXPECT_NEAR(0.25f + 0.5f + 0.1f, top.y - hook.y, 0.02f);
    expect_vec3(hook, crane->hook_model->transform.position);
    scene().clear(context());
}

TEST_F(c_application_state_game_machinery, a_lift_takes_the_parts_nearest_its_cabin_and_its_floors_sides)
{
    // The order here matches models[] below, so one index serves both. It is not the argument
    // order of add_lift, which takes cabin, roof wheel, counterweight, pulley wheel, engine wheel.
    const char* const parts[] = {"props/liftcar.mmm", "props/liftcounterweight.mmm", "props/liftenginewheel.mmm",
                                 "props/liftroofwheel.mmm", "props/liftpulleywheel.mmm"};
    // The positions are taken before the build, while the parts can still be found as static
    // meshes.
    mm_vec3 placed[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(nullptr, mesh(parts[i])) << parts[i];
        placed[i] = mesh(parts[i])->transform.position;
    }
    c_scene_path_node* nodes[3] = {scene().paths.find_node("lift0"), scene().paths.find_node("lift1"),
                                   scene().paths.find_node("lift2")};
    ASSERT_TRUE(nodes[0] && nodes[1] && nodes[2]);

    c_scene_lift* lift = state->add_lift(context(), mm_string("props/liftcar.mmm"),
                                         mm_string("props/liftroofwheel.mmm"),
                                         mm_string("props/liftcounterweight.mmm"),
                                         mm_string("props/liftpulleywheel.mmm"),
                                         mm_string("props/liftenginewheel.mmm"), mm_string("lift0"),
                                         mm_string("lift1"), mm_string("lift2"), true);
    ASSERT_NE(nullptr, lift);
    // Cabin, counterweight, engine, roof and pulley wheel, where they stood.
    const c_scene_mesh_model_instance* models[5] = {lift->cabin, lift->counterweight, lift->top_pulley,
                                                    lift->cabin_pulley, lift->counterweight_pulley};
    // Besides standing where its mesh stood, each part must be gone from the static set, otherwise
    // it would be there twice: once fixed and once moving with the lift.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(parts[i]);
        ASSERT_NE(nullptr, models[i]);
        expect_vec3(placed[i], models[i]->transform.position);
        EXPECT_EQ(nullptr, mesh(parts[i]));
    }
    // The middle one of the three node names becomes the reference node; the first and last become
    // the cabin's two sides, a and b.
    EXPECT_EQ(nodes[0], lift->cabin_node_a);
    EXPECT_EQ(nodes[1], lift->reference_node);
    EXPECT_EQ(nodes[2], lift->cabin_node_b);
    ASSERT_NE(nullptr, lift->cabin_element);
    expect_vec3(nodes[1]->position + mm_vec3{0.0f, 0.5f, 0.0f}, lift->cabin_element->transform.position);
    // The lift holds the address of a material that is a member of the state, so the state must
    // outlive the lift.
    EXPECT_EQ(&state->material_call_lift, lift->call_material);
    EXPECT_EQ(context()->get_texture(1, "textures/metal/metalpole_d.bmp"), lift->cable_colour);
    EXPECT_EQ(context()->get_texture(1, "textures/metal/metalpole_n.bmp"), lift->cable_normal);
    EXPECT_EQ(uint32_t(c_scene_lift::CABLE_COUNT), lift->cables.count);
    expect_loop(lift->ambient, "audio/elevator/jh_elevator_lp.wav", placed[0], 5.0f);
    // The level's spot half a unit above the middle node.
    ASSERT_NE(nullptr, lift->light);
    expect_vec3(nodes[1]->position + mm_vec3{0.0f, 0.5f, 0.0f}, lift->light->camera.position);

    // The floors keep the addresses of these two locals, so they must live as long as the floors
    // are in use. The scene is cleared at the end of the test while both still exist.
    mm_material n0, n1;
    state->add_lift_floor(context(), lift, mm_string("floor0"), &n0);
    state->add_lift_floor(context(), lift, mm_string("floor1"), &n1);
    testing::internal::CaptureStdout();
    // An unknown node prints its name and adds no floor. The null lift after it, which is what a
    // failed add_lift returns, must be accepted as well.
    state->add_lift_floor(context(), lift, mm_string("floor9"), &n1);
    EXPECT_EQ("c_game: unable to find lift node floor9\n", testing::internal::GetCapturedStdout());
    state->add_lift_floor(context(), nullptr, mm_string("floor0"), &n1);
    // Four calls, two floors: the unknown node and the null lift left nothing behind. This has to
    // be an ASSERT, since the loop below indexes both floors.
    ASSERT_EQ(2u, lift->floors.count());
    // floor0 lies left of the cabin (its first node), floor1 right of it.
    const struct {
        const char* node;
        mm_material* icon;
        bool uses_node_a;
    } floors[] = {{"floor0", &n0, true}, {"floor1", &n1, false}};
    // Floors are stored in the order they were added, and that index is also the number set_floor
    // takes further down.
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(floors[i].node);
        const c_scene_lift_floor& floor = lift->floors[i];
        EXPECT_EQ(scene().paths.find_node(floors[i].node), floor.node);
        EXPECT_EQ(floors[i].icon, floor.button_material);
        // The flag says which side of the cabin a floor joins: node a for a floor to the left,
        // node b for one to the right.
        EXPECT_EQ(floors[i].uses_node_a, floor.uses_node_a);
        ASSERT_NE(nullptr, floor.element);
        expect_vec3(floor.node->position + mm_vec3{0.0f, 0.5f, 0.0f}, floor.element->transform.position);
    }

    // The builder's lift at two floors, left then right, has the same sides.
    c_scene_machinery_builder builder;
    testing::internal::CaptureStdout();
    c_scene_lift* model = builder.add_lift(context(), &scene(), 40.0f, {0.0f, 3.0f});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(model->floors[0].uses_node_a, lift->floors[0].uses_node_a);
    EXPECT_EQ(model->floors[1].uses_node_a, lift->floors[1].uses_node_a);
    // Comparing the flags of the two lifts means something only if a and b lie on the same sides
    // in both. So for each lift the x positions must rise from node a over the reference node to
    // node b.
    EXPECT_LT(model->cabin_node_a->position.x, model->reference_node->position.x);
    EXPECT_LT(lift->cabin_node_a->position.x, lift->reference_node->position.x);
    EXPECT_LT(model->reference_node->position.x, model->cabin_node_b->position.x);
    EXPECT_LT(lift->reference_node->position.x, lift->cabin_node_b->position.x);

    // Put on the upper floor, the cabin's far node joins floor1.
    lift->set_floor(context(), &scene().paths, 0);
    // Floor 0 is set first, so this is a real change of floor and not the first placement of the
    // cabin.
    lift->set_floor(context(), &scene().paths, 1);
    // The cabin ends 3 units above where its mesh stood. Only the arrival floor may then be
    // joined: node b links to floor1, while node a must have no link to floor0, the floor the
    // cabin has left.
    EXPECT_NEAR(placed[0].y + 3.0f, lift->cabin->transform.position.y, 1e-5f);
    EXPECT_NE(nullptr, lift->cabin_node_b->find_link_to(lift->floors[1].node));
    EXPECT_EQ(nullptr, lift->cabin_node_a->find_link_to(lift->floors[0].node));
    scene().clear(context());
}

TEST_F(c_application_state_game_machinery, a_missing_mesh_or_node_builds_nothing_and_says_what_is_missing)
{
    // Unlike parts[] in the lift test, this list is in the argument order of add_lift, so
    // missing_part counts the mesh arguments from 0 for the cabin to 4 for the engine wheel.
    const mm_string lift_parts[5] = {"props/liftcar.mmm", "props/liftroofwheel.mmm", "props/liftcounterweight.mmm",
                                     "props/liftpulleywheel.mmm", "props/liftenginewheel.mmm"};
    // Swaps one mesh name for a file the level does not have and reports whether a lift came out.
    // With -1 no index matches, so all five meshes exist and only the node name can fail.
    auto lift_with = [&](int missing_part, const char* third_node) {
        mm_string files[5];
        for (int i = 0; i < 5; ++i)
            files[i] = i == missing_part ? mm_string("props/nothing.mmm") : lift_parts[i];
        return state->add_lift(context(), files[0], files[1], files[2], files[3], files[4], mm_string("lift0"),
                               mm_string("lift1"), mm_string(third_node), true) != nullptr;
    };
    // The lambdas have different types, so std::function holds them in one table. They capture by
    // reference, which works because they run inside this test while the locals still exist.
    const struct {
        const char* what;
        std::function<bool()> build;
        const char* message;
    } cases[] = {
        {"winch body",
         [&] {
             return state->add_winch(context(), mm_string("props/crane.mmm"), mm_string("props/cranehook.mmm"),
                                     true) != nullptr;
         },
         "c_scene_mesh: unable to find mesh props/crane.mmm\n"},
        {"winch hook",
         [&] {
             // The winch body does exist here. A build that turned it into a model instance before
             // looking for the hook would change the census, so everything has to be found before
             // anything is converted.
             return state->add_winch(context(), mm_string("props/gantrycrane.mmm"), mm_string("props/hook.mmm"),
                                     true) != nullptr;
         },
         "c_scene_mesh: unable to find mesh props/hook.mmm\n"},
        {"cabin", [&] { return lift_with(0, "lift2"); }, "c_scene_mesh: unable to find mesh props/nothing.mmm\n"},
        {"engine wheel", [&] { return lift_with(4, "lift2"); },
         "c_scene_mesh: unable to find mesh props/nothing.mmm\n"},
        {"misspelt third node", [&] { return lift_with(-1, "lift3"); }, "c_game: unable to find lift node lift3\n"},
        {"prop",
         [&] { return state->add_physics_prop(context(), mm_string("props/nothing.mmm")) != nullptr; },
         "c_scene_mesh: unable to find mesh props/nothing.mmm\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a change is reported under the case that caused it and does
        // not spoil the ones after it.
        const std::vector<uint32_t> before = census();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.build());
        // The whole output must match, so a build stops at its first missing piece and does not
        // report a second one.
        EXPECT_EQ(c.message, testing::internal::GetCapturedStdout());
        EXPECT_EQ(before, census());
    }
    // The census only counts. These two checks show that the very meshes the failed builds had
    // already found can still be taken.
    EXPECT_NE(nullptr, mesh("props/liftcar.mmm"));
    EXPECT_NE(nullptr, mesh("props/gantrycrane.mmm"));
}

TEST_F(c_application_state_game_machinery, a_physics_prop_is_a_box_over_its_bounds_that_carries_the_mesh)
{
    using namespace mm_mesh_files;
    // The bounds run from 0 to (2, 1, 4), so the mesh's origin is a corner and not the middle.
    // That makes the offset between mesh and box non-zero and worth testing.
    const bytes_t box = mmm_bytes(1, {{"", "", "", ""}}, {{0, 0, 0, {0, 0, 0}, {2, 1, 4}, {}, "box"}}, {0, 0, 0},
                                  {2, 1, 4});
    // The string is built from a range of bytes, so its length is kept and zero bytes inside the
    // file do not cut it short.
    write_level("machinery_test/box.mmm", std::string(box.begin(), box.end()));
    mm_transform at;
    at.position = {3.0f, 5.0f, -2.0f};
    scene().meshes.add_mesh(context(), mm_string("machinery_test/box.mmm"), at);

    c_scene_attached_body* prop = state->add_physics_prop(context(), mm_string("machinery_test/box.mmm"));
    ASSERT_NE(nullptr, prop);
    EXPECT_EQ(nullptr, mesh("machinery_test/box.mmm"));
    ASSERT_NE(nullptr, prop->target);
    expect_vec3(at.position, prop->target->transform.position);
    // The offset is the middle of the bounds: half of 2, 1 and 4. Because the bounds start at 0,
    // the half size has the same numbers.
    expect_vec3({1.0f, 0.5f, 2.0f}, prop->offset);
    ASSERT_NE(nullptr, prop->body);
    // The mass equals the volume of the box, 2 x 1 x 4.
    EXPECT_EQ(8.0f, prop->body->mass);
    expect_vec3({1.0f, 0.5f, 2.0f}, prop->body->half_size);
    // The box is centred on the bounds, not on the mesh's origin: (3, 5, -2) plus the offset gives
    // (4, 5.5, 0).
    expect_vec3(at.position + mm_vec3{1.0f, 0.5f, 2.0f}, prop->body->transform.position);

    // It falls onto the floor and the mesh follows the box.
    step_physics(90);
    const mm_transform fallen = c_scene_physics_transform_from_bullet(prop->body->body->getWorldTransform());
    // The box is 1 high, so resting on a floor at height 0 puts its centre at 0.5.
    EXPECT_NEAR(0.5f, fallen.position.y, 0.05f);
    // The box may have turned while falling, so the offset has to be turned with it. The rows of
    // the rotation are the box's axes in the world, scaled by 1, 0.5 and 2. The centre minus this
    // sum is the mesh's origin; without any turn the sum is just (1, 0.5, 2).
    const mm_vec3 back = fallen.rotation.rows[0] * 1.0f + fallen.rotation.rows[1] * 0.5f + fallen.rotation.rows[2] * 2.0f;
    expect_vec3(fallen.position - back, prop->target->transform.position, 1e-4f);
    scene().clear(context());
}

TEST_F(c_application_state_game_machinery, a_sprite_is_a_quad_at_its_marker_with_half_its_diagonal_as_radius)
{
    mm_transform marker;
    ASSERT_TRUE(scene().positions.find(mm_string("coin02"), marker));
    // Half the diagonal for 8 by 6 is the root of 16 + 9, which is 5. For 2 by 1 it is the root of
    // 1 + 0.25, about 1.118.
    const struct {
        float width, height, radius;
    } cases[] = {{8.0f, 6.0f, 5.0f}, {2.0f, 1.0f, 1.118f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        c_scene_sprite* sprite = state->add_sprite(context(), mm_string("textures/tex/glow.bmp"), mm_string("coin02"),
                                                   c.width, c.height);
        ASSERT_NE(nullptr, sprite);
        // A new sprite is appended, so it is the last element, and the returned pointer points
        // into the array itself and not at a copy.
        EXPECT_EQ(sprite, &scene().sprites[scene().sprites.count() - 1]);
        EXPECT_TRUE(sprite->visible);
        expect_vec3(marker.position, sprite->transform.position);
        expect_vec3(marker.position, sprite->centre);
        EXPECT_NEAR(c.radius, sprite->radius, 0.001f);
        EXPECT_EQ(context()->get_texture(1, "textures/tex/glow.bmp"), sprite->texture);
        ASSERT_NE(nullptr, sprite->quad);
        ASSERT_EQ(4u, sprite->quad->vertices.count());
        // Three floats of position and two of texture coordinate, packed without gaps. The reads
        // through v[i * 5 + k] below depend on this stride.
        ASSERT_EQ(5u * sizeof(float), sprite->quad->vertices.stride());
        const uint16_t* index = sprite->quad->indices.data();
        // Two triangles, 1-0-3 and 3-2-1, share the diagonal from top right to bottom left. Both
        // run counter-clockwise when seen from +z.
        EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1}), std::vector<uint16_t>(index, index + 6));
        // Position and texture coordinate of each corner.
        const float w = c.width * 0.5f, h = c.height * 0.5f;
        // The corners lie around zero, at +-4 and +-3 for the 8 by 6 sprite, because the marker's
        // position is in the transform and not in the vertices. The texture's v is 1 along the top
        // edge.
        const float expected[4][5] = {
            {-w, h, 0, 0, 1}, {w, h, 0, 1, 1}, {w, -h, 0, 1, 0}, {-w, -h, 0, 0, 0}};
        const float* v = reinterpret_cast<const float*>(sprite->quad->vertices.data());
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 5; ++k)
                EXPECT_FLOAT_EQ(expected[i][k], v[i * 5 + k]) << "vertex " << i << ", value " << k;
    }
}

// Chapter scripts keep the pointers add_sprite hands out: the first stays
// where it was made while the array grows past its first page.
TEST_F(c_application_state_game_machinery, a_kept_sprite_pointer_stays_valid_as_more_sprites_are_added)
{
    c_scene_sprite* first =
        state->add_sprite(context(), mm_string("textures/tex/glow.bmp"), mm_string("coin02"), 2.0f, 1.0f);
    ASSERT_NE(nullptr, first);
    // Marks the first sprite, since new ones come out visible. If its slot were moved or filled
    // again, the mark would not be found there later.
    first->visible = false;
    for (int i = 0; i < 40; ++i)
        state->add_sprite(context(), mm_string("textures/tex/glow.bmp"), mm_string("coin02"), 8.0f, 6.0f);
    // Counted from the end, so it holds however many sprites the scene had before: 40 were added
    // after the first, which puts it 41 places from the end.
    EXPECT_EQ(first, &scene().sprites[scene().sprites.count() - 41]);
    EXPECT_FALSE(first->visible);
    EXPECT_NEAR(1.118f, first->radius, 0.001f);
    // Writing through the old pointer and reading through the array shows that both reach the same
    // storage.
    first->visible = true;
    EXPECT_TRUE(scene().sprites[scene().sprites.count() - 41].visible);
}

TEST_F(c_application_state_game_machinery, a_link_pair_opens_and_closes_both_ways_and_nothing_else_changes)
{
    c_scene_path_node* corridor = scene().paths.find_node("corridor");
    c_scene_path_node* stairs = scene().paths.find_node("stairs_foot");
    c_scene_path_node* loft = scene().paths.find_node("loft");
    ASSERT_TRUE(corridor && stairs && loft);
    // Closing comes first and opening last, so the pair is left passable, as the final check of
    // this test needs.
    for (bool passable : {false, true}) {
        c_application_state_game::set_link_pair_passable(corridor, stairs, passable);
        EXPECT_EQ(passable, corridor->find_link_to(stairs)->passable);
        EXPECT_EQ(passable, stairs->find_link_to(corridor)->passable);
    }
    // Not linked, or linked one way only: nothing changes.
    c_scene_path_link* back = stairs->find_link_to(corridor);
    testing::internal::CaptureStdout();
    c_application_state_game::set_link_pair_passable(corridor, loft, false);
    EXPECT_EQ("c_game: nodes corridor and loft are not linked both ways\n", testing::internal::GetCapturedStdout());
    mm_array<c_scene_path_link*>& links = stairs->links;
    for (uint32_t i = 0; i < links.count(); ++i)
        if (links[i] == back) {
            // Takes only the pointer out of the array; the link itself is still held in back and
            // is added again at the end. The loop must stop here, because the removal changes the
            // count and moves another element into this index.
            links.remove_at_swap(i);
            break;
        }
    testing::internal::CaptureStdout();
    c_application_state_game::set_link_pair_passable(corridor, stairs, false);
    EXPECT_EQ("c_game: nodes corridor and stairs_foot are not linked both ways\n",
              testing::internal::GetCapturedStdout());
    // The link from corridor to stairs still exists, yet it must not have been closed. Both
    // directions have to be found before either is changed, or half a pair would be left shut.
    EXPECT_TRUE(corridor->find_link_to(stairs)->passable);
    *links.add() = back;
}
