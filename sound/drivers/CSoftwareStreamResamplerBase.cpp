/*
 * Copies the stream's format once, at construction, and afterwards forwards each read and move
 * straight to the stream.
 */
#include "sound/drivers/CSoftwareStreamResamplerBase.h"

#include "sound/interfaces/IAudioStream.h"

namespace snd {

namespace {

constexpr int OUTPUT_BYTES_PER_FRAME = 4;

} // namespace

CSoftwareStreamResamplerBase::CSoftwareStreamResamplerBase(int outputRate, IAudioStream* stream)
    : CSoftwareResampler(outputRate)
    , stream(stream)
{
    if (!stream)
        return;
    stream->grab();
    sourceFormat = stream->getFormat();
    outputFormat = sourceFormat;
    // Only layout and rate are replaced: frameCount stays the stream's own, so it counts source
    // frames, not frames at outputRate.
    outputFormat.channelCount = 2;
    outputFormat.sampleRate = outputRate;
    outputFormat.sampleFormat = 1;
}

CSoftwareStreamResamplerBase::~CSoftwareStreamResamplerBase()
{
    if (stream)
        stream->drop();
}

int CSoftwareStreamResamplerBase::readFrames(int16_t* output, int frames, float)
{
    int bytesPerFrame = sourceFormat.getBytesPerFrame();
    // 16-bit stereo takes 4 bytes and passes; three 16-bit channels take 6 and would overrun
    // output.
    if (!stream || bytesPerFrame <= 0 || bytesPerFrame > OUTPUT_BYTES_PER_FRAME)
        return 0;
    return stream->readFrames(output, frames);
}

bool CSoftwareStreamResamplerBase::setPosition(int sourceFrame)
{
    return stream ? stream->setPosition(sourceFrame) : false;
}

} // namespace snd
