// Whole-file reads and safe whole-file writes on the local disk.
//
// mm_disk_file_open_read opens a path for binary reading only when it names a
// regular file (a folder or a device is refused); it returns null on failure
// without logging, since a missing file is an ordinary answer for callers.
// mm_disk_file_open does the same for any fopen mode: whatever it opens must
// be a regular file.
// mm_disk_file_size gives the byte size of an open file, or -1 when the system
// cannot tell.
//
// mm_disk_file_write_replace writes size bytes to a temporary file in the
// target's folder, checks every write, flushes it to the disk and renames it
// over the target, so a crash or a full disk leaves the previous file whole.
// It returns false (the target untouched) on any failure.
// Any thread, but two writers of the same path race on the rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

FILE* mm_disk_file_open_read(const char* path);
FILE* mm_disk_file_open(const char* path, const char* mode);
int64_t mm_disk_file_size(FILE* file);
bool mm_disk_file_write_replace(const char* path, const void* data, size_t size);
