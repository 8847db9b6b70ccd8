/*
 * Runs the winMM sound engine against a simulated wave-out device whose clock moves only when a
 * test advances it. An update mixes blocks and queues them until 32 are waiting; advancing the
 * device plays them into a capture that the tests measure. Failures are armed for one device call
 * and then looked for in the captured log, which is emptied by each take. Only one device can be
 * open at a time, so an engine must be dropped before the next is created.
 */
#include "sound/drivers/CWinMMSoundEngine.h"
#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/ISoundSource.h"
#include "sound/core/SDriverData.h"
#include "sound/interfaces/snd_create.h"

#include "platform/audio/mm_wave_out_test_mode.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string VERSION_LINE = "sound engine library version 1.5.0\n";
// Counts the samples of both channels. A block of 1024 bytes holds 512 of them, or 256 stereo
// frames.
constexpr int BLOCK_SAMPLES = snd::CWinMMSoundEngine::BLOCK_FRAMES * 2;

// The wave-out device on the manual clock, with the engine's log captured.
class CWinMMSoundEngine_device : public ::testing::Test {
protected:
    void SetUp() override { mm_wave_out_test_begin(); }
    // The engine goes first, because it still uses the simulated device that the second call shuts
    // down.
    void TearDown() override
    {
        if (engine)
            engine->drop();
        mm_wave_out_test_end();
    }

    // Stores the engine for TearDown and overwrites the old pointer without dropping it. A test
    // that ends an engine itself therefore sets the pointer to null, or it would be dropped twice.
    snd::ISoundEngine* create(int options = 0)
    {
        engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_WINMM, options, nullptr, "1.5.0");
        return engine;
    }

    snd_log_capture log;
    snd::ISoundEngine* engine = nullptr;
};

} // namespace

TEST_F(CWinMMSoundEngine_device, the_first_update_queues_every_block_and_later_ones_refill_what_was_played)
{
    ASSERT_NE(nullptr, create());
    EXPECT_EQ(VERSION_LINE + "Using winMM driver\n", log.take());
    EXPECT_STREQ("winMM", engine->getDriverName());
    EXPECT_NE(nullptr, engine->getDriverData()->waveOutHandle);
    EXPECT_TRUE(engine->setMixedDataOutputReceiver(nullptr));

    mixed_data_recorder receiver;
    engine->setMixedDataOutputReceiver(&receiver);
    // Creating the engine queues nothing; the first update does.
    EXPECT_EQ(0u, mm_wave_out_test_queued_blocks());
    engine->update();
    EXPECT_EQ(32u, mm_wave_out_test_queued_blocks());
    EXPECT_EQ(32u, receiver.blocks.size());

    EXPECT_EQ(5u, mm_wave_out_test_advance(5));
    engine->update();
    EXPECT_EQ(32u, mm_wave_out_test_queued_blocks());
    // 32 blocks from the first update plus 5 refills: the receiver sees each block once, when it
    // is mixed.
    ASSERT_EQ(37u, receiver.blocks.size());
    EXPECT_EQ(1024, receiver.blocks.back().byte_count);
    EXPECT_EQ(44100, receiver.blocks.back().sample_rate);
    std::vector<int16_t> played = mm_wave_out_test_capture();
    EXPECT_EQ(size_t(5 * BLOCK_SAMPLES), played.size());
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ("", log.take());
}

TEST_F(CWinMMSoundEngine_device, a_device_that_cannot_open_is_reported_with_its_reason_and_no_engine_is_made)
{
    // Codes 1 and 33 have no text here and are reported as the bare number.
    const std::pair<mm_wave_result, const char*> cases[] = {
        {2, "Specified device identifier is out of range."},
        {4, "Specified resource is already allocated."},
        {5, "Specified device handle is invalid."},
        {6, "No device driver is present."},
        {7, "Unable to allocate or lock memory."},
        {32, "Attempted to open with an unsupported waveform-audio format."},
        {34, "The data block hasn't been prepared."},
        {35, "The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag."},
        {1, "1"},
        {33, "33"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        // An armed failure is used up by one call, so it is set again for every code.
        mm_wave_out_test_fail(mm_wave_out_call::open, code);
        EXPECT_EQ(nullptr, create(snd::OPTION_MULTITHREADED));
        EXPECT_EQ(VERSION_LINE + "Could not start up winMM device: " + text + "\n", log.take());
    }
}

TEST_F(CWinMMSoundEngine_device, a_failing_refill_call_is_reported_and_its_block_queued_again_next_time)
{
    struct refill_case {
        mm_wave_out_call call;
        mm_wave_result code;
        std::string log;
    };
    // A failed prepare logs two lines because the write is still tried, and the device refuses the
    // unprepared block. The other two failures log one line each.
    const refill_case cases[] = {
        {mm_wave_out_call::unprepare_header, 5,
         "could not unprepare for update: Specified device handle is invalid.\n"},
        {mm_wave_out_call::prepare_header, 7,
         "could not prepare for update: Unable to allocate or lock memory.\n"
         "could not write wave for update: The data block hasn't been prepared.\n"},
        {mm_wave_out_call::write, 7, "could not write wave for update: Unable to allocate or lock memory.\n"},
    };
    for (const refill_case& c : cases) {
        SCOPED_TRACE(c.log);
        ASSERT_NE(nullptr, create());
        engine->update();
        mm_wave_out_test_advance(2);
        // Throws away the startup lines, so that the next take holds only what the failing refill
        // wrote.
        log.take();
        mm_wave_out_test_fail(c.call, c.code);
        engine->update();
        EXPECT_EQ(c.log, log.take());
        // The failure is spent by now, so this update must bring the queue back to 32 without
        // logging anything.
        engine->update();
        EXPECT_EQ(32u, mm_wave_out_test_queued_blocks());
        EXPECT_EQ("", log.take());
        engine->drop();
        engine = nullptr;
    }
}

TEST_F(CWinMMSoundEngine_device, a_tone_plays_through_the_device_at_its_level_and_then_falls_silent)
{
    ASSERT_NE(nullptr, create());
    // One second of 1 kHz at half of full scale, at half the output rate.
    snd::ISoundSource* source = add_pcm16_source(engine, "tone", 1, 22050, sine_samples(1, 22050, 22050, 1000.0f));
    ASSERT_NE(nullptr, source);
    engine->play2DFromSource(source, false, false, false, false);

    std::vector<int16_t> played;
    // Each pass plays 32 blocks, or 8192 frames, so six passes reach 49152 and cover the
    // one-second tone plus at least 4096 frames after it.
    while (played.size() < size_t(44100 + 4096) * 2) {
        engine->update();
        mm_wave_out_test_advance(32);
        played = mm_wave_out_test_capture();
    }
    // The RMS of a sine is its peak divided by the square root of 2, here about 11585. The
    // measured range stops 100 frames before the tone's end, so its last frames do not lower the
    // result.
    const double expected_rms = 16383.0 / std::sqrt(2.0);
    EXPECT_NEAR(expected_rms, rms_of(played, 0, 44000 * 2), expected_rms * 0.01);
    EXPECT_NEAR(1000, rising_zero_crossings(played, 0, 0, 44100), 2);
    EXPECT_NEAR(1000, rising_zero_crossings(played, 1, 0, 44100), 2);
    EXPECT_EQ(0.0, rms_of(played, 44100 * 2));
    // The block that ended it was mixed in the last update; the next lets
    // it go.
    engine->update();
    EXPECT_FALSE(engine->isSourcePlaying(source));
}

TEST_F(CWinMMSoundEngine_device, ending_the_engine_stops_its_worker_and_closes_the_device)
{
    // The worker refills on its own thread while the device plays; the
    // engine ends in the middle of it.
    ASSERT_NE(nullptr, create(snd::OPTION_MULTITHREADED));
    // 4410 frames hold 44 whole cycles of 440 Hz, so the loop joins without a jump.
    snd::ISoundSource* source = add_pcm16_source(engine, "tone", 2, 44100, sine_samples(2, 44100, 4410, 440.0f));
    engine->play2DFromSource(source, true, false, false, false);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The test never calls update here: whatever is heard was queued by the worker. The sleep
    // leaves it time to refill between advances.
    while (std::chrono::steady_clock::now() < until) {
        mm_wave_out_test_advance(8);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Far below the tone's full level, so gaps from a late worker are tolerated, but pure silence
    // is not.
    EXPECT_GT(rms_of(mm_wave_out_test_capture()), 1000.0);
    engine->drop();
    engine = nullptr;

    // Only one device can be open on the manual clock: a new engine opens
    // only when the first let go of its device.
    EXPECT_NE(nullptr, create());
}

TEST_F(CWinMMSoundEngine_device, a_header_the_device_will_not_free_is_reported_when_the_engine_ends)
{
    ASSERT_NE(nullptr, create());
    engine->update();
    log.take();
    // Armed after the update, when prepared blocks are queued, so that the failure hits the
    // cleanup in drop.
    mm_wave_out_test_fail(mm_wave_out_call::unprepare_header, 5);
    engine->drop();
    engine = nullptr;
    EXPECT_EQ("could not free header: Specified device handle is invalid.\n", log.take());
    // Opening again proves that the device was closed in spite of the failed header.
    EXPECT_NE(nullptr, create());
}
