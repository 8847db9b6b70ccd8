// The effects of one playing sound: the nine standard effects of the
// DirectSound8 driver, switched on with their parameters, re-parameterised
// and switched off while the sound plays.
//
// Only a sound of the DirectSound8 driver played with enableEffects hands
// one out (ISound::getEffectControl); it is a part of that sound and lives
// as long as the sound, so it has no count of its own. Every operation takes
// the engine's lock and does nothing (false) once the sound has lost its
// source or its buffer. An enable operation replaces the parameters of an
// effect already on, and returns false when the device refused the effect
// list; the effect then stays in the sound's list and is set again with the
// next change. Unnamed float arguments are passed to the device as given.
#pragma once

namespace snd {

class ISoundEffectControl {
public:
    virtual void disableAllEffects() = 0;

    // phase in degrees: -180, -90, 0 and 180 are kept, any other value is
    // taken as 90.
    virtual bool enableChorusEffect(float wetDryMix, float depth, float feedback, float frequency,
                                    bool sinusWaveForm, float delay, int phase) = 0;
    virtual void disableChorusEffect() = 0;
    virtual bool isChorusEffectEnabled() = 0;

    virtual bool enableCompressorEffect(float gain, float attack, float release, float threshold, float ratio,
                                        float preDelay) = 0;
    virtual void disableCompressorEffect() = 0;
    virtual bool isCompressorEffectEnabled() = 0;

    virtual bool enableDistortionEffect(float gain, float edge, float postEQCenterFrequency, float postEQBandwidth,
                                        float preLowpassCutoff) = 0;
    virtual void disableDistortionEffect() = 0;
    virtual bool isDistortionEffectEnabled() = 0;

    virtual bool enableEchoEffect(float wetDryMix, float feedback, float leftDelay, float rightDelay,
                                  int panDelay) = 0;
    virtual void disableEchoEffect() = 0;
    virtual bool isEchoEffectEnabled() = 0;

    // phase: the device's phase number 0..4 (-180, -90, 0, 90, 180 degrees).
    virtual bool enableFlangerEffect(float wetDryMix, float depth, float feedback, float frequency,
                                     bool sinusWaveForm, float delay, int phase) = 0;
    virtual void disableFlangerEffect() = 0;
    virtual bool isFlangerEffectEnabled() = 0;

    virtual bool enableGargleEffect(int rateHz, bool triangleWaveForm) = 0;
    virtual void disableGargleEffect() = 0;
    virtual bool isGargleEffectEnabled() = 0;

    virtual bool enableI3DL2ReverbEffect(int room, int roomHF, float roomRolloffFactor, float decayTime,
                                         float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                                         float reverbDelay, float diffusion, float density,
                                         float hfReference) = 0;
    virtual void disableI3DL2ReverbEffect() = 0;
    virtual bool isI3DL2ReverbEffectEnabled() = 0;

    virtual bool enableParamEqEffect(float center, float bandwidth, float gain) = 0;
    virtual void disableParamEqEffect() = 0;
    virtual bool isParamEqEffectEnabled() = 0;

    virtual bool enableWavesReverbEffect(float inGain, float reverbMix, float reverbTime,
                                         float highFreqRTRatio) = 0;
    virtual void disableWavesReverbEffect() = 0;
    virtual bool isWavesReverbEffectEnabled() = 0;

protected:
    // Never deleted through this interface: it is part of a sound.
    ~ISoundEffectControl() = default;
};

} // namespace snd
