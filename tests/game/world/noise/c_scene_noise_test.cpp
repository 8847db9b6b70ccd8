// The step's stimuli: noises and torch spots as pushed, and emptied whole.
#include "game/world/noise/c_scene_noise.h"

#include <gtest/gtest.h>

#include <type_traits>

// The faction has a type of its own: a call with strength and faction swapped
// does not compile.
static_assert(!std::is_convertible<float, c_scene_faction>::value, "a float is no faction");
// An unscoped enum would still turn into a float by itself, so this direction needs its own check.
static_assert(!std::is_convertible<c_scene_faction, float>::value, "a faction is no strength");

TEST(c_scene_noise, stimuli_are_kept_in_push_order_and_cleared_with_their_storage)
{
    // Arguments run position, radius, faction, strength for a noise, and source, lit point,
    // faction for a torch spot. The differing values below reveal a swapped pair.
    c_scene_noise noise;
    noise.add_noise(1, 2, 3, 3.0f, c_scene_faction::guards, 1.0f);
    noise.add_noise(4, 5, 6, 8.0f, c_scene_faction::party, 0.1f);
    noise.add_torch_spot(1, 0, 0, 4, 0, -1, c_scene_faction::bystanders);

    ASSERT_EQ(2u, noise.events.count());
    // The radius is kept squared, 3 as 9 and 8 as 64, so it can be compared with a squared
    // distance without a root.
    EXPECT_FLOAT_EQ(9.0f, noise.events[0].radius_sq);
    EXPECT_FLOAT_EQ(1.0f, noise.events[0].strength);
    EXPECT_EQ(c_scene_faction::guards, noise.events[0].faction);
    EXPECT_FLOAT_EQ(3.0f, noise.events[0].position.z);
    EXPECT_FLOAT_EQ(64.0f, noise.events[1].radius_sq);
    EXPECT_FLOAT_EQ(0.1f, noise.events[1].strength);
    ASSERT_EQ(1u, noise.torch_spots.count());
    EXPECT_FLOAT_EQ(1.0f, noise.torch_spots[0].source.x);
    EXPECT_FLOAT_EQ(-1.0f, noise.torch_spots[0].point.z);
    EXPECT_EQ(c_scene_faction::bystanders, noise.torch_spots[0].faction);

    // Clearing gives the storage back as well as the entries: capacity drops to 0, and the next
    // push has to grow the array from nothing.
    noise.clear();
    EXPECT_EQ(0u, noise.events.count());
    EXPECT_EQ(0u, noise.torch_spots.count());
    EXPECT_EQ(0u, noise.events.capacity());
    EXPECT_EQ(0u, noise.torch_spots.capacity());
    noise.add_noise(0, 0, 0, 1.0f, c_scene_faction::party, 1.0f);
    EXPECT_EQ(1u, noise.events.count()) << "usable again after clearing";
}
