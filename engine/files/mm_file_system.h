// mm_file_system: the one door through which the program reads and writes
// files.
//
// A file is named by a root index and a path relative to that root. Each root
// has a folder prefix and may have a zip archive; a read from a root with an
// archive looks in the archive first (names compared without regard to ASCII
// case; folder entries are not files) and falls back to the folder. Writes always go to disk, through a
// temporary file renamed over the target, so a failed write keeps the old file.
//
//   root 0  "data/system/"
//   root 1  the program's content archive ("rom.zip"), then "data/rom/"
//   root 2  "data/ram/"
//   root 3  "data/rom/" (the folder alone, never the archive)
//   root 4  ""          (the user folder's files, named with its prefix)
//
// The program's platform set (mm_platform_program.h) names the archive (the
// executable-relative program has none) and opens and replaces the files, so
// folder paths are relative to the working folder in one program and to the
// executable's folder in the other.
//
// Owned by mm_context; the archive of root 1 is opened once by the constructor
// and kept until destruction. Main thread only. Every operation returns false
// on failure; a missing file is reported by the result alone.
#pragma once

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/core/mm_string_pair.h"

#include <cstdint>

class mm_file_system {
public:
    enum : uint8_t {
        ROOT_SYSTEM = 0,
        ROOT_CONTENT = 1,
        ROOT_WRITABLE = 2,
        ROOT_CONTENT_FOLDER = 3,
        ROOT_ABSOLUTE = 4,
        ROOT_COUNT = 5,
    };

    mm_file_system();
    ~mm_file_system();
    mm_file_system(const mm_file_system&) = delete;
    mm_file_system& operator=(const mm_file_system&) = delete;

    bool read(uint8_t root, const mm_string& path, mm_byte_buffer& out);
    bool read_text(uint8_t root, const mm_string& path, mm_string& out);
    bool write(uint8_t root, const mm_string& path, const void* data, uint32_t size);
    bool write(uint8_t root, const mm_string& path, const mm_byte_buffer& bytes);
    bool write(uint8_t root, const mm_string& path, const mm_string& text);
    bool create_directories(uint8_t root, const mm_string& path);

    void* archive; // the kept zip reader of root 1, null when none is open
    mm_string_pair roots[ROOT_COUNT]; // first: archive name, second: folder prefix
};
