// The sound engine's pause: the calling thread sleeps for ms milliseconds
// (nothing for 0 or less). Used by the engine's worker loop between rounds and
// by an engine that waits for its worker to end. Any thread.
#pragma once

namespace snd_internal {

void sleepMilliseconds(int ms);

} // namespace snd_internal
