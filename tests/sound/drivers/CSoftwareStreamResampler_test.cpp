#include "sound/decoders/CBufferedSamples.h"
#include "sound/decoders/CBufferedSamplesAudioStream.h"
#include "sound/drivers/CSoftwareStreamResampler.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int OUTPUT_RATE = 44100;

// A resampler over its own view of a copy of the samples.
snd::CSoftwareResampler* resampler_over(const snd::AudioStreamFormat& format, const void* data)
{
    snd::CBufferedSamples* samples = new snd::CBufferedSamples(format, data);
    snd::CBufferedSamplesAudioStream* view = new snd::CBufferedSamplesAudioStream(samples);
    samples->drop();
    snd::CSoftwareResampler* resampler = snd::createSoftwareStreamResampler(OUTPUT_RATE, view);
    view->drop();
    return resampler;
}

// Everything the resampler delivers, read in blocks of 256 frames.
std::vector<int16_t> read_to_end(snd::CSoftwareResampler* resampler, float speed, int limit_frames = 1 << 22)
{
    std::vector<int16_t> out;
    int16_t block[512];
    for (;;) {
        int got = resampler->readFrames(block, 256, speed);
        out.insert(out.end(), block, block + 2 * got);
        if (got < 256 || int(out.size() / 2) >= limit_frames)
            return out;
    }
}

int largest_step(const std::vector<int16_t>& stereo, int channel)
{
    int largest = 0;
    for (size_t i = 1; i * 2 + channel < stereo.size(); ++i)
        largest = std::max(largest, std::abs(stereo[i * 2 + channel] - stereo[(i - 1) * 2 + channel]));
    return largest;
}

} // namespace

// One second of a 500 Hz tone (1000 Hz in the second channel) at each
// rate and speed: the output keeps the number of cycles, takes
// 44100 / speed frames, and every join of the 2048-frame slices is
// seamless (no step larger than the tone's own slope allows).
TEST(CSoftwareStreamResampler, rates_and_speeds_keep_pitch_length_and_seamless_joins)
{
    struct rate_case {
        int channels;
        int rate;
        float speed;
    };
    const rate_case cases[] = {
        {1, 44100, 1.0f}, {2, 22050, 1.0f}, {1, 48000, 1.0f}, {2, 8000, 1.0f},
        {1, 32000, 1.5f}, {2, 11025, 0.5f}, {1, 96000, 0.7f}, {1, 44100, 5.0f},
    };
    for (const rate_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz, speed " << c.speed);
        std::vector<int16_t> tone = sine_samples(c.channels, c.rate, c.rate, 500.0f);
        snd::CSoftwareResampler* resampler = resampler_over({c.channels, c.rate, c.rate, 1}, tone.data());
        std::vector<int16_t> out = read_to_end(resampler, c.speed);
        resampler->drop();

        // The cubic interpolation holds back the last two source frames.
        double output_per_source_frame = OUTPUT_RATE / (c.rate * c.speed);
        EXPECT_NEAR(OUTPUT_RATE / c.speed, double(out.size() / 2), 3.0 * output_per_source_frame + 2.0);
        size_t frames = out.size() / 2;
        EXPECT_NEAR(500, rising_zero_crossings(out, 0, 0, frames), 2);
        EXPECT_NEAR(c.channels == 2 ? 1000 : 500, rising_zero_crossings(out, 1, 0, frames), 2);
        for (int channel = 0; channel < 2; ++channel) {
            double frequency = 500.0 * c.speed * (c.channels == 2 ? channel + 1 : 1);
            double slope = 16384.0 * 2.0 * M_PI * frequency / OUTPUT_RATE;
            // Cubic interpolation of a coarse source overshoots the slope a
            // little; a lost or stale frame at a join jumps far more.
            EXPECT_LE(largest_step(out, channel), int(slope * 1.25)) << "channel " << channel;
        }
    }
}

TEST(CSoftwareStreamResampler, eight_bit_and_mono_sources_become_16_bit_stereo)
{
    // 0x80 is silence; the rest are widened by 256. Enough frames follow
    // for the interpolation to have delivered the first four.
    std::vector<uint8_t> mono8 = {0x80, 0xFF, 0x00, 0x40};
    mono8.resize(16, 0x80);
    std::vector<uint8_t> stereo8 = {0x80, 0xFF, 0x00, 0x40, 0x90, 0x70, 0x80, 0x80};
    stereo8.resize(32, 0x80);
    std::vector<int16_t> mono16 = {0, 32512, -32768, -16384};
    mono16.resize(16, 0);

    struct format_case {
        const char* what;
        snd::AudioStreamFormat format;
        const void* data;
        std::vector<int16_t> expected;
    };
    const format_case cases[] = {
        {"mono 8-bit", {1, 16, 44100, 0}, mono8.data(), {0, 0, 32512, 32512, -32768, -32768, -16384, -16384}},
        {"stereo 8-bit", {2, 16, 44100, 0}, stereo8.data(), {0, 32512, -32768, -16384, 4096, -4096, 0, 0}},
        {"mono 16-bit", {1, 16, 44100, 1}, mono16.data(), {0, 0, 32512, 32512, -32768, -32768, -16384, -16384}},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.what);
        snd::CSoftwareResampler* resampler = resampler_over(c.format, c.data);
        EXPECT_EQ(2, resampler->getOutputFormat().channelCount);
        EXPECT_EQ(OUTPUT_RATE, resampler->getOutputFormat().sampleRate);
        int16_t out[8] = {};
        ASSERT_EQ(4, resampler->readFrames(out, 4, 1.0f));
        EXPECT_EQ(c.expected, std::vector<int16_t>(out, out + 8));
        resampler->drop();
    }
}

TEST(CSoftwareStreamResampler, a_new_position_starts_from_that_frame)
{
    std::vector<int16_t> ramp = stereo_ramp(6000, 1);
    snd::CSoftwareResampler* resampler = resampler_over({2, 6000, OUTPUT_RATE, 1}, ramp.data());
    int16_t out[8];
    ASSERT_TRUE(resampler->setPosition(4500));
    ASSERT_EQ(4, resampler->readFrames(out, 4, 1.0f));
    EXPECT_EQ(4501, out[0]);
    EXPECT_EQ(-4504, out[7]);
    EXPECT_FALSE(resampler->setPosition(6001));
    resampler->drop();
}

// Formats the decoders never give but a PCM source may carry: nothing is
// read past the resampler's buffers and nothing divides by zero.
TEST(CSoftwareStreamResampler, formats_it_cannot_play_end_at_once_and_extreme_rates_stay_bounded)
{
    std::vector<int16_t> data(3 * 4096, 1000);
    struct format_case {
        const char* what;
        snd::AudioStreamFormat format;
        float speed;
        size_t least_frames, most_frames;
    };
    const format_case cases[] = {
        {"three channels", {3, 4096, 44100, 1}, 1.0f, 0, 0},
        {"no channels", {0, 4096, 44100, 1}, 1.0f, 0, 0},
        {"rate 0", {1, 4096, 0, 1}, 1.0f, 0, 0},
        {"negative rate", {1, 4096, -44100, 1}, 1.0f, 0, 0},
        // Crawls through the first frames: the read stops at its limit.
        {"1 Hz at the lowest speed", {1, 4096, 1, 1}, 0.01f, 4096, 4096},
        {"speed not a number", {1, 4096, 44100, 1}, NAN, 4096, 4096},
        // Runs through the whole source in a step or two.
        {"the highest rate at the highest speed", {1, 4096, INT_MAX, 1}, 5.0f, 0, 2},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.what);
        snd::CSoftwareResampler* resampler = resampler_over(c.format, data.data());
        std::vector<int16_t> out = read_to_end(resampler, c.speed, 4096);
        EXPECT_LE(c.least_frames, out.size() / 2);
        EXPECT_GE(c.most_frames, out.size() / 2);
        resampler->drop();
    }
}

TEST(CSoftwareStreamResampler, without_a_stream_nothing_is_delivered)
{
    snd::CSoftwareResampler* resampler = snd::createSoftwareStreamResampler(OUTPUT_RATE, nullptr);
    int16_t out[8];
    EXPECT_EQ(0, resampler->readFrames(out, 4, 1.0f));
    EXPECT_FALSE(resampler->setPosition(0));
    resampler->drop();
}
