// A sound of the DirectSound driver: one secondary buffer of the device.
// The DirectSound8 sound (CDS8Sound.h) is this sound with effects and a mono
// path for hardware 3D buffers; both drivers share everything here.
//
// A sound over decoded samples gets a static buffer filled once, or a
// duplicate of its source's pooled buffer, which shares that audio with its
// own cursor. The pool (CReusableDSSoundBuffers) hangs on the source's
// driverBufferPool; it lives while a sound counted as its user lives (the
// sound that made it and every sound that duplicated from it). A sound with
// effect control never shares a buffer.
//
// The sound owns its buffer. driverStop gives the buffer back; a sound
// without a buffer is finished and every operation on it does nothing.
// Completed by CVirtualUnknown. Every operation runs under the engine's
// lock, taken through the source (see CSound.h); the pool is only touched
// under it.
#pragma once

#include "sound/core/CSound.h"
#include "sound/interfaces/IRefCounted.h"

#include "platform/audio/mm_dsound.h"

#include <cstdint>

namespace snd {

class CBufferedSamples;
struct AudioStreamFormat;

class CDSSound : public CSound {
public:
    // The buffers one source's sounds duplicate from. Each slot holds one
    // platform reference of its buffer.
    class CReusableDSSoundBuffers : public virtual IRefCounted {
    public:
        ~CReusableDSSoundBuffers() override;
        // frameBytes: the bytes of one frame of that buffer (a 2D slot may
        // hold a mono buffer made for a stereo source).
        void setBuffer2D(mm_ds_buffer* buffer, int frameBytes);
        void setBuffer3D(mm_ds_buffer* buffer);

        mm_ds_buffer* buffer2D = nullptr;
        mm_ds_buffer* buffer3D = nullptr;
        int buffer2DFrameBytes = 0;
    };

    ~CDSSound() override;

    void setLooped(bool looped) override;
    int getPlayPosition() override;
    bool setPlayPosition(int ms) override;
    bool setPlaybackSpeed(float speed) override;
    float getPlaybackSpeed() override;

    void update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                  const SVector3& upVector, bool linearRolloff, float rolloffFactor) override;
    void driverPause() override;
    void driverPlay() override;
    void driverStop() override;
    bool isDriverFinished() override;
    void applyPan(float pan) override;
    void applyVolume(float volume) override;

    // A linear volume as the device's attenuation in hundredths of a
    // decibel: 1000 x ln(volume), truncated, within -10000 .. 0; -10000 at
    // e^-10 and below.
    static int32_t linearToDirectSoundVolume(float volume);
    // Copies the first sample of each of frames frames of format into target.
    static void copyFirstChannel(void* target, const void* source, int frames, const AudioStreamFormat& format);

protected:
    // Over decoded samples: the driver's own sounds. Runs under the engine's
    // lock.
    CDSSound(CSoundSource* source, mm_ds_device* device, CBufferedSamples* samples, bool globalFocus, bool looped,
             bool use3DBuffer, float minDistance, float maxDistance);
    // Without a buffer: a derived sound makes its own from its constructor's
    // body (makeBufferFromSamples or createBuffer), where its overrides of
    // the driver's points below are in force.
    CDSSound(CSoundSource* source, bool looped, float minDistance, float maxDistance);

    // The buffer of a sound over decoded samples: a duplicate from the pool
    // or a buffer of its own, filled and pooled; none when the device
    // refuses (logged).
    void makeBufferFromSamples(mm_ds_device* device, CBufferedSamples* samples, bool globalFocus,
                               bool use3DBuffer);
    // Makes buffer (and buffer3D) for format, or leaves them null with a log
    // line.
    void createBuffer(const AudioStreamFormat& format, mm_ds_device* device, bool isStream, bool globalFocus,
                      bool use3DBuffer);
    void applyHardware3D(float masterVolume);
    // Gives the buffer back to the device: both interfaces become null.
    void releaseBuffer();

    // Where the DirectSound8 sound differs, called while the buffer is made.
    // A sound with effect control gets a buffer of its own with the effects
    // flag and without the static one, and never shares it.
    virtual bool hasEffectControl() const { return false; }
    // A 3D buffer of one channel for a multi-channel format, filled with the
    // first channel, in place of a buffer of the format's own channels.
    virtual bool keepsFirstChannelIn3DBuffer() const { return false; }
    // The interface the sound keeps of a buffer the device made or
    // duplicated; takes over the reference of made. Null when refused.
    virtual mm_ds_buffer* adoptBuffer(mm_ds_buffer* made) { return made; }

    mm_ds_buffer* buffer = nullptr;
    mm_ds_buffer_3d* buffer3D = nullptr;
    // Of the buffer's own format: a mono buffer counts one channel.
    int64_t bytesPerSecond = 0;
    // The buffer's block alignment; a set position is rounded down to it.
    int bufferFrameBytes = 0;
    // Set only when keepsFirstChannelIn3DBuffer() made a mono buffer of a
    // multi-channel format.
    bool downmixedToMono = false;
    int originalFrequency = -1;
    bool holdsPoolReference = false;

private:
    bool duplicatePooledBuffer(mm_ds_device* device, CBufferedSamples* samples);
    void fillFromSamples(CBufferedSamples* samples);
    void storeInPool();
    CReusableDSSoundBuffers* getPool() const;
    bool readOriginalFrequency();
};

} // namespace snd
