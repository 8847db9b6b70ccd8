// A body for a thread of the engine: the engine's worker loop.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd_internal {

class IThread : public virtual snd::IRefCounted {
public:
    // startRecord is not used by the body.
    virtual void runWorkerThread(void* startRecord) = 0;
};

} // namespace snd_internal
