// What the engine's user implements to hear when a sound leaves play.
//
// onStopped runs on the thread that runs the update step (the worker of a
// multithreaded engine) with the engine's lock held. It may use its sound's
// operations, but not the engine operations that notify receivers
// themselves (stopAllSounds, the source removals, update on a
// single-threaded engine). The engine never deletes a receiver.
#pragma once

namespace snd {

class ISound;

// Why a sound left play.
enum E_STOP_CAUSE {
    // It finished playing, or the engine stopped it (stopAllSounds).
    STOP_CAUSE_FINISHED = 0,
    // Its own stop was called.
    STOP_CAUSE_USER_STOPPED = 1,
    // Its source, or every source, was being removed.
    STOP_CAUSE_SOURCE_REMOVED = 2,
};

class IStopEventReceiver {
public:
    virtual ~IStopEventReceiver() = default;
    virtual void onStopped(ISound* sound, E_STOP_CAUSE cause, void* userData) = 0;
};

} // namespace snd
