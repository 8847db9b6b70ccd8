// mm_image: the pixels of one BMP file, for the texture loader and the level
// editor.
//
// Only uncompressed bottom-up bitmaps of 8, 24 and 32 bits per pixel give
// pixels. Rows stay in the file's order (bottom row first) with the file's row
// padding; 24- and 32-bit pixels come out as RGB and RGBA (the file's blue and
// red exchanged), 8-bit pixels as their palette index (the palette is not
// read). Other depths load with kind KIND_NONE and no pixels; compression is
// not looked at.
//
// Width and height must lie in 1..MAX_SIZE; other sizes, top-down bitmaps
// (negative height) and files shorter than the two headers are refused with a
// log line. Pixel data cut short by the file is zero-filled past its end, and a
// pixel offset past the end of the file means no pixel bytes at all.
// The image owns its pixels; one thread at a time.
#pragma once

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;

class mm_image {
public:
    enum kind_t : int {
        KIND_NONE = 0, // unsupported depth: no pixels
        KIND_R8 = 1,
        KIND_RGB8 = 2,
        KIND_RGBA8 = 3,
    };
    static const int32_t MAX_SIZE = 16384;

    // False when the file cannot be read or is refused; width, height and
    // stride are set from the header whenever the header was read.
    bool load_bmp(mm_file_system& files, uint8_t root, const mm_string& path);

    kind_t kind = KIND_NONE;
    mm_byte_buffer pixels;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t stride = 0; // bytes per row including padding (wider than 16 bits: 16384 x 4 does not fit)
};
