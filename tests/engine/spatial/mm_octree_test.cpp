/*
 * Checks a loose octree that files each item by its centre and size, and answers plane queries by
 * skipping whatever lies wholly behind a plane. After inserts and removals, check_structure()
 * walks the nodes and compares links and bounds with what they should be, while query_values()
 * turns a query's result into plain numbers to compare. A long seeded run sets the tree against a
 * simple scan of all live items. The tree owns the payloads of placed items, which the shared
 * counter mm_tracked::alive makes visible, so tests that use it reset it first.
 */
#include "engine/spatial/mm_octree.h"
#include "platform/system/mm_random.h"
#include "tests/engine/core/mm_tracked_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using octree_t = mm_octree<mm_tracked>;
using item_t = octree_t::item;
using node_t = octree_t::node;

// The scene's settings: root cell 1024 wide at the origin, items at least 4.
struct scene_octree {
    octree_t tree{{0.0f, 0.0f, 0.0f}, 1024.0f, 4.0f};
};

mm_aabb box_around(const mm_vec3& centre, float half)
{
    return {{centre.x - half, centre.y - half, centre.z - half}, {centre.x + half, centre.y + half, centre.z + half}};
}

item_t* insert_cube(octree_t& tree, const mm_vec3& centre, float size, int value = 0)
{
    // The box is as wide as the size that picks the cell, and the payload is handed over to the
    // tree.
    return tree.insert(centre, box_around(centre, size * 0.5f), size, new mm_tracked(value));
}

bool same_box(const mm_aabb& a, const mm_aabb& b)
{
    // Exact comparison is right here, as bounds come from taking minimums and maximums of given
    // numbers, which rounds nothing. A NaN corner makes the boxes differ, even from themselves.
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

mm_aabb union_of(const mm_aabb& a, const mm_aabb& b)
{
    return {mm_vec3_min(a.min, b.min), mm_vec3_max(a.max, b.max)};
}

// Checks the tree's structure below n: parent links, item links, no empty
// node below the root, and each node's bounds exactly the union of its
// children's and items' boxes. Returns the number of nodes below n.
int check_structure(const node_t& n)
{
    int below = 0;
    bool first = true;
    mm_aabb expected;
    auto take = [&](const mm_aabb& box) {
        // The first box replaces expected instead of joining it, so the contents of a default
        // mm_aabb never get into the union.
        expected = first ? box : union_of(expected, box);
        first = false;
    };
    for (const node_t* child : n.children) {
        if (!child)
            continue;
        EXPECT_EQ(&n, child->parent);
        EXPECT_FALSE(child->empty) << "an empty node was left in the tree";
        // The child is checked before its bounds are used, so a mistake deep down is reported at
        // its own level; the count is the child itself plus everything below it.
        below += 1 + check_structure(*child);
        take(child->bounds);
    }
    for (uint32_t i = 0; i < n.items.count(); ++i) {
        EXPECT_EQ(&n, n.items[i]->node);
        take(n.items[i]->bounds);
    }
    // If first is still true, no child or item was found, and exactly then must the node call
    // itself empty. Only the root may do so, as children are held to the stricter check above.
    EXPECT_EQ(first, n.empty);
    if (!first) {
        // The bounds of an empty node are not compared, because there is nothing they could be the
        // union of.
        EXPECT_TRUE(same_box(expected, n.bounds)) << "node bounds are not the union below them";
    }
    return below;
}

std::vector<int> query_values(const octree_t& tree, const mm_array<mm_plane>& planes)
{
    mm_paged_array<item_t*> out;
    tree.query(planes, out);
    // The values keep the order of the query, which one test relies on; a test that doesn't care
    // sorts them itself.
    std::vector<int> values;
    for (uint32_t i = 0; i < out.count(); ++i)
        values.push_back(out[i]->payload->value);
    return values;
}

void add_plane(mm_array<mm_plane>& planes, float d, const mm_vec3& normal)
{
    mm_plane* plane = planes.add();
    plane->d = d;
    plane->normal = normal;
}

bool box_outside(const mm_aabb& box, const mm_array<mm_plane>& planes)
{
    for (uint32_t p = 0; p < planes.count(); ++p) {
        const mm_plane& plane = planes[p];
        // This is the corner furthest along the normal. If even that one falls short of d, the
        // whole box is behind the plane. With normal {1, 0, 0} and d 10, a box with max x 9.9 is
        // outside and one with 10.5 is not.
        mm_vec3 far = {plane.normal.x > 0 ? box.max.x : box.min.x, plane.normal.y > 0 ? box.max.y : box.min.y,
                       plane.normal.z > 0 ? box.max.z : box.min.z};
        if (plane.d > mm_vec3_dot(plane.normal, far))
            return true;
    }
    return false;
}

float random_between(float lo, float hi)
{
    // A random number of 0 gives lo and MM_RAND_MAX gives hi, so both ends can occur.
    return lo + (hi - lo) * float(mm_rand()) / float(MM_RAND_MAX);
}

} // namespace

TEST(mm_octree, an_empty_tree_answers_a_query_with_nothing)
{
    scene_octree s;
    mm_array<mm_plane> no_planes;
    EXPECT_TRUE(query_values(s.tree, no_planes).empty());
    // An empty tree still has its root, which is part of the tree object and is never pruned.
    EXPECT_TRUE(s.tree.root.empty);
}

TEST(mm_octree, a_small_item_descends_six_levels_and_its_removal_prunes_the_branch)
{
    mm_tracked::alive = 0;
    {
        scene_octree s;
        const mm_vec3 centre = {3.0f, 0.0f, -3.0f};
        item_t* item = insert_cube(s.tree, centre, 4.0f);
        ASSERT_NE(nullptr, item);
        // An item goes down while its size is less than a quarter of the cell's width. For size 4
        // that holds at widths 1024, 512, 256, 128, 64 and 32, giving six levels, and ends at 16,
        // where a quarter is exactly 4.
        EXPECT_EQ(6, check_structure(s.tree.root));

        // + x and + y but - z of the root's centre; below it every cell
        // centre lies beyond the item on x and y and before it on z.
        const int expected_path[6] = {3, 4, 4, 4, 4, 4};
        const node_t* n = &s.tree.root;
        for (int level = 0; level < 6; ++level) {
            const node_t* next = n->children[expected_path[level]];
            ASSERT_NE(nullptr, next) << "level " << level;
            for (int k = 0; k < 8; ++k)
                if (k != expected_path[level]) {
                    EXPECT_EQ(nullptr, n->children[k]);
                }
            // With a single item in the tree, every node on the way has exactly that item's box as
            // its bounds.
            EXPECT_TRUE(same_box(item->bounds, next->bounds));
            n = next;
        }
        EXPECT_EQ(n, item->node);
        EXPECT_EQ(1u, n->items.count());
        EXPECT_EQ(1, mm_tracked::alive);

        // Taking out the only item empties the deepest cell, and then each parent in turn, so all
        // six nodes have to go.
        s.tree.remove_item(item);
        EXPECT_EQ(0, mm_tracked::alive) << "the payload goes with its item";
        EXPECT_TRUE(s.tree.root.empty);
        for (const node_t* child : s.tree.root.children)
            EXPECT_EQ(nullptr, child);
    }
    EXPECT_EQ(0, mm_tracked::alive);
}

TEST(mm_octree, a_cell_keeps_the_bounds_of_what_is_left_in_it)
{
    scene_octree s;
    item_t* first = s.tree.insert({5, 5, 5}, {{4, 4, 4}, {6, 6, 6}}, 4.0f, new mm_tracked(1));
    item_t* second = s.tree.insert({6, 6, 6}, {{5.5f, 5, 5}, {7, 6.5f, 7.5f}}, 4.0f, new mm_tracked(2));
    // Both centres fall into the cell from 0 to 16 on each axis, and size 4 leads to that depth
    // for both.
    ASSERT_EQ(first->node, second->node);
    const node_t* cell = first->node;
    EXPECT_TRUE(same_box({{4, 4, 4}, {7, 6.5f, 7.5f}}, cell->bounds));

    s.tree.remove_item(first);
    // The cell stays, since it still holds an item, so the pointer taken before the removal can be
    // used. Its min goes back from 4 to the second box's own 5.5, 5, 5, which means the bounds are
    // worked out anew and not just grown.
    EXPECT_TRUE(same_box(second->bounds, cell->bounds));
    EXPECT_TRUE(same_box(second->bounds, s.tree.root.bounds)) << "the bounds shrink all the way up";
    EXPECT_EQ(6, check_structure(s.tree.root));
}

TEST(mm_octree, cells_are_chosen_by_centre_and_size)
{
    struct placement {
        const char* what;
        mm_vec3 centre;
        float size;
        std::vector<int> path; // child indices from the root
    };
    // The root hands an item down only if its size is below 256, so 200 goes down one level and
    // 300 none. A child is 512 wide and hands down below 128, so 100 reaches the second level. A
    // size of 0.5 is raised to 4 and takes the same path as a size 4 item at that place.
    const placement cases[] = {
        {"a centre on the root's centre goes to the child with every bit set", {0, 0, 0}, 200.0f, {7}},
        {"just below the centre on every axis", {-0.001f, -0.001f, -0.001f}, 200.0f, {0}},
        {"a centre on a child's centre", {256, -256, 256}, 100.0f, {5, 7}},
        {"size 300 stays in the root", {100, 100, 100}, 300.0f, {}},
        {"size exactly the half stays above it", {1, 1, 1}, 256.0f, {}},
        {"a size below the minimum counts as the minimum", {3, 0, -3}, 0.5f, {3, 4, 4, 4, 4, 4}},
    };
    for (const placement& c : cases) {
        scene_octree s;
        item_t* item = insert_cube(s.tree, c.centre, c.size);
        ASSERT_NE(nullptr, item) << c.what;
        const node_t* n = &s.tree.root;
        for (int k : c.path) {
            n = n->children[k];
            ASSERT_NE(nullptr, n) << c.what;
        }
        // An empty path leaves n at the root, so the same check covers the items that should stay
        // there.
        EXPECT_EQ(n, item->node) << c.what;
    }
}

TEST(mm_octree, a_query_skips_what_lies_behind_a_plane_and_lists_children_before_their_parent)
{
    scene_octree s;
    // One big item in the root (x -130..170), then one small item in each
    // of the root's children 1, 0, 3, 5 and 7, inserted out of index order.
    insert_cube(s.tree, {20, 0, 0}, 300.0f, 1);
    insert_cube(s.tree, {12, -40, -40}, 4.0f, 2); // child 1, max x 14
    insert_cube(s.tree, {-30, -30, -30}, 4.0f, 3); // child 0, max x -28
    insert_cube(s.tree, {40, 40, 40}, 4.0f, 4); // child 7
    insert_cube(s.tree, {8.5f, 40, -40}, 4.0f, 5); // child 3, max x 10.5
    insert_cube(s.tree, {7.9f, -50, 50}, 4.0f, 6); // child 5, max x 9.9
    check_structure(s.tree.root);

    mm_array<mm_plane> none;
    // Children come in index order, each before its parent: 3 in child 0, 2 in child 1, 5 in child
    // 3, 6 in child 5, 4 in child 7, and last 1 from the root.
    EXPECT_EQ((std::vector<int>{3, 2, 5, 6, 4, 1}), query_values(s.tree, none));

    mm_array<mm_plane> right_of_10;
    // A plane keeps what reaches its normal's side, here x of 10 or more. Item 3 ends at -28 and
    // item 6 at 9.9, so both drop out, while item 5 with 10.5 just stays.
    add_plane(right_of_10, 10.0f, {1, 0, 0});
    EXPECT_EQ((std::vector<int>{2, 5, 4, 1}), query_values(s.tree, right_of_10));

    mm_array<mm_plane> left_of_minus_200;
    // With the normal turned round, d 200 asks for -x of at least 200. The leftmost box starts at
    // x -130 and reaches only 130, so nothing is left.
    add_plane(left_of_minus_200, 200.0f, {-1, 0, 0});
    EXPECT_TRUE(query_values(s.tree, left_of_minus_200).empty());
}

TEST(mm_octree, seeded_inserts_and_removals_answer_queries_as_a_plain_scan_does)
{
    mm_tracked::alive = 0;
    // A fixed seed gives the same inserts, removals and planes on every run, so a failure can be
    // repeated.
    mm_srand(1);
    {
        scene_octree s;
        std::vector<item_t*> live;
        int next_value = 0;
        for (int round = 0; round < 600; ++round) {
            // An empty list forces an insert; otherwise two of three draws insert, so the tree
            // grows while removals keep happening.
            if (live.empty() || mm_rand() % 3) {
                // Centres reach 600 on x and z, though the root cell ends at 512, so the tree also
                // has to cope with items outside it.
                mm_vec3 centre = {random_between(-600, 600), random_between(-100, 100), random_between(-600, 600)};
                float half = random_between(0.1f, 40.0f);
                mm_aabb box = box_around(centre, half);
                // Sizes run from 0.2 to 80, which covers the raising to the minimum of 4 as well
                // as several depths.
                item_t* item = s.tree.insert(centre, box, 2.0f * half, new mm_tracked(next_value++));
                ASSERT_NE(nullptr, item);
                live.push_back(item);
            } else {
                // Any live item may go, not just the newest, so cells are emptied in mixed order.
                size_t at = size_t(mm_rand()) % live.size();
                s.tree.remove_item(live[at]);
                live.erase(live.begin() + long(at));
            }
            // The costly checks run after every 50th round, in rounds 49, 99 and so on up to 599,
            // which makes 12 times.
            if (round % 50 != 49)
                continue;
            check_structure(s.tree.root);
            ASSERT_EQ(int(live.size()), mm_tracked::alive);
            for (int q = 0; q < 8; ++q) {
                mm_array<mm_plane> planes;
                for (int p = 0; p < 3; ++p) {
                    mm_vec3 normal = {random_between(-1, 1), random_between(-1, 1), random_between(-1, 1)};
                    normal.normalize();
                    add_plane(planes, random_between(-300, 300), normal);
                }
                std::vector<int> found = query_values(s.tree, planes);
                // The tree lists by cell and the scan by age, so both are sorted and only the set
                // of items counts.
                std::sort(found.begin(), found.end());
                std::vector<int> expected;
                for (item_t* item : live)
                    if (!box_outside(item->bounds, planes))
                        expected.push_back(item->payload->value);
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(expected, found) << "round " << round << " query " << q;
            }
        }
        for (item_t* item : live)
            s.tree.remove_item(item);
        // Removing the items one by one has to leave the tree as it began, with no node below the
        // root.
        EXPECT_TRUE(s.tree.root.empty);
        EXPECT_EQ(0, check_structure(s.tree.root));
        EXPECT_EQ(0, mm_tracked::alive);

        for (int i = 0; i < 20; ++i)
            insert_cube(s.tree, {float(i * 30), 0, 0}, 4.0f, i);
        // Unlike the removals above, clear() gets rid of all items in one call, including those
        // beyond the root cell, whose centres go up to x 570.
        s.tree.clear();
        EXPECT_EQ(0, mm_tracked::alive) << "clear deletes every payload";
        EXPECT_TRUE(s.tree.root.empty);
    }
}

TEST(mm_octree, items_that_are_not_finite_numbers_are_refused_and_huge_ones_placed)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a plain range check could let it through; each place
    // where it can appear has its own case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct odd_item {
        const char* what;
        mm_vec3 centre;
        mm_aabb bounds;
        float size;
        bool placed;
    };
    // Finite values are accepted however odd they are. A negative size counts as small, and
    // coordinates of 3e38 still fit a float, though the distance from -3e38 to 3e38 does not and
    // overflows to infinity.
    const odd_item cases[] = {
        {"NaN size", {0, 0, 0}, {{-1, -1, -1}, {1, 1, 1}}, nan, false},
        {"infinite size", {0, 0, 0}, {{-1, -1, -1}, {1, 1, 1}}, inf, false},
        {"minus infinite size", {0, 0, 0}, {{-1, -1, -1}, {1, 1, 1}}, -inf, false},
        {"NaN centre", {nan, 0, 0}, {{-1, -1, -1}, {1, 1, 1}}, 4.0f, false},
        {"infinite centre", {0, 0, -inf}, {{-1, -1, -1}, {1, 1, 1}}, 4.0f, false},
        {"NaN in the bounds", {0, 0, 0}, {{-1, nan, -1}, {1, 1, 1}}, 4.0f, false},
        {"negative size", {5, 5, 5}, {{4, 4, 4}, {6, 6, 6}}, -10.0f, true},
        {"far away", {3e38f, -3e38f, 3e38f}, {{3e38f, -3e38f, 3e38f}, {3e38f, -3e38f, 3e38f}}, 4.0f, true},
        {"the largest size", {0, 0, 0}, {{-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}}, 3.4e38f, true},
    };
    mm_tracked::alive = 0;
    for (const odd_item& c : cases) {
        scene_octree s;
        mm_tracked* payload = new mm_tracked(7);
        item_t* item = s.tree.insert(c.centre, c.bounds, c.size, payload);
        EXPECT_EQ(c.placed, item != nullptr) << c.what;
        if (!item) {
            // A refused insert must leave no trace, not even a cell created on the way down.
            EXPECT_TRUE(s.tree.root.empty) << c.what;
            // The tree takes the payload over only when it places the item, so after a refusal it
            // is still the caller's to delete.
            delete payload;
            continue;
        }
        check_structure(s.tree.root);
        mm_array<mm_plane> none;
        // A query without planes has to list the item wherever it was placed, which shows that it
        // can be reached from the root.
        EXPECT_EQ(std::vector<int>{7}, query_values(s.tree, none)) << c.what;
        s.tree.remove_item(item);
        EXPECT_TRUE(s.tree.root.empty) << c.what;
    }
    // Zero across all cases means that each payload was deleted exactly once, by the tree if
    // placed and by the loop if refused.
    EXPECT_EQ(0, mm_tracked::alive);
}
