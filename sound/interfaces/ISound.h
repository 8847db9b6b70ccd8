// A playing instance of a sound source, handed out by the engine's play
// operations when the caller asks to keep it.
//
// A sound belongs to whoever holds a reference; the engine holds one while
// the sound plays. Every operation except isPaused takes the engine's lock
// (through the sound's source), so any thread may use a sound while the
// engine's worker runs. Stored values (volume, pan, distances) are not
// checked; the engine applies them at its next listener update.
// Pan: positive is left, negative right; it only counts for sounds that are
// not 3D.
#pragma once

#include "sound/interfaces/IVirtualRefCounted.h"
#include "sound/interfaces/SVector3.h"

namespace snd {

class ISoundSource;
class ISoundEffectControl;
class IStopEventReceiver;

class ISound : public IVirtualRefCounted {
public:
    // The source this sound plays, not grabbed; null without one.
    virtual ISoundSource* getSoundSource() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() = 0;
    // Stops the sound; it leaves the engine at the next update step, and its
    // receiver hears cause STOP_CAUSE_USER_STOPPED then.
    virtual void stop() = 0;
    virtual float getVolume() = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPan(float pan) = 0;
    virtual float getPan() = 0;
    virtual bool isLooped() = 0;
    virtual void setLooped(bool looped) = 0;
    // True without a source.
    virtual bool isFinished() = 0;
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() = 0;
    virtual void setPosition(SVector3 position) = 0;
    virtual SVector3 getPosition() = 0;
    virtual void setVelocity(SVector3 velocity) = 0;
    virtual SVector3 getVelocity() = 0;
    // Milliseconds, -1 when the driver cannot tell.
    virtual int getPlayPosition() = 0;
    // False when the driver cannot seek.
    virtual bool setPlayPosition(int ms) = 0;
    // False when the driver cannot change the speed.
    virtual bool setPlaybackSpeed(float speed) = 0;
    virtual float getPlaybackSpeed() = 0;
    // Milliseconds; the source's length, 0 without a source.
    virtual int getPlayLength() = 0;
    // Null unless the driver offers effects and the play asked for them.
    virtual ISoundEffectControl* getEffectControl() = 0;
    // The receiver is neither grabbed nor owned; null removes it.
    virtual void setStopEventReceiver(IStopEventReceiver* receiver, void* userData) = 0;
};

} // namespace snd
