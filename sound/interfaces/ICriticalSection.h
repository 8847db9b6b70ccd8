// The engine's one lock. It is re-entrant: the thread that holds it may
// enter again (a stop-event receiver using its sound, the master volume
// running the update step), and must leave as often as it entered.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd_internal {

class ICriticalSection : public virtual snd::IRefCounted {
public:
    virtual void enter() = 0;
    virtual void leave() = 0;
};

// A new lock (count 1), or null when it cannot be made.
ICriticalSection* createCriticalSection();

} // namespace snd_internal
