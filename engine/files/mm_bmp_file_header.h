// The 14-byte file header at the start of a BMP file.
//
// Layout (little-endian): uint16 type, uint32 file size, two uint16 reserved,
// uint32 offset of the pixel data from the start of the file. mm_image uses
// only the offset. A plain record; one thread.
#pragma once

#include <cstdint>

class mm_binary;

class mm_bmp_file_header {
public:
    void parse(mm_binary& stream);

    uint16_t type = 0;
    uint32_t file_size = 0;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint32_t pixel_offset = 0;
};
