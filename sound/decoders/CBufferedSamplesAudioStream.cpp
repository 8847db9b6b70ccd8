/*
 * Serves decoded samples as a stream, copying from their memory at a byte position that
 * setPosition moves and readFrames advances. With null samples it reports a default format,
 * refuses to seek and reads nothing.
 */
#include "sound/decoders/CBufferedSamplesAudioStream.h"

#include "sound/decoders/CBufferedSamples.h"

#include <cstring>

namespace snd {

CBufferedSamplesAudioStream::CBufferedSamplesAudioStream(CBufferedSamples* samples) : samples(samples)
{
    if (samples)
        samples->grab();
}

CBufferedSamplesAudioStream::~CBufferedSamplesAudioStream()
{
    if (samples)
        samples->drop();
}

AudioStreamFormat CBufferedSamplesAudioStream::getFormat() const
{
    return samples ? samples->getFormat() : AudioStreamFormat();
}

bool CBufferedSamplesAudioStream::setPosition(int frame)
{
    if (!samples)
        return false;
    const AudioStreamFormat& format = samples->getFormat();
    // The frame count itself is accepted as the end position, from which a read returns 0.
    if (frame < 0 || frame > format.frameCount)
        return false;
    bytePosition = int64_t(frame) * format.getBytesPerFrame();
    return true;
}

bool CBufferedSamplesAudioStream::canSeek() const
{
    return true;
}

int CBufferedSamplesAudioStream::readFrames(void* destination, int frames)
{
    if (!samples || !samples->getData() || !destination || frames <= 0)
        return 0;
    int bytesPerFrame = samples->getFormat().getBytesPerFrame();
    if (bytesPerFrame <= 0)
        return 0;
    // The size is worked out anew on each read, so samples shortened behind the position leave
    // nothing to read. With 100 frames of 4 bytes and position 360, asking for 20 frames copies 40
    // bytes and returns 10.
    int64_t left = CBufferedSamples::getByteSize(samples->getFormat()) - bytePosition;
    int64_t wanted = int64_t(frames) * bytesPerFrame;
    int64_t copied = wanted < left ? wanted : left;
    if (copied <= 0)
        return 0;
    memcpy(destination, static_cast<const unsigned char*>(samples->getData()) + bytePosition, size_t(copied));
    bytePosition += copied;
    return int(copied / bytesPerFrame);
}

} // namespace snd
