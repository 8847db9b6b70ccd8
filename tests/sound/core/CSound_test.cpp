/*
 * Checks how a sound turns its position, volume and pan into the two values a driver receives, and
 * how it behaves during and after its time in an engine. The first fixture builds a sound without
 * an engine, calls the software 3D computation directly and reads back what the test sound
 * recorded. The second plays through a test engine and follows the string of driver calls. There a
 * test that is handed a sound must drop it itself, because the count of live sounds is checked
 * once the engine is gone.
 */
#include "sound/core/CSound.h"
#include "sound/core/CSoundSource.h"
#include "sound/base/CVirtualUnknown.h"
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/core/snd_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using snd::SVector3;

namespace {

// A sound over a source that belongs to no engine, so the software 3D
// computation can be driven directly.
class CSound_alone : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = new snd::CVirtualUnknown<snd::CSoundSource>("alone.wav", 0, nullptr);
        sound = new snd::CVirtualUnknown<test_sound>(source, false, 1.0f, 1000000000.0f, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The sound goes first, so the source it was built over still has the fixture's reference
        // while the sound is destroyed.
        sound->drop();
        source->drop();
    }

    snd::CVirtualUnknown<test_sound>* sound = nullptr;
    snd::CSoundSource* source = nullptr;
};

const SVector3 ORIGIN{0, 0, 0};
const SVector3 GAME_LOOK{0, 0, 1};
const SVector3 Y_UP{0, 1, 0};

} // namespace

TEST_F(CSound_alone, distance_attenuation_follows_the_roll_off_rules)
{
    struct attenuation_case {
        const char* what;
        float volume, master, min, max;
        bool linear;
        float distance;
        float expected;
    };
    // Beyond the minimum, the inverse rows follow volume x master x min / (distance - min),
    // limited to 1: volume 0.5, minimum 1 and distance 1.2 give 0.5 / 0.2 = 2.5, so 1.0. The
    // distance is first cut to the maximum, so 50 with a maximum of 5 gives 1 / 4. The linear rows
    // follow 1 - (distance - min) / (max - min), so 6 in a range of 1 to 11 gives 0.5. Inside the
    // minimum the limit does not apply and 2.0 stays 2.0.
    const attenuation_case cases[] = {
        {"at the minimum distance", 0.5f, 1, 1, 1e9f, false, 1.0f, 0.5f},
        {"inside the minimum distance, above 1", 2.0f, 1, 4, 1e9f, false, 1.0f, 2.0f},
        {"inside, master applied", 0.5f, 0.5f, 4, 1e9f, false, 2.0f, 0.25f},
        {"just beyond the minimum, inverse, clamped", 0.5f, 1, 1, 1e9f, false, 1.2f, 1.0f},
        {"1.5 x minimum, inverse", 0.5f, 1, 2, 1e9f, false, 3.0f, 1.0f},
        {"2 x minimum, inverse", 0.5f, 1, 2, 1e9f, false, 4.0f, 0.5f},
        {"default distances, 11 away", 1.0f, 1, 1, 1e9f, false, 11.0f, 0.1f},
        {"linear, halfway", 1.0f, 1, 1, 11, true, 6.0f, 0.5f},
        {"linear, at the maximum", 1.0f, 1, 1, 11, true, 11.0f, 0.0f},
        {"linear, beyond the maximum", 1.0f, 1, 1, 11, true, 50.0f, 0.0f},
        {"inverse, beyond the maximum uses the maximum", 1.0f, 1, 1, 5, false, 50.0f, 0.25f},
        {"empty range: full volume, nothing applied", 0.3f, 0.5f, 5, 5, false, 10.0f, 1.0f},
        {"inverted range: full volume", 0.3f, 0.5f, 5, 2, true, 6.0f, 1.0f},
    };
    for (const attenuation_case& c : cases) {
        SCOPED_TRACE(c.what);
        // One sound serves all rows, so each row sets every input again and nothing carries over
        // from the row before.
        sound->setIs3D(true);
        sound->setVolume(c.volume);
        sound->setMinDistance(c.min);
        sound->setMaxDistance(c.max);
        // The listener stands at the origin, so z alone is the distance.
        sound->setPosition({0, 0, c.distance});
        sound->applySoftware3D(c.master, ORIGIN, GAME_LOOK, Y_UP, c.linear, 1.0f);
        EXPECT_NEAR(c.expected, sound->applied_volume, 1e-5f);
    }
}

TEST_F(CSound_alone, pan_comes_from_the_listener_frame_and_a_2d_sound_keeps_its_own)
{
    struct pan_case {
        const char* what;
        SVector3 look, up, position;
        float expected;
    };
    // The expected pan is -0.5 on the right, 0 ahead and 0.5 on the left, and reaches -1 straight
    // behind. A sound at the listener has no direction and gets the same value as one on the
    // right.
    const pan_case cases[] = {
        {"right of the game's listener", GAME_LOOK, Y_UP, {1, 0, 0}, -0.5f},
        {"left", GAME_LOOK, Y_UP, {-1, 0, 0}, 0.5f},
        {"ahead", GAME_LOOK, Y_UP, {0, 0, 5}, 0.0f},
        {"behind", GAME_LOOK, Y_UP, {0, 0, -5}, -1.0f},
        {"at the listener", GAME_LOOK, Y_UP, {0, 0, 0}, -0.5f},
        {"height does not count", GAME_LOOK, Y_UP, {1, 7, 0}, -0.5f},
        {"a zero up vector picks the Y-up plane", GAME_LOOK, {0, 0, 0}, {-1, 0, 0}, 0.5f},
        {"an unnormalised up vector", GAME_LOOK, {0, 9, 0}, {-1, 0, 0}, 0.5f},
        {"X and Y tie: Y-up plane", GAME_LOOK, {1, 1, 0}, {-1, 0, 0}, 0.5f},
        {"X up: the Y-Z plane", GAME_LOOK, {1, 0, 0}, {0, 1, 0}, -0.5f},
        {"Z up: the X-Y plane", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, -0.5f},
    };
    sound->setIs3D(true);
    for (const pan_case& c : cases) {
        SCOPED_TRACE(c.what);
        sound->setPosition(c.position);
        // A 3D sound must overwrite this value, so finding 0.75 afterwards would mean that the
        // position was ignored.
        sound->setPan(0.75f);
        sound->applySoftware3D(1.0f, ORIGIN, c.look, c.up, false, 1.0f);
        EXPECT_NEAR(c.expected, sound->applied_pan, 1e-5f);
    }

    // As a 2D sound it keeps its own pan, and its volume is only scaled by the master: 0.5 x 0.5 =
    // 0.25.
    sound->setIs3D(false);
    sound->setVolume(0.5f);
    sound->setPan(0.75f);
    sound->applySoftware3D(0.5f, ORIGIN, GAME_LOOK, Y_UP, false, 1.0f);
    EXPECT_FLOAT_EQ(0.75f, sound->applied_pan);
    EXPECT_FLOAT_EQ(0.25f, sound->applied_volume);
}

TEST(CSound, angle_of_turns_against_atan2_within_0_to_360)
{
    struct angle_case {
        float x, y, expected;
    };
    const angle_case axes[] = {
        {1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {0, 0, 0}, {-3, 0, 180}, {0, -0.5f, 90},
    };
    for (const angle_case& c : axes)
        EXPECT_FLOAT_EQ(c.expected, snd::CSound::angleOf(c.x, c.y)) << "(" << c.x << ", " << c.y << ")";

    // One point per quadrant, a few off the diagonals, and vectors whose
    // squared length leaves the float range (a sound a hair's breadth from
    // the listener, or absurdly far).
    const float points[][2] = {
        {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {3, -0.5f}, {-0.2f, 4}, {5, 12}, {-7, -0.1f},
        {1e-30f, 1e-30f}, {-1e-25f, 1e-25f}, {3e-20f, -2e-20f}, {1e20f, 1e20f}, {-3e25f, -1e25f},
    };
    for (const auto& p : points) {
        // The reference works in double because 1e-30 squared is 1e-60, which a float cannot hold.
        // The minus sign makes the angle grow the other way round from atan2: (1, 1) gives -45,
        // which the next step turns into 315.
        float expected = float(-atan2(double(p[1]), double(p[0])) * 57.29577951308232);
        if (expected < 0)
            expected += 360;
        EXPECT_NEAR(expected, snd::CSound::angleOf(p[0], p[1]), 1e-3f) << "(" << p[0] << ", " << p[1] << ")";
    }
}

namespace {

// A single-threaded test engine with one PCM source, its log captured.
class CSound_played : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = new test_engine();
        // The format announces four mono frames, which matches the four shorts of pcm. The array
        // is a member, so it is still there when TearDown drops the engine.
        source = engine->addSoundSourceFromPCMData(pcm, sizeof pcm, "tone", {1, 4, 22050, 1}, false);
        ASSERT_NE(nullptr, source);
    }
    void TearDown() override
    {
        // Null when the test has already dropped the engine itself.
        if (engine)
            engine->drop();
        // The counter is shared by the whole process, so a sound that a test forgets to drop is
        // reported here.
        EXPECT_EQ(0, test_sound::live);
    }

    // Returns a sound that starts paused, with a reference that the caller has to drop.
    test_sound* play_paused()
    {
        snd::ISound* sound = engine->play2DFromSource(source, false, true, false, false);
        EXPECT_EQ(engine->last_sound, sound);
        return engine->last_sound;
    }

    snd_log_capture log;
    short pcm[4] = {1, 2, 3, 4};
    test_engine* engine = nullptr;
    snd::ISoundSource* source = nullptr;
};

} // namespace

TEST_F(CSound_played, resuming_applies_the_listener_before_the_driver_plays)
{
    test_sound* sound = play_paused();
    EXPECT_EQ("volume;", sound->calls) << "the play applies the listener once and leaves the sound paused";
    sound->calls.clear();

    sound->setPaused(true);
    EXPECT_EQ("", sound->calls) << "pausing a paused sound changes nothing";
    // Only one volume entry is expected for this call and the resume together, and it stands
    // before the play entry, so the driver has the new level before it starts.
    sound->setVolume(0.25f);
    sound->setPaused(false);
    EXPECT_EQ("volume;play;", sound->calls);
    EXPECT_FLOAT_EQ(0.25f, sound->applied_volume);
    EXPECT_FALSE(sound->isPaused());
    sound->setPaused(true);
    EXPECT_EQ("volume;play;pause;", sound->calls);
    EXPECT_TRUE(sound->isPaused());
    sound->drop();
}

TEST_F(CSound_played, a_sound_kept_past_its_engine_still_answers)
{
    test_sound* sound = play_paused();
    sound->setVolume(0.5f);
    engine->drop();
    // Keeps TearDown from dropping the engine a second time.
    engine = nullptr;

    // The source left its engine, so the sound runs without a lock and its
    // source answers on its own.
    EXPECT_TRUE(sound->isFinished()) << "the engine stopped it on the way out";
    EXPECT_FLOAT_EQ(0.5f, sound->getVolume());
    // With the engine gone there is nothing to resume or stop, but both calls must still return
    // normally.
    sound->setPaused(false);
    sound->stop();
    // The division is done in integers, 4000 / 22050, so the expected length is 0 ms.
    EXPECT_EQ(4 * 1000 / 22050, sound->getPlayLength());
    ASSERT_NE(nullptr, sound->getSoundSource());
    EXPECT_FLOAT_EQ(1.0f, sound->getSoundSource()->getDefaultMinDistance());
    EXPECT_EQ(nullptr, sound->getSoundSource()->createSound(nullptr, false, false, false, 1, 2));
    sound->drop();
}
