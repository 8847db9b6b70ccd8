#include "sound/drivers/CSoftwareStreamResampler.h"

#include "sound/interfaces/IAudioStream.h"

#include <cstring>
#include <new>

namespace snd {

namespace {

// DUMB steps through its source in 1/65536 of a frame held in an int: a
// slower step would stand still (and divides by zero inside DUMB), a faster
// one overflows.
constexpr float MIN_DELTA = 1.0f / 65536.0f;
constexpr float MAX_DELTA = 32767.0f;

int16_t clampToSample(sample_t value)
{
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return int16_t(value);
}

} // namespace

CSoftwareStreamResampler::CSoftwareStreamResampler(int outputRate, IAudioStream* stream)
    : CSoftwareStreamResamplerBase(outputRate, stream)
{
    refillSourceBuffer();
    resetChannelResamplers();
}

bool CSoftwareStreamResampler::isSpreadable() const
{
    return sourceFormat.channelCount == 1 || sourceFormat.channelCount == 2;
}

void CSoftwareStreamResampler::refillSourceBuffer()
{
    // Large enough for BUFFER_FRAMES frames of 16-bit stereo, the widest
    // format spread below; other formats are never read into it.
    int16_t scratch[BUFFER_FRAMES * 2];
    int read = 0;
    if (stream && isSpreadable())
        read = stream->readFrames(scratch, BUFFER_FRAMES);
    if (read < 0)
        read = 0;
    if (read > BUFFER_FRAMES)
        read = BUFFER_FRAMES;
    bufferedFrames = read;

    int channels = sourceFormat.channelCount;
    bool wide = sourceFormat.sampleFormat != 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(scratch);
    for (int frame = 0; frame < read; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            int index = frame * channels + channel;
            sample_t value = wide ? scratch[index] : (sample_t(bytes[index]) - 128) * 256;
            channelBuffers[channel][frame] = value;
        }
    }
}

void CSoftwareStreamResampler::resetChannelResamplers()
{
    dumb_reset_resampler(&channelResamplers[0], channelBuffers[0], 1, 0, 0, bufferedFrames);
    if (sourceFormat.channelCount == 2)
        dumb_reset_resampler(&channelResamplers[1], channelBuffers[1], 1, 0, 0, bufferedFrames);
}

void CSoftwareStreamResampler::rewindChannelResamplers()
{
    int channels = sourceFormat.channelCount == 2 ? 2 : 1;
    for (int channel = 0; channel < channels; ++channel) {
        DUMB_RESAMPLER& state = channelResamplers[channel];
        // A state stops once its position reaches the end, possibly a few
        // frames beyond it when a step spans more than one frame; those
        // frames are the first of the new slice. Starting the new slice
        // there, with the fraction kept, also keeps DUMB from fetching the
        // frames it skipped from before the start of the array.
        long carried = state.pos - state.end;
        state.pos = carried > 0 ? carried : 0;
        state.start = 0;
        state.end = bufferedFrames;
        state.dir = 1;
    }
}

int CSoftwareStreamResampler::readFrames(int16_t* output, int frames, float speed)
{
    if (!stream || !output || frames <= 0 || !isSpreadable() || sourceFormat.sampleRate <= 0 || outputRate <= 0)
        return 0;
    float delta = float(sourceFormat.sampleRate) * speed / float(outputRate);
    if (!(delta >= MIN_DELTA))
        delta = MIN_DELTA;
    if (delta > MAX_DELTA)
        delta = MAX_DELTA;
    bool stereo = sourceFormat.channelCount == 2;

    sample_t first[BUFFER_FRAMES];
    sample_t second[BUFFER_FRAMES];
    int remaining = frames;
    while (remaining > 0) {
        int chunk = remaining < BUFFER_FRAMES ? remaining : BUFFER_FRAMES;
        memset(first, 0, sizeof(sample_t) * size_t(chunk));
        long produced = dumb_resample_1_1(&channelResamplers[0], first, chunk, 1.0f, delta);
        if (produced <= 0) {
            refillSourceBuffer();
            if (bufferedFrames == 0)
                break;
            rewindChannelResamplers();
            continue;
        }
        if (stereo) {
            // Asked for the whole chunk like the first state, so both meet
            // the end of the slice at the same step.
            memset(second, 0, sizeof(sample_t) * size_t(chunk));
            dumb_resample_1_1(&channelResamplers[1], second, chunk, 1.0f, delta);
            for (long i = 0; i < produced; ++i) {
                output[2 * i] = clampToSample(first[i]);
                output[2 * i + 1] = clampToSample(second[i]);
            }
        } else {
            for (long i = 0; i < produced; ++i) {
                int16_t value = clampToSample(first[i]);
                output[2 * i] = value;
                output[2 * i + 1] = value;
            }
        }
        output += 2 * produced;
        remaining -= int(produced);
    }
    return frames - remaining;
}

bool CSoftwareStreamResampler::setPosition(int sourceFrame)
{
    if (!stream || !stream->setPosition(sourceFrame))
        return false;
    refillSourceBuffer();
    resetChannelResamplers();
    return true;
}

CSoftwareResampler* createSoftwareStreamResampler(int outputRate, IAudioStream* stream)
{
    if (stream)
        return new (std::nothrow) CSoftwareStreamResampler(outputRate, stream);
    return new (std::nothrow) CSoftwareStreamResamplerBase(outputRate, nullptr);
}

} // namespace snd
