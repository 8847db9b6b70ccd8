/*
 * Encodes sine tones as Ogg Vorbis in memory, decodes them through CAudioStreamOGG and judges the
 * result by relative error, because a lossy codec does not give back the exact samples. The bytes
 * go into a memory reader, a stream is built over that reader, and isOpen is checked before
 * anything else is relied on. Readers and streams are reference counted and end with drop. Files
 * meant to be refused go through the loader instead, which must return null and log nothing.
 */
#include "sound/decoders/CAudioStreamLoaderOGG.h"
#include "sound/decoders/CAudioStreamOGG.h"
#include "sound/interfaces/IFileReader.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using snd::CAudioStreamOGG;

namespace {

// Root of the mean squared difference over the root of the mean square of
// the source, over the frames given.
double relative_error(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, size_t first, size_t count)
{
    // A source of steady 1000 decoded as steady 950 gives 0.05, and decoding to silence gives 1.0.
    // The source range must not be all zeros, or the division is by zero, and both vectors must
    // reach first + count.
    double error = 0, power = 0;
    for (size_t i = first; i < first + count; ++i) {
        double d = double(decoded[i]) - double(source[i]);
        error += d * d;
        power += double(source[i]) * double(source[i]);
    }
    return std::sqrt(error / power);
}

// Pulls blocks until readFrames returns zero or less, so it also serves to read the rest of a
// stream after a seek.
std::vector<int16_t> read_all(snd::IAudioStream* stream, int channels, int block_frames)
{
    std::vector<int16_t> out;
    std::vector<int16_t> block(size_t(block_frames) * size_t(channels));
    for (;;) {
        int frames = stream->readFrames(block.data(), block_frames);
        if (frames <= 0)
            break;
        // A frame holds one sample per channel, hence the multiplication. Only the part just
        // filled is appended, since a short read leaves samples of the previous block in the tail.
        out.insert(out.end(), block.begin(), block.begin() + frames * channels);
    }
    return out;
}

} // namespace

TEST(CAudioStreamOGG, mono_and_stereo_decode_close_to_their_source)
{
    struct decode_case {
        int channels;
        int rate;
        int frames;
        int block_frames;
    };
    // 30000 is not a multiple of 777, so at least one read of the stereo case must come back
    // short.
    const decode_case cases[] = {{1, 44100, 44100, 4096}, {2, 22050, 30000, 777}};
    for (const decode_case& c : cases) {
        const std::vector<int16_t> source = sine_samples(c.channels, c.rate, c.frames, 440.0f);
        const byte_vector file = ogg_file(c.channels, c.rate, source);
        snd::IFileReader* reader = memory_reader(file, "tone.ogg");
        CAudioStreamOGG* stream = new CAudioStreamOGG(reader);
        ASSERT_TRUE(stream->isOpen()) << c.channels;
        snd::AudioStreamFormat format = stream->getFormat();
        EXPECT_EQ(c.channels, format.channelCount);
        EXPECT_EQ(c.frames, format.frameCount);
        EXPECT_EQ(c.rate, format.sampleRate);
        // 1 is also what the WAV tests expect for 16-bit samples.
        EXPECT_EQ(1, format.sampleFormat);
        EXPECT_TRUE(stream->canSeek());

        const std::vector<int16_t> decoded = read_all(stream, c.channels, c.block_frames);
        // The length must match exactly although the samples may differ. This has to stop the
        // test, because relative_error indexes decoded by the size of source.
        ASSERT_EQ(source.size(), decoded.size()) << c.channels;
        EXPECT_LT(relative_error(source, decoded, 0, source.size()), 0.05) << c.channels;
        EXPECT_EQ(0, stream->readFrames(nullptr, 0));
        stream->drop();
        // The stream took a reference of its own and gave it back, which leaves the one held here.
        EXPECT_EQ(1, reader->getReferenceCount());
        reader->drop();
    }
}

TEST(CAudioStreamOGG, seeks_only_once_decoding_has_begun)
{
    const int rate = 22050;
    const std::vector<int16_t> source = sine_samples(1, rate, rate, 300.0f);
    const byte_vector file = ogg_file(1, rate, source);
    snd::IFileReader* reader = memory_reader(file, "tone.ogg");
    CAudioStreamOGG* stream = new CAudioStreamOGG(reader);
    // From here on the stream holds the last reference to the reader.
    reader->drop();
    ASSERT_TRUE(stream->isOpen());

    // Kept as the engine has always done it: no seek from the very start.
    EXPECT_FALSE(stream->setPosition(1000));
    std::vector<int16_t> block(512);
    ASSERT_GT(stream->readFrames(block.data(), 512), 0);
    ASSERT_TRUE(stream->setPosition(10000));
    std::vector<int16_t> after = read_all(stream, 1, 1000);
    // 22050 frames less the 10000 skipped leave 12050.
    ASSERT_EQ(size_t(rate - 10000), after.size());
    std::vector<int16_t> expected(source.begin() + 10000, source.end());
    // The frames right after the seek are the ones that would show a wrong landing place.
    EXPECT_LT(relative_error(expected, after, 0, 4000), 0.05);
    stream->drop();
}

TEST(CAudioStreamOGG, refuses_three_channels_and_broken_data_silently)
{
    const std::vector<int16_t> stereo = sine_samples(2, 22050, 4000, 500.0f);
    const byte_vector good = ogg_file(2, 22050, stereo);
    byte_vector damaged_header = good;
    // The page signature at offset 0 stays whole, so the damage is met only once the header itself
    // is parsed.
    for (size_t i = 30; i < 60; ++i)
        damaged_header[i] ^= 0x5A;
    const byte_vector headers_only(good.begin(), good.begin() + 120);

    struct refusal_case {
        const char* what;
        byte_vector file;
    };
    const refusal_case cases[] = {
        {"three channels", ogg_file(3, 22050, sine_samples(3, 22050, 4000, 500.0f))},
        {"empty", {}},
        {"page signature and nothing else", byte_vector{'O', 'g', 'g', 'S'}},
        {"wave file", wav_pcm_file(2, 22050, 16, samples_as_bytes(stereo))},
        {"damaged identification header", damaged_header},
        {"cut inside the headers", headers_only},
    };
    snd::CAudioStreamLoaderOGG* loader = new snd::CAudioStreamLoaderOGG(nullptr);
    snd_log_capture log;
    for (const refusal_case& c : cases) {
        snd::IFileReader* reader = memory_reader(c.file, "broken.ogg");
        EXPECT_EQ(nullptr, loader->createAudioStream(reader)) << c.what;
        // A refused stream must also let go of the reader.
        EXPECT_EQ(1, reader->getReferenceCount()) << c.what;
        reader->drop();
    }
    // One capture spans the whole loop, so this single check covers every case.
    EXPECT_EQ("", log.take());
    loader->drop();
}

TEST(CAudioStreamOGG, a_file_cut_in_the_middle_gives_the_frames_that_are_there)
{
    const int frames = 4 * 44100;
    const std::vector<int16_t> source = sine_samples(1, 44100, frames, 440.0f);
    const byte_vector whole = ogg_file(1, 44100, source);
    const byte_vector cut(whole.begin(), whole.begin() + whole.size() * 3 / 4);
    snd::IFileReader* reader = memory_reader(cut, "cut.ogg");
    CAudioStreamOGG* stream = new CAudioStreamOGG(reader);
    reader->drop();
    EXPECT_TRUE(stream->isOpen());
    int frame_count = stream->getFormat().frameCount;
    EXPECT_GT(frame_count, 0);
    EXPECT_LT(frame_count, frames);
    const std::vector<int16_t> decoded = read_all(stream, 1, 4096);
    EXPECT_GT(decoded.size(), 0u);
    // The bound is the full source length and not frame_count, so the reported and the decoded
    // length need not agree for a cut file.
    EXPECT_LE(decoded.size(), size_t(frames));
    stream->drop();
}
