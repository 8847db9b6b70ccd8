// Holds a critical section from construction to the end of the scope. A null
// lock holds nothing (an engine whose lock could not be made, a sound whose
// source has left its engine).
#pragma once

#include "sound/interfaces/ICriticalSection.h"

namespace snd_internal {

class CScopedCriticalSection {
public:
    explicit CScopedCriticalSection(ICriticalSection* lock) : lock(lock)
    {
        if (lock)
            lock->enter();
    }
    ~CScopedCriticalSection()
    {
        if (lock)
            lock->leave();
    }
    CScopedCriticalSection(const CScopedCriticalSection&) = delete;
    CScopedCriticalSection& operator=(const CScopedCriticalSection&) = delete;

private:
    ICriticalSection* lock;
};

} // namespace snd_internal
