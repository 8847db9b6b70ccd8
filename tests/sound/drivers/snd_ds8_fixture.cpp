/*
 * Supports tests that run a sound engine on a simulated DirectSound device. The fixture creates
 * engines and sources and moves the device clock in step with engine updates. The free functions
 * then read the device's call log, or compare its captured output with the samples a test expects.
 * Capture positions are counted in stereo frames.
 */
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <chrono>
#include <cmath>
#include <thread>

void ds8_test::SetUp()
{
    mm_ds_test_begin();
}

// The engine must be gone before the counts are taken, since it holds device objects and streams;
// anything still alive afterwards is a leaked reference. The simulation ends last because the
// counts read from it.
void ds8_test::TearDown()
{
    if (engine)
        engine->drop();
    engine = nullptr;
    EXPECT_EQ(0, mm_ds_test_live_objects());
    EXPECT_EQ(0, test_stream::live);
    mm_ds_test_end();
}

snd::ISoundEngine* ds8_test::make_engine(int options, const char* device_id)
{
    if (engine)
        engine->drop();
    engine = snd::createSoundEngineDevice(driver, options, device_id, "1.5.0");
    // The file factory was kept alive by the engine just dropped, so the pointer is cleared and
    // add_test_stream makes a new one.
    stream_files = nullptr;
    log.take();
    return engine;
}

// Calls sample(frame, channel) for every value and stores the channels interleaved: in stereo,
// frame 3 of channel 1 lands at index 7. An engine must exist.
snd::ISoundSource* ds8_test::add_pcm16(const char* name, int channels, int rate, int frames,
                                       const std::function<int16_t(int, int)>& sample)
{
    std::vector<int16_t> samples(size_t(frames) * channels);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel)
            samples[size_t(frame) * channels + channel] = sample(frame, channel);
    }
    snd::AudioStreamFormat format{channels, frames, rate, 1};
    return engine->addSoundSourceFromPCMData(samples.data(), int(samples.size() * 2), name, format, true);
}

// The announced and delivered lengths are separate, so a test can have a stream end earlier or
// later than its format says. The loader is registered before the source is added, so that it is
// there when the file is opened.
snd::ISoundSource* ds8_test::add_test_stream(const char* name, int channels, int rate, int announced_frames,
                                             int delivered_frames, int stream_mode)
{
    if (!stream_files) {
        stream_files = new test_file_factory();
        engine->addFileFactory(stream_files);
        // The engine's own reference keeps the factory alive; stream_files only borrows it.
        stream_files->drop();
    }
    stream_files->files[name] = byte_vector(8, 0);
    // One decoder per name, chosen by its name test.
    test_loader* loader = new test_loader(name, name, nullptr);
    loader->format = snd::AudioStreamFormat{channels, announced_frames, rate, 1};
    loader->frames_delivered = delivered_frames;
    engine->registerAudioStreamLoader(loader);
    loader->drop();
    return engine->addSoundSourceFromFile(name, stream_mode, false);
}

// Moves the clock before each update, so the engine sees the time as already passed. Whole steps
// only: 25 ms in steps of 10 runs 30 ms. step_ms must be above 0, or the loop does not end.
void ds8_test::run_ms(int ms, int step_ms)
{
    for (int done = 0; done < ms; done += step_ms) {
        mm_ds_test_advance_ms(uint32_t(step_ms));
        engine->update();
    }
}

std::vector<std::string> ds_calls(mm_ds_call call)
{
    std::vector<std::string> found;
    for (const mm_ds_log_entry& entry : mm_ds_test_log()) {
        if (entry.call == call)
            found.push_back(entry.args);
    }
    return found;
}

std::string ds_call_names()
{
    std::string names;
    for (const mm_ds_log_entry& entry : mm_ds_test_log()) {
        if (!names.empty())
            names += ' ';
        names += mm_ds_call_name(entry.call);
    }
    return names;
}

int ds_count(mm_ds_call call)
{
    return int(ds_calls(call).size());
}

// Repeats the low byte of the frame number in both halves: frame 300 gives 0x2C2C. The pattern
// recurs every 256 frames, so a shift by a multiple of 256 goes unnoticed.
int16_t test_stream_sample(int frame)
{
    int byte = frame & 0xFF;
    return int16_t(uint16_t(byte | (byte << 8)));
}

// Volumes are hundredths of a decibel and their gains multiply. -600 gives a factor of about
// 0.501, turning 1000 into 501; -600 on both gives 251.
int16_t attenuated(int value, int volume_hundredths, int channel_hundredths)
{
    double gain = std::pow(10.0, volume_hundredths / 2000.0) * std::pow(10.0, channel_hundredths / 2000.0);
    return int16_t(std::lround(value * gain));
}

void expect_block(int from, int count, int16_t left, int16_t right)
{
    std::vector<int16_t> lefts = capture_channel(0, from, count);
    std::vector<int16_t> rights = capture_channel(1, from, count);
    // Stops a short capture before the loop indexes past it. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_EQ(size_t(count), lefts.size());
    for (int i = 0; i < count; ++i) {
        ASSERT_NEAR(left, lefts[i], 1) << "frame " << from + i;
        ASSERT_NEAR(right, rights[i], 1) << "frame " << from + i;
    }
}

// Returns the capture frame of the first difference, or -1 if there is none. frame_of maps a
// capture frame to the stream frame expected there. A capture that is too short counts as
// differing at its first absent frame.
int first_stream_mismatch(int from, int count, const std::function<int(int)>& frame_of)
{
    std::vector<int16_t> lefts = capture_channel(0, from, count);
    std::vector<int16_t> rights = capture_channel(1, from, count);
    if (int(lefts.size()) < count)
        return from + int(lefts.size());
    for (int i = 0; i < count; ++i) {
        int16_t expected = test_stream_sample(frame_of(from + i));
        if (lefts[size_t(i)] != expected || rights[size_t(i)] != expected)
            return from + i;
    }
    return -1;
}

bool capture_silent(int from, int count)
{
    std::vector<int16_t> lefts = capture_channel(0, from, count);
    std::vector<int16_t> rights = capture_channel(1, from, count);
    // The comparison covers the length too, so a capture shorter than count is not silent.
    return lefts == std::vector<int16_t>(size_t(count), 0) && rights == lefts;
}

// Tests the condition before the clock, so one that already holds returns at once; after 5 seconds
// it gives up with false.
bool wait_until(const std::function<bool()>& done)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<int16_t> capture_channel(int channel, int from, int count)
{
    std::vector<int16_t> capture = mm_ds_test_capture();
    std::vector<int16_t> out;
    // Ends early where the capture does, so the result can be shorter than count. Both samples of
    // a frame must exist, which keeps the two channels equally long.
    for (int frame = from; frame < from + count && size_t(frame) * 2 + 1 < capture.size(); ++frame)
        out.push_back(capture[size_t(frame) * 2 + channel]);
    return out;
}
