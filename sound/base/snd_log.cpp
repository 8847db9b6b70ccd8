/*
 * Holds the process-wide logger pointer and output switches, and carries messages in two stages.
 * The logMessage functions go through the logger, which filters by level and calls back into
 * writeLogOutput, the stage that does the writing.
 */
#include "sound/base/snd_log.h"

#include "sound/base/CLogger.h"
#include "sound/base/snd_string.h"

#include "platform/system/mm_debug_output.h"

#include <cstdio>

namespace snd_internal {

CLogger* globalLogger = nullptr;
bool debugOutputEnabled = false;
bool standardOutputEnabled = true;

} // namespace snd_internal

namespace snd {

void logMessage(const char* text, int level, bool lineEnd)
{
    if (snd_internal::globalLogger)
        snd_internal::globalLogger->log(text, level, lineEnd);
}

void logMessageWithDetail(const char* text, const char* detail, int level, bool lineEnd)
{
    if (snd_internal::globalLogger)
        snd_internal::globalLogger->logDetail(text, detail, level, lineEnd);
}

// The two outputs are independent, so a text may go to both, one or neither. A null text counts as
// empty, and with lineEnd set it still produces a line break.
void writeLogOutput(const char* text, bool lineEnd)
{
    if (!text)
        text = "";
    if (snd_internal::debugOutputEnabled) {
        if (lineEnd) {
            // The debug channel takes one text per line, so the line end goes
            // into the same text.
            stringc line(text);
            line.append("\n");
            mm_debug_output_write(line.c_str());
        } else {
            mm_debug_output_write(text);
        }
    }
    if (snd_internal::standardOutputEnabled) {
        fputs(text, stdout);
        if (lineEnd)
            fputc('\n', stdout);
    }
}

} // namespace snd
