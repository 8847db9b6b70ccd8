/*
 * Reads shared CBufferedSamples through CBufferedSamplesAudioStream views that each keep a place
 * of their own. Reads advance that place and stop at the last frame, and setPosition accepts 0 up
 * to the frame count. The tests drop the samples right after building the views, so the views must
 * hold references themselves.
 */
#include "sound/decoders/CBufferedSamples.h"
#include "sound/decoders/CBufferedSamplesAudioStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Three frames of 16-bit stereo: frame i holds bytes 4i .. 4i + 3.
snd::CBufferedSamples* three_stereo_frames()
{
    std::vector<unsigned char> bytes(12);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return new snd::CBufferedSamples({2, 3, 44100, 1}, bytes.data());
}

} // namespace

TEST(CBufferedSamplesAudioStream, positions_outside_the_samples_are_refused_and_keep_the_place)
{
    snd::CBufferedSamples* samples = three_stereo_frames();
    snd::CBufferedSamplesAudioStream view(samples);
    samples->drop();

    EXPECT_TRUE(view.setPosition(1));
    EXPECT_FALSE(view.setPosition(-1));
    EXPECT_FALSE(view.setPosition(4));
    unsigned char frame[4] = {};
    ASSERT_EQ(1, view.readFrames(frame, 1));
    // Byte 4 opens frame 1, so neither refused position moved the place.
    EXPECT_EQ(4, frame[0]);
    // The end itself is a valid place, with nothing left to read.
    EXPECT_TRUE(view.setPosition(3));
    EXPECT_EQ(0, view.readFrames(frame, 1));
}

TEST(CBufferedSamplesAudioStream, reads_stop_at_the_end_and_each_view_keeps_its_own_place)
{
    snd::CBufferedSamples* samples = three_stereo_frames();
    snd::CBufferedSamplesAudioStream first(samples);
    snd::CBufferedSamplesAudioStream second(samples);
    samples->drop();

    unsigned char out[16] = {};
    EXPECT_EQ(2, first.readFrames(out, 2));
    EXPECT_EQ(1, first.readFrames(out, 4));
    // Frame 2 starts at byte 8, and the second read wrote it to the front of out.
    EXPECT_EQ(8, out[0]);
    EXPECT_EQ(0, first.readFrames(out, 4));
    // The first view is at its end by now, yet this one still starts at frame 0.
    EXPECT_EQ(3, second.readFrames(out, 4));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, second.readFrames(out, 0));
    EXPECT_EQ(0, second.readFrames(out, -1));
}
