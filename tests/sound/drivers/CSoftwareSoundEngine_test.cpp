/*
 * Checks the software mixer by pulling blocks of interleaved 16-bit stereo frames from an engine
 * with mix and comparing their samples. Sounds play constant levels or a ramp, which makes sums,
 * clamping and seams easy to see. A call of mix moves the sounds forward, while update applies
 * volume and pan and removes finished sounds, so the order of the two matters in these tests. Some
 * tests also attach a receiver that records the blocks handed over.
 */
#include "sound/drivers/CSoftwareSound.h"
#include "sound/drivers/CSoftwareSoundEngine.h"
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CSoftwareSoundEngine_mix : public ::testing::Test {
protected:
    snd::ISoundSource* constant_source(int16_t first, int16_t second, int frames = 1024)
    {
        std::vector<int16_t> samples(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            samples[size_t(i) * 2] = first;
            samples[size_t(i) * 2 + 1] = second;
        }
        // The running number gives each source a name of its own, since one test may add several
        // to the same engine.
        return add_pcm16_source(&engine, ("constant" + std::to_string(sources++)).c_str(), 2, 44100, samples);
    }

    // Declared before the engine, so it is constructed first and destroyed after it.
    snd_log_capture log;
    test_software_engine engine;
    mixed_data_recorder receiver;
    int sources = 0;
};

bool all_zero(const std::vector<int16_t>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

} // namespace

TEST_F(CSoftwareSoundEngine_mix, without_a_playing_sound_the_block_is_silent_and_still_handed_over)
{
    ASSERT_TRUE(engine.setMixedDataOutputReceiver(&receiver));
    enum class playing { none, paused, finished };
    for (playing state : {playing::none, playing::paused, playing::finished}) {
        SCOPED_TRACE(int(state));
        snd::CSoftwareSound* sound = nullptr;
        if (state != playing::none) {
            sound = play_tracked(&engine, constant_source(1000, 1000), false);
            if (state == playing::paused)
                sound->setPaused(true);
            else
                sound->stop(); // finished, still in the playing list until the next update
        }
        receiver.blocks.clear();
        // No update runs between the change of state and this call, so mix itself has to pass over
        // the paused or finished sound.
        std::vector<int16_t> out = engine.mix(300);
        EXPECT_TRUE(all_zero(out));
        ASSERT_EQ(1u, receiver.blocks.size());
        // 300 frames x 2 channels x 2 bytes.
        EXPECT_EQ(1200, receiver.blocks[0].byte_count);
        EXPECT_EQ(44100, receiver.blocks[0].sample_rate);
        EXPECT_EQ(out, receiver.blocks[0].samples);
        if (sound) {
            // Stopping the sound and updating below empties the playing list for the next state;
            // the drop gives back the reference held by the test.
            sound->stop();
            sound->drop();
        }
        engine.update();
    }
}

TEST_F(CSoftwareSoundEngine_mix, sounds_add_up_and_only_the_finished_sum_is_clamped)
{
    struct sum_case {
        const char* what;
        std::vector<std::pair<int16_t, int16_t>> sounds;
        int16_t first, second;
    };
    // Two sounds at 30000 add up to 60000 and are clamped to 32767. With a third at -30000 the sum
    // is 30000 again; clamping after each sound would leave 32767 - 30000 = 2767.
    const sum_case cases[] = {
        {"one sound unchanged", {{30000, -30000}}, 30000, -30000},
        {"two in phase clamp", {{30000, -30000}, {30000, -30000}}, 32767, -32768},
        {"full scale in phase", {{32767, -32768}, {32767, -32768}}, 32767, -32768},
        {"an excess taken back later in the list", {{30000, -30000}, {30000, -30000}, {-30000, 30000}}, 30000,
         -30000},
        {"opposites cancel", {{1234, -4321}, {-1234, 4321}}, 0, 0},
    };
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<snd::CSoftwareSound*> playing;
        for (const auto& [first, second] : c.sounds)
            playing.push_back(play_tracked(&engine, constant_source(first, second), true));
        std::vector<int16_t> out = engine.mix(256);
        // The first and the last frame of the block, so that the whole length is known to be
        // mixed.
        for (int frame : {0, 255}) {
            EXPECT_EQ(c.first, out[size_t(frame) * 2]) << "frame " << frame;
            EXPECT_EQ(c.second, out[size_t(frame) * 2 + 1]) << "frame " << frame;
        }
        engine.stopAllSounds();
        for (snd::CSoftwareSound* sound : playing)
            sound->drop();
    }
}

TEST_F(CSoftwareSoundEngine_mix, a_silent_sound_contributes_nothing_but_still_plays_to_its_end)
{
    snd::CSoftwareSound* heard = play_tracked(&engine, constant_source(1000, -1000), true);
    snd::ISoundSource* short_source = constant_source(20000, 20000, 100);
    snd::CSoftwareSound* silent = play_tracked(&engine, short_source, false);
    silent->setVolume(0.0f);
    // The volume set above reaches the mixer only through this update.
    engine.update();
    EXPECT_EQ(0.0f, silent->getAppliedVolume());

    // The silent source has 100 frames, so this one block carries it past its end.
    std::vector<int16_t> out = engine.mix(256);
    EXPECT_EQ(1000, out[0]);
    EXPECT_EQ(-1000, out[511]);
    EXPECT_TRUE(silent->isFinished());
    engine.update();
    EXPECT_FALSE(engine.isSourcePlaying(short_source));
    heard->drop();
    silent->drop();
}

TEST_F(CSoftwareSoundEngine_mix, volume_and_pan_set_on_a_sound_reach_the_mix_at_the_next_update)
{
    snd::CSoftwareSound* sound = play_tracked(&engine, constant_source(1000, -1000), true);
    sound->setVolume(0.5f);
    sound->setPan(0.1f);
    // Nothing has changed yet, because the new volume and pan wait for the update.
    EXPECT_EQ(1000, engine.mix(1)[0]);
    engine.update();
    std::vector<int16_t> out = engine.mix(1);
    EXPECT_EQ(500, out[0]);
    // Positive pan is to the left: 0.1 already takes the second channel to 0, while the first
    // keeps its full 500.
    EXPECT_EQ(0, out[1]);
    sound->drop();
}

TEST_F(CSoftwareSoundEngine_mix, a_long_request_is_one_continuous_block_for_the_receiver)
{
    // A ramp that names each frame: 2048 + 2048 + 904 frames must follow on
    // without a seam.
    snd::CSoftwareSound* sound =
        play_tracked(&engine, add_pcm16_source(&engine, "ramp", 2, 44100, stereo_ramp(6000, 1)), false);
    engine.setMixedDataOutputReceiver(&receiver);
    std::vector<int16_t> out = engine.mix(5000);
    EXPECT_EQ(stereo_ramp(5000, 1), out);
    // The mixer's pieces are joined before they are handed over: one block of 5000 x 4 = 20000
    // bytes. The ramp has 6000 frames, so the sound does not end within it.
    ASSERT_EQ(1u, receiver.blocks.size());
    EXPECT_EQ(20000, receiver.blocks[0].byte_count);
    sound->drop();
}

TEST_F(CSoftwareSoundEngine_mix, a_replaced_or_cleared_receiver_hears_no_further_block)
{
    // This recorder is local and goes before the engine does, so it must no longer be set when the
    // test ends; the null receiver below sees to that.
    mixed_data_recorder second;
    engine.setMixedDataOutputReceiver(&receiver);
    engine.mix(10);
    EXPECT_TRUE(engine.setMixedDataOutputReceiver(&second));
    engine.mix(10);
    EXPECT_TRUE(engine.setMixedDataOutputReceiver(nullptr));
    engine.mix(10);
    EXPECT_EQ(1u, receiver.blocks.size());
    EXPECT_EQ(1u, second.blocks.size());
}
