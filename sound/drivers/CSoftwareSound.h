// The sound of the software engines (CSoftwareSoundEngine): the common
// sound (CSound) plus a resampler over its stream and a gain stage that
// applies the volume and pan the engine computed.
//
// The sound owns its resampler, which owns its stream: the decoder stream of
// a streamed source, or its own view over a buffered source's samples. The
// mixer asks a playing sound for each block through renderFrames; when the
// stream runs out the sound rewinds (looped) or fills the rest of the block
// with silence and stops itself, dropping the resampler, and the engine's
// next update lets it go.
//
// Completed by CVirtualUnknown. Every public operation takes the engine's
// lock through the source (CSound); renderFrames and the driver operations
// are called by the engine with the lock held.
#pragma once

#include "sound/core/CSound.h"

#include <cstdint>

namespace snd {

class CBufferedSamples;
class CSoftwareResampler;
class IAudioStream;

class CSoftwareSound : public CSound {
public:
    static constexpr float MIN_PLAYBACK_SPEED = 0.01f;
    static constexpr float MAX_PLAYBACK_SPEED = 5.0f;

    // Plays the samples through a view of its own.
    CSoftwareSound(CSoundSource* source, CBufferedSamples* samples, bool looped, int outputRate, float minDistance,
                   float maxDistance);
    // Plays the stream, which it grabs.
    CSoftwareSound(CSoundSource* source, IAudioStream* stream, bool looped, int outputRate, float minDistance,
                   float maxDistance);
    ~CSoftwareSound() override;

    // Milliseconds played at speed 1; -1 once the sound has stopped.
    int getPlayPosition() override;
    // ms is taken as unsigned and capped at the end of the source; false
    // when the sound has stopped, the length is unknown or the stream
    // refuses the place.
    bool setPlayPosition(int ms) override;
    // Clamped to MIN_PLAYBACK_SPEED .. MAX_PLAYBACK_SPEED; false once the
    // sound has stopped.
    bool setPlaybackSpeed(float speed) override;
    float getPlaybackSpeed() override;

    void update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                  const SVector3& upVector, bool linearRolloff, float rolloffFactor) override;
    void driverStop() override;
    bool isDriverFinished() override;
    void applyPan(float pan) override;
    void applyVolume(float volume) override;

    // Neither finished nor paused.
    bool isPlaying();
    // Writes frames frames of 16-bit stereo at the output rate into buffer
    // and advances the sound; lock held. Nothing once the sound has stopped.
    void renderFrames(int16_t* buffer, int frames);
    float getAppliedVolume() const { return appliedVolume; }
    float getAppliedPan() const { return appliedPan; }

private:
    // The resampler's frames with the applied volume and pan; returns the
    // frames the resampler produced.
    int readScaledFrames(int16_t* buffer, int frames);

    float appliedVolume = 1.0f;
    float appliedPan = 0.0f;
    float playbackSpeed = 1.0f;
    // Output-rate frames played at speed 1.
    int playedFrames = 0;
    CSoftwareResampler* resampler = nullptr;
};

} // namespace snd
