/*
 * Checks the two kinds of sound handle: a plain one, and one that works out volume and pan from a
 * listener position when played. A handle holds at most one playing sound, so playing it again or
 * destroying it ends the earlier one. The tests read this from the fake engine's call log, and the
 * last test checks the lists in which live handles are kept.
 */
#include "game/world/audio/c_sound.h"
#include "game/world/audio/c_sound_positional.h"
#include "tests/game/world/c_world_fixture.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using calls = std::vector<std::string>;
using c_sound_positional_test = c_world_test;
using c_sound_test = c_world_test;

} // namespace

// Volume is 1 minus the larger of the x and y offsets over the range, not the straight distance:
// (3, 8) gives 1 - 8 / 10 = 0.2. Pan is -0.5 * x / range, here -0.15. The z offset plays no part,
// so 50 on z is still full volume. An offset equal to the range already gives 0.
TEST_F(c_sound_positional_test, volume_and_pan_follow_the_horizontal_offset_over_the_range)
{
    use_fake_sound_engine();
    struct place_case {
        mm_vec3 position;
        float volume;
        float pan;
    } cases[] = {
        {{5.0f, 0.0f, 0.0f}, 0.5f, -0.25f},
        {{-5.0f, 0.0f, 0.0f}, 0.5f, 0.25f},
        {{3.0f, 8.0f, 0.0f}, 0.2f, -0.15f},
        {{0.0f, 0.0f, 50.0f}, 1.0f, 0.0f},
        {{0.0f, -10.0f, 0.0f}, 0.0f, 0.0f},
        {{12.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        c_sound_positional door;
        door.load(context(), "door.wav", 10.0f);
        // Clears the stop and drop that the previous case's handle logged when it was destroyed.
        sound_log.take();
        door.play_at(context(), 0.0f, 0.0f, &c.position);
        if (c.volume == 0.0f) {
            EXPECT_EQ(nullptr, door.instance.sound);
            EXPECT_TRUE(sound_log.take().empty());
            continue;
        }
        ASSERT_NE(nullptr, door.instance.sound);
        const fake_sound_state* state = sound_log.last_sound();
        EXPECT_NEAR(c.volume, state->volume, 1e-6f);
        EXPECT_NEAR(c.pan, state->pan, 1e-6f);
        // Pan first, then volume.
        calls made = sound_log.take();
        // The first call is the play. The sound's number changes from case to case, so the other
        // two are matched by their form and not by full text.
        ASSERT_EQ(3u, made.size());
        EXPECT_EQ(0u, made[1].find("sound ")) << made[1];
        EXPECT_NE(std::string::npos, made[1].find(" setPan "));
        EXPECT_NE(std::string::npos, made[2].find(" setVolume "));
    }
}

TEST_F(c_sound_positional_test, a_sound_out_of_range_is_not_played_and_the_last_one_goes_on)
{
    use_fake_sound_engine();
    c_sound_positional shot;
    shot.load(context(), "shot.wav", 10.0f);
    const mm_vec3 near{5.0f, 0.0f, 0.0f};
    // Its volume would be 1 - 9.95 / 10 = 0.005. That is above 0, yet too quiet to be played, so
    // the cut-off lies a little inside the range.
    const mm_vec3 edge{9.95f, 0.0f, 0.0f};
    shot.play_at(context(), 0.0f, 0.0f, &near);
    snd::ISound* first = shot.instance.sound;
    sound_log.take();
    shot.play_at(context(), 0.0f, 0.0f, &edge);
    // A play that is refused must leave the handle alone: the earlier sound is neither stopped nor
    // dropped.
    EXPECT_EQ(first, shot.instance.sound);
    EXPECT_TRUE(sound_log.take().empty());

    // Played again in range: the first is cut off.
    shot.play_at(context(), 0.0f, 0.0f, &near);
    // The old sound is stopped and dropped before the new one is created, so the handle does not
    // hold two at once.
    EXPECT_EQ((calls{"sound 1 stop", "sound 1 drop", "play data/rom/shot.wav looped=0 paused=0 -> 2",
                     "sound 2 setPan -0.25", "sound 2 setVolume 0.5"}),
              sound_log.take());
}

// Comparisons with NaN are false, so a plain test for "too far" would let such a value through to
// the engine. A range of 0 at the listener's own place would give 0 / 0, which is NaN as well.
TEST_F(c_sound_positional_test, no_id_no_range_or_a_position_that_is_not_a_number_plays_nothing)
{
    use_fake_sound_engine();
    const mm_vec3 here{0.0f, 0.0f, 0.0f};
    const mm_vec3 nowhere{std::nanf(""), 0.0f, 0.0f};
    c_sound_positional never_loaded;
    // A handle without a loaded name has no id, and both ways of playing it have to do nothing.
    never_loaded.play_at(context(), 0.0f, 0.0f, &here);
    never_loaded.play(context());
    for (float range : {0.0f, -5.0f, std::nanf("")}) {
        c_sound_positional odd;
        odd.load(context(), "odd.wav", range);
        odd.play_at(context(), 0.0f, 0.0f, &here);
    }
    c_sound_positional lost;
    lost.load(context(), "lost.wav", 10.0f);
    lost.play_at(context(), 0.0f, 0.0f, &nowhere);
    EXPECT_TRUE(sound_log.take().empty());
}

TEST_F(c_sound_test, a_looped_handle_plays_until_played_again_or_destroyed)
{
    use_fake_sound_engine();
    {
        c_sound mood;
        mood.load(context(), "mood.wav", true);
        mood.play(context());
        mood.play(context());
        c_sound_positional plain;
        plain.load(context(), "plain.wav", 10.0f);
        // Playing without a position sets neither pan nor volume.
        plain.play(context());
    }
    // The second play ends sound 1 before it starts sound 2. At the end of the scope handles go in
    // reverse order of declaration, so sound 3 of plain stops before sound 2 of mood.
    EXPECT_EQ((calls{"play data/rom/mood.wav looped=1 paused=0 -> 1", "sound 1 stop", "sound 1 drop",
                     "play data/rom/mood.wav looped=1 paused=0 -> 2", "play data/rom/plain.wav looped=0 paused=0 -> 3",
                     "sound 3 stop", "sound 3 drop", "sound 2 stop", "sound 2 drop"}),
              sound_log.take());
    // Both names stay registered once each.
    EXPECT_EQ(2u, sound_device()->sound_names.count());
}

// Each kind of handle is in its own list exactly while it lives; the
// handles cannot be copied or moved, so the list's entries stay their
// addresses.
TEST(c_sound_lists, every_live_handle_is_listed_from_construction_to_destruction)
{
    static_assert(!std::is_copy_constructible<c_sound>::value && !std::is_move_constructible<c_sound>::value &&
                      !std::is_copy_assignable<c_sound>::value && !std::is_move_assignable<c_sound>::value,
                  "a copied or moved c_sound would be listed at its old address");
    static_assert(!std::is_copy_constructible<c_sound_positional>::value &&
                      !std::is_move_constructible<c_sound_positional>::value &&
                      !std::is_copy_assignable<c_sound_positional>::value &&
                      !std::is_move_assignable<c_sound_positional>::value,
                  "a copied or moved c_sound_positional would be listed at its old address");
    // Returns how often the handle is listed and not just whether it is, so a double entry shows
    // up as 2.
    auto listed = [](const auto& list, const void* handle) {
        int n = 0;
        for (auto* node = list.head(); node; node = node->next)
            n += node->payload == handle ? 1 : 0;
        return n;
    };
    // Other handles may be alive in the process, so the checks compare with the counts at the
    // start.
    const uint32_t plain_before = c_sound::live_sounds().count();
    const uint32_t positional_before = c_sound_positional::live_sounds().count();
    {
        c_sound bell;
        c_sound thunder[4];
        // Created on the heap so that it can be destroyed while handles made before it are still
        // alive.
        auto* train = new c_sound;
        c_sound_positional doors[3];
        // One bell, four thunder handles and the train make 6. The elements of an array are listed
        // one by one.
        EXPECT_EQ(plain_before + 6, c_sound::live_sounds().count());
        EXPECT_EQ(positional_before + 3, c_sound_positional::live_sounds().count());
        EXPECT_EQ(1, listed(c_sound::live_sounds(), &bell));
        EXPECT_EQ(1, listed(c_sound::live_sounds(), &thunder[3]));
        EXPECT_EQ(1, listed(c_sound::live_sounds(), train));
        EXPECT_EQ(1, listed(c_sound_positional::live_sounds(), &doors[1]));
        EXPECT_EQ(0, listed(c_sound::live_sounds(), &doors[1]));

        // Leaving from the middle keeps the others listed.
        const void* gone = train;
        delete train;
        EXPECT_EQ(plain_before + 5, c_sound::live_sounds().count());
        EXPECT_EQ(0, listed(c_sound::live_sounds(), gone));
        EXPECT_EQ(1, listed(c_sound::live_sounds(), &bell));
        EXPECT_EQ(1, listed(c_sound::live_sounds(), &thunder[0]));
    }
    EXPECT_EQ(plain_before, c_sound::live_sounds().count());
    EXPECT_EQ(positional_before, c_sound_positional::live_sounds().count());
}
