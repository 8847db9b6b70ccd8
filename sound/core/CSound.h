// The common part of every driver's sound: the stored state of ISound, the
// locking, the stop event and the software 3D computation.
//
// A driver sound derives from CSound, fills the driver operations and is
// completed by CVirtualUnknown. The sound grabs its source for its whole
// life and takes the engine's lock through it; a sound whose source has left
// its engine runs its operations without a lock (no worker reaches it any
// more). The engine calls the driver operations with its lock held.
// A sound starts paused; the engine starts it unless the play asked to
// start paused.
#pragma once

#include "sound/interfaces/ISound.h"

#include <atomic>

namespace snd_internal {
class ICriticalSection;
} // namespace snd_internal

namespace snd {

class CSoundSource;

class CSound : public ISound {
public:
    ~CSound() override;

    ISoundSource* getSoundSource() override;
    void setPaused(bool paused) override;
    bool isPaused() override;
    void stop() override;
    float getVolume() override;
    void setVolume(float volume) override;
    void setPan(float pan) override;
    float getPan() override;
    bool isLooped() override;
    void setLooped(bool looped) override;
    bool isFinished() override;
    void setMinDistance(float distance) override;
    float getMinDistance() override;
    void setMaxDistance(float distance) override;
    float getMaxDistance() override;
    void setPosition(SVector3 position) override;
    SVector3 getPosition() override;
    void setVelocity(SVector3 velocity) override;
    SVector3 getVelocity() override;
    int getPlayPosition() override;
    bool setPlayPosition(int ms) override;
    bool setPlaybackSpeed(float speed) override;
    float getPlaybackSpeed() override;
    int getPlayLength() override;
    ISoundEffectControl* getEffectControl() override;
    void setStopEventReceiver(IStopEventReceiver* receiver, void* userData) override;

    // Driver operations, called by the engine under its lock.
    virtual void update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                          const SVector3& upVector, bool linearRolloff, float rolloffFactor);
    virtual void driverPause();
    virtual void driverPlay();
    virtual void driverStop();
    virtual bool isDriverFinished();
    virtual void applyPan(float pan);
    virtual void applyVolume(float volume);

    void setIs3D(bool is3D);
    bool hasStopEventReceiver() const { return stopEventReceiver != nullptr; }
    // Tells the receiver, if any, why the sound left play.
    void callStopEventReceiver(bool sourceRemoval);
    // Volume and pan from the listener for a sound without hardware 3D:
    // distance attenuation and the listener-relative pan, handed to
    // applyVolume and applyPan. The roll-off factor is not used here.
    void applySoftware3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                         const SVector3& upVector, bool linearRolloff, float rolloffFactor);

    // The direction of (x, y) in degrees, 0 <= result < 360, turning the
    // opposite way to atan2: (1, 0) is 0, (0, -1) is 90, (-1, 0) is 180.
    static float angleOf(float x, float y);

protected:
    // Grabs the source; the distances are the source's defaults at play time.
    CSound(CSoundSource* source, bool looped, float minDistance, float maxDistance);

    // The engine's lock through the source, or null.
    snd_internal::ICriticalSection* getLock() const;

    SVector3 position;
    SVector3 velocity;
    float volume = 1.0f;
    float pan = 0.0f;
    float minDistance;
    float maxDistance;
    CSoundSource* source;
    IStopEventReceiver* stopEventReceiver = nullptr;
    void* stopEventUserData = nullptr;
    // Read without the lock by isPaused.
    std::atomic<bool> paused{true};
    bool is3D = false;
    bool looped;
    bool stoppedByUser = false;
};

} // namespace snd
