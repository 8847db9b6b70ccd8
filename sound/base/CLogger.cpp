/*
 * Drops messages below the minimum level and hands the rest to writeLogOutput; logDetail builds
 * "text: detail" and passes it through log.
 */
#include "sound/base/CLogger.h"

#include "sound/base/snd_log.h"
#include "sound/base/snd_string.h"

namespace snd_internal {

int CLogger::getLevel() const
{
    return minimumLevel;
}

void CLogger::setLevel(int level)
{
    minimumLevel = level;
}

void CLogger::logDetail(const char* text, const char* detail, int level, bool lineEnd)
{
    // Tested before the string is built, so a filtered message costs no allocation.
    if (level < minimumLevel)
        return;
    snd::stringc message(text);
    message.append(": ");
    message.append(detail);
    log(message.c_str(), level, lineEnd);
}

void CLogger::log(const char* text, int level, bool lineEnd)
{
    if (level >= minimumLevel)
        snd::writeLogOutput(text, lineEnd);
}

} // namespace snd_internal
