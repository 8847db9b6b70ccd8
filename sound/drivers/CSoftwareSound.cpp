/*
 * Turns one sound into blocks of 16-bit stereo with speed, volume and pan applied. renderFrames
 * pulls each block through readScaledFrames from the resampler, while applyVolume, applyPan and
 * setPlaybackSpeed merely store what the next block will use. A null resampler is the stopped
 * state: driverStop creates it, isDriverFinished reports it, and seeking or changing the speed
 * then returns false. playedFrames is kept in frames of the output rate, so positions of the
 * source have to be converted on a seek.
 */
#include "sound/drivers/CSoftwareSound.h"

#include "sound/decoders/CBufferedSamplesAudioStream.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/drivers/CSoftwareStreamResampler.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

constexpr int OUTPUT_BYTES_PER_FRAME = 4;

// A gain above 1 (the user's volume is not clamped) can carry a product
// past the 16-bit range: it is held at the limit instead of wrapping.
int16_t scaleSample(float gain, int16_t sample)
{
    // A gain of 1.5 on 30000 gives 45000, which is held at 32767.
    float product = gain * float(sample);
    if (product >= 32767.0f)
        return 32767;
    if (product <= -32768.0f)
        return -32768;
    // Only NaN differs from itself. It passes both range tests above, and converting it to an
    // integer would be undefined.
    if (product != product)
        return 0;
    return int16_t(product);
}

// Converting a double beyond the int range is undefined, so long play counts stay at the limits
// instead.
int truncateToInt(double value)
{
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

CSoftwareSound::CSoftwareSound(CSoundSource* source, CBufferedSamples* samples, bool looped, int outputRate,
                               float minDistance, float maxDistance)
    : CSound(source, looped, minDistance, maxDistance)
{
    IAudioStream* view = samples ? new (std::nothrow) CBufferedSamplesAudioStream(samples) : nullptr;
    resampler = createSoftwareStreamResampler(outputRate, view);
    // The resampler holds the only reference to the view.
    if (view)
        view->drop();
}

CSoftwareSound::CSoftwareSound(CSoundSource* source, IAudioStream* stream, bool looped, int outputRate,
                               float minDistance, float maxDistance)
    : CSound(source, looped, minDistance, maxDistance)
{
    resampler = createSoftwareStreamResampler(outputRate, stream);
}

CSoftwareSound::~CSoftwareSound()
{
    if (resampler)
        resampler->drop();
}

int CSoftwareSound::getPlayPosition()
{
    if (!source)
        return -1;
    CScopedCriticalSection hold(getLock());
    if (!resampler || resampler->getOutputRate() <= 0)
        return -1;
    // 22050 frames at an output rate of 44100 Hz give 500 ms. The playback speed needs no part
    // here, because renderFrames already scales the count by it.
    return truncateToInt(double(unsigned(playedFrames)) * 1000.0 / resampler->getOutputRate());
}

bool CSoftwareSound::setPlayPosition(int ms)
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    if (!resampler)
        return false;
    const AudioStreamFormat& format = resampler->getSourceFormat();
    // Without a known length there is no end to cap the target at, so the seek is refused.
    if (format.frameCount <= 0 || format.sampleRate <= 0)
        return false;
    // 64 bits: a minute at 96000 Hz is already beyond 32 bits in
    // milliseconds times frames per second.
    int64_t frame = int64_t(uint32_t(ms)) * format.sampleRate / 1000;
    if (frame > format.frameCount)
        frame = format.frameCount;
    // A refusal returns before playedFrames is touched, so the reported position does not jump.
    if (!resampler->setPosition(int(frame)))
        return false;
    // One second of a 22050 Hz source is 22050 source frames, but counts as 44100 played frames at
    // a 44100 Hz output.
    float outputPerSourceFrame = float(resampler->getOutputRate()) / float(format.sampleRate);
    playedFrames = truncateToInt(double(float(frame) * outputPerSourceFrame));
    return true;
}

bool CSoftwareSound::setPlaybackSpeed(float speed)
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    if (!resampler)
        return false;
    // Written as a negation so that NaN, which fails every comparison, also becomes the minimum.
    if (!(speed >= MIN_PLAYBACK_SPEED))
        speed = MIN_PLAYBACK_SPEED;
    if (speed > MAX_PLAYBACK_SPEED)
        speed = MAX_PLAYBACK_SPEED;
    playbackSpeed = speed;
    return true;
}

float CSoftwareSound::getPlaybackSpeed()
{
    if (!source)
        return playbackSpeed;
    CScopedCriticalSection hold(getLock());
    return playbackSpeed;
}

void CSoftwareSound::update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                              const SVector3& upVector, bool linearRolloff, float rolloffFactor)
{
    if (resampler)
        applySoftware3D(masterVolume, listenerPosition, lookDirection, upVector, linearRolloff, rolloffFactor);
}

void CSoftwareSound::driverStop()
{
    // Dropping and clearing go together: the null pointer marks the sound as finished and keeps a
    // second stop or the destructor from dropping it again.
    if (resampler)
        resampler->drop();
    resampler = nullptr;
    playedFrames = 0;
}

bool CSoftwareSound::isDriverFinished()
{
    return resampler == nullptr;
}

void CSoftwareSound::applyPan(float pan)
{
    appliedPan = pan;
}

void CSoftwareSound::applyVolume(float volume)
{
    appliedVolume = volume;
}

bool CSoftwareSound::isPlaying()
{
    return !isFinished() && !isPaused();
}

// Needs a resampler; renderFrames checks for one before calling.
int CSoftwareSound::readScaledFrames(int16_t* buffer, int frames)
{
    int produced = resampler->readFrames(buffer, frames, playbackSpeed);

    // A pan of 0.1 or more silences one side; the other side is never
    // raised.
    float firstGain = 1.0f;
    float secondGain = 1.0f;
    // Only the side the pan moves away from loses gain: 0.05 puts the second channel at half, and
    // -0.1 silences the first.
    if (appliedPan > 0.0f)
        secondGain = 1.0f - 10.0f * appliedPan;
    else if (appliedPan < 0.0f)
        firstGain = 1.0f - 10.0f * -appliedPan;
    firstGain = firstGain < 0.0f ? 0.0f : (firstGain > 1.0f ? 1.0f : firstGain);
    secondGain = secondGain < 0.0f ? 0.0f : (secondGain > 1.0f ? 1.0f : secondGain);
    firstGain *= appliedVolume;
    secondGain *= appliedVolume;
    // At full gain on both sides the samples are left exactly as the resampler wrote them.
    if (fabsf(firstGain - 1.0f) < 1e-6f && fabsf(secondGain - 1.0f) < 1e-6f)
        return produced;

    for (int frame = 0; frame < frames; ++frame) {
        buffer[2 * frame] = scaleSample(firstGain, buffer[2 * frame]);
        buffer[2 * frame + 1] = scaleSample(secondGain, buffer[2 * frame + 1]);
    }
    return produced;
}

void CSoftwareSound::renderFrames(int16_t* buffer, int frames)
{
    if (!resampler || frames <= 0)
        return;
    int played = readScaledFrames(buffer, frames);
    // The count advances by source time, not by output length: 1024 frames at speed 2 add 2048.
    playedFrames = truncateToInt(double(playedFrames) + double(float(played) * playbackSpeed));
    if (played >= frames)
        return;

    // Two samples per frame, so 500 frames played puts the rest at sample 1000.
    int16_t* rest = buffer + 2 * played;
    int restFrames = frames - played;
    if (looped) {
        // The sound rewinds at most once per block.
        resampler->setPosition(0);
        int after = readScaledFrames(rest, restFrames);
        playedFrames = truncateToInt(double(float(played + after) * playbackSpeed));
        // A stream that cannot rewind, or is shorter than the rest of the
        // block, leaves silence behind it, never what the scratch held.
        if (after < restFrames)
            memset(rest + 2 * after, 0, size_t(restFrames - after) * OUTPUT_BYTES_PER_FRAME);
        return;
    }
    // The block is completed before stopping, because the mixer adds all the frames it asked for,
    // including those behind the sound's end.
    memset(rest, 0, size_t(restFrames) * OUTPUT_BYTES_PER_FRAME);
    driverStop();
}

} // namespace snd
