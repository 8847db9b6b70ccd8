// A resampler that holds an audio stream and passes reads and moves
// straight to it, without changing rate or layout; the base of the real
// stream resampler (CSoftwareStreamResampler), and on its own the resampler
// of a sound without a stream, which delivers nothing.
//
// It grabs the stream for its own life. Used only under the engine's lock.
#pragma once

#include "sound/drivers/CSoftwareResampler.h"

namespace snd {

class IAudioStream;

class CSoftwareStreamResamplerBase : public CSoftwareResampler {
public:
    // stream may be null.
    CSoftwareStreamResamplerBase(int outputRate, IAudioStream* stream);
    ~CSoftwareStreamResamplerBase() override;

    // The stream's own frames, as the stream gives them; 0 without a stream
    // or when a stream frame would not fit in a 16-bit stereo frame.
    int readFrames(int16_t* output, int frames, float speed) override;
    // False without a stream.
    bool setPosition(int sourceFrame) override;

protected:
    IAudioStream* stream;
};

} // namespace snd
