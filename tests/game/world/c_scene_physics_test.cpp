/*
 * Exercises the box physics of a level against a real Bullet world: placing and removing boxes,
 * loading them from XML, ray tests, transform conversion, teardown and debug drawing. The fixture
 * brings up one c_scene_physics per test, and tests reach into its world and box list to compare
 * both sides, since a box and its body must come and go together. The body's user pointer leads
 * from a Bullet hit back to the box. The last tests run the same physics inside a whole c_scene
 * and draw through a recording camera.
 */
#include "game/world/c_scene_physics.h"
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"

#include "tests/engine/files/mm_work_folder_fixture.h"
#include "engine/files/mm_file_system.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "engine/files/mm_xml_archive.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The tolerance is absolute and applies to each component; 0 demands equal values, and a NaN fails
// at any tolerance.
void expect_vec3(const mm_vec3& expected, const mm_vec3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

mm_vec3 body_position(const c_scene_physics_box* box)
{
    // Reads the body's own world transform, which a simulation step moves, rather than anything
    // stored in the box.
    return c_scene_physics_transform_from_bullet(box->body->getWorldTransform()).position;
}

// The physics is destroyed before the work folder is torn down. A test may call destroy itself,
// because a second call does no harm.
class c_scene_physics_test : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        physics.init();
    }
    void TearDown() override
    {
        physics.destroy();
        mm_work_folder_test::TearDown();
    }

    // Reads the "physics" section of a level text into physics.
    void read_section(const std::string& boxes)
    {
        // Written below data/rom but loaded as plain level.xml, because the file system looks
        // names up from there.
        write_file("data/rom/level.xml", "<scene><physics><boxes>" + boxes + "</boxes></physics></scene>");
        testing::internal::CaptureStdout(); // the file system's start-up lines
        mm_file_system fs;
        testing::internal::GetCapturedStdout();
        mm_xml_archive archive(false);
        archive.load(&fs, 1, mm_string("level.xml"));
        mm_xml_archive::node* scene = archive.bind_root("scene");
        // A failed assertion leaves only this helper, not the test that called it, so callers
        // check the number of boxes themselves.
        ASSERT_NE(nullptr, scene);
        physics.serialize(archive, archive.bind_element(scene, "physics"));
    }

    void step()
    {
        // A sixtieth of a second makes three fixed steps of 1/180, well under the limit of ten
        // beyond which Bullet would drop time.
        physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
    }

    c_scene_physics physics;
};

TEST_F(c_scene_physics_test, boxes_are_placed_unrotated_where_they_are_asked_for)
{
    c_scene_physics_box* standard = physics.add_default_box();
    EXPECT_EQ(0.0f, standard->mass);
    EXPECT_TRUE(standard->body->isStaticObject());
    btVector3 low, high;
    // The default box has its low corner, not its centre, at the origin: centre (1, 1, 1) and half
    // size 1 give 0 to 2 on each axis.
    standard->body->getAabb(low, high);
    expect_vec3({0, 0, 0}, {low.x(), low.y(), low.z()});
    expect_vec3({2, 2, 2}, {high.x(), high.y(), high.z()});
    // Ray tests can answer a box only through this pointer, so it has to be set for every body.
    EXPECT_EQ(standard, standard->body->getUserPointer());

    mm_transform turned;
    // The rotation is there to be ignored: add_box takes over only the position, so the placed
    // basis must equal a default mm_mat3.
    turned.rotation = mm_mat3_rotation_z(0.7f);
    turned.position = {5, 6, 7};
    c_scene_physics_box* box = physics.add_box(3.0f, {1, 2, 3}, turned);
    mm_transform placed = c_scene_physics_transform_from_bullet(box->body->getWorldTransform());
    for (int i = 0; i < 3; ++i)
        expect_vec3(mm_mat3().rows[i], placed.rotation.rows[i]);
    expect_vec3({5, 6, 7}, placed.position);
    expect_vec3({1, 2, 3}, {box->half_size.x, box->half_size.y, box->half_size.z});
    EXPECT_EQ(2u, physics.boxes.count());
    // New boxes go to the end of the list, which keeps it in the order of adding.
    EXPECT_EQ(box, physics.boxes.tail()->payload);
}

TEST_F(c_scene_physics_test, ray_tests_answer_the_nearest_box_and_its_surface_point)
{
    c_scene_physics_box* box = physics.add_default_box();
    mm_transform far_away;
    far_away.position = {10, 1, 1};
    // Spans x from 9 to 11, in line with the default box at 0 to 2, so a long ray along x crosses
    // both and has to choose.
    c_scene_physics_box* behind = physics.add_box(0.0f, {1, 1, 1}, far_away);

    struct ray_case {
        const char* what;
        mm_vec3 start, end;
        // Null stands for a miss, and point then has to keep the value it held before the call.
        c_scene_physics_box* hit;
        mm_vec3 point;
    };
    // No case has a surface point here, so any write to the point on a miss shows up.
    const mm_vec3 untouched = {-99, -99, -99};
    // The hit point lies on the face where the ray enters: from -x that is x = 0 of the default
    // box, from +x it is x = 11 of the far one. The short ray ends at x = -1, one unit before the
    // first face. A ray without length misses even when it starts inside a box.
    const ray_case cases[] = {
        {"from -x, the nearer of two boxes", {-5, 1, 1}, {20, 1, 1}, box, {0, 1, 1}},
        {"from +x", {20, 1.5f, 1}, {-5, 1.5f, 1}, behind, {11, 1.5f, 1}},
        {"from above", {1, 9, 1.5f}, {1, -9, 1.5f}, box, {1, 2, 1.5f}},
        {"passing beside", {-5, 5, 1}, {20, 5, 1}, nullptr, untouched},
        {"stopping short", {-5, 1, 1}, {-1, 1, 1}, nullptr, untouched},
        {"no length", {-5, 1, 1}, {-5, 1, 1}, nullptr, untouched},
        {"no length, inside a box", {1, 1, 1}, {1, 1, 1}, nullptr, untouched},
    };
    for (const ray_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_segment ray;
        ray.start = c.start;
        ray.end = c.end;
        mm_vec3 point = untouched;
        EXPECT_EQ(c.hit, physics.ray_test(ray, &point));
        expect_vec3(c.point, point);
        // Reset so that the second call has to fill in the point itself rather than inherit it
        // from the first.
        point = untouched;
        EXPECT_EQ(c.hit != nullptr, physics.is_ray_blocked(ray, &point));
        expect_vec3(c.point, point);
    }
    // Five of the seven rays have a length, and each goes through both ray_test and
    // is_ray_blocked: 5 * 2 = 10.
    EXPECT_EQ(10u, physics.ray_tests) << "rays of no length are not tested";
}

TEST_F(c_scene_physics_test, a_body_made_directly_by_the_library_is_hit_and_blocks_but_answers_no_box)
{
    btBoxShape shape(btVector3(1, 1, 1));
    btDefaultMotionState motion(btTransform(btMatrix3x3::getIdentity(), btVector3(0, 0, 0)));
    // This body carries no user pointer, so there is no box for ray_test to answer.
    btRigidBody raw(btRigidBody::btRigidBodyConstructionInfo(0.0f, &motion, &shape));
    physics.world->addRigidBody(&raw);

    mm_segment ray;
    ray.start = {-5, 0, 0};
    ray.end = {5, 0, 0};
    mm_vec3 point = {-99, -99, -99};
    // A null answer here does not mean a free path: the point is still filled in. Code that only
    // asks whether something is in the way needs is_ray_blocked.
    EXPECT_EQ(nullptr, physics.ray_test(ray, &point));
    expect_vec3({-1, 0, 0}, point);
    point = {-99, -99, -99};
    EXPECT_TRUE(physics.is_ray_blocked(ray, &point)) << "it still stops sight and shots";
    expect_vec3({-1, 0, 0}, point);
    // The body, its motion state and its shape are locals, so the world has to let go of them
    // before they go out of scope and before TearDown destroys it.
    physics.world->removeRigidBody(&raw);
}

TEST_F(c_scene_physics_test, boxes_read_from_the_level_keep_their_frame_and_a_missing_mass_is_static)
{
    // The first box is turned a quarter about z: its rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
    // The second has no mass attribute, and its top face lies at y = 0.
    read_section("<box mass=\"2\"><half_size x=\"1\" y=\"0.5\" z=\"1\"/>"
                 "<transform 00=\"0\" 01=\"1\" 02=\"0\" 10=\"-1\" 11=\"0\" 12=\"0\" 20=\"0\" 21=\"0\" 22=\"1\""
                 " x=\"0\" y=\"10\" z=\"0\"/></box>"
                 "<box><half_size x=\"4\" y=\"1\" z=\"4\"/><transform 00=\"1\" 01=\"0\" 02=\"0\" 10=\"0\" 11=\"1\""
                 " 12=\"0\" 20=\"0\" 21=\"0\" 22=\"1\" x=\"0\" y=\"-1\" z=\"0\"/></box>");
    ASSERT_EQ(2u, physics.boxes.count());
    // The list keeps the order of the file, so the head is the box with a mass and the tail is the
    // floor.
    c_scene_physics_box* falling = physics.boxes.head()->payload;
    c_scene_physics_box* floor = physics.boxes.tail()->payload;

    EXPECT_EQ(0.0f, floor->mass);
    EXPECT_TRUE(floor->body->isStaticObject());
    const btVector3& inertia = floor->body->getLocalInertia();
    EXPECT_EQ(0.0f, inertia.x());
    EXPECT_EQ(0.0f, inertia.y());
    EXPECT_EQ(0.0f, inertia.z());

    // A file's box keeps its rotation (unlike add_box): row i is column i.
    const btMatrix3x3& basis = falling->body->getWorldTransform().getBasis();
    expect_vec3({0, 1, 0}, {basis[0][0], basis[1][0], basis[2][0]});
    expect_vec3({-1, 0, 0}, {basis[0][1], basis[1][1], basis[2][1]});
    EXPECT_GT(falling->body->getLocalInertia().x(), 0.0f);

    // One call is enough to see the fall: three steps at gravity 10 lower the box by about 0.002,
    // far more than the rounding of a float near 10. The floor must not move at all, hence the
    // exact comparison.
    step();
    EXPECT_LT(body_position(falling).y, 10.0f);
    EXPECT_EQ(-1.0f, body_position(floor).y);
    EXPECT_NEAR(-10.0f, physics.world->getGravity().y(), 0.0f);
}

TEST_F(c_scene_physics_test, transforms_convert_both_ways_with_rows_as_columns)
{
    mm_transform engine;
    // Turning about two axes gives a matrix that differs from its transpose, so mixing up rows and
    // columns would be noticed.
    mm_mat3_multiply(engine.rotation, mm_mat3_rotation_x(0.3f), mm_mat3_rotation_y(1.1f));
    engine.position = {1, -2, 3};
    btTransform library = c_scene_physics_transform_to_bullet(engine);
    for (int i = 0; i < 3; ++i) {
        btVector3 column = library.getBasis().getColumn(i);
        EXPECT_EQ(engine.rotation.rows[i].x, column.x());
        EXPECT_EQ(engine.rotation.rows[i].y, column.y());
        EXPECT_EQ(engine.rotation.rows[i].z, column.z());
    }
    EXPECT_EQ(1.0f, library.getOrigin().x());
    EXPECT_EQ(-2.0f, library.getOrigin().y());
    EXPECT_EQ(3.0f, library.getOrigin().z());

    // The values are only copied between the layouts, never recomputed, so the round trip has to
    // be exact.
    mm_transform back = c_scene_physics_transform_from_bullet(library);
    for (int i = 0; i < 3; ++i)
        expect_vec3(engine.rotation.rows[i], back.rotation.rows[i], 0.0f);
    expect_vec3(engine.position, back.position, 0.0f);

    // A point maps the same way in both: p * rotation + position.
    mm_vec3 p = {0.5f, 2, -1};
    // Bullet multiplies the matrix by a column vector. With engine rows as its columns this gives
    // 0.5 * row 0 + 2 * row 1 - row 2 + (1, -2, 3), the same sum as the engine's row vector times
    // matrix.
    btVector3 mapped = library * btVector3(p.x, p.y, p.z);
    expect_vec3(engine.apply(p), {mapped.x(), mapped.y(), mapped.z()});
}

TEST_F(c_scene_physics_test, removing_boxes_takes_their_bodies_out_of_the_world)
{
    c_scene_physics_box* a = physics.add_default_box();
    c_scene_physics_box* b = physics.add_default_box();
    // Never added to the physics and living on the stack: remove_box must leave a box that is not
    // in its list alone, and both bodies stay in the world.
    c_scene_physics_box stranger(0.0f, 0, 0, 0, 1, 1, 1);
    physics.remove_box(&stranger);
    EXPECT_EQ(2, physics.world->getNumCollisionObjects());

    physics.remove_box(a);
    EXPECT_EQ(1u, physics.boxes.count());
    // Both default boxes lie in the same place, so the box to remove is told apart by its pointer
    // and not by its position.
    EXPECT_EQ(b, physics.boxes.head()->payload);
    EXPECT_EQ(1, physics.world->getNumCollisionObjects());

    physics.add_default_box();
    // Empties the list and the world together but keeps the world itself, so boxes can be added
    // again without another init.
    physics.clear_boxes();
    EXPECT_EQ(0u, physics.boxes.count());
    EXPECT_EQ(0, physics.world->getNumCollisionObjects());
    EXPECT_NE(nullptr, physics.world);
}

TEST_F(c_scene_physics_test, destroy_frees_the_world_and_every_box_and_may_run_twice)
{
    physics.add_default_box();
    mm_transform at;
    physics.add_box(2.0f, {1, 1, 1}, at);
    physics.debug_renderer.alpha = 0x80;
    // Stepping first means destroy has to take down a world that has already been simulated, with
    // a moving body in it.
    step();
    physics.destroy();
    EXPECT_EQ(nullptr, physics.world);
    EXPECT_EQ(nullptr, physics.broadphase);
    EXPECT_EQ(nullptr, physics.dispatcher);
    EXPECT_EQ(nullptr, physics.solver);
    EXPECT_EQ(nullptr, physics.collision_configuration);
    EXPECT_EQ(0u, physics.boxes.count());
    // The drawer is a member and outlives the world, so destroy resets its mode and alpha instead
    // of freeing it.
    EXPECT_EQ(0, physics.debug_renderer.getDebugMode());
    EXPECT_EQ(0, physics.debug_renderer.alpha);
    physics.destroy();

    // A second world after the first behaves like the first.
    physics.init();
    // The mode that destroy cleared has to come back with init, and the new world must again be
    // tied to the same drawer.
    EXPECT_EQ(2049, physics.debug_renderer.getDebugMode());
    EXPECT_EQ(&physics.debug_renderer, physics.world->getDebugDrawer());
}

TEST(c_scene_physics_debug_renderer, colours_pack_into_engine_words_with_the_drawers_alpha)
{
    struct colour_case {
        btVector3 colour;
        uint8_t alpha;
        uint32_t word;
    };
    // The word holds alpha, blue, green and red from the top byte down. A half becomes 0.5 * 255 =
    // 127.5, cut to 7F. Components are clamped to 0..1 and NaN counts as 0, so (-1, 2, NaN) gives
    // red 00, green FF and blue 00.
    const colour_case cases[] = {
        {btVector3(1, 0.5f, 0), 0x80, 0x80007FFFu},
        {btVector3(0, 0, 1), 0xFF, 0xFFFF0000u},
        {btVector3(1, 1, 1), 0, 0x00FFFFFFu},
        {btVector3(-1, 2, NAN), 0x10, 0x1000FF00u},
    };
    for (const colour_case& c : cases)
        EXPECT_EQ(c.word, c_scene_physics_debug_renderer::colour_word(c.colour, c.alpha));
}

TEST_F(c_scene_physics_test, boxes_of_broken_sizes_and_masses_load_step_and_answer_rays)
{
    // The text 1e39 is beyond the largest float, about 3.4e38, while 1e30 still fits but overflows
    // once it is squared.
    const char* const values[] = {"0", "-1", "nan", "inf", "-inf", "1e39", "1e30", "-1e30", "1e-30"};
    std::string boxes;
    for (const char* half : values)
        for (const char* mass : values)
            boxes += std::string("<box mass=\"") + mass + "\"><half_size x=\"" + half + "\" y=\"1\" z=\"" + half +
                     "\"/><transform x=\"" + half + "\" y=\"1\" z=\"0\"/></box>";
    // A rotation that is no rotation at all.
    boxes += "<box mass=\"1\"><half_size x=\"1\" y=\"1\" z=\"1\"/><transform 00=\"0\" 01=\"0\" 02=\"0\" 10=\"nan\""
             " 11=\"0\" 12=\"0\" 20=\"0\" 21=\"0\" 22=\"0\"/></box>";
    read_section(boxes);
    // Nine sizes times nine masses plus the box without a proper rotation make 82: no box is
    // dropped for its bad values.
    EXPECT_EQ(82u, physics.boxes.count());
    for (int i = 0; i < 30; ++i)
        step();
    mm_segment ray;
    ray.start = {-50, 1, 0.5f};
    ray.end = {50, 1, 0.5f};
    mm_vec3 point;
    // The answers are not checked, as boxes of such sizes have no meaningful surface; what counts
    // is that both rays return after half a second of simulation.
    physics.ray_test(ray, &point);
    ray.start = {0, 100, 0};
    ray.end = {0, -100, 0};
    physics.ray_test(ray, &point);
    physics.clear_boxes();
}

} // namespace

namespace {

TEST(c_scene_physics, a_scene_gives_every_box_it_loads_a_body_and_clearing_keeps_the_world)
{
    mm_unit_context unit;
    c_scene scene;
    // The scene sets up its physics world on construction, before a level is loaded.
    ASSERT_NE(nullptr, scene.physics.world);
    c_scene_load_text(&unit.context, &scene, "full/scene.xml", c_scene_full_level);
    ASSERT_EQ(2u, scene.physics.boxes.count());
    EXPECT_EQ(2, scene.physics.world->getNumCollisionObjects());
    // Walks the list instead of the world, so that every box is shown to have a body that points
    // back to it.
    for (mm_list<c_scene_physics_box*>::node* n = scene.physics.boxes.head(); n; n = n->next)
        EXPECT_EQ(n->payload, n->payload->body->getUserPointer());

    scene.clear(&unit.context);
    EXPECT_EQ(0, scene.physics.world->getNumCollisionObjects());
    // Hit by the ray below only if the world still works after the clear; the ray runs down
    // through the middle of this box at x = 1, z = 1.
    c_scene_physics_box* box = scene.physics.add_default_box();
    mm_segment ray;
    ray.start = {1, 5, 1};
    ray.end = {1, -5, 1};
    mm_vec3 point;
    EXPECT_EQ(box, scene.physics.ray_test(ray, &point));
}

} // namespace

namespace {

TEST(c_scene_physics_debug_renderer, lines_and_triangles_go_through_the_context_with_the_drawers_alpha)
{
    mm_unit_context unit;
    draw_recorder recorder;
    unit.context.current_camera = &recorder.camera;
    c_scene_physics_debug_renderer drawer;
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), btVector3(1, 1, 1));
    // Without a context the drawer skips the line rather than fail.
    EXPECT_EQ(0u, recorder.lines.size()); // no context yet

    drawer.context = &unit.context;
    drawer.alpha = 0x80;
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), btVector3(1, 0.5f, 0));
    drawer.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1), 0.25f);
    drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(0, 1, 0), 0.5f, 1, btVector3(1, 1, 1));
    drawer.draw3dText(btVector3(0, 0, 0), "text");
    drawer.reportErrorWarning("warning");
    // Five calls were made since the context was set, but contact points, texts and warnings draw
    // nothing, leaving one line and one triangle.
    ASSERT_EQ(1u, recorder.lines.size());
    EXPECT_EQ(0x80007FFFu, recorder.lines[0].colour);
    EXPECT_EQ(2.0f, recorder.lines[0].to.y);
    ASSERT_EQ(1u, recorder.triangles.size());
    EXPECT_EQ(0x80FF0000u, recorder.triangles[0].colour); // the drawer's alpha, not the argument
    EXPECT_EQ(1.0f, recorder.triangles[0].b.x);

    // The world draws its boxes as wireframes through the same drawer.
    c_scene_physics physics;
    physics.init();
    physics.add_default_box();
    // Each c_scene_physics has a drawer of its own, so the context and alpha given to the one
    // above do not carry over.
    physics.debug_renderer.context = &unit.context;
    physics.debug_renderer.alpha = 0x40;
    recorder.lines.clear();
    physics.world->debugDrawWorld();
    EXPECT_FALSE(recorder.lines.empty());
    // Alpha is the top byte of the colour word; the other bytes are Bullet's choice of colour and
    // are not checked.
    for (const recorded_line& line : recorder.lines)
        EXPECT_EQ(0x40u, line.colour >> 24);
    physics.destroy();
}

} // namespace
