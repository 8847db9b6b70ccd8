// The engine's re-entrant lock (ICriticalSection.h) over the C++ library's
// recursive mutex. Any thread.
#pragma once

#include "sound/interfaces/ICriticalSection.h"

#include <mutex>

namespace snd_internal {

class CCriticalSection : public ICriticalSection {
public:
    void enter() override;
    void leave() override;

private:
    std::recursive_mutex mutex;
};

} // namespace snd_internal
