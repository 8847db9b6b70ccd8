// A sound of the DirectSound8 driver: one secondary buffer of the device,
// and the sound's effects when it was played with them.
//
// A sound over decoded samples gets a static buffer filled once, or a
// duplicate of its source's pooled buffer, which shares that audio with its
// own cursor. The pool (CReusableDSSoundBuffers) hangs on the source's
// driverBufferPool; it lives while a sound counted as its user lives (the
// sound that made it and every sound that duplicated from it). Sounds with
// effects never share a buffer. A 3D sound asked to use a hardware 3D buffer
// gets a mono buffer holding the first channel of its source.
//
// The sound owns its buffer and the parameter record of each running
// effect. driverStop gives the buffer back; a sound without a buffer is
// finished and every operation on it does nothing. Completed by
// CVirtualUnknown. Every operation runs under the engine's lock, taken
// through the source (see CSound.h); the pool is only touched under it.
#pragma once

#include "CSound.h"
#include "ISoundEffectControl.h"
#include "IRefCounted.h"
#include "snd_array.h"

#include "mm_dsound.h"

#include <cstdint>

namespace snd {

class CBufferedSamples;
struct AudioStreamFormat;

class CDS8Sound : public CSound, public ISoundEffectControl {
public:
    // The buffers one source's sounds duplicate from. Each slot holds one
    // platform reference of its buffer.
    class CReusableDSSoundBuffers : public virtual IRefCounted {
    public:
        ~CReusableDSSoundBuffers() override;
        // frameBytes: the bytes of one frame of that buffer (a 2D slot may
        // hold a mono buffer made for a stereo source).
        void setBuffer2D(mm_ds_buffer8* buffer, int frameBytes);
        void setBuffer3D(mm_ds_buffer8* buffer);

        mm_ds_buffer8* buffer2D = nullptr;
        mm_ds_buffer8* buffer3D = nullptr;
        int buffer2DFrameBytes = 0;
    };

    struct SRunningSoundEffect {
        mm_guid effectGuid;
        // The effect's parameter record (mm_ds_fx_*), owned by the sound;
        // null once released.
        void* parameters;
    };

    ~CDS8Sound() override;

    void setLooped(bool looped) override;
    int getPlayPosition() override;
    bool setPlayPosition(int ms) override;
    bool setPlaybackSpeed(float speed) override;
    float getPlaybackSpeed() override;
    ISoundEffectControl* getEffectControl() override;

    void update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                  const SVector3& upVector, bool linearRolloff, float rolloffFactor) override;
    void driverPause() override;
    void driverPlay() override;
    void driverStop() override;
    bool isDriverFinished() override;
    void applyPan(float pan) override;
    void applyVolume(float volume) override;

    // ISoundEffectControl
    void disableAllEffects() override;
    bool enableChorusEffect(float wetDryMix, float depth, float feedback, float frequency, bool sinusWaveForm,
                            float delay, int phase) override;
    void disableChorusEffect() override;
    bool isChorusEffectEnabled() override;
    bool enableCompressorEffect(float gain, float attack, float release, float threshold, float ratio,
                                float preDelay) override;
    void disableCompressorEffect() override;
    bool isCompressorEffectEnabled() override;
    bool enableDistortionEffect(float gain, float edge, float postEQCenterFrequency, float postEQBandwidth,
                                float preLowpassCutoff) override;
    void disableDistortionEffect() override;
    bool isDistortionEffectEnabled() override;
    bool enableEchoEffect(float wetDryMix, float feedback, float leftDelay, float rightDelay,
                          int panDelay) override;
    void disableEchoEffect() override;
    bool isEchoEffectEnabled() override;
    bool enableFlangerEffect(float wetDryMix, float depth, float feedback, float frequency, bool sinusWaveForm,
                             float delay, int phase) override;
    void disableFlangerEffect() override;
    bool isFlangerEffectEnabled() override;
    bool enableGargleEffect(int rateHz, bool triangleWaveForm) override;
    void disableGargleEffect() override;
    bool isGargleEffectEnabled() override;
    bool enableI3DL2ReverbEffect(int room, int roomHF, float roomRolloffFactor, float decayTime, float decayHFRatio,
                                 int reflections, float reflectionsDelay, int reverb, float reverbDelay,
                                 float diffusion, float density, float hfReference) override;
    void disableI3DL2ReverbEffect() override;
    bool isI3DL2ReverbEffectEnabled() override;
    bool enableParamEqEffect(float center, float bandwidth, float gain) override;
    void disableParamEqEffect() override;
    bool isParamEqEffectEnabled() override;
    bool enableWavesReverbEffect(float inGain, float reverbMix, float reverbTime, float highFreqRTRatio) override;
    void disableWavesReverbEffect() override;
    bool isWavesReverbEffectEnabled() override;

    // A linear volume as the device's attenuation in hundredths of a
    // decibel: 1000 x ln(volume), truncated, within -10000 .. 0; -10000 at
    // e^-10 and below.
    static int32_t linearToDirectSoundVolume(float volume);
    // Copies the first sample of each of frames frames of format into target.
    static void copyFirstChannel(void* target, const void* source, int frames, const AudioStreamFormat& format);

protected:
    // Over decoded samples, or (samples null) without a buffer, for a
    // streamed sound to make its own. Runs under the engine's lock.
    CDS8Sound(CSoundSource* source, mm_ds_device* device, CBufferedSamples* samples, bool globalFocus, bool looped,
              bool use3DBuffer, float minDistance, float maxDistance, bool effects);

    // Makes buffer (and buffer3D) for format, or leaves them null with a log
    // line. The buffer holds the format's frames, as one channel when a 3D
    // buffer is asked for.
    void createBuffer(const AudioStreamFormat& format, mm_ds_device* device, bool isStream, bool globalFocus,
                      bool use3DBuffer);
    void applyHardware3D(float masterVolume);
    // Gives the buffer back to the device: both interfaces become null.
    void releaseBuffer();

    mm_ds_buffer8* buffer = nullptr;
    mm_ds_buffer_3d* buffer3D = nullptr;
    array<SRunningSoundEffect> runningEffects;
    // Of the buffer's own format: a mono buffer counts one channel.
    int64_t bytesPerSecond = 0;
    // The buffer's block alignment; a set position is rounded down to it.
    int bufferFrameBytes = 0;
    bool effectsEnabled;
    bool downmixedToMono = false;
    int originalFrequency = -1;
    bool holdsPoolReference = false;

private:
    bool duplicatePooledBuffer(mm_ds_device* device, CBufferedSamples* samples);
    void fillFromSamples(CBufferedSamples* samples);
    void storeInPool();
    CReusableDSSoundBuffers* getPool() const;
    bool readOriginalFrequency();

    // Effects, lock held and buffer present.
    template <typename Record>
    bool enableRecord(const mm_guid& effectGuid, const Record& values);
    void disableEffectChecked(const mm_guid& effectGuid);
    bool isEffectEnabledChecked(const mm_guid& effectGuid);
    bool enableEffect(const mm_guid& effectGuid, void* parameters);
    void disableEffect(const mm_guid& effectGuid);
    bool isEffectEnabled(const mm_guid& effectGuid);
    int findEffect(const mm_guid& effectGuid);
    // entry -1: the whole list is set on the buffer again; otherwise only
    // that entry's parameters. False when the device refused the list.
    bool applyEffects(int entry);
    void applyEffectParameters(const SRunningSoundEffect& effect);
    void releaseEffectParameters(SRunningSoundEffect& effect);
    void releaseAllEffectParameters();
};

} // namespace snd
