// The format of decoded audio, shared by streams, sources and samples.
//
// channelCount is 1 or 2 for every stream that opens; frameCount is -1 when
// the decoder cannot tell; sampleRate is in frames per second; sampleFormat 0
// is 8-bit unsigned samples, 1 is 16-bit signed little-endian samples. The
// samples of a frame are interleaved, first channel first.
#pragma once

namespace snd {

struct AudioStreamFormat {
    int channelCount = 0;
    int frameCount = 0;
    int sampleRate = 0;
    int sampleFormat = 0;

    int getBytesPerFrame() const { return (sampleFormat ? 2 : 1) * channelCount; }
};

} // namespace snd
