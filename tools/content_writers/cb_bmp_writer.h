// cb_bmp_writer: writes uncompressed bottom-up BMP files (24 or 32 bits per
// pixel) for every content builder program, through the engine's BMP header
// records and mm_binary_write.
//
// Pixels come as mm_image gives them back: rows from the bottom row up, each
// row width x 3 (RGB) or width x 4 (RGBA) bytes, 24-bit rows padded to a
// multiple of 4 bytes. The writer stores them in the file's blue-first order.
// One thread at a time.
#pragma once

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;

// Bytes of one stored row of width pixels at bits_per_pixel (24 or 32).
uint32_t cb_bmp_row_size(int32_t width, uint16_t bits_per_pixel);

// The whole file in out. False (out empty) for a depth other than 24 or 32, a
// size outside 1..16384 or a pixel buffer of the wrong size.
bool cb_bmp_encode(int32_t width, int32_t height, uint16_t bits_per_pixel, const mm_byte_buffer& pixels,
                   mm_byte_buffer& out);

// Encodes and writes path below root, making its folders. False, with a
// printed line, when the image is refused or the file cannot be written.
bool cb_bmp_write(mm_file_system& files, uint8_t root, const mm_string& path, int32_t width, int32_t height,
                  uint16_t bits_per_pixel, const mm_byte_buffer& pixels);
