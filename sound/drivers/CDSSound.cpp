// The DirectSound sound's buffer, pool and playing operations, shared with
// the DirectSound8 sound.
#include "sound/drivers/CDSSound.h"

#include "sound/decoders/CBufferedSamples.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/core/CSoundSource.h"
#include "sound/base/snd_log.h"

#include <cmath>
#include <cstring>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

// Below e^-10 the device's attenuation is full silence.
constexpr float SILENT_VOLUME = 0.00004539993f;

// The size of one channel's sample, not of a frame: 16-bit stereo gives 2 here and 4 for a frame.
int bytesPerSample(const AudioStreamFormat& format)
{
    return format.sampleFormat ? 2 : 1;
}

} // namespace

// ---- The pool ----

CDSSound::CReusableDSSoundBuffers::~CReusableDSSoundBuffers()
{
    // Gives back the pool's own references only; a sound still playing holds its own, and a buffer
    // ends with its last one.
    if (buffer2D)
        buffer2D->release();
    if (buffer3D)
        buffer3D->release();
}

void CDSSound::CReusableDSSoundBuffers::setBuffer2D(mm_ds_buffer* buffer, int frameBytes)
{
    // Stored before the early return, so the frame size is also updated when the buffer stays the
    // same.
    buffer2DFrameBytes = frameBytes;
    // Releasing the same buffer first could destroy it before add_ref took it again.
    if (buffer == buffer2D)
        return;
    if (buffer2D)
        buffer2D->release();
    buffer2D = buffer;
    if (buffer2D)
        buffer2D->add_ref();
}

// Keeps no frame size, because duplicates are made only from the 2D buffer.
void CDSSound::CReusableDSSoundBuffers::setBuffer3D(mm_ds_buffer* buffer)
{
    if (buffer == buffer3D)
        return;
    if (buffer3D)
        buffer3D->release();
    buffer3D = buffer;
    if (buffer3D)
        buffer3D->add_ref();
}

// ---- Life ----

CDSSound::CDSSound(CSoundSource* source, mm_ds_device* device, CBufferedSamples* samples, bool globalFocus,
                   bool looped, bool use3DBuffer, float minDistance, float maxDistance)
    : CSound(source, looped, minDistance, maxDistance)
{
    // Virtual calls from here reach this class's own versions, as a derived class is not built
    // yet. CDS8Sound therefore uses the other constructor and calls makeBufferFromSamples from its
    // own.
    if (samples)
        makeBufferFromSamples(device, samples, globalFocus, use3DBuffer);
}

CDSSound::CDSSound(CSoundSource* source, bool looped, float minDistance, float maxDistance)
    : CSound(source, looped, minDistance, maxDistance)
{
}

void CDSSound::makeBufferFromSamples(mm_ds_device* device, CBufferedSamples* samples, bool globalFocus,
                                     bool use3DBuffer)
{
    // Only plain 2D sounds try a duplicate: DirectSound does not duplicate buffers with effect
    // control, and 3D sounds get a buffer of their own.
    if (!hasEffectControl() && !use3DBuffer && duplicatePooledBuffer(device, samples))
        return;

    createBuffer(samples->getFormat(), device, false, globalFocus, use3DBuffer);
    if (!buffer)
        return;
    fillFromSamples(samples);
    // Tested again because fillFromSamples releases the buffer when it cannot be locked, and only
    // a filled one may enter the pool.
    if (!buffer || hasEffectControl())
        return;
    storeInPool();
}

CDSSound::~CDSSound()
{
    releaseBuffer();
    if (holdsPoolReference && source) {
        // Under the engine's lock: a sound being made on the worker may be
        // reading the source's pool at this moment.
        CScopedCriticalSection hold(getLock());
        CReusableDSSoundBuffers* pool = getPool();
        // When drop reports that the pool is gone, the source must forget it, so that the next
        // sound makes a new one.
        if (pool && pool->drop())
            source->setDriverBufferPool(nullptr);
    }
}

CDSSound::CReusableDSSoundBuffers* CDSSound::getPool() const
{
    return source ? static_cast<CReusableDSSoundBuffers*>(source->getDriverBufferPool()) : nullptr;
}

// A duplicate shares the original's sample memory, so nothing is copied again. False sends the
// caller on to create a buffer of its own.
bool CDSSound::duplicatePooledBuffer(mm_ds_device* device, CBufferedSamples* samples)
{
    CReusableDSSoundBuffers* pool = getPool();
    if (!device || !pool || !pool->buffer2D)
        return false;
    mm_ds_buffer* duplicate = nullptr;
    if (mm_ds_failed(device->duplicate_sound_buffer(pool->buffer2D, &duplicate)) || !duplicate)
        return false;
    // The reference passes to adoptBuffer, whose CDS8Sound version releases it, so duplicate must
    // not be used after this.
    buffer = adoptBuffer(duplicate);
    if (!buffer)
        return false;
    // A duplicate starts with its original's frequency, which another sound
    // may have changed; this sound plays at the audio's own rate.
    buffer->set_frequency(MM_DSBFREQUENCY_ORIGINAL);
    // createBuffer does not run for a duplicate, so both values are set here. Frames of 4 bytes at
    // 44100 Hz give 176400 bytes per second.
    bufferFrameBytes = pool->buffer2DFrameBytes;
    bytesPerSecond = int64_t(bufferFrameBytes) * samples->getFormat().sampleRate;
    holdsPoolReference = true;
    // Matched by the drop in the destructor, which holdsPoolReference calls for.
    pool->grab();
    return true;
}

void CDSSound::fillFromSamples(CBufferedSamples* samples)
{
    const AudioStreamFormat& format = samples->getFormat();
    // Must come to the size createBuffer asked for: 1000 frames of 16-bit stereo are 4000 bytes,
    // or 2000 once only the first channel is kept.
    int64_t bytes = int64_t(bytesPerSample(format)) * format.frameCount * format.channelCount;
    if (downmixedToMono)
        bytes /= format.channelCount;

    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    // A second region appears only when a lock wraps past the buffer's end. This one starts at 0,
    // so region2 is merely handed back to unlock.
    if (mm_ds_failed(buffer->lock(0, uint32_t(bytes), &region1, &bytes1, &region2, &bytes2)) || !region1) {
        logMessage("Could not lock sound buffer", 0, true);
        // A buffer without its audio is given up; isDriverFinished then reports the sound as
        // finished.
        releaseBuffer();
        return;
    }
    // The buffer was made with exactly these bytes; the lock never gives
    // more, and copying no more than it gave keeps a short region safe.
    if (downmixedToMono) {
        // The region holds single-channel samples here, so 2000 bytes of 16 bits are 1000 frames.
        int frames = int(bytes1 / uint32_t(bytesPerSample(format)));
        copyFirstChannel(region1, samples->getData(), frames < format.frameCount ? frames : format.frameCount,
                         format);
    } else {
        memcpy(region1, samples->getData(), bytes1 < bytes ? bytes1 : size_t(bytes));
    }
    buffer->unlock(region1, bytes1, region2, bytes2);
}

void CDSSound::storeInPool()
{
    CReusableDSSoundBuffers* pool = getPool();
    bool made = pool == nullptr;
    if (made)
        pool = new CReusableDSSoundBuffers();
    if (buffer3D)
        pool->setBuffer3D(buffer);
    else
        pool->setBuffer2D(buffer, bufferFrameBytes);
    // A new pool's first reference belongs to this sound, so there is no grab. A sound that finds
    // a pool adds its buffer without a reference and leaves the pool alone in its destructor.
    if (made) {
        source->setDriverBufferPool(pool);
        holdsPoolReference = true;
    }
}

// Describes the buffer, has the device make it and, for 3D, fetches its 3D interface. A failure is
// logged and leaves buffer null, which is how callers notice it.
void CDSSound::createBuffer(const AudioStreamFormat& format, mm_ds_device* device, bool isStream,
                            bool globalFocus, bool use3DBuffer)
{
    int sampleBytes = bytesPerSample(format);
    int channels = format.channelCount;

    uint32_t flags = MM_DSBCAPS_GETCURRENTPOSITION2 | MM_DSBCAPS_CTRLFREQUENCY | MM_DSBCAPS_CTRLVOLUME;
    // DirectSound does not accept pan and 3D control on the same buffer, so just one of them is
    // asked for.
    flags |= use3DBuffer ? MM_DSBCAPS_CTRL3D : MM_DSBCAPS_CTRLPAN;
    if (globalFocus)
        flags |= MM_DSBCAPS_GLOBALFOCUS;
    // The static flag marks a buffer that is filled once, so a stream, which is refilled, goes
    // without it.
    if (hasEffectControl())
        flags |= MM_DSBCAPS_CTRLFX;
    else if (!isStream)
        flags |= MM_DSBCAPS_STATIC;

    // Worked out in 64 bits so that sizes beyond 32 bits are recognised and refused below.
    int64_t bufferBytes = int64_t(sampleBytes) * format.frameCount * channels;
    int64_t averageBytes = int64_t(sampleBytes) * channels * format.sampleRate;
    int64_t blockAlign = int64_t(sampleBytes) * channels;
    int outputChannels = channels;
    // 16-bit stereo at 44100 Hz drops from 4 to 2 bytes per frame and from 176400 to 88200 bytes
    // per second. downmixedToMono tells fillFromSamples to copy one channel only.
    if (use3DBuffer && channels > 1 && keepsFirstChannelIn3DBuffer()) {
        outputChannels = 1;
        blockAlign /= channels;
        averageBytes /= channels;
        bufferBytes /= channels;
        downmixedToMono = true;
    }
    // Taken after the reduction to one channel, because the play position methods use both values
    // on offsets in the device's buffer, not in the source audio.
    bytesPerSecond = averageBytes;
    bufferFrameBytes = int(blockAlign);

    // Sizes and rates the record cannot carry are refused like any other
    // format the device cannot play.
    bool representable = channels > 0 && channels <= 0xFFFF && format.sampleRate > 0 && bufferBytes > 0 &&
                         bufferBytes <= int64_t(UINT32_MAX) && averageBytes <= int64_t(UINT32_MAX);
    mm_ds_buffer* made = nullptr;
    // Stands when the device is not asked at all, so a refused format ends in the same message as
    // a device error.
    mm_hresult result = MM_DS_E_INVALID_PARAM;
    if (device && representable) {
        mm_wave_format wave{};
        wave.format_tag = MM_WAVE_FORMAT_PCM;
        wave.channels = uint16_t(outputChannels);
        wave.samples_per_second = uint32_t(format.sampleRate);
        wave.average_bytes_per_second = uint32_t(averageBytes);
        wave.block_align = uint16_t(blockAlign);
        wave.bits_per_sample = uint16_t(8 * sampleBytes);
        wave.extra_size = 18;

        mm_ds_buffer_desc desc{};
        desc.size = sizeof desc;
        desc.flags = flags;
        desc.buffer_bytes = uint32_t(bufferBytes);
        desc.format = &wave;
        result = device->create_sound_buffer(&desc, &made, nullptr);
    }
    if (made)
        buffer = adoptBuffer(made);
    // Also reached when the device made a buffer but adoptBuffer gave null, as CDS8Sound's does
    // when the DirectSound8 interface is refused.
    if (!buffer || mm_ds_failed(result)) {
        logMessage("Could not create sound buffer", 0, true);
        return;
    }
    if (!use3DBuffer)
        return;
    void* asked = nullptr;
    // Without this interface the sound keeps its buffer, and the null buffer3D makes update3D take
    // the software path.
    if (mm_ds_succeeded(buffer->query_interface(MM_IID_DS_3D_BUFFER, &asked)) && asked) {
        buffer3D = static_cast<mm_ds_buffer_3d*>(asked);
        setIs3D(true);
        return;
    }
    logMessage("Could not create 3d sound buffer, now emulating using software", 0, true);
}

// Nulls both pointers, so a repeated call does nothing, as when the destructor follows driverStop.
void CDSSound::releaseBuffer()
{
    if (buffer3D)
        buffer3D->release();
    buffer3D = nullptr;
    if (buffer)
        buffer->release();
    buffer = nullptr;
}

// Copies the first sample of each frame and packs them together: in 16-bit stereo, frame 3 is read
// at byte 12 and written at byte 6.
void CDSSound::copyFirstChannel(void* target, const void* source, int frames, const AudioStreamFormat& format)
{
    int sampleBytes = bytesPerSample(format);
    int frameBytes = format.getBytesPerFrame();
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    for (int i = 0; i < frames; ++i)
        memcpy(to + size_t(i) * sampleBytes, from + size_t(i) * frameBytes, size_t(sampleBytes));
}

int32_t CDSSound::linearToDirectSoundVolume(float volume)
{
    // Negated so that a NaN, for which the comparison is false, also ends as silence.
    if (!(volume > SILENT_VOLUME))
        return MM_DSBVOLUME_MIN;
    // Clamped before the truncation, so an infinite volume stays in range.
    float attenuation = 1000.0f * logf(volume);
    // Volumes above 1 land here, since DirectSound only attenuates and cannot amplify.
    if (attenuation > 0.0f)
        return MM_DSBVOLUME_MAX;
    if (attenuation < float(MM_DSBVOLUME_MIN))
        return MM_DSBVOLUME_MIN;
    return int32_t(attenuation);
}

// ---- Public operations ----

void CDSSound::setLooped(bool loop)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    if (!buffer)
        return;
    looped = loop;
    // Calling play on a buffer that is already playing changes its loop flag and does not start it
    // over. A paused sound takes the flag at its next driverPlay.
    if (!paused)
        buffer->play(looped ? MM_DSBPLAY_LOOPING : 0);
}

int CDSSound::getPlayPosition()
{
    if (!source)
        return -1;
    CScopedCriticalSection hold(getLock());
    if (!buffer || bytesPerSecond == 0)
        return -1;
    uint32_t cursor = 0;
    if (mm_ds_failed(buffer->get_current_position(&cursor, nullptr)))
        return -1;
    // A cursor at byte 88200 with 176400 bytes per second is 500 ms.
    return int(int64_t(cursor) * 1000 / bytesPerSecond);
}

bool CDSSound::setPlayPosition(int ms)
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    if (!buffer || bytesPerSecond == 0)
        return false;
    // At 176400 bytes per second, 500 ms is byte 88200. A negative time turns into a huge unsigned
    // one: -1 gives a position far beyond 32 bits and is refused below.
    uint64_t position = uint64_t(uint32_t(ms)) * uint64_t(bytesPerSecond) / 1000;
    // Rounds down to a whole frame, so that playing never starts in the middle of a sample or on
    // the wrong channel: 3 ms gives byte 529, which becomes 528 with 4-byte frames.
    if (bufferFrameBytes > 0)
        position -= position % uint64_t(bufferFrameBytes);
    if (position > UINT32_MAX)
        return false;
    return mm_ds_succeeded(buffer->set_current_position(uint32_t(position)));
}

// Reads the rate once and keeps it, so that later speeds are relative to it and not to a rate
// already changed. The caller must hold the lock and have a buffer.
bool CDSSound::readOriginalFrequency()
{
    if (originalFrequency > 0)
        return true;
    uint32_t frequency = 0;
    if (mm_ds_failed(buffer->get_frequency(&frequency)) || frequency == 0 || frequency > INT32_MAX)
        return false;
    originalFrequency = int(frequency);
    return true;
}

bool CDSSound::setPlaybackSpeed(float speed)
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    if (!buffer || !readOriginalFrequency())
        return false;
    // A speed of 1.5 on 44100 Hz asks for 66150 Hz.
    float frequency = speed * float(originalFrequency);
    // A negative, huge or undefined speed has no frequency the device takes.
    if (!(frequency >= 0.0f && frequency < 4294967296.0f))
        return false;
    // The device's own range is narrower than the check above, so it may still refuse the rate,
    // which returns false.
    return mm_ds_succeeded(buffer->set_frequency(uint32_t(frequency)));
}

float CDSSound::getPlaybackSpeed()
{
    if (!source)
        return 1.0f;
    CScopedCriticalSection hold(getLock());
    if (!buffer || !readOriginalFrequency())
        return 1.0f;
    uint32_t frequency = 0;
    if (mm_ds_failed(buffer->get_frequency(&frequency)))
        return 1.0f;
    // readOriginalFrequency has succeeded here, so the divisor is above 0.
    return float(frequency) / float(originalFrequency);
}

// ---- Driver operations (engine's lock held) ----

void CDSSound::update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                        const SVector3& upVector, bool linearRolloff, float rolloffFactor)
{
    if (!buffer)
        return;
    if (buffer3D)
        applyHardware3D(masterVolume);
    else
        applySoftware3D(masterVolume, listenerPosition, lookDirection, upVector, linearRolloff, rolloffFactor);
}

// Hands position and velocity to the device, which does the distance and direction work itself, so
// the listener's data is not needed here.
void CDSSound::applyHardware3D(float masterVolume)
{
    buffer3D->set_min_distance(minDistance, MM_DS3D_IMMEDIATE);
    buffer3D->set_max_distance(maxDistance, MM_DS3D_IMMEDIATE);
    buffer3D->set_position(position.x, position.y, position.z, MM_DS3D_IMMEDIATE);
    buffer3D->set_velocity(velocity.x, velocity.y, velocity.z, MM_DS3D_IMMEDIATE);
    applyVolume(volume * masterVolume);
}

void CDSSound::driverPause()
{
    // A stopped DirectSound buffer keeps its play position, so driverPlay carries on from there.
    if (buffer)
        buffer->stop();
}

void CDSSound::driverPlay()
{
    if (buffer)
        buffer->play(looped ? MM_DSBPLAY_LOOPING : 0);
}

void CDSSound::driverStop()
{
    if (buffer)
        buffer->stop();
    // Unlike a pause, a stop gives the buffer up, and isDriverFinished then answers true even for
    // a paused sound.
    releaseBuffer();
}

bool CDSSound::isDriverFinished()
{
    if (!buffer)
        return true;
    // A paused buffer is stopped on the device too, so without this test its status would read as
    // finished.
    if (paused)
        return false;
    uint32_t status = 0;
    if (mm_ds_failed(buffer->get_status(&status)))
        return true;
    return !(status & MM_DSBSTATUS_PLAYING);
}

void CDSSound::applyPan(float newPan)
{
    if (!buffer)
        return;
    // Positive pan is left here and right on the device.
    float devicePan = newPan * -10000.0f;
    // Values no int holds are as far out of the device's range as any.
    if (!(devicePan > -2147483648.0f && devicePan < 2147483648.0f))
        return;
    // A pan of 0.5 is sent as -5000, which turns the right channel down by 50 decibels.
    buffer->set_pan(int32_t(devicePan));
}

void CDSSound::applyVolume(float newVolume)
{
    if (buffer)
        buffer->set_volume(linearToDirectSoundVolume(newVolume));
}

} // namespace snd
