/*
 * Pauses the calling thread; the sleep may last longer than asked.
 */
#include "sound/base/snd_sleep.h"

#include <chrono>
#include <thread>

namespace snd_internal {

void sleepMilliseconds(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace snd_internal
