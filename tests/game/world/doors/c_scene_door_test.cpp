// Doors: the leaf's turn about each pivot, opening, closing and peeking over
// the steps, the path links they lie on, their leaf files and the editor's
// door operations.
#include "game/world/c_scene.h"
#include "game/world/doors/c_scene_door.h"
#include "tests/game/world/doors/c_scene_door_fixture.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/world/c_scene_physics.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>

namespace {

// Two path nodes linked both ways with one door between them, and a third
// node linked to the second.
std::string door_level(const std::string& door_attributes)
{
    // Each opposite_index names the place of the return link in the target node's list. Node c
    // uses 1, because the link from b to c is the second in b's list. The door stands at x = 1,
    // halfway between a and b.
    return "<scene><paths><nodes>"
           "<node name=\"a\"><links><link target_id=\"1\" opposite_index=\"0\"/></links>"
           "<position x=\"0\" y=\"0\" z=\"0\"/></node>"
           "<node name=\"b\"><links><link target_id=\"0\" opposite_index=\"0\"/>"
           "<link target_id=\"2\" opposite_index=\"0\"/></links><position x=\"2\" y=\"0\" z=\"0\"/></node>"
           "<node name=\"c\"><links><link target_id=\"1\" opposite_index=\"1\"/></links>"
           "<position x=\"4\" y=\"0\" z=\"0\"/></node>"
           "</nodes></paths><doors><doors><door name=\"gate\" filename=\"doors/leaf.mmm\" " +
           door_attributes +
           "><position 00=\"1\" 11=\"1\" 22=\"1\" x=\"1\" y=\"0\" z=\"0\"/></door></doors></doors></scene>";
}

// Loads the level text and keeps a pointer to its first door. The scene is declared after the unit
// context, so it is destroyed first, while the context is still there.
struct door_level_fixture {
    explicit door_level_fixture(const std::string& door_attributes = "node_0=\"0\" node_1=\"1\"")
    {
        c_scene_load_text(&unit.context, &scene, "doors/scene.xml", door_level(door_attributes));
        // Stays null if the level text gave no door, so a failed load shows up in the test that
        // uses the pointer.
        door = scene.doors.doors.count() ? scene.doors.doors[0] : nullptr;
    }
    // Link i in the list of one node: (0, 0) runs from a to b, (1, 0) from b to a and (1, 1) from
    // b to c.
    c_scene_path_link& link(uint32_t node, uint32_t i) { return *scene.paths.nodes[node]->links[i]; }

    mm_unit_context unit;
    c_scene scene;
    c_scene_door_object* door = nullptr;
};

void expect_rows(const mm_mat3& expected, const mm_mat3& actual)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected.rows[i].x, actual.rows[i].x, 1e-5f) << "row " << i;
        EXPECT_NEAR(expected.rows[i].y, actual.rows[i].y, 1e-5f) << "row " << i;
        EXPECT_NEAR(expected.rows[i].z, actual.rows[i].z, 1e-5f) << "row " << i;
    }
}

// Returns what the action printed to stdout. Googletest allows one stdout capture at a time, so an
// action must not start another.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(c_scene_door_object, the_leaf_turns_about_its_pivot_in_the_doors_frame)
{
    const float r = 0.7071f;
    struct {
        int32_t pivot;
        mm_mat3 open; // the pivot's turn at open fraction 1, rows
    } cases[] = {
        {0, mm_mat3()}, {1, mm_mat3()}, {2, mm_mat3()}, {3, mm_mat3()}, {4, mm_mat3()}, {5, mm_mat3()}, {7, mm_mat3()},
    };
    cases[0].open.rows[0] = {0, 0, -1}, cases[0].open.rows[2] = {1, 0, 0};
    cases[1].open.rows[0] = {0, 0, 1}, cases[1].open.rows[2] = {-1, 0, 0};
    cases[2].open.rows[0] = {0, -1, 0}, cases[2].open.rows[1] = {1, 0, 0};
    cases[3].open.rows[0] = {0, 1, 0}, cases[3].open.rows[1] = {-1, 0, 0};
    // Pivots 4 and 5 turn about a diagonal axis in the xy plane, so r * r, about 0.5, appears
    // where the quarter turn mixes x and y.
    cases[4].open.rows[0] = {r * r, r * r, -r}, cases[4].open.rows[1] = {r * r, r * r, r},
    cases[4].open.rows[2] = {r, -r, 0};
    cases[5].open.rows[0] = {r * r, -r * r, r}, cases[5].open.rows[1] = {-r * r, r * r, r},
    cases[5].open.rows[2] = {-r, -r, 0};

    // A tilted door tells the two orders of multiplication apart; with an unrotated door both
    // would give the same result.
    const mm_mat3 door_rotation = mm_mat3_rotation_x(0.4f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pivot);
        c_scene_door_object door;
        door.pivot = c.pivot;
        door.transform.rotation = door_rotation;
        door.transform.position = {3, 4, 5};
        for (float fraction : {0.0f, 1.0f}) {
            SCOPED_TRACE(fraction);
            door.open_fraction = fraction;
            door.place_leaf();
            // At fraction 0 the pivot adds no turn, so the leaf must have exactly the door's
            // rotation.
            const mm_mat3 p = fraction == 0.0f ? mm_mat3() : c.open;
            mm_mat3 expected(0.0f);
            for (int i = 0; i < 3; ++i) {
                const float d[3] = {door_rotation.rows[i].x, door_rotation.rows[i].y, door_rotation.rows[i].z};
                // Row i of the product is the door's row i used as weights on the pivot's rows:
                // the pivot's turn is expressed in the door's frame.
                for (int k = 0; k < 3; ++k)
                    expected.rows[i] = expected.rows[i] + d[k] * p.rows[k];
            }
            expect_rows(expected, door.leaf_transform.rotation);
            // The turn is about the hinge, so the leaf's position stays that of the door.
            EXPECT_FLOAT_EQ(4.0f, door.leaf_transform.position.y);
        }
    }
}

TEST(c_scene_door_object, a_door_read_open_starts_with_its_leaf_turned)
{
    door_level_fixture open("node_0=\"0\" node_1=\"1\" is_open=\"true\"");
    EXPECT_FLOAT_EQ(1.0f, open.door->open_fraction);
    // The first row at -z is pivot 0 fully open, so the leaf was placed on load without a step
    // having run.
    EXPECT_NEAR(-1.0f, open.door->leaf_transform.rotation.rows[0].z, 1e-6f);
    EXPECT_TRUE(open.link(0, 0).passable);

    door_level_fixture closed("node_0=\"0\" node_1=\"1\" is_open=\"false\"");
    EXPECT_FLOAT_EQ(0.0f, closed.door->open_fraction);
    EXPECT_FLOAT_EQ(1.0f, closed.door->leaf_transform.rotation.rows[0].x);
    EXPECT_FLOAT_EQ(1.0f, closed.door->leaf_transform.position.x);
}

// Each step moves the fraction by 0.03. After 33 steps it is 33 * 0.03 = 0.99, and the 34th would
// pass 1 and is held there. Closing runs the same way down to 0.
TEST(c_scene_door_object, a_door_opens_on_the_34th_step_and_closes_on_the_34th)
{
    door_level_fixture level;
    c_scene_door_object* door = level.door;
    // Writes the closed state onto the two links between the door's nodes, which is the starting
    // point for the checks below.
    door->update_path_links();
    EXPECT_FALSE(level.link(0, 0).passable);
    EXPECT_FALSE(level.link(1, 0).passable);
    EXPECT_TRUE(level.link(1, 1).passable) << "another door's link is not touched";

    EXPECT_TRUE(door->set_open(&level.unit.context, &level.scene.audio, true, false));
    // The links change with set_open itself, before the leaf has moved, so passability follows
    // is_open and not the fraction.
    EXPECT_TRUE(level.link(0, 0).passable);
    EXPECT_TRUE(level.link(1, 0).passable);
    for (int step = 1; step <= 33; ++step)
        door->update(&level.scene.physics);
    EXPECT_LT(door->open_fraction, 1.0f);
    EXPECT_NEAR(0.99f, door->open_fraction, 1e-5f);
    door->update(&level.scene.physics);
    // Compared exactly, because the end value is clamped and carries no rounding from the 34
    // additions.
    EXPECT_EQ(1.0f, door->open_fraction);
    EXPECT_NEAR(-1.0f, door->leaf_transform.rotation.rows[0].z, 1e-6f);

    // The result is the state the door is now in, so closing returns false; it does not signal a
    // failure.
    EXPECT_FALSE(door->set_open(&level.unit.context, &level.scene.audio, false, false));
    // Closing blocks the links at once, although the leaf is still fully open here.
    EXPECT_FALSE(level.link(0, 0).passable);
    EXPECT_FALSE(level.link(1, 0).passable);
    for (int step = 1; step <= 33; ++step)
        door->update(&level.scene.physics);
    EXPECT_GT(door->open_fraction, 0.0f);
    door->update(&level.scene.physics);
    EXPECT_EQ(0.0f, door->open_fraction);
}

// A peek lasts 80 steps, 40 up and 40 down, at 1/40 = 0.025 a step. The door counts as closed
// throughout, so its links stay blocked even at step 40, when the leaf is fully open.
TEST(c_scene_door_object, a_peek_swings_the_leaf_open_and_shut_without_opening_the_door)
{
    door_level_fixture level;
    c_scene_door_object* door = level.door;
    door->update_path_links();
    door->peek(&level.unit.context, &level.scene.audio);
    EXPECT_EQ(80u, door->peek_countdown);
    struct {
        int step;
        float fraction;
    } expected[] = {{1, 0.025f}, {20, 0.5f}, {40, 1.0f}, {41, 0.975f}, {80, 0.0f}};
    int step = 0;
    for (const auto& e : expected) {
        // The step count carries over between rows, so the table must be in rising order.
        while (step < e.step) {
            door->update(&level.scene.physics);
            ++step;
        }
        SCOPED_TRACE(e.step);
        EXPECT_FLOAT_EQ(e.fraction, door->open_fraction);
        EXPECT_FALSE(door->is_open);
        EXPECT_FALSE(level.link(0, 0).passable);
        EXPECT_FALSE(level.link(1, 0).passable);
    }
    EXPECT_EQ(0u, door->peek_countdown);
    door->update(&level.scene.physics);
    EXPECT_EQ(0.0f, door->open_fraction) << "nothing moves after the peek";
}

// Covers a negative index, one past the end, and two valid nodes with no link between them. In
// each case the door must leave the links of the level alone.
TEST(c_scene_door_object, doors_with_nodes_out_of_range_have_no_links_to_open)
{
    for (const char* attributes : {"node_0=\"-1\" node_1=\"1\"", "node_0=\"0\" node_1=\"99\"",
                                   "node_0=\"2\" node_1=\"0\"" /* nodes that are not linked */}) {
        SCOPED_TRACE(attributes);
        door_level_fixture level(attributes);
        c_scene_door_object* door = level.door;
        // Closing is the telling case: links start out passable, so a link wrongly taken for the
        // door's would turn up blocked.
        door->set_open(&level.unit.context, &level.scene.audio, false, false);
        door->update(&level.scene.physics);
        for (uint32_t n = 0; n < 3; ++n) {
            for (uint32_t i = 0; i < level.scene.paths.nodes[n]->links.count(); ++i) {
                EXPECT_TRUE(level.link(n, i).passable);
                EXPECT_EQ(nullptr, level.link(n, i).door);
            }
        }
        // A door without a node keeps its stored index through a save.
        std::string saved = c_scene_save_text(&level.unit.context, &level.scene, "out/doors.xml");
        // The attributes are searched as one piece of text, so both the original numbers and their
        // order must survive, including -1 and 99.
        EXPECT_NE(std::string::npos, saved.find(attributes)) << saved;
    }
}

TEST(c_scene_door, find_names_the_door_or_says_once_that_it_is_missing)
{
    door_level_fixture level;
    EXPECT_EQ(level.door, level.scene.doors.find("gate"));
    // Names are compared with case, so "Gate" does not find "gate". The exact match on the output
    // also proves that the message is printed once.
    std::string printed = captured([&] { EXPECT_EQ(nullptr, level.scene.doors.find("Gate")); });
    EXPECT_EQ("c_scene_door : unable to find door \"Gate\"\n", printed);

    // An empty list reports the miss in the same way as a filled one.
    c_scene_door none;
    printed = captured([&] { EXPECT_EQ(nullptr, none.find("gate")); });
    EXPECT_EQ("c_scene_door : unable to find door \"gate\"\n", printed);
}

TEST(c_scene_door, a_removed_door_leaves_no_pointer_on_its_links)
{
    door_level_fixture level;
    c_scene_door_object* door = level.door;
    ASSERT_EQ(door, level.link(0, 0).door);
    // The second door goes between b and c, so the two doors share node b but no link. A removal
    // that cleared by node instead of by door would show here.
    c_scene_door_object* other = level.scene.doors.add_door(&level.unit.context, "other", "doors/leaf.mmm", 3, 0, 0);
    other->path_node_0 = level.scene.paths.nodes[1];
    other->path_node_1 = level.scene.paths.nodes[2];
    // The nodes were set by hand after add_door, so the door has to be attached to its links
    // explicitly.
    other->attach_to_path_links();

    level.scene.doors.remove_door(door);
    ASSERT_EQ(1u, level.scene.doors.doors.count());
    EXPECT_EQ(other, level.scene.doors.doors[0]);
    // A walk over every link reads each door it finds (ASan catches a stale one).
    for (uint32_t n = 0; n < 3; ++n) {
        for (uint32_t i = 0; i < level.scene.paths.nodes[n]->links.count(); ++i) {
            if (c_scene_door_object* on_link = level.link(n, i).door) {
                EXPECT_STREQ("other", on_link->name.data());
            }
        }
    }
    // Both directions of the removed door's link are cleared, while the other door keeps its own.
    EXPECT_EQ(nullptr, level.link(0, 0).door);
    EXPECT_EQ(nullptr, level.link(1, 0).door);
    EXPECT_EQ(other, level.link(1, 1).door);

    level.scene.doors.remove_door(door); // no longer listed: nothing happens
    EXPECT_EQ(1u, level.scene.doors.doors.count());
}

TEST(c_scene_door, the_leaf_file_gives_the_mesh_textures_and_bounds)
{
    mm_unit_context unit;
    c_door_write_content("doors/leaf.mmm", c_door_leaf_file(c_door_leaf_kind::whole));
    c_scene_door doors;
    c_scene_door_object* door = nullptr;
    std::string printed = captured([&] { door = doors.add_door(&unit.context, "gate", "doors/leaf.mmm", 1, 2, 3); });
    // A whole file loads without a message; the broken ones in the next test print an error.
    EXPECT_EQ("", printed);
    ASSERT_NE(nullptr, door->leaf_buffer);
    EXPECT_EQ(4u, door->leaf_buffer->vertices.count());
    // Mask 7 is position, colour and first texture coordinate together, the format the leaf file
    // was written with.
    EXPECT_EQ(7u, door->leaf_buffer->vertices.format().mask());
    EXPECT_EQ(6u, door->leaf_buffer->indices.count());
    ASSERT_NE(nullptr, door->leaf_diffuse);
    EXPECT_STREQ("doors/leaf.bmp", door->leaf_diffuse->file_name.data());
    EXPECT_EQ(1, door->leaf_diffuse->root);
    EXPECT_STREQ("blank_normal.bmp", door->leaf_normal->file_name.data());
    EXPECT_EQ(0, door->leaf_normal->root);
    EXPECT_FLOAT_EQ(2.0f, door->leaf_max.y);
    EXPECT_FLOAT_EQ(-0.05f, door->leaf_min.z);
    // The leaf is placed as part of add_door; no step or load has to follow for its position to be
    // right.
    EXPECT_FLOAT_EQ(2.0f, door->leaf_transform.position.y);
    EXPECT_FALSE(door->is_open);
    EXPECT_TRUE(door->is_peakable);
}

// Each way of breaking the file ends in the same message and a null buffer. The door must then
// still fit a body, open, close and block its links, so a bad asset costs the leaf's looks and not
// the level's logic.
TEST(c_scene_door, a_broken_leaf_file_leaves_a_door_without_geometry_that_still_works)
{
    struct {
        const char* what;
        bool write;
        c_door_bytes bytes;
    } cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"cut short", true, c_door_leaf_file(c_door_leaf_kind::whole)},
        {"wrong version", true, c_door_leaf_file(c_door_leaf_kind::whole)},
        {"no node", true, c_door_leaf_file(c_door_leaf_kind::no_node)},
        {"no material", true, c_door_leaf_file(c_door_leaf_kind::no_material)},
        {"node's mesh index out of range", true, c_door_leaf_file(c_door_leaf_kind::node_out_of_range)},
        {"empty mesh", true, c_door_leaf_file(c_door_leaf_kind::empty_mesh)},
    };
    // Drops the last 30 bytes, so reading starts well and runs out before the end.
    cases[2].bytes.resize(cases[2].bytes.size() - 30);
    // Overwrites the first byte of the file, which belongs to the version.
    cases[3].bytes[0] = 9;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh level for each case, so that nothing loaded by the previous one can hide a
        // failure.
        door_level_fixture level;
        if (c.write)
            c_door_write_content("doors/leaf.mmm", c.bytes);
        std::string printed = captured([&] { level.door->load_mesh(&level.unit.context); });
        EXPECT_NE(std::string::npos, printed.find("ERROR: mmm format for file doors/leaf.mmm has empty mesh\n"))
            << printed;
        EXPECT_EQ(nullptr, level.door->leaf_buffer);
        // The empty mesh file is otherwise complete, with real bounds and a texture name, so zero
        // bounds and the blank texture are not expected of it.
        if (std::string(c.what) != "empty mesh") {
            EXPECT_EQ(0.0f, level.door->leaf_min.y);
            EXPECT_EQ(0.0f, level.door->leaf_max.y);
            EXPECT_STREQ("blank.bmp", level.door->leaf_diffuse->file_name.data());
        }
        EXPECT_STREQ("blank_normal.bmp", level.door->leaf_normal->file_name.data());
        EXPECT_EQ(0, level.door->leaf_normal->root);

        // Fitting a body to a leaf with zero bounds is the risky part here; the simulation step
        // further down checks that the world can still run with it.
        level.door->body = level.scene.physics.add_default_box();
        level.door->update_body(&level.scene.physics);
        EXPECT_TRUE(level.door->set_open(&level.unit.context, &level.scene.audio, true, false));
        for (int step = 0; step < 34; ++step)
            level.door->update(&level.scene.physics);
        // Bullet splits the 1/60 second into substeps of 1/180, about three, with 10 as the upper
        // limit.
        level.scene.physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
        EXPECT_EQ(1.0f, level.door->open_fraction);
        EXPECT_FALSE(level.door->set_open(&level.unit.context, &level.scene.audio, false, false));
        EXPECT_FALSE(level.link(0, 0).passable);
    }
}

TEST(c_scene_door, loading_the_leaf_again_gives_the_old_buffer_back)
{
    mm_unit_context unit;
    c_door_write_content("doors/leaf.mmm", c_door_leaf_file(c_door_leaf_kind::whole));
    c_scene_door doors;
    c_scene_door_object* door = doors.add_door(&unit.context, "gate", "doors/leaf.mmm", 0, 0, 0);
    // Counted after the first load, whose entries are still pending. If the reload left the old
    // buffer's entry in the queue beside the new one, the count would grow.
    const uint32_t queued = unit.context.resource_queue.pending_loads.count();
    door->load_mesh(&unit.context);
    EXPECT_EQ(queued, unit.context.resource_queue.pending_loads.count());
}

TEST(c_scene_door, picking_and_culling_go_by_the_door_position)
{
    mm_unit_context unit;
    c_scene_door doors;
    mm_segment segment;
    // A vertical segment through the origin passes 2 units from both a and b and 9 from c, so a
    // wins as the first in the list.
    segment.start = {0, 10, 0};
    segment.end = {0, -10, 0};
    EXPECT_EQ(nullptr, doors.pick_door(segment));
    c_scene_door_object* a = doors.add_door(&unit.context, "a", "", 2, 0, 0);
    doors.add_door(&unit.context, "b", "", -2, 0, 0);
    c_scene_door_object* c = doors.add_door(&unit.context, "c", "", 0, 0, 9);
    EXPECT_EQ(a, doors.pick_door(segment)) << "a tie goes to the first";
    segment.start = {0, 0, 20};
    // The line carried on would pass through c itself, but the distance is taken to the segment,
    // which ends at z = 12. That is 3 from c at z = 9 and about 12 from a and b.
    segment.end = {0, 0, 12}; // clamped at its end, 3 from c
    EXPECT_EQ(c, doors.pick_door(segment));

    // Inside is x >= -1: a door up to 3 units behind stays.
    mm_array<mm_plane> planes;
    mm_plane plane;
    plane.normal = {1, 0, 0};
    plane.d = 1.0f;
    *planes.add() = plane;
    struct {
        float d;
        uint32_t count;
    } cases[] = {{-0.99f, 3}, {1.0f, 3}, {3.0f, 2}, {3.01f, 1}, {5.0f, 1}, {5.01f, 0}};
    // A door stays while x - d is at least -3. With d = 3, a at x = 2 gives -1 and c at x = 0
    // gives exactly -3, so both stay, while b at x = -2 gives -5 and goes. The pairs 3 and 3.01, 5
    // and 5.01 test the edge from both sides.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.d);
        planes[0].d = k.d;
        mm_array<c_scene_door_object*> seen;
        doors.collect_visible(planes, seen);
        EXPECT_EQ(k.count, seen.count());
    }
    mm_array<c_scene_door_object*> seen;
    // The same plane as the third row, now checking which doors remain and that they keep the
    // order of the list.
    planes[0].d = 3.0f;
    doors.collect_visible(planes, seen);
    ASSERT_EQ(2u, seen.count());
    EXPECT_EQ(a, seen[0]);
    EXPECT_EQ(c, seen[1]);
}

// animate_all moves each leaf toward its is_open state by 0.03 a call and takes no physics world.
// A pending peek is neither played nor counted down.
TEST(c_scene_door, the_editor_animates_leaves_without_physics_or_peeks)
{
    mm_unit_context unit;
    c_scene_door doors;
    c_scene_door_object* a = doors.add_door(&unit.context, "a", "", 0, 0, 0);
    c_scene_door_object* b = doors.add_door(&unit.context, "b", "", 0, 0, 0);
    a->is_open = true;
    // Starts b slightly open while is_open is false: 0.05 goes to 0.02 and then to 0, where it is
    // held instead of going negative.
    b->open_fraction = 0.05f;
    b->peek_countdown = 80;
    doors.animate_all();
    EXPECT_FLOAT_EQ(0.03f, a->open_fraction);
    EXPECT_NEAR(0.02f, b->open_fraction, 1e-6f);
    doors.animate_all();
    EXPECT_EQ(0.0f, b->open_fraction);
    EXPECT_EQ(80u, b->peek_countdown);
    // Together with the two calls above this makes 42, more than the 34 needed, so a must also
    // stay at 1 once it is there.
    for (int i = 0; i < 40; ++i)
        doors.animate_all();
    EXPECT_EQ(1.0f, a->open_fraction);
    EXPECT_NEAR(-1.0f, a->leaf_transform.rotation.rows[0].z, 1e-6f);
}

TEST(c_scene_door_object, the_body_follows_the_leaf_at_every_moving_step)
{
    door_level_fixture level;
    c_door_write_content("doors/leaf.mmm", c_door_leaf_file(c_door_leaf_kind::whole));
    c_scene_door_object* door = level.door;
    // The leaf file is written after the level has loaded, so the mesh has to be loaded again to
    // pick up its bounds.
    door->load_mesh(&level.unit.context);
    door->body = level.scene.physics.add_default_box();
    // The default box knows nothing of the leaf; this call gives it the leaf's size and place
    // before the first check.
    door->update_body(&level.scene.physics);
    btDiscreteDynamicsWorld* world = level.scene.physics.world;
    ASSERT_EQ(1, world->getNumCollisionObjects());

    // The leaf is 1 x 2 x 0.1 from the hinge at (1, 0, 0).
    auto expect_fitted = [&](const char* when) {
        SCOPED_TRACE(when);
        const c_scene_physics_box* box = door->body;
        EXPECT_FLOAT_EQ(0.5f, box->half_size.x);
        EXPECT_FLOAT_EQ(1.0f, box->half_size.y);
        EXPECT_FLOAT_EQ(0.05f, box->half_size.z);
        // The middle of the bounds (0, 0, -0.05) to (1, 2, 0.05), carried through the leaf's
        // transform. The box is centred there, while the leaf turns about its edge.
        const mm_vec3 centre = door->leaf_transform.apply({0.5f, 1.0f, 0.0f});
        EXPECT_NEAR(centre.x, box->transform.position.x, 1e-5f);
        EXPECT_NEAR(centre.z, box->transform.position.z, 1e-5f);
        const btVector3 origin = box->body->getWorldTransform().getOrigin();
        EXPECT_NEAR(centre.x, origin.x(), 1e-5f) << "the body in the world moved too";
        EXPECT_NEAR(centre.z, origin.z(), 1e-5f);
        EXPECT_NEAR(door->leaf_transform.rotation.rows[0].z, box->transform.rotation.rows[0].z, 1e-6f);
        EXPECT_EQ(1, world->getNumCollisionObjects()) << "the old body left the world";
    };
    expect_fitted("closed");
    // The hinge at x = 1 plus half the leaf's width: 1 + 0.5 = 1.5.
    EXPECT_NEAR(1.5f, door->body->transform.position.x, 1e-6f);

    door->set_open(&level.unit.context, &level.scene.audio, true, false);
    for (int step = 1; step <= 34; ++step) {
        door->update(&level.scene.physics);
        // One step after the start, halfway and at the end, so a body that was fitted only when
        // the door came to rest would fail at step 1.
        if (step == 1 || step == 17 || step == 34)
            expect_fitted(std::to_string(step).c_str());
    }
    EXPECT_EQ(1.0f, door->open_fraction);
    // Turned a quarter about y: the leaf reaches from the hinge toward -z.
    EXPECT_NEAR(1.0f, door->body->transform.position.x, 1e-5f);
    // Open, the leaf's x axis points to -z, so the centre 0.5 along it lies at z = -0.5 and back
    // at the hinge's x of 1.
    EXPECT_NEAR(-0.5f, door->body->transform.position.z, 1e-5f);

    // The pointer is compared, not the position: a rebuilt body in the same place would pass a
    // position check.
    const btRigidBody* settled = door->body->body;
    door->update(&level.scene.physics);
    EXPECT_EQ(settled, door->body->body) << "a door at rest keeps its body";
}

TEST(c_scene_door_object, a_door_without_a_body_moves_its_leaf_alone)
{
    door_level_fixture level;
    c_scene_door_object* door = level.door;
    // With no body set, this call must do nothing, and the moving steps below must not create one.
    door->update_body(&level.scene.physics);
    door->is_open = true;
    for (int step = 0; step < 34; ++step)
        door->update(&level.scene.physics);
    // The door is fully open when the peek starts, yet one step later the fraction is 0.025. A
    // peek sets the fraction from its countdown and does not add to the old value.
    door->peek(&level.unit.context, &level.scene.audio);
    door->update(&level.scene.physics);
    EXPECT_EQ(nullptr, door->body);
    EXPECT_FLOAT_EQ(0.025f, door->open_fraction);
    EXPECT_EQ(0, level.scene.physics.world->getNumCollisionObjects());
}

TEST(c_scene_door, removing_a_path_node_clears_the_doors_that_stood_on_it)
{
    door_level_fixture level;
    c_scene_door_object* door = level.door;
    // Removing a node has to reach the doors as well, since they hold pointers to nodes. Only the
    // pointer to the removed node becomes null.
    level.scene.paths.remove_node(level.scene.paths.nodes[0]);
    EXPECT_EQ(nullptr, door->path_node_0);
    EXPECT_NE(nullptr, door->path_node_1);
    // With one node left, opening, updating the links, drawing in the editor and removal must each
    // cope with the null one.
    door->set_open(&level.unit.context, &level.scene.audio, true, false);
    door->update_path_links();
    level.scene.doors.draw_editor(&level.unit.context, nullptr);
    level.scene.doors.remove_door(door);
    EXPECT_EQ(0u, level.scene.doors.doors.count());
}
