// Test helpers of the DirectSound8 and DirectSound drivers: the device
// stand-in's test mode around each test, an engine on it, sources made in
// code, and readers of the stand-in's call log and capture.
#pragma once

#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/core/snd_engine_fixture.h"
#include "sound/interfaces/snd_create.h"

#include "platform/audio/mm_dsound_test_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A sound reference that the test gives back with drop.
struct sound_drop {
    void operator()(snd::ISound* sound) const
    {
        if (sound)
            sound->drop();
    }
};
using sound_ref = std::unique_ptr<snd::ISound, sound_drop>;

// Test mode on, the log captured; the engine (if made) is dropped at the
// end and every object of the stand-in must be gone by then.
class ds8_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A single-threaded engine of the driver through the public entry, or
    // null, in place of the engine made before; the log of its making is
    // taken.
    snd::ISoundEngine* make_engine(int options = 0, const char* device_id = nullptr);
    // A buffered source of 16-bit frames whose samples sample(frame, channel) gives.
    snd::ISoundSource* add_pcm16(const char* name, int channels, int rate, int frames,
                                 const std::function<int16_t(int frame, int channel)>& sample);
    // A source over test_stream (frame i's bytes all i & 0xFF), announcing
    // announced_frames (-1: unknown) and delivering delivered.
    snd::ISoundSource* add_test_stream(const char* name, int channels, int rate, int announced_frames,
                                       int delivered_frames, int stream_mode = snd::STREAM_MODE_STREAMED);
    // Advances the manual clock in steps of step_ms, running the engine's
    // update after each.
    void run_ms(int ms, int step_ms = 50);

    snd_log_capture log;
    snd::ISoundEngine* engine = nullptr;
    // The driver make_engine asks for.
    snd::E_SOUND_OUTPUT_DRIVER driver = snd::OUTPUT_DRIVER_DIRECTSOUND8;

private:
    // Held by the engine's file system.
    test_file_factory* stream_files = nullptr;
};

// The arguments of every logged call of one kind, oldest first.
std::vector<std::string> ds_calls(mm_ds_call call);
// The names of all logged calls, joined by ' '.
std::string ds_call_names();
// The number of logged calls of one kind.
int ds_count(mm_ds_call call);

// The 16-bit sample test_stream writes for a frame.
int16_t test_stream_sample(int frame);
// The capture's left (channel 0) or right (1) samples from frame from, count frames.
std::vector<int16_t> capture_channel(int channel, int from, int count);
// The sample the device makes of value at these attenuations (hundredths of
// a decibel) of the buffer's volume and of one channel's pan.
int16_t attenuated(int value, int volume_hundredths, int channel_hundredths);
// Expects count captured frames from frame from of left and right, each
// within 1.
void expect_block(int from, int count, int16_t left, int16_t right);
// The first capture frame, from `from` on, where either channel is not the
// test stream's frame frame_of(i); -1 when all count frames match.
int first_stream_mismatch(int from, int count, const std::function<int(int)>& frame_of);
// Whether count captured frames from frame from are silent.
bool capture_silent(int from, int count);
// Waits (an engine's worker runs on its own) until done() holds; false after
// five seconds.
bool wait_until(const std::function<bool()>& done);
