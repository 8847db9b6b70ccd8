// Where the sound engine's messages go.
//
// Every component reports through snd::logMessage and
// snd::logMessageWithDetail, which hand the message to the process-wide
// logger when one exists and lose it silently otherwise.
// snd::writeLogOutput writes a text, plus "\n" when lineEnd is set, to the
// debugger output (platform/mm_debug_output.h) while debugOutputEnabled is
// set and to standard output while standardOutputEnabled is set; it bypasses
// the logger and its level.
//
// Process-wide state, set up by the engines as they are created:
// globalLogger is null until the first engine makes the logger;
// debugOutputEnabled starts false and, once set, is never cleared;
// standardOutputEnabled starts true. No lock guards them: they change only
// while an engine is being created or destroyed.
#pragma once

namespace snd_internal {

class CLogger;

extern CLogger* globalLogger;
extern bool debugOutputEnabled;
extern bool standardOutputEnabled;

} // namespace snd_internal

namespace snd {

void logMessage(const char* text, int level, bool lineEnd);
void logMessageWithDetail(const char* text, const char* detail, int level, bool lineEnd);
void writeLogOutput(const char* text, bool lineEnd);

} // namespace snd
