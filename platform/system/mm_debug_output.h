// The debugger output channel: a process-wide sink for diagnostic text that
// a developer's tools may show.
//
// mm_debug_output_write hands text, unchanged, to the sink. Without a sink
// (the default) the text goes nowhere, so the channel is silent in the
// program. Tests install a sink with mm_debug_output_set_sink to capture it;
// null restores the silent default. Any thread may write or swap the sink;
// the sink is called under a lock and must not write to the channel itself.
#pragma once

using mm_debug_output_sink = void (*)(const char* text, void* user);

void mm_debug_output_write(const char* text);
void mm_debug_output_set_sink(mm_debug_output_sink sink, void* user);
