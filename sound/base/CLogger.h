// The one logger of the sound engine, shared by every engine of the process.
//
// The first engine creates it and publishes it as snd_internal::globalLogger
// (snd_log.h); later engines grab it. Each engine drops its reference when
// it ends, and the drop that frees the logger clears the published pointer.
// It writes through snd::writeLogOutput, so where its lines go (debug
// output, standard output) is decided by the process-wide output flags, not
// by the logger. The minimum level starts at 0, so everything is written.
// No lock: messages come from the creating thread
// and from the engine's worker under the engine's lock.
#pragma once

#include "sound/interfaces/ILogger.h"

namespace snd_internal {

class CLogger : public snd::ILogger {
public:
    int getLevel() const override;
    void setLevel(int level) override;
    void logDetail(const char* text, const char* detail, int level, bool lineEnd) override;
    void log(const char* text, int level, bool lineEnd) override;

private:
    int minimumLevel = 0;
};

} // namespace snd_internal
