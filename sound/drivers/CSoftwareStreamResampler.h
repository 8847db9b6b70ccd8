// The resampler of every software sound: it pulls frames from an audio
// stream at the stream's rate and delivers 16-bit stereo at the engine's
// output rate, through one DUMB resampler state per channel.
//
// The stream is read in slices of up to BUFFER_FRAMES frames into one array
// per channel; each DUMB state interpolates over its array (cubic, DUMB's
// default quality) and is carried over to the next slice without losing its
// interpolation history or its place, so slices join seamlessly. A mono
// stream plays on both output channels; 8-bit samples are widened to 16
// bits. Streams of other channel counts deliver nothing.
//
// Owned by one software sound; everything, including the per-call scratch,
// lives within the object or on the stack, so reading never allocates. Used
// only under the engine's lock.
#pragma once

#include "sound/drivers/CSoftwareStreamResamplerBase.h"

#include <dumb.h>

namespace snd {

class CSoftwareStreamResampler : public CSoftwareStreamResamplerBase {
public:
    static constexpr int BUFFER_FRAMES = 2048;

    CSoftwareStreamResampler(int outputRate, IAudioStream* stream);

    int readFrames(int16_t* output, int frames, float speed) override;
    // Starts interpolating afresh at the frame.
    bool setPosition(int sourceFrame) override;

private:
    bool isSpreadable() const;
    void refillSourceBuffer();
    void resetChannelResamplers();
    // Points both states at the freshly filled arrays, keeping their history
    // and how far their last step ran past the end of the previous slice.
    void rewindChannelResamplers();

    sample_t channelBuffers[2][BUFFER_FRAMES] = {};
    int bufferedFrames = 0;
    DUMB_RESAMPLER channelResamplers[2] = {};
};

// A CSoftwareStreamResampler over the stream, or a bare
// CSoftwareStreamResamplerBase, which delivers nothing, when stream is null.
// Null only when allocation fails.
CSoftwareResampler* createSoftwareStreamResampler(int outputRate, IAudioStream* stream);

} // namespace snd
