// A sound of the DirectSound8 driver: the DirectSound sound (CDSSound.h,
// buffers, pool and playing) over the device's DirectSound8 buffer
// interface, with the sound's effects when it was played with them.
//
// Sounds with effects get a buffer of their own, never shared. A 3D sound
// asked to use a hardware 3D buffer gets a mono buffer holding the first
// channel of its source.
//
// The sound owns, besides its buffer, the parameter record of each running
// effect; driverStop frees the records and keeps the list. Completed by
// CVirtualUnknown; runs under the engine's lock like CDSSound.
#pragma once

#include "sound/drivers/CDSSound.h"
#include "sound/interfaces/ISoundEffectControl.h"
#include "sound/base/snd_array.h"

namespace snd {

class CDS8Sound : public CDSSound, public ISoundEffectControl {
public:
    struct SRunningSoundEffect {
        mm_guid effectGuid;
        // The effect's parameter record (mm_ds_fx_*), owned by the sound;
        // null once released.
        void* parameters;
    };

    ~CDS8Sound() override;

    ISoundEffectControl* getEffectControl() override;
    void driverStop() override;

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

protected:
    // Over decoded samples, or (samples null) without a buffer, for a
    // streamed sound to make its own. Runs under the engine's lock.
    CDS8Sound(CSoundSource* source, mm_ds_device* device, CBufferedSamples* samples, bool globalFocus, bool looped,
              bool use3DBuffer, float minDistance, float maxDistance, bool effects);

    bool hasEffectControl() const override { return effectsEnabled; }
    bool keepsFirstChannelIn3DBuffer() const override { return true; }
    // The buffer's DirectSound8 interface, which the effects need.
    mm_ds_buffer* adoptBuffer(mm_ds_buffer* made) override;

    array<SRunningSoundEffect> runningEffects;
    bool effectsEnabled;

private:
    // Every buffer this sound holds is one adoptBuffer gave.
    mm_ds_buffer8* buffer8() const { return static_cast<mm_ds_buffer8*>(buffer); }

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
