// The base of the software sounds' resamplers: something that delivers
// 16-bit stereo frames at the engine's output rate, at a chosen speed, and
// can be moved to a source frame.
//
// A resampler belongs to one software sound (CSoftwareSound), which drops it
// when the sound stops or ends. Used only under the engine's lock.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/interfaces/IRefCounted.h"

#include <cstdint>

namespace snd {

class CSoftwareResampler : public virtual IRefCounted {
public:
    explicit CSoftwareResampler(int outputRate);

    // Writes up to frames frames of interleaved 16-bit stereo at the output
    // rate into output and returns how many; fewer means the source ended.
    // speed scales the source's rate (2: twice as fast).
    virtual int readFrames(int16_t* output, int frames, float speed) = 0;
    // Moves to a frame of the source; false when the source refuses.
    virtual bool setPosition(int sourceFrame) = 0;

    // What readFrames delivers: 2 channels of 16-bit samples at the output
    // rate; the frame count is the source's.
    const AudioStreamFormat& getOutputFormat() const { return outputFormat; }
    const AudioStreamFormat& getSourceFormat() const { return sourceFormat; }
    int getOutputRate() const { return outputRate; }

protected:
    AudioStreamFormat outputFormat;
    AudioStreamFormat sourceFormat;
    int outputRate;
};

} // namespace snd
