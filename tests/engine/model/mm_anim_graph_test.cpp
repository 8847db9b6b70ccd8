/*
 * Checks how keyed tracks are sampled and how animations and poses write their results into node
 * states. The records are filled in by hand, so values a model load would supply, such as a
 * track's base, are assigned by the tests. The first test samples single tracks, the second runs a
 * whole animation over a small state list, and the third does the same with a pose. States start
 * from known values, so a field that should have been left alone shows up as clearly as a wrong
 * result.
 */
#include "engine/model/mm_anim_graph.h"
#include "engine/model/mm_model_node_instance.h"
#include "engine/model/mm_model_pose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct key {
    uint16_t frame;
    float x;
    float angle;
};

// Tracks, animations and poses built in code: a reading archive with no
// element reads nothing, and the test fills the records.
mm_xml_archive g_no_file(false);

// Spreads x over the axes as (x, 2x, 3x), so that one number per key also reveals swapped or
// dropped axes: x 2 gives (2, 4, 6). The track comes from new, so a caller that keeps it must
// delete it.
mm_anim_graph* track_with(std::initializer_list<key> keys, uint16_t node_index = 0)
{
    mm_anim_graph* track = new mm_anim_graph(g_no_file, nullptr);
    track->node_index = node_index;
    for (const key& k : keys) {
        mm_transform_angle t;
        t.position = {k.x, 2 * k.x, 3 * k.x};
        t.angle = k.angle;
        track->m_values.insert(k.frame, t);
    }
    return track;
}

// Starts each state at (1, 2, 3) and 0.5, which differ per axis and from zero, so a test can tell
// a kept field from a replaced or an added one.
struct states {
    explicit states(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            mm_model_node_instance* s = list.add(new mm_model_node_instance);
            s->position = {1, 2, 3};
            s->angle = 0.5f;
        }
    }
    mm_model_node_instance& operator[](uint32_t i) { return *list[i]; }
    mm_owning_paged_array<mm_model_node_instance> list;
};

} // namespace

// Distances between frames are taken in 16 bits. With keys at 65530 and 4 the span is 10 frames:
// frame 65533 is 3 into it and gives 0.3, frame 2 is 8 into it and gives 0.8.
TEST(mm_anim_graph, get_delta_interpolates_between_keys_with_wrapping_16_bit_frames)
{
    const struct {
        const char* name;
        std::initializer_list<key> keys;
        uint16_t frame;
        float x;
        float angle;
    } cases[] = {
        {"middle", {{0, 0, 0}, {10, 1, 2}}, 5, 0.5f, 1.0f},
        {"on the last key", {{0, 0, 0}, {10, 1, 2}}, 10, 1.0f, 2.0f},
        {"on the first key", {{0, 0, 0}, {10, 1, 2}}, 0, 0.0f, 0.0f},
        // From the last key towards the first over the wrapped span of 65526 frames.
        {"past the last key", {{0, 0, 0}, {10, 1, 2}}, 15, 1.0f - 5.0f / 65526.0f, 2.0f - 10.0f / 65526.0f},
        // From the last key (10) towards the first (5): 65528 of 65531 frames.
        {"before the first key", {{5, 2, 0}, {10, 4, 0}}, 2, 4.0f - 2.0f * 65528.0f / 65531.0f, 0.0f},
        {"a span through frame 65535", {{4, 1, 0}, {65530, 0, 0}}, 65533, 0.3f, 0.0f},
        {"a span through frame 0", {{4, 1, 0}, {65530, 0, 0}}, 2, 0.8f, 0.0f},
        {"one key", {{7, 3, 1}}, 100, 3.0f, 1.0f},
        // Equal frames: the last of them, as read.
        {"equal frames", {{5, 1, 0}, {5, 3, 0}, {9, 5, 0}}, 5, 3.0f, 0.0f},
        // No wrap of the angle: -3 to 3 passes through 0.
        {"angles interpolate plainly", {{0, 0, -3}, {10, 0, 3}}, 5, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_anim_graph* track = track_with(c.keys);
        mm_vec3 position;
        // No case expects 99, so a call that returns true without writing the angle fails.
        float angle = 99;
        ASSERT_TRUE(track->get_delta(c.frame, &position, &angle));
        // The tolerance has to stay far below 5 / 65526, about 7.6e-5, or holding the last key
        // would pass for the wrapped interpolation.
        EXPECT_NEAR(c.x, position.x, 2e-6f);
        EXPECT_NEAR(2 * c.x, position.y, 4e-6f);
        EXPECT_NEAR(c.angle, angle, 2e-6f);
        delete track;
    }

    // Without a key there is nothing to sample: get_delta returns false and the caller's position
    // stays as it was.
    mm_anim_graph* empty = track_with({});
    mm_vec3 untouched = {7, 7, 7};
    float angle = 7;
    EXPECT_FALSE(empty->get_delta(3, &untouched, &angle));
    EXPECT_EQ(7.0f, untouched.x);
    delete empty;
}

// At frame 5 apply gives base plus track, 10 + 2 and 20 + 4, and leaves the state's z at 3.
// Additive leaves the base out and adds to the state itself: 1 + 2, 2 + 4, 3 + 6.
TEST(mm_anim, apply_sets_from_the_base_keeping_z_and_additive_adds_everything)
{
    // Made-up addresses can stand for graphics because only the pointer values are compared; they
    // must not be dereferenced.
    mm_model_graphic* const shown = reinterpret_cast<mm_model_graphic*>(0x10);
    mm_model_graphic* const first = reinterpret_cast<mm_model_graphic*>(0x20);

    mm_anim anim(g_no_file, nullptr);
    mm_anim_graph* track = anim.transform_tracks.add(track_with({{0, 1, 0.1f}, {10, 3, 0.3f}}, 0));
    track->base.position = {10, 20, 30};
    track->base.angle = 1;
    anim.transform_tracks.add(track_with({{0, 1, 1}}, 9)); // past the node states: no effect
    mm_anim_graphic_track* graphics = anim.graphic_tracks.add(new mm_anim_graphic_track(g_no_file, nullptr));
    graphics->node_index = 1;
    graphics->keys.insert(4, {0, first});
    graphics->keys.insert(8, {30, nullptr}); // a graphic index out of range: shows nothing
    mm_anim_graphic_track* stray = anim.graphic_tracks.add(new mm_anim_graphic_track(g_no_file, nullptr));
    stray->node_index = 5;
    stray->keys.insert(0, {0, first});

    // At frame 5 the track gives (2, 4, 6) and 0.2.
    const struct {
        const char* name;
        bool additive;
        uint16_t frame;
        mm_vec3 position;
        float angle;
        mm_model_graphic* graphic;
    } cases[] = {
        {"apply", false, 5, {12, 24, 3}, 1.2f, first},
        {"additive", true, 5, {3, 6, 9}, 0.7f, first},
        {"before the first graphic key", false, 3, {11.6f, 23.2f, 3}, 1.16f, shown},
        {"graphic key out of range", true, 8, {3.6f, 7.2f, 10.8f}, 0.76f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh states for each case, since additive results would otherwise pile up on the case
        // before.
        states s(2);
        // At frame 3 the first graphic key, at 4, is not reached, so this pointer has to survive;
        // at frame 8 the null key replaces it.
        s[1].graphic = shown;
        if (c.additive)
            anim.apply_additive(c.frame, s.list);
        else
            anim.apply(c.frame, s.list);
        EXPECT_NEAR(c.position.x, s[0].position.x, 1e-5f);
        EXPECT_NEAR(c.position.y, s[0].position.y, 1e-5f);
        EXPECT_NEAR(c.position.z, s[0].position.z, 1e-5f);
        EXPECT_NEAR(c.angle, s[0].angle, 1e-6f);
        EXPECT_EQ(c.graphic, s[1].graphic);
        EXPECT_EQ(1.0f, s[1].position.x) << "a node without a track keeps its frame";
    }
}

TEST(mm_model_pose, apply_negates_z_and_skips_invalid_node_indices_with_a_message)
{
    mm_model_pose pose(g_no_file, nullptr);
    // With 20 states, index 20 is the first one outside and 200 lies far beyond; each prints its
    // own message.
    const struct {
        uint16_t node_index;
        mm_vec3 position;
        float angle;
    } entries[] = {{1, {4, 5, 6}, 0.25f}, {200, {9, 9, 9}, 9}, {20, {9, 9, 9}, 9}};
    for (const auto& e : entries) {
        mm_model_pose_entry* entry = pose.entries.add(new mm_model_pose_entry);
        entry->node_index = e.node_index;
        entry->transform.position = e.position;
        entry->transform.angle = e.angle;
    }
    states s(20);
    testing::internal::CaptureStdout();
    pose.apply(s.list);
    // The message ends without a line break, so the two run together.
    EXPECT_EQ("anim: pose contains invalid node indexanim: pose contains invalid node index",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(4.0f, s[1].position.x);
    // The pose entry holds 6 and apply negates it, which brings it to the sign the node frames are
    // stored with.
    EXPECT_EQ(-6.0f, s[1].position.z);
    EXPECT_EQ(0.25f, s[1].angle);
    for (uint32_t i = 0; i < 20; ++i) {
        if (i != 1) {
            EXPECT_EQ(3.0f, s[i].position.z) << "state " << i;
            EXPECT_EQ(0.5f, s[i].angle) << "state " << i;
        }
    }
}
