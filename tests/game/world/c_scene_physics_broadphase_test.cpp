/*
 * Feeds the same boxes to a plain btDbvtBroadphase one by one and to c_scene_physics_broadphase in
 * a batch, and expects equal proxy ids, overlapping pairs and region answers. A box list goes
 * through add into each broadphase; pairs_of and inside read the results back as sorted numbers,
 * so the shape of the tree does not matter to the comparison. A second test limits how deep a tree
 * the batch may leave for a long row.
 */
#include "game/world/c_scene_physics_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

const int STATIC_GROUP = btBroadphaseProxy::StaticFilter;
// Two boxes pair only if each one's group is in the other's mask. Static against static gives 2 &
// ~2 = 0 and never pairs; a moving box pairs with both kinds.
const int STATIC_MASK = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
const int DYNAMIC_GROUP = btBroadphaseProxy::DefaultFilter;
const int DYNAMIC_MASK = btBroadphaseProxy::AllFilter;

struct box {
    float x, y, z, half;
    bool dynamic;
};

typedef std::vector<std::pair<intptr_t, intptr_t>> pair_list;

// Proxies named by their index in the list (user pointer index + 1).
std::vector<btBroadphaseProxy*> add(btDbvtBroadphase& broadphase, const std::vector<box>& boxes, size_t from)
{
    std::vector<btBroadphaseProxy*> made;
    // Starting at from keeps the numbering of the whole list, so a list added in two calls gets
    // the same user pointers as one added in a single call.
    for (size_t i = from; i < boxes.size(); ++i) {
        const box& b = boxes[i];
        btVector3 half(b.half, b.half, b.half);
        btVector3 centre(b.x, b.y, b.z);
        made.push_back(broadphase.createProxy(centre - half, centre + half, BOX_SHAPE_PROXYTYPE,
                                              reinterpret_cast<void*>(intptr_t(i + 1)),
                                              b.dynamic ? DYNAMIC_GROUP : STATIC_GROUP,
                                              b.dynamic ? DYNAMIC_MASK : STATIC_MASK, nullptr));
    }
    return made;
}

pair_list pairs_of(btDbvtBroadphase& broadphase)
{
    pair_list pairs;
    btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        intptr_t a = reinterpret_cast<intptr_t>(array[i].m_pProxy0->m_clientObject);
        intptr_t b = reinterpret_cast<intptr_t>(array[i].m_pProxy1->m_clientObject);
        // The order inside a pair is kept, so comparing two lists also checks which proxy the
        // cache puts first.
        pairs.push_back({a, b});
    }
    // The cache's array order depends on the history of insertions, which a batch may change.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

struct collected : btBroadphaseAabbCallback {
    std::vector<intptr_t> found;
    bool process(const btBroadphaseProxy* proxy) override
    {
        found.push_back(reinterpret_cast<intptr_t>(proxy->m_clientObject));
        return true;
    }
};

std::vector<intptr_t> inside(btDbvtBroadphase& broadphase, const btVector3& low, const btVector3& high)
{
    collected callback;
    broadphase.aabbTest(low, high, callback);
    std::sort(callback.found.begin(), callback.found.end());
    return callback.found;
}

void destroy_all(btDbvtBroadphase& broadphase, const std::vector<btBroadphaseProxy*>& proxies)
{
    // Destroying a proxy also drops its pairs and frees it, so the pointers in the list must not
    // be used afterwards.
    for (btBroadphaseProxy* proxy : proxies)
        broadphase.destroyProxy(proxy, nullptr);
}

// A row of touching static boxes with moving boxes resting on it, a cluster
// of overlapping boxes of both kinds, and a few boxes far away.
std::vector<box> level_boxes()
{
    std::vector<box> boxes;
    // Box i spans y from i - 0.5 to i + 0.5 and shares a face with the next, yet static neighbours
    // make no pairs.
    for (int i = 0; i < 40; ++i)
        boxes.push_back({0.0f, float(i), 0.0f, 0.5f, false});
    // Each mover reaches 0.1 into the row and straddles two of its boxes: the one for i = 7 spans
    // y 6.8 to 7.8 and meets boxes 7 and 8.
    for (int i = 0; i < 40; i += 7)
        boxes.push_back({0.9f, float(i) + 0.3f, 0.0f, 0.5f, true});
    // Centres lie at most 0.9 apart in x and 0.8 in y, less than the width of 1.2, so all twelve
    // overlap one another.
    for (int i = 0; i < 12; ++i)
        boxes.push_back({10.0f + 0.3f * float(i % 4), 0.4f * float(i / 4), 2.0f, 0.6f, i % 3 == 0});
    boxes.push_back({-50.0f, 3.0f, 9.0f, 1.0f, true});
    boxes.push_back({-50.0f, 3.5f, 9.0f, 1.0f, false});
    return boxes;
}

TEST(c_scene_physics_broadphase, a_batch_meets_the_pairs_and_answers_of_boxes_added_one_by_one)
{
    const std::vector<box> boxes = level_boxes();
    // How many boxes were in the world before the batch.
    for (size_t before : {size_t(0), size_t(1), size_t(23), boxes.size() - 3}) {
        SCOPED_TRACE(before);
        btDbvtBroadphase one_by_one;
        c_scene_physics_broadphase batched;
        std::vector<btBroadphaseProxy*> plain = add(one_by_one, boxes, 0);

        // Of the 60 boxes, a split at 23 cuts the static row in two, and one at 57 leaves the last
        // cluster box and the far pair to the batch.
        std::vector<box> first(boxes.begin(), boxes.begin() + std::ptrdiff_t(before));
        std::vector<btBroadphaseProxy*> made = add(batched, first, 0);
        batched.begin_batch();
        std::vector<btBroadphaseProxy*> rest = add(batched, boxes, before);
        batched.end_batch();
        made.insert(made.end(), rest.begin(), rest.end());

        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(plain[i]->m_uniqueId, made[i]->m_uniqueId) << "box " << i;
        pair_list pairs = pairs_of(one_by_one);
        // Two empty lists would also compare equal and prove nothing.
        EXPECT_FALSE(pairs.empty());
        EXPECT_EQ(pairs, pairs_of(batched));
        // The first region takes row boxes 5 to 9 and the mover at 7.3, the second the cluster,
        // the third everything.
        const btVector3 regions[][2] = {
            {btVector3(-1, 5, -1), btVector3(1, 9, 1)},
            {btVector3(9, -1, 1), btVector3(11, 1, 3)},
            {btVector3(-100, -100, -100), btVector3(100, 100, 100)},
        };
        for (const auto& region : regions)
            EXPECT_EQ(inside(one_by_one, region[0], region[1]), inside(batched, region[0], region[1]));

        // The batch leaves the broadphase as it found it: later boxes find
        // their pairs at once.
        std::vector<box> extra = boxes;
        // Spans y 11.7 to 12.7, so it overlaps row boxes 12 and 13 and adds two pairs.
        extra.push_back({0.0f, 12.2f, 0.0f, 0.5f, true});
        std::vector<btBroadphaseProxy*> last_plain = add(one_by_one, extra, boxes.size());
        std::vector<btBroadphaseProxy*> last_made = add(batched, extra, boxes.size());
        EXPECT_EQ(pairs_of(one_by_one), pairs_of(batched));
        EXPECT_GT(pairs_of(batched).size(), pairs.size());

        destroy_all(one_by_one, plain);
        destroy_all(one_by_one, last_plain);
        destroy_all(batched, made);
        destroy_all(batched, last_made);
        EXPECT_TRUE(pairs_of(batched).empty());
    }
}

TEST(c_scene_physics_broadphase, a_long_row_of_boxes_in_a_batch_makes_a_shallow_tree)
{
    // A balanced binary tree over 1024 leaves has ten levels below its root, so the limit of 24
    // leaves room for some imbalance but not for a chain.
    const size_t count = 1024;
    std::vector<box> row;
    for (size_t i = 0; i < count; ++i)
        row.push_back({0.0f, float(i), 0.0f, 0.5f, false});
    c_scene_physics_broadphase broadphase;
    broadphase.begin_batch();
    std::vector<btBroadphaseProxy*> made = add(broadphase, row, 0);
    broadphase.end_batch();
    EXPECT_EQ(int(count), broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves);
    // One by one the row grows a chain about as deep as the row is long.
    EXPECT_LE(btDbvt::maxdepth(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_root), 24);
    // Numbers are index + 1, so these are the boxes at y 499, 500 and 501; the outer two reach to
    // 499.5 and down to 500.5, just inside the region.
    EXPECT_EQ(std::vector<intptr_t>({500, 501, 502}),
              inside(broadphase, btVector3(-0.1f, 499.4f, -0.1f), btVector3(0.1f, 500.6f, 0.1f)));
    destroy_all(broadphase, made);
}

} // namespace
