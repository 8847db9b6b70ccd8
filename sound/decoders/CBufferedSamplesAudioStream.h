// A stream over decoded samples in memory: the view every sound of a
// buffered source reads from, each through its own view.
//
// The view grabs the samples for its life and never writes them; it keeps
// only its own read position. Used under the engine's lock, like every
// stream.
#pragma once

#include "sound/interfaces/IAudioStream.h"

#include <cstdint>

namespace snd {

class CBufferedSamples;

class CBufferedSamplesAudioStream : public IAudioStream {
public:
    explicit CBufferedSamplesAudioStream(CBufferedSamples* samples);
    ~CBufferedSamplesAudioStream() override;

    AudioStreamFormat getFormat() const override;
    // Refuses a frame below 0 or beyond the frame count.
    bool setPosition(int frame) override;
    bool canSeek() const override;
    int readFrames(void* destination, int frames) override;

private:
    CBufferedSamples* samples;
    int64_t bytePosition = 0;
};

} // namespace snd
