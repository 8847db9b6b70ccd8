/*
 * Exercises building, loading, editing, repairing, querying and drawing path networks. Networks
 * are either built node by node in code or read from XML text written into a work folder. Tests on
 * the shared fixture have a recording hook installed before the first edit, so announced removals
 * can be compared with pointers saved earlier, and the pairing check runs again when each of them
 * ends. Many expectations rest on list order, because a removal moves the last entry into the
 * freed place. Two tests reach further, into a loaded scene's doors and into recorded editor
 * lines.
 */
#include "game/world/c_scene_path.h"
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "tests/game/world/c_scene_path_fixture.h"
#include "game/world/c_scene_path_walker.h"

#include "tests/engine/files/mm_work_folder_fixture.h"
#include "engine/files/mm_file_system.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

namespace {

// The tolerance is absolute and applies to each component separately, so large coordinates get no
// extra slack.
void expect_vec3(const mm_vec3& expected, const mm_vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// SetUp installs the hook before a test adds anything, and TearDown repeats the pairing check, so
// a test that leaves a half-removed pair or a search record behind fails even if its own
// expectations passed.
class c_scene_path_test : public ::testing::Test {
protected:
    void SetUp() override { path.removal_hook = &hook; }
    void TearDown() override { EXPECT_TRUE(c_scene_path_is_paired(path)); }

    c_scene_path_node* node(uint32_t i) { return path.nodes[i]; }

    c_scene_path path;
    c_scene_path_recording_hook hook;
};

// Each case is checked twice: as link_nodes leaves the pair, with straight length and kind 0, and
// again after update_links, with z scaled, and kind worked out from the slope.
TEST_F(c_scene_path_test, link_geometry_follows_the_node_positions)
{
    struct geometry_case {
        const char* what;
        mm_vec3 from, to;
        float length; // from the positions (as loading computes it)
        float straight_length; // as link_nodes gives it
        mm_vec3 direction;
        int32_t kind, back_kind;
    };
    // In the first row the nodes are 10 apart in z, so link_nodes gives 10 while update_links
    // gives 10 x 0.1 = 1. A rise of 4 over 3 is kind 1 going up and 2 coming back; a rise of 1
    // over 4 stays kind 0; a vertical pair is kind 3 both ways.
    const geometry_case cases[] = {
        {"z counts a tenth", {0, 0, 0}, {0, 0, 10}, 1.0f, 10.0f, {0, 0, 1}, 0, 0},
        {"3-4-5 rising", {0, 0, 0}, {3, 4, 0}, 5.0f, 5.0f, {0.6f, 0.8f, 0}, 1, 2},
        {"coincident", {2, 2, 2}, {2, 2, 2}, 0.0f, 0.0f, {1, 0, 0}, 0, 0},
        {"ladder", {1, 0, 0}, {1, 5, 0}, 5.0f, 5.0f, {0, 1, 0}, 3, 3},
        {"gentle slope is level", {0, 0, 0}, {4, 1, 0}, sqrtf(17.0f), sqrtf(17.0f), {4 / sqrtf(17.0f), 1 / sqrtf(17.0f), 0}, 0, 0},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.what);
        c_scene_path_node* a = path.add_node(c.from.x, c.from.y, c.from.z);
        c_scene_path_node* b = path.add_node(c.to.x, c.to.y, c.to.z);
        // The returned link is the one stored in the second node's list, leading back to the
        // first. Both nodes are new in each case, so index 0 is the pair just made, although the
        // network keeps the earlier cases' nodes.
        c_scene_path_link* back = path.link_nodes(a, b);
        c_scene_path_link* ahead = a->links[0];
        EXPECT_EQ(back, b->links[0]);
        EXPECT_EQ(back, ahead->opposite);
        EXPECT_FLOAT_EQ(c.straight_length, ahead->length);
        EXPECT_FLOAT_EQ(c.straight_length, back->length);
        expect_vec3(c.direction, ahead->direction);
        // Coincident nodes have no direction to reverse, so both links carry the same fallback (1,
        // 0, 0) instead of opposite vectors.
        expect_vec3(c.length > 0 ? -c.direction : c.direction, back->direction);
        EXPECT_EQ(0, ahead->kind);

        // Updating one node has to refresh both halves of its pair: the back link's length and
        // kind are checked although update_links is never called on b.
        a->update_links();
        EXPECT_FLOAT_EQ(c.length, ahead->length);
        EXPECT_FLOAT_EQ(c.length, back->length);
        expect_vec3(c.direction, ahead->direction);
        EXPECT_EQ(c.kind, ahead->kind);
        EXPECT_EQ(c.back_kind, back->kind);
        EXPECT_TRUE(c_scene_path_is_paired(path));
    }
}

// Reads a "paths" section through the level-file binding.
class c_scene_path_file_test : public mm_work_folder_test {
protected:
    // A failed ASSERT in here leaves only this helper, not the calling test, so callers check the
    // node count themselves before indexing into the network.
    void read_section(c_scene_path& path, const std::string& section)
    {
        write_file("data/rom/level.xml", "<scene><paths>" + section + "</paths></scene>");
        testing::internal::CaptureStdout(); // the file system's start-up lines
        mm_file_system fs;
        testing::internal::GetCapturedStdout();
        mm_xml_archive archive(false);
        archive.load(&fs, 1, mm_string("level.xml"));
        mm_xml_archive::node* scene = archive.bind_root("scene");
        ASSERT_NE(nullptr, scene);
        path.serialize(archive, archive.bind_element(scene, "paths"));
    }

    // The stored length of 99 and the normal along z disagree with the positions the tests use, so
    // a loader that kept them instead of computing its own values would be noticed.
    static std::string link(int target, int opposite, int surface = 0)
    {
        return "<link target_id=\"" + std::to_string(target) + "\" opposite_index=\"" + std::to_string(opposite) +
               "\" length=\"99\" type=\"" + std::to_string(surface) + "\"><normal x=\"0\" y=\"0\" z=\"1\"/></link>";
    }
    // The links text goes in unchanged, so the order in which a caller joins the link strings is
    // the order of the node's list, and the opposite_index values written in other nodes must
    // match it.
    static std::string node(const std::string& links, float x, float y, const char* name = "")
    {
        return "<node name=\"" + std::string(name) + "\" cover_type=\"0\"><links>" + links +
               "</links><position x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"0\"/></node>";
    }
};

// Two vertical links meet in the middle node. Its link down is kind 3 when listed first but 4 when
// listed after the link up, while the bottom's link up stays 3, so the two halves of one pair can
// differ in kind.
TEST_F(c_scene_path_file_test, ladder_tops_depend_on_the_order_of_the_middle_nodes_links)
{
    struct ladder_case {
        const char* what;
        std::string middle_links;
        int middle_down_index; // where the middle node holds its link to the bottom
        int bottom_up, middle_down, middle_up, top_down;
    };
    // bottom (0, 0), middle (0, 3), top (0, 6): nodes 0, 1, 2.
    const ladder_case cases[] = {
        {"link down first", link(0, 0) + link(2, 0), 0, 3, 3, 4, 4},
        {"link up first", link(2, 0) + link(0, 0), 1, 3, 4, 4, 4},
    };
    for (const ladder_case& c : cases) {
        SCOPED_TRACE(c.what);
        c_scene_path path;
        // The bottom and top nodes name their opposites by place in the middle node's list. With
        // the link up first, down is 1, so the bottom's link names index 1 and the top's names 1 -
        // 1 = 0. Swapping the middle links without this would pair the wrong ones.
        int down = c.middle_down_index;
        read_section(path, "<nodes>" + node(link(1, down), 0, 0) + node(c.middle_links, 0, 3) +
                               node(link(1, 1 - down), 0, 6) + "</nodes><cover_points/>");
        ASSERT_EQ(3u, path.nodes.count());
        c_scene_path_node* bottom = path.nodes[0];
        c_scene_path_node* middle = path.nodes[1];
        c_scene_path_node* top = path.nodes[2];
        EXPECT_EQ(c.bottom_up, bottom->find_link_to(middle)->kind);
        EXPECT_EQ(c.middle_down, middle->find_link_to(bottom)->kind);
        EXPECT_EQ(c.middle_up, middle->find_link_to(top)->kind);
        EXPECT_EQ(c.top_down, top->find_link_to(middle)->kind);
        // Stored length and normal give way to the positions.
        EXPECT_FLOAT_EQ(3.0f, bottom->links[0]->length);
        expect_vec3({0, 1, 0}, bottom->links[0]->direction);
        EXPECT_TRUE(c_scene_path_is_paired(path));
    }
}

TEST_F(c_scene_path_file_test, writing_gives_the_indices_that_reading_resolves)
{
    c_scene_path path;
    // Node a lists its link to c before its link to b, so b's link back names index 1 and c's
    // names index 0. With list order differing from node order, an index counted the wrong way
    // would resolve to another link.
    read_section(path, "<nodes>" + node(link(2, 0, 4) + link(1, 0), 0, 0, "a") + node(link(0, 1), 1, 0, "b") +
                           node(link(0, 0, 4), 0, 1, "c") + "</nodes><cover_points><point type=\"3\">"
                           "<position x=\"1\" y=\"2\" z=\"3\"/></point></cover_points>");
    mm_xml_archive out(true);
    path.serialize(out, out.bind_root("paths"));
    // The loop follows the indices held by the links after the write and compares them with the
    // live pointers; the written XML itself is not read back.
    for (uint32_t i = 0; i < path.nodes.count(); ++i) {
        const c_scene_path_node* n = path.nodes[i];
        for (uint32_t j = 0; j < n->links.count(); ++j) {
            const c_scene_path_link* l = n->links[j];
            EXPECT_EQ(l->target, path.nodes[uint32_t(l->target_index)]);
            EXPECT_EQ(l->opposite, l->target->links[uint32_t(l->opposite_index)]);
        }
    }
    EXPECT_EQ(4, path.find_link("c", "a")->surface);
    EXPECT_EQ(path.find_link("a", "c"), path.nodes[0]->links[0]);
    ASSERT_EQ(1u, path.cover_points.count());
    EXPECT_EQ(3, path.cover_points[0]->cover_type);
}

// Checks two promises of loading: nodes and links are laid out evenly in file order, and later
// additions, unlinking and removal leave the address of every surviving node unchanged.
TEST_F(c_scene_path_file_test, a_read_network_lies_in_file_order_and_keeps_every_address_through_edits)
{
    // A chain of nodes, each holding its link back before its link on.
    const int count = 40;
    std::string nodes;
    for (int i = 0; i < count; ++i) {
        std::string links;
        // Node 0 has no link back, so its link on sits at index 0; every later node that has one
        // holds it at index 1. Node 1 therefore names opposite 0, and node 2 names opposite 1.
        if (i > 0)
            links += link(i - 1, i - 1 > 0 ? 1 : 0);
        if (i + 1 < count)
            links += link(i + 1, 0);
        nodes += node(links, float(i), 0, ("n" + std::to_string(i)).c_str());
    }
    c_scene_path path;
    read_section(path, "<nodes>" + nodes + "</nodes><cover_points/>");
    ASSERT_EQ(uint32_t(count), path.nodes.count());

    // Nodes, and links, one after another at one spacing in file order.
    std::vector<c_scene_path_link*> links;
    for (int i = 0; i < count; ++i)
        for (uint32_t j = 0; j < path.nodes[uint32_t(i)]->links.count(); ++j)
            links.push_back(path.nodes[uint32_t(i)]->links[j]);
    auto at = [](const void* p) { return reinterpret_cast<const char*>(p); };
    // The spacing between the first two entries becomes the yardstick for all the others.
    // Requiring at least the object's size rules out overlap and, since the step must be positive,
    // a layout running backwards.
    const ptrdiff_t node_step = at(path.nodes[1]) - at(path.nodes[0]);
    const ptrdiff_t link_step = at(links[1]) - at(links[0]);
    EXPECT_GE(node_step, ptrdiff_t(sizeof(c_scene_path_node)));
    EXPECT_GE(link_step, ptrdiff_t(sizeof(c_scene_path_link)));
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(node_step, at(path.nodes[uint32_t(i)]) - at(path.nodes[uint32_t(i - 1)])) << i;
    for (size_t i = 1; i < links.size(); ++i)
        EXPECT_EQ(link_step, at(links[i]) - at(links[i - 1])) << i;

    // Edits past the first blocks: a long chain added on, a pair unlinked,
    // a node removed (the last node takes its place in the list).
    std::vector<c_scene_path_node*> kept(path.nodes.count());
    // Pointers are saved rather than indices because remove_node reorders the list: once node 20
    // is gone, index 20 refers to another node.
    for (uint32_t i = 0; i < kept.size(); ++i)
        kept[i] = path.nodes[i];
    c_scene_path_node* previous = path.nodes[uint32_t(count - 1)];
    for (int i = 0; i < 300; ++i) {
        c_scene_path_node* added = path.add_node(float(count + i), 0, 0);
        c_scene_path::link_nodes(previous, added);
        previous = added;
    }
    // Cutting 5 from 6 and removing 20 leaves nodes 0 to 4 and the links between them untouched,
    // which is what the later loop over the first four links relies on.
    path.unlink_nodes(kept[5], kept[6]);
    c_scene_path_node* removed = kept[20];
    path.remove_node(removed);
    EXPECT_TRUE(c_scene_path_is_paired(path));
    // Each survivor must still be listed and still hold the position and name it was loaded with,
    // so an address that was kept but refilled with another node's data fails too.
    for (uint32_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == removed)
            continue;
        EXPECT_GE(path.index_of(kept[i]), 0) << i;
        EXPECT_FLOAT_EQ(float(i), kept[i]->position.x) << i;
        EXPECT_EQ("n" + std::to_string(i), kept[i]->name.data()) << i;
    }
    // Links nobody touched are where they were, still leading where they led.
    for (int i = 0; i < 4; ++i) {
        c_scene_path_link* on = kept[uint32_t(i)]->find_link_to(kept[uint32_t(i + 1)]);
        EXPECT_TRUE(std::find(links.begin(), links.end(), on) != links.end()) << i;
        EXPECT_EQ(kept[uint32_t(i)], on->opposite->target) << i;
    }
    // The removed node's place is the next new node's.
    EXPECT_EQ(removed, path.add_node(0, 9, 0));
}

} // namespace

namespace {

// Covers removal from the front half of a long list, then removal of a neighbour and of the hub
// itself, counting the hook's announcements at each stage.
TEST_F(c_scene_path_test, unlinking_in_the_middle_of_a_link_list_keeps_every_other_link_where_it_was)
{
    // A hub with 17 neighbours: its list grows past one 16-link step.
    c_scene_path_node* hub = path.add_node(0, 0, 0);
    for (int i = 0; i < 17; ++i)
        path.link_nodes(hub, path.add_node(float(i + 1), 1, 0));
    ASSERT_EQ(17u, hub->links.count());
    // The copy holds the link pointers in their original order, so the list after the edit can be
    // compared place by place with what it was.
    std::vector<c_scene_path_link*> before(hub->links.data(), hub->links.data() + 17);
    c_scene_path_link* gone = before[5];
    c_scene_path_link* gone_back = gone->opposite;

    path.unlink_nodes(hub, gone->target);
    ASSERT_EQ(1u, hook.pairs.size());
    // The pair is announced from the side of the first argument: the hub's own link comes first
    // and the neighbour's link second.
    EXPECT_EQ(gone, hook.pairs[0].first);
    EXPECT_EQ(gone_back, hook.pairs[0].second);
    // The last link took the freed place; every other link kept its address.
    ASSERT_EQ(16u, hub->links.count());
    // Place 5 now holds the former link 16, and places 0 to 4 and 6 to 15 are as before. Code that
    // walks the list while unlinking must look at the same index again, or it skips the link moved
    // in.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(i == 5 ? before[16] : before[i], hub->links[i]);
    EXPECT_TRUE(c_scene_path_is_paired(path));

    // Removing a neighbour node tells of its pair, then of the node.
    c_scene_path_node* neighbour = before[3]->target;
    c_scene_path_link* to_neighbour = before[3];
    path.remove_node(neighbour);
    ASSERT_EQ(2u, hook.pairs.size());
    // Here the hub's link comes second, because the pair is announced from the side of the node
    // being removed.
    EXPECT_EQ(to_neighbour, hook.pairs[1].second);
    ASSERT_EQ(1u, hook.nodes.size());
    EXPECT_EQ(neighbour, hook.nodes[0]);
    // The network had the hub and 17 neighbours, 18 nodes, so 17 remain. The hub has lost one link
    // to the unlinking and one to this removal, leaving 15.
    EXPECT_EQ(17u, path.nodes.count());
    EXPECT_EQ(15u, hub->links.count());

    // Removing the hub takes every pair with it.
    path.remove_node(hub);
    // The two pairs already recorded plus the hub's remaining 15 make 17, and only the 16
    // neighbours are left, none with a link.
    EXPECT_EQ(17u, hook.pairs.size());
    EXPECT_EQ(16u, path.nodes.count());
    for (uint32_t i = 0; i < path.nodes.count(); ++i)
        EXPECT_EQ(0u, path.nodes[i]->links.count());
    path.remove_node(hub); // no longer in the network: nothing
    EXPECT_EQ(16u, path.nodes.count());
}

TEST_F(c_scene_path_test, unlinking_removes_every_link_between_the_two_nodes_in_the_written_order)
{
    c_scene_path_node* a = path.add_node(0, 0, 0);
    c_scene_path_node* b = path.add_node(1, 0, 0);
    c_scene_path_node* c = path.add_node(0, 1, 0);
    c_scene_path_node* d = path.add_node(0, 0, 1);
    path.link_nodes(a, c);
    path.link_nodes(a, b);
    path.link_nodes(a, d);
    path.link_nodes(b, a); // a second pair between a and b
    path.link_nodes(a, c);
    // Before this call a's links lead to c, b, d, b, c. Whichever b link goes first, filling each
    // gap from the end leaves c, c, d, where closing the gaps by shifting would leave c, d, c. The
    // value returned is the first argument.
    EXPECT_EQ(b, path.unlink_nodes(b, a));
    ASSERT_EQ(3u, a->links.count());
    EXPECT_EQ(c, a->links[0]->target);
    EXPECT_EQ(c, a->links[1]->target);
    EXPECT_EQ(d, a->links[2]->target);
    EXPECT_EQ(0u, b->links.count());
    EXPECT_EQ(2u, hook.pairs.size());

    // A node linked to itself loses the pair once.
    path.link_nodes(d, d);
    path.unlink_nodes(d, d);
    EXPECT_EQ(3u, hook.pairs.size());
    EXPECT_EQ(1u, d->links.count());
}

// Runs validate on near-coincident nodes, then on a doubled pair, then on the repaired network.
// The printed text is compared exactly, so changing the wording or printing a line twice fails the
// test.
TEST_F(c_scene_path_test, validate_removes_duplicate_nodes_and_doubled_pairs_and_says_so)
{
    c_scene_path_node* first = path.add_node(1.5f, 2.25f, 0);
    // Only 0.005 in x separates this node from the first, close enough to count as a duplicate.
    // The earlier node is the one removed and reported; this one stays.
    c_scene_path_node* second = path.add_node(1.505f, 2.25f, 0);
    c_scene_path_node* third = path.add_node(4, 2.25f, 0);
    path.link_nodes(first, third);
    path.link_nodes(second, third);
    testing::internal::CaptureStdout();
    path.validate();
    EXPECT_EQ("duplicate path node found at x: 1.500000 y: 2.250000\n", testing::internal::GetCapturedStdout());
    ASSERT_EQ(2u, path.nodes.count());
    EXPECT_EQ(third, path.nodes[0]); // the last node moved into the freed slot
    EXPECT_EQ(second, path.nodes[1]);
    EXPECT_EQ(1u, third->links.count());

    // The two nodes are already joined through the pair made before the first validate, so this
    // adds a second. Validate drops both pairs instead of keeping one, which is why neither node
    // finds the other afterwards.
    path.link_nodes(third, second);
    c_scene_path_node* other = path.add_node(9, 9, 0);
    path.link_nodes(third, other);
    testing::internal::CaptureStdout();
    path.validate();
    EXPECT_EQ("path node: double linked target found\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, third->find_link_to(second));
    EXPECT_EQ(nullptr, second->find_link_to(third));
    EXPECT_NE(nullptr, third->find_link_to(other));

    // A further run must print nothing: the repair leaves no state that validate would object to
    // again.
    testing::internal::CaptureStdout();
    path.validate();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// The cover point at (5, 3) is nearest to the link at (5, 0), halfway along, so the link is
// replaced by two through a new node there, and the cover node hangs off that node.
TEST_F(c_scene_path_test, cover_points_join_the_nearest_link_by_splitting_it_or_at_its_end)
{
    c_scene_path_node* a = path.add_node(0, 0, 0);
    c_scene_path_node* b = path.add_node(10, 0, 0);
    path.link_nodes(a, b);
    a->links[0]->surface = b->links[0]->surface = 4;
    // These pointers are kept only to compare with what the hook recorded; the links themselves
    // are gone once the pair has been split.
    c_scene_path_link* old = a->links[0];
    c_scene_path_link* old_back = b->links[0];
    path.add_cover_point(5, 3, 0)->cover_type = 2;
    path.connect_cover_points();

    // Two original nodes, the cover node and the split node make four, with the cover node added
    // before the split node. The index checks depend on that order.
    ASSERT_EQ(4u, path.nodes.count());
    c_scene_path_node* cover = path.nodes[2];
    c_scene_path_node* split = path.nodes[3];
    EXPECT_EQ(2, cover->cover_type);
    expect_vec3({5, 3, 0}, cover->position);
    expect_vec3({5, 0, 0}, split->position);
    ASSERT_EQ(1u, hook.pairs.size());
    EXPECT_EQ(old, hook.pairs[0].first);
    EXPECT_EQ(old_back, hook.pairs[0].second);
    ASSERT_EQ(1u, a->links.count());
    ASSERT_EQ(1u, b->links.count());
    ASSERT_EQ(3u, split->links.count());
    EXPECT_EQ(a, split->links[0]->target);
    EXPECT_EQ(b, split->links[1]->target);
    EXPECT_EQ(cover, split->links[2]->target);
    EXPECT_EQ(split, a->links[0]->target);
    EXPECT_EQ(split, cover->links[0]->target);
    EXPECT_FLOAT_EQ(3.0f, cover->links[0]->length);
    EXPECT_EQ(0, a->links[0]->surface); // not inherited
    EXPECT_EQ(1u, path.cover_points.count());

}

// Runs the cases where the nearest point is at or almost at a link's end, so no split node is
// made, and then a network without links.
TEST(c_scene_path, cover_points_near_a_link_end_join_that_end_and_need_a_link_to_join)
{
    struct end_case {
        const char* what;
        mm_vec3 cover;
        int joined; // index of the node the cover node is joined to, -1 for none
    };
    // The link runs from x = 0 to x = 10, so a cover x of 9.95 gives t = 9.95 / 10 = 0.995. The
    // 0.01 case shows that the limit itself still counts as the end, and a point behind A is held
    // at A.
    const end_case cases[] = {
        {"t = 0.995 joins B", {9.95f, -2, 0}, 1},
        {"t = 0.005 joins A", {0.05f, 2, 0}, 0},
        {"t = 0.01 joins A", {0.1f, 2, 0}, 0},
        {"behind A", {-3, 0, 0}, 0},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        c_scene_path path;
        c_scene_path_node* a = path.add_node(0, 0, 0);
        path.link_nodes(a, path.add_node(10, 0, 0));
        path.add_cover_point(c.cover.x, c.cover.y, c.cover.z);
        path.connect_cover_points();
        // Two nodes plus the cover node make three; a fourth would mean the link had been split.
        ASSERT_EQ(3u, path.nodes.count());
        c_scene_path_node* cover = path.nodes[2];
        EXPECT_EQ(1, cover->cover_type);
        ASSERT_EQ(1u, cover->links.count());
        EXPECT_EQ(path.nodes[uint32_t(c.joined)], cover->links[0]->target);
        // With two ends, 1 - joined is the index of the other one, which must still have just its
        // original link.
        EXPECT_EQ(1u, path.nodes[uint32_t(1 - c.joined)]->links.count());
        EXPECT_TRUE(c_scene_path_is_paired(path));
    }

    c_scene_path lonely;
    lonely.add_node(0, 0, 0);
    lonely.add_cover_point(1, 0, 0);
    lonely.connect_cover_points();
    // With no link to join, the cover point does not become a node either, so the count stays at
    // one.
    EXPECT_EQ(1u, lonely.nodes.count());
}

} // namespace

namespace {

// Names are deliberately shared, a with twin and b with c, so each look-up has more than one
// candidate and the result shows which is preferred.
TEST_F(c_scene_path_test, look_ups_and_picking_find_the_first_best_match)
{
    c_scene_path_node* a = path.add_node(0, 0, 0);
    c_scene_path_node* b = path.add_node(10, 0, 0);
    c_scene_path_node* c = path.add_node(10, 10, 0);
    c_scene_path_node* twin = path.add_node(0, 10, 0);
    a->name = "a";
    b->name = "b";
    c->name = "b";
    twin->name = "a";
    path.link_nodes(a, c);
    path.link_nodes(a, b);
    path.link_nodes(twin, c);

    EXPECT_EQ(a, path.find_node("a"));
    EXPECT_EQ(nullptr, path.find_node("A"));
    EXPECT_EQ(nullptr, path.find_node(""));
    // The first link of a leads to c, which is also named b, so that link is returned rather than
    // the one to node b. The search by node pointer further down tells the two apart.
    EXPECT_EQ(a->links[0], path.find_link("a", "b")); // a's first link to a node named b
    EXPECT_EQ(b->links[0], path.find_link("b", "a"));
    EXPECT_EQ(nullptr, path.find_link("b", "b"));
    EXPECT_EQ(a->links[1], a->find_link_to(b));
    EXPECT_EQ(nullptr, b->find_link_to(c));

    c_scene_path_link* link = nullptr;
    float fraction = -1;
    mm_vec3 point;
    // The point is 3 away from the a-b link and about 4.9 from the a-c diagonal. The fraction is 4
    // / 10 = 0.4, measured from a, since the link reported is a's half of the pair.
    path.find_nearest_link_point(4, -3, 0, &link, &fraction, &point);
    EXPECT_EQ(a->links[1], link);
    EXPECT_FLOAT_EQ(0.4f, fraction);
    expect_vec3({4, 0, 0}, point);
    path.find_nearest_link_point(13, 12, 0, &link, &fraction, &point); // past c: clamped to the end
    EXPECT_EQ(1.0f, fraction);
    expect_vec3({10, 10, 0}, point);

    // The ray runs past c and then b, each offset by 0.5 in x and 5 in z. The expected answer is
    // b, the earlier of the two in the node list, although the ray reaches c first.
    mm_segment ray;
    ray.start = {9.5f, 20, 5};
    ray.end = {9.5f, -20, 5};
    EXPECT_EQ(b, path.pick_node(ray));
    ray.start = {5, 0.5f, 5};
    ray.end = {5, 0.5f, -5};
    EXPECT_EQ(a->links[1], path.pick_link(ray)); // the a-b pair, seen from a first

    c_scene_path empty;
    EXPECT_EQ(nullptr, empty.pick_node(ray));
    EXPECT_EQ(nullptr, empty.pick_link(ray));
    // The earlier query left a link in here. Without the reset, a call that finds nothing and
    // writes nothing would appear to have found one.
    link = nullptr;
    empty.find_nearest_link_point(0, 0, 0, &link, &fraction, &point);
    EXPECT_EQ(nullptr, link);
    EXPECT_FLOAT_EQ(1.0f, fraction);
}

TEST(c_scene_path_node, cover_type_names)
{
    const char* const names[] = {"unknown", "wall to right", "wall to left", "low to right", "low to left", "unknown"};
    c_scene_path_node node;
    // The range goes one past the named types 1 to 4 at the upper end and below zero at the lower.
    // A value of -1 cannot index the table, so it is mapped to the unknown name by hand.
    for (int32_t type = -1; type <= 5; ++type) {
        node.cover_type = type;
        EXPECT_STREQ(type < 0 ? "unknown" : names[type], node.get_cover_type_name().data()) << type;
    }
}

// Results are not compared with expected routes; what counts is that each call returns and leaves
// the links paired and the search records cleared.
TEST_F(c_scene_path_file_test, nodes_at_broken_positions_load_and_are_searched_edited_and_repaired)
{
    const char* const values[] = {"nan", "inf", "-inf", "1e39", "3e38", "0"};
    std::string nodes;
    const int count = 6;
    // A ring of six nodes, each at one broken coordinate value.
    for (int i = 0; i < count; ++i) {
        int next = (i + 1) % count, previous = (i + count - 1) % count;
        std::string links = link(next, 1) + link(previous, 0);
        // Stepping the index by two gives even nodes the values nan, -inf and 3e38 and odd nodes
        // inf, 1e39 and 0, so each node has at least two unusable coordinates. 1e39 is beyond the
        // range of a float; 3e38 fits, but its square does not.
        nodes += "<node><links>" + links + "</links><position x=\"" + values[i] + "\" y=\"" + values[(i + 2) % count] +
                 "\" z=\"" + values[(i + 4) % count] + "\"/></node>";
    }
    c_scene_path path;
    read_section(path, "<nodes>" + nodes + "</nodes><cover_points><point type=\"2\"><position x=\"nan\" y=\"0\""
                       " z=\"0\"/></point><point type=\"1\"><position x=\"1\" y=\"1\" z=\"1\"/></point></cover_points>");
    ASSERT_EQ(6u, path.nodes.count());
    for (uint32_t i = 0; i < path.nodes.count(); ++i)
        EXPECT_EQ(2u, path.nodes[i]->links.count());
    EXPECT_TRUE(c_scene_path_is_paired(path));

    c_scene_path_walker walker;
    mm_array<c_scene_path_link*> route;
    float stop = 0;
    bool turn = false;
    mm_vec3 reached;
    const mm_vec3 targets[] = {{0, 0, 0}, {NAN, 0, 0}, {INFINITY, -INFINITY, 0}, {1e30f, 1e30f, 1e30f}};
    for (uint32_t i = 0; i < path.nodes.count(); ++i) {
        walker.node = path.nodes[i];
        // Each target is searched for from the node itself, with link null, and from halfway along
        // the node's first link. The link must be reset for every target, since the second search
        // leaves it set.
        for (const mm_vec3& target : targets) {
            walker.link = nullptr;
            walker.find_route(target, &route, &stop, &turn, &reached);
            walker.link = walker.node->links[0];
            walker.fraction = 0.5f;
            walker.find_route(target, &route, &stop, &turn, &reached);
            EXPECT_TRUE(c_scene_path_is_paired(path));
        }
    }
    // The edits come after the searches, so the ring is searched whole before cover points are
    // joined and validate may remove nodes or pairs.
    path.connect_cover_points();
    testing::internal::CaptureStdout();
    path.validate();
    testing::internal::GetCapturedStdout();
    mm_segment ray;
    path.pick_node(ray);
    path.pick_link(ray);
    EXPECT_TRUE(c_scene_path_is_paired(path));
}

} // namespace

namespace {

// Doors hold plain pointers to path nodes. Removing a node through the scene's network has to
// clear the door's pointer to it and leave the door's other end alone.
TEST(c_scene_path, a_removed_node_leaves_no_door_pointing_at_it)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "full/scene.xml", c_scene_full_level);
    ASSERT_EQ(2u, scene.doors.doors.count());
    c_scene_door_object* front = scene.doors.doors[0];
    c_scene_path_node* start = scene.paths.nodes[0];
    ASSERT_EQ(start, front->path_node_0);
    // The other end is read before the removal, so the later comparison shows that the door still
    // refers to the same node.
    c_scene_path_node* middle = front->path_node_1;

    scene.paths.remove_node(start);
    EXPECT_EQ(nullptr, front->path_node_0);
    EXPECT_EQ(middle, front->path_node_1);
    EXPECT_TRUE(c_scene_path_is_paired(scene.paths));
    scene.paths.validate();
}

} // namespace

namespace {

// Draws a network of two nodes, one pair and one cover point for every surface from -1 to 6 and
// checks the recorded lines by position in the list.
TEST(c_scene_path, the_editor_sees_nodes_links_by_surface_and_cover_points)
{
    mm_unit_context unit;
    draw_recorder recorder;
    unit.context.current_camera = &recorder.camera;
    // Entries 0 to 5 belong to the surfaces of the same number. Surfaces 6 and -1, the latter
    // looked up in entry 7, fall back to the colour of surface 0.
    const uint32_t surface_colours[] = {0x880000ffu, 0x8800ff00u, 0x88ff0000u, 0x8800ffffu,
                                        0x88ffff00u, 0x88ff00ffu, 0x880000ffu, 0x880000ffu};
    for (int32_t surface = -1; surface <= 6; ++surface) {
        SCOPED_TRACE(surface);
        c_scene_path path;
        c_scene_path_node* a = path.add_node(0, 0, 0);
        c_scene_path_node* b = path.add_node(2, 0, 4);
        path.link_nodes(a, b);
        // Only a's half of the pair gets the surface. The half leading back stays at 0, so the two
        // halves are drawn in separate colours.
        a->links[0]->surface = surface;
        path.add_cover_point(5, 0, 0);
        // The recorder is shared by all the passes, so lines left from the previous surface would
        // shift the indices used below.
        recorder.lines.clear();
        path.draw_editor(&unit.context);
        // Two nodes, two half links and one cover point make five lines. Each node's line comes
        // before those of its links, so a is at 0, its link at 1, the link back at 3 and the cover
        // point last.
        ASSERT_EQ(5u, recorder.lines.size());
        const recorded_line& node_a = recorder.lines[0];
        const recorded_line& half_link = recorder.lines[1];
        const recorded_line& back = recorder.lines[3];
        const recorded_line& cover = recorder.lines[4];
        EXPECT_EQ(0xffffffffu, node_a.colour);
        EXPECT_EQ(1.0f, node_a.to.y);
        EXPECT_EQ(1.0f, half_link.from.y);
        // The midpoint of (0, 0, 0) and (2, 0, 4) is (1, 0, 2), and the line is drawn one unit
        // higher in y, level with the tops of the node lines, so it ends at (1, 1, 2).
        EXPECT_EQ(1.0f, half_link.to.x);
        EXPECT_EQ(1.0f, half_link.to.y);
        EXPECT_EQ(2.0f, half_link.to.z);
        EXPECT_EQ(surface_colours[surface < 0 ? 7 : surface], half_link.colour);
        EXPECT_EQ(0x880000ffu, back.colour); // surface 0
        EXPECT_EQ(0xffffff00u, cover.colour);
        EXPECT_EQ(5.0f, cover.to.x);
        EXPECT_EQ(1.0f, cover.to.y);
    }
}

} // namespace
