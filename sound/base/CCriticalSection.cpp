/*
 * Forwards to a recursive mutex, so a thread must leave as often as it entered.
 */
#include "sound/base/CCriticalSection.h"

#include <new>

namespace snd_internal {

void CCriticalSection::enter()
{
    mutex.lock();
}

void CCriticalSection::leave()
{
    mutex.unlock();
}

ICriticalSection* createCriticalSection()
{
    return new (std::nothrow) CCriticalSection();
}

} // namespace snd_internal
