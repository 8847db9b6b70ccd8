// The points at which the two programs built from these sources differ.
//
// The libraries declare these functions and leave them to the final link:
// every program, and every test program, links exactly one set of
// definitions. platform/windows/ serves `application`, which reads its
// content relative to the working folder (the content archive first) and
// keeps data.xml in the user folder; platform/macos/ serves
// `application-macos`, which finds every file and sound beside its
// executable (mm_program_folder) and prints each full path it opens.
//
// mm_platform_open_file opens a file named relative to the program's files
// (a root's prefix and a name, with '/' separators) in an fopen mode; only
// regular files open. Null when it cannot be opened. Where a set joins paths
// in a fixed buffer, a path that does not fit is refused with a log line and
// null, never cut short.
// mm_platform_write_file replaces such a file with size bytes through a
// temporary file and a rename, so a failure keeps the old file; false on any
// failure, with the same refusal of an over-long path.
// mm_platform_report_short_read logs that a file could not be read whole.
// mm_platform_get_sound_path writes the full path from which a sound of the
// content folder ("data/rom/") is played into out; false, out "" and a log
// line when it does not fit.
// mm_platform_content_archive_name is the content archive that root 1 reads
// before its folder ("" when the program has none).
// mm_platform_user_folder writes the prefix of data.xml and graphics.xml
// (root 4) into out, ending in '/' unless empty; false, with a log line, when
// there is none (the caller then skips the read or write).
// mm_platform_get_platform_id is the platform id of the usage events.
// mm_platform_tend_message_queue is what happens to a usage queue after each
// rendered frame, each loading frame and each state switch: the main program
// deletes every waiting message, the other steps the queue once
// (mm_http_message_queue::step).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdio>

class mm_http_message_queue;

FILE* mm_platform_open_file(const char* relative_path, const char* mode);
bool mm_platform_write_file(const char* relative_path, const void* data, size_t size);
void mm_platform_report_short_read();
bool mm_platform_get_sound_path(const char* sound_name, char* out, size_t out_size);
const char* mm_platform_content_archive_name();
bool mm_platform_user_folder(char* out, size_t out_size);
const char* mm_platform_get_platform_id();
void mm_platform_tend_message_queue(mm_http_message_queue* queue);
