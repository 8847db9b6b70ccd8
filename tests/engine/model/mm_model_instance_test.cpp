/*
 * Checks how an instance poses a loaded model and flattens it into a draw list sorted by depth.
 * Each test writes a model as XML, loads it, and calls init, which makes one state per node; after
 * that the states are changed by set_anim_frame or directly, and build_draw_list works out world
 * placement from them. The states point at the model's nodes, so init has to follow the load, and
 * the model has to outlive the use of the instance. Broken links and empty models go through the
 * same path.
 */
#include "engine/model/mm_model.h"
#include "tests/engine/model/mm_model_files_fixture.h"
#include "engine/model/mm_model_instance.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace mm_model_files;

namespace {

class mm_model_instance_test : public ::testing::Test {
protected:
    // Writes the text first because the load reads it back from the content folder. Returns what
    // the load printed, so a test can compare messages; scale is 1 and flip is off throughout.
    std::string load(const char* file_name, const std::string& text, mm_vec3 offset = {})
    {
        mm_unit_context::write_content(file_name, text);
        testing::internal::CaptureStdout();
        model.load(&context, file_name, 1.0f, offset, false);
        return testing::internal::GetCapturedStdout();
    }

    // Names the entries in list order, which makes a wrong sort readable in a failure. It follows
    // each state's node, so the list may hold only states that init linked to one.
    std::vector<std::string> order(const mm_model_draw_list& list)
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.count(); ++i)
            names.push_back(list[i].value->node->name.data());
        return names;
    }

    // Must come before context, which is a reference into it: members are initialised in the order
    // they are declared.
    mm_unit_context unit;
    mm_context& context = unit.context;
    // Declared before the instance so that it is destroyed after it, while the states still point
    // at its nodes.
    mm_model model;
    mm_model_instance instance;
};

// root with three children side by side and in front of and behind it, and
// a two-node arm.
std::string frames_xml()
{
    // No graphics are written, so graphic index 0 links to nothing, yet the nodes still appear in
    // the draw list. The z values change sign on load: front's 0.5 becomes -0.5.
    return list_xml("nodes", node_xml("root", 0, "-1", {1, 2, 3, 4}, {0, 0, 0, 0}) +
                                 node_xml("front", 0, "0", {}, {1, 0, 0.5f, 0}) +
                                 node_xml("back", 0, "0", {}, {0, 1, -0.5f, 0}) +
                                 node_xml("level", 0, "0", {}, {-1, 0, 0.5f, 0}) +
                                 node_xml("mid", 0, "0", {5}, {0, 1, 0, 0}) +
                                 node_xml("tip", 0, "4", {}, {1, 0, 0.25f, 0}));
}

} // namespace

TEST_F(mm_model_instance_test, init_copies_each_node_frame_and_links_the_states_like_the_model)
{
    load(view_file(VIEW_QUARTER), guard_view_xml(VIEW_QUARTER));
    instance.init(&model);
    ASSERT_EQ(5u, instance.node_states.count());
    EXPECT_EQ(instance.node_states[0], instance.root);
    for (uint32_t i = 0; i < 5; ++i) {
        const mm_model_node_instance* state = instance.node_states[i];
        const mm_model_node* node = model.nodes[i];
        EXPECT_EQ(node, state->node);
        // Also covers root and hand, whose graphic is null in the model.
        EXPECT_EQ(node->graphic, state->graphic);
        EXPECT_EQ(node->transform.position.z, state->position.z);
        EXPECT_EQ(node->transform.angle, state->angle);
        EXPECT_EQ(node->children.count(), state->children.count());
        // The world transform starts unrotated, before a draw list has been built.
        EXPECT_EQ(1.0f, state->world.rotation.rows[0].x);
    }
    EXPECT_EQ(instance.node_states[1], instance.node_states[4]->parent);
    EXPECT_EQ(instance.node_states[4], instance.node_states[1]->children[0]);
    EXPECT_EQ(instance.node_states[3], instance.find_node("arm"));
    // The whole name has to match; a prefix finds nothing.
    EXPECT_EQ(nullptr, instance.find_node("ar"));

    // A second init starts again from the model.
    instance.node_states[3]->angle = 5;
    instance.init(&model);
    // The 0 is the node's own angle. The stand pose would give 0.25, so init takes no pose into
    // account.
    EXPECT_EQ(0.0f, instance.node_states[3]->angle);
}

// The root lands at the given x 10 plus the model offset 0.5, and flip mirrors the children around
// that point: front, 1 to the right, goes from 11.5 to 9.5 while the root stays at 10.5.
TEST_F(mm_model_instance_test, the_draw_list_places_nodes_and_sorts_them_by_world_z_in_tree_order)
{
    load("frames.xml", frames_xml(), {0.5f, 0, 0});
    instance.init(&model);
    // The value is pi / 2, a quarter turn, which takes (x, y) to (-y, x). Front at (1, 0) moves to
    // (0, 1), and tip at (1, 1) from the root moves to (-1, 1), so to (9.5, 1) in the world.
    const float half_turn = 1.5707964f;
    const struct {
        const char* name;
        bool flip;
        float root_angle;
        // root, front, back, level, mid, tip
        mm_vec3 world[6];
    } cases[] = {
        {"plain",
         false,
         0,
         {{10.5f, 0, 0}, {11.5f, 0, -0.5f}, {10.5f, 1, 0.5f}, {9.5f, 0, -0.5f}, {10.5f, 1, 0}, {11.5f, 1, -0.25f}}},
        // Local +x points to -x in the world.
        {"flip",
         true,
         0,
         {{10.5f, 0, 0}, {9.5f, 0, -0.5f}, {10.5f, 1, 0.5f}, {11.5f, 0, -0.5f}, {10.5f, 1, 0}, {9.5f, 1, -0.25f}}},
        {"root turned a quarter",
         false,
         half_turn,
         {{10.5f, 0, 0}, {10.5f, 1, -0.5f}, {9.5f, 0, 0.5f}, {10.5f, -1, -0.5f}, {9.5f, 0, 0}, {9.5f, 1, -0.25f}}},
    };
    // Shared by the cases, so each build has to replace the entries of the one before; leftovers
    // would show up as extra names.
    mm_model_draw_list list;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        instance.node_states[0]->angle = c.root_angle;
        instance.build_draw_list(&context, c.flip, 10, 0, 0, list);
        for (uint32_t i = 0; i < 6; ++i) {
            const mm_vec3& p = instance.node_states[i]->world.position;
            EXPECT_NEAR(c.world[i].x, p.x, 1e-6f) << model.nodes[i]->name.data();
            EXPECT_NEAR(c.world[i].y, p.y, 1e-6f) << model.nodes[i]->name.data();
            EXPECT_NEAR(c.world[i].z, p.z, 1e-6f) << model.nodes[i]->name.data();
        }
        // Equal depths keep tree order: front before level, root before mid.
        EXPECT_EQ((std::vector<std::string>{"front", "level", "tip", "root", "mid", "back"}), order(list));
        // The sort key is the world z, smallest first, so tip at -0.25 comes before root at 0
        // although it lies deeper in the tree.
        EXPECT_FLOAT_EQ(-0.5f, list[0].key);
    }
    // Mid has angle 0 itself, so the quarter turn left by the last case can only come from the
    // root.
    const mm_transform& turned = instance.node_states[4]->world;
    EXPECT_NEAR(0.0f, turned.rotation.rows[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, turned.rotation.rows[0].y, 1e-6f);
    EXPECT_NEAR(-1.0f, turned.rotation.rows[1].x, 1e-6f);
}

TEST_F(mm_model_instance_test, set_anim_frame_applies_the_pose_then_the_frame)
{
    load(view_file(VIEW_SIDE), guard_view_xml(VIEW_SIDE));
    instance.init(&model);
    mm_model_node_instance* torso = instance.node_states[1];
    mm_model_node_instance* head = instance.node_states[2];
    mm_model_node_instance* arm = instance.node_states[3];
    torso->position.x = 7; // the stand pose puts it back

    instance.set_anim_frame(model.find_anim("walk"), 5);
    // Arm: the track's (0.05, 0, 0) and 0 on top of the pose's (0.3, 1.2) and 0.25; z from the pose.
    EXPECT_NEAR(0.35f, arm->position.x, 1e-6f);
    EXPECT_NEAR(1.2f, arm->position.y, 1e-6f);
    EXPECT_NEAR(-arm_z(VIEW_SIDE), arm->position.z, 1e-6f);
    EXPECT_NEAR(0.25f, arm->angle, 1e-6f);
    EXPECT_NEAR(0.0f, torso->position.x, 1e-6f);
    // Frame 5 is halfway from 0 to 0.05 in the torso track, which adds 0.025 to the pose's 1.
    EXPECT_NEAR(1.025f, torso->position.y, 1e-6f);
    // The value at frame 7 has no object and makes no key, so the key at frame 0 holds until 15.
    EXPECT_EQ(model.graphics[1], head->graphic);
    instance.set_anim_frame(model.find_anim("walk"), 15);
    EXPECT_EQ(model.graphics[3], head->graphic) << "the head blinks from frame 15";

    // A missing clip draws the figure as it stands.
    testing::internal::CaptureStdout();
    // find_anim gives null here and prints a message, which is captured to keep it out of the test
    // output.
    instance.set_anim_frame(model.find_anim("run"), 5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(model.graphics[3], head->graphic);
    // Frame 15 lies halfway back from 0.1 to 0, so the arm still stands at 0.3 + 0.05.
    EXPECT_NEAR(0.35f, arm->position.x, 1e-6f);

    // A model without poses: the track alone.
    mm_model prop;
    mm_unit_context::write_content(prop_file(), prop_xml());
    prop.load(&context, prop_file(), 1.0f, {}, false);
    mm_model_instance fan;
    fan.init(&prop);
    fan.set_anim_frame(prop.find_anim("spin"), 30);
    // Frame 30 of 60 is half of the full turn, so pi.
    EXPECT_NEAR(3.1415927f, fan.node_states[0]->angle, 1e-5f);
    mm_model_draw_list list;
    fan.build_draw_list(&context, false, 0, 0, 0, list);
    EXPECT_EQ(1u, list.count());
}

TEST_F(mm_model_instance_test, a_looping_or_out_of_range_file_places_every_state_once)
{
    // a's children name b twice and a node past the end; b leads back to a;
    // c is its own child. The only graphic has no material.
    const std::string text = list_xml("graphics", graphic_xml("loose", 3, 0, 0, 1, 1)) +
                             list_xml("nodes", node_xml("a", 0, "7", {1, 1, 99}, {0, 0, 0, 0}) +
                                                   node_xml("b", 0, "", {0, 2}, {0, 0, 0, 0}) +
                                                   node_xml("c", 5, "-5", {2}, {0, 0, 0, 0}));
    // One line is printed although b is listed twice and c also leads back to itself.
    EXPECT_EQ("mm_model : loops.xml node \"a\" is reached more than once from the root\n", load("loops.xml", text));
    instance.init(&model);
    mm_model_node_instance *a = instance.node_states[0], *b = instance.node_states[1], *c = instance.node_states[2];
    EXPECT_EQ(nullptr, a->parent);
    EXPECT_EQ(a, b->parent);
    EXPECT_EQ(nullptr, c->parent);
    // Only 99 is dropped; the repeated child stays in the links, so the walk itself has to keep b
    // from being placed twice.
    ASSERT_EQ(2u, a->children.count());
    EXPECT_EQ(c, c->children[0]);

    mm_model_draw_list list;
    // The second build must list the states again, so a mark that a state was visited may not
    // carry over to the next frame.
    for (int frame = 0; frame < 2; ++frame) {
        instance.build_draw_list(&context, false, 0, 0, 0, list);
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), order(list));
    }
    // Nothing here has a material: the passes skip every state without a GL call.
    instance.draw_list_color(&context, list);
    // Both ways to lack a material occur: a and b have a graphic whose material index 3 finds
    // nothing, and c has no graphic.
    instance.draw_list_alpha(&context, list);
    instance.draw_list_normal(&context, list);
}

TEST_F(mm_model_instance_test, a_model_without_nodes_leaves_the_list_alone)
{
    load("empty.xml", list_xml("nodes", ""));
    instance.init(&model);
    EXPECT_EQ(nullptr, instance.root);
    mm_model_draw_list list;
    mm_model_node_instance kept;
    // Unlike a model with nodes, which replaces the list, an empty one returns before touching it,
    // so this entry survives.
    list.insert(1.0f, &kept);
    instance.build_draw_list(&context, true, 0, 0, 0, list);
    ASSERT_EQ(1u, list.count());
    EXPECT_EQ(&kept, list[0].value);

    // Neither a null animation nor a null model may be dereferenced; init with null leaves the
    // instance without states.
    instance.set_anim_frame(nullptr, 3);
    instance.init(nullptr);
    EXPECT_EQ(0u, instance.node_states.count());
}
