// The 40-byte info header that follows a BMP file header.
//
// Layout (little-endian): uint32 header size, int32 width, int32 height,
// uint16 planes, uint16 bits per pixel, then compression, image size, two
// resolutions and two palette counts (32 bits each). mm_image uses the width,
// height and bits per pixel; the rest is carried as read. A plain record; one
// thread.
#pragma once

#include <cstdint>

class mm_binary;

class mm_bmp_info_header {
public:
    void parse(mm_binary& stream);

    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored top-down
    uint16_t planes = 0;
    uint16_t bits_per_pixel = 0;
    uint32_t compression = 0;
    uint32_t image_size = 0;
    int32_t x_pixels_per_metre = 0;
    int32_t y_pixels_per_metre = 0;
    uint32_t colours_used = 0;
    uint32_t colours_important = 0;
};
