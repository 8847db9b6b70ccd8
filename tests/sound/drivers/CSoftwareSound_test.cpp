/*
 * Plays small PCM sources as software sounds and checks the mixed 16-bit stereo samples and the
 * state left behind. A test makes a source with known samples on the fixture's engine, starts it
 * through play_tracked and asks for one block through render, so mixing happens exactly when the
 * test wants it. Volume, pan, speed and seeks are set before the block and show up in its samples
 * or in the play position. The tests drop the sounds they were given, while the engine lets go of
 * a finished one at its next update.
 */
#include "sound/drivers/CSoftwareSound.h"
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Differs from zero and from the sample values of the tests that search for it, so a sample the
// mixer left untouched cannot pass for silence or sound.
constexpr int16_t STALE = 0x5A5A;

class CSoftwareSound_render : public ::testing::Test {
protected:
    // A block as the mixer hands it over: scratch still holding an earlier
    // sound's samples.
    static std::vector<int16_t> render(snd::CSoftwareSound* sound, int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2, STALE);
        sound->renderFrames(out.data(), frames);
        return out;
    }

    // Every frame is the same, so interpolation cannot change the values and only the gain shows.
    // The default 128 frames outlast the 64 rendered by the volume test. The counter gives each
    // source its own name: constant0, constant1 and so on.
    snd::ISoundSource* constant_source(int16_t first, int16_t second, int frames = 128)
    {
        std::vector<int16_t> samples(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            samples[size_t(i) * 2] = first;
            samples[size_t(i) * 2 + 1] = second;
        }
        return add_pcm16_source(&engine, ("constant" + std::to_string(sources++)).c_str(), 2, 44100, samples);
    }

    // Declared before the engine, so it is destroyed after it.
    snd_log_capture log;
    test_software_engine engine;
    int sources = 0;
};

// Index of the first frame of the trailing silence.
size_t frames_before_silence(const std::vector<int16_t>& stereo)
{
    // Walks back from the end and needs both samples of a frame to be zero. For {5, -5, 0, 0, 0,
    // 0} it goes from 3 to 1; a fully silent block gives 0, and zeros followed by sound do not
    // count.
    size_t end = stereo.size() / 2;
    while (end > 0 && stereo[end * 2 - 1] == 0 && stereo[end * 2 - 2] == 0)
        --end;
    return end;
}

} // namespace

TEST_F(CSoftwareSound_render, volume_and_pan_scale_each_channel)
{
    struct gain_case {
        const char* what;
        int16_t first, second;
        float volume, pan;
        int expected_first, expected_second;
        int tolerance;
    };
    // A positive pan lowers the second channel, a negative one the first. Halving -3 gives -1.5,
    // which must become -1, not the -2 of rounding down. With volume 0.5 and pan -0.05 the first
    // channel is halved twice, 1000 to 250, the second once. Volume 40 would give 40000 and
    // -40000, beyond what 16 bits hold. The rows at pan 0.05 allow an error of 1, as that fraction
    // is not exact in a float.
    const gain_case cases[] = {
        {"centred at full volume", 1000, -1000, 1.0f, 0.0f, 1000, -1000, 0},
        {"half volume", 1000, -1000, 0.5f, 0.0f, 500, -500, 0},
        {"half volume truncates toward zero", -3, 3, 0.5f, 0.0f, -1, 1, 0},
        {"pan 0.05 halves the second channel", 1000, -1000, 1.0f, 0.05f, 1000, -500, 1},
        {"pan 0.1 silences the second channel", 1000, -1000, 1.0f, 0.1f, 1000, 0, 0},
        {"pan 0.7 silences the second channel", 1000, -1000, 1.0f, 0.7f, 1000, 0, 0},
        {"pan -0.05 halves the first channel", 1000, -1000, 1.0f, -0.05f, 500, -1000, 1},
        {"pan and volume together", 1000, -1000, 0.5f, -0.05f, 250, -500, 1},
        {"silent", 1000, -1000, 0.0f, 0.0f, 0, 0, 0},
        {"a volume above 1 holds at the 16-bit limits", 1000, -1000, 40.0f, 0.0f, 32767, -32768, 0},
    };
    for (const gain_case& c : cases) {
        SCOPED_TRACE(c.what);
        snd::CSoftwareSound* sound = play_tracked(&engine, constant_source(c.first, c.second), false);
        ASSERT_NE(nullptr, sound);
        sound->applyVolume(c.volume);
        sound->applyPan(c.pan);
        std::vector<int16_t> out = render(sound, 64);
        for (int frame : {0, 63}) {
            EXPECT_NEAR(c.expected_first, out[size_t(frame) * 2], c.tolerance) << "frame " << frame;
            EXPECT_NEAR(c.expected_second, out[size_t(frame) * 2 + 1], c.tolerance) << "frame " << frame;
        }
        sound->drop();
    }
}

TEST_F(CSoftwareSound_render, a_one_shot_sound_ending_within_the_block_leaves_silence_and_is_let_go)
{
    std::vector<int16_t> ramp = stereo_ramp(100, 1000);
    // 0xC0 lies 64 above the 8-bit midpoint 0x80, so it widens to 16384 and stands out from the
    // silence after it.
    std::vector<uint8_t> bytes(100, 0xC0);
    struct end_case {
        const char* what;
        snd::ISoundSource* source;
    };
    const end_case cases[] = {
        {"16-bit stereo", add_pcm16_source(&engine, "ramp", 2, 44100, ramp)},
        {"8-bit mono", add_pcm8_source(&engine, "bytes", 1, 44100, bytes)},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        snd::CSoftwareSound* sound = play_tracked(&engine, c.source, false);
        std::vector<int16_t> out = render(sound, 256);

        // The interpolation holds back at most the last few frames.
        size_t played = frames_before_silence(out);
        EXPECT_GE(played, 96u);
        EXPECT_LE(played, 100u);
        // The rest of the block has to be overwritten with zeros; skipping it would replay an
        // earlier sound's samples.
        EXPECT_EQ(out.end(), std::find(out.begin(), out.end(), STALE));
        EXPECT_TRUE(sound->isFinished());
        EXPECT_EQ(-1, sound->getPlayPosition());
        // Rendering only marks the sound as finished. The source counts as playing until the
        // update removes the sound.
        EXPECT_TRUE(engine.isSourcePlaying(c.source));
        engine.update();
        EXPECT_FALSE(engine.isSourcePlaying(c.source));
        sound->drop();
    }
}

TEST_F(CSoftwareSound_render, a_looped_sound_ending_within_the_block_goes_on_from_its_start)
{
    snd::ISoundSource* source = add_pcm16_source(&engine, "ramp", 2, 44100, stereo_ramp(100, 1000));
    snd::CSoftwareSound* once = play_tracked(&engine, source, false);
    std::vector<int16_t> reference = render(once, 256);
    once->drop();
    size_t played = frames_before_silence(reference);

    snd::CSoftwareSound* looped = play_tracked(&engine, source, true);
    std::vector<int16_t> out = render(looped, 256);
    EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + played * 2, out.begin()));
    // With 98 frames played, output frames 98 to 255 must equal reference frames 0 to 157: the
    // second pass, then silence. So the sound restarts once within a block, not as often as would
    // fit.
    EXPECT_TRUE(std::equal(out.begin() + played * 2, out.end(), reference.begin()));
    EXPECT_FALSE(looped->isFinished());
    looped->drop();
}

TEST_F(CSoftwareSound_render, a_looped_sound_shorter_than_the_rest_of_the_block_leaves_silence_after_it)
{
    snd::CSoftwareSound* sound =
        play_tracked(&engine, add_pcm16_source(&engine, "short", 2, 44100, stereo_ramp(10, 1000)), true);
    std::vector<int16_t> out = render(sound, 256);
    EXPECT_EQ(out.end(), std::find(out.begin(), out.end(), STALE));
    // Two passes of 10 frames end by frame 20, so from frame 32 on there must be silence, though
    // the sound itself is not finished.
    EXPECT_TRUE(std::all_of(out.begin() + 2 * 32, out.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(1000, out[0]);
    EXPECT_FALSE(sound->isFinished());
    sound->drop();
}

TEST_F(CSoftwareSound_render, speed_scales_the_source_rate_and_the_play_position_counts_at_speed_one)
{
    std::vector<int16_t> mono(10000);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = int16_t(i);
    snd::CSoftwareSound* sound = play_tracked(&engine, add_pcm16_source(&engine, "slow", 1, 22050, mono), false);
    ASSERT_TRUE(sound->setPlaybackSpeed(2.0f));

    // 22050 Hz at speed 2 is one source frame per output frame.
    std::vector<int16_t> out = render(sound, 1000);
    for (int i : {0, 1, 500, 999}) {
        EXPECT_EQ(i, out[size_t(i) * 2]);
        EXPECT_EQ(i, out[size_t(i) * 2 + 1]);
    }
    // 2000 output frames at speed 1.
    EXPECT_EQ(2000 * 1000 / 44100, sound->getPlayPosition());

    // Pairs of requested and stored speed: values outside 0.01 to 5 are pulled to the nearer
    // limit, and the call still returns true.
    const std::pair<float, float> clamps[] = {{10.0f, 5.0f}, {0.0f, 0.01f}, {-1.0f, 0.01f}, {3.0f, 3.0f}};
    for (const auto& [asked, stored] : clamps) {
        EXPECT_TRUE(sound->setPlaybackSpeed(asked));
        EXPECT_FLOAT_EQ(stored, sound->getPlaybackSpeed()) << "asked " << asked;
    }
    sound->stop();
    EXPECT_FALSE(sound->setPlaybackSpeed(1.0f));
    sound->drop();
}

TEST_F(CSoftwareSound_render, a_seek_lands_on_the_source_frame_and_never_beyond_the_end)
{
    // Three seconds of a ramp that names each frame (modulo 30000).
    std::vector<int16_t> mono(3 * 44100);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = int16_t(i % 30000);
    snd::ISoundSource* source = add_pcm16_source(&engine, "three seconds", 1, 44100, mono);

    snd::CSoftwareSound* sound = play_tracked(&engine, source, false);
    ASSERT_TRUE(sound->setPlayPosition(1000));
    EXPECT_EQ(1000, sound->getPlayPosition());
    // 1000 ms is frame 44100, whose ramp value is 44100 - 30000 = 14100.
    EXPECT_EQ(44100 % 30000, render(sound, 4)[0]);
    sound->drop();

    // Past the end: 10 s, and 100 s, whose frame (4.41e9) a 32-bit product
    // would wrap into the middle of the sound.
    for (int ms : {10000, 100000}) {
        SCOPED_TRACE(ms);
        // A new sound for each round, since a finished one refuses to seek, even back to 0.
        sound = play_tracked(&engine, source, false);
        ASSERT_TRUE(sound->setPlayPosition(ms));
        EXPECT_EQ(3000, sound->getPlayPosition());
        std::vector<int16_t> out = render(sound, 256);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
        EXPECT_TRUE(sound->isFinished());
        EXPECT_FALSE(sound->setPlayPosition(0));
        sound->drop();
    }
}

TEST_F(CSoftwareSound_render, a_seek_on_another_rate_counts_the_position_in_output_frames)
{
    std::vector<int16_t> mono(22050 * 2, 0);
    snd::CSoftwareSound* sound = play_tracked(&engine, add_pcm16_source(&engine, "22k", 1, 22050, mono), false);
    ASSERT_TRUE(sound->setPlayPosition(1500));
    // 1500 ms is source frame 33075 but output frame 66150, and 66150 / 44100 gives 1.5 s.
    // Dividing the source frame by the output rate would report 750 ms.
    EXPECT_EQ(1500, sound->getPlayPosition());
    sound->drop();
}
