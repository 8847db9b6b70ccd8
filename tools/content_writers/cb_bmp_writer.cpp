/*
 * Turns a block of RGB or RGBA rows into a complete BMP file in memory and, on request, stores it
 * through the file system. Encoding checks the depth, sides and buffer size, copies the pixels
 * with red and blue swapped, fills in both headers and hands them to mm_binary_write with the
 * pixels. Writing encodes first, so a refused image creates no folder and no file.
 */
#include "tools/content_writers/cb_bmp_writer.h"

#include "engine/files/mm_binary.h"
#include "engine/files/mm_bmp_file_header.h"
#include "engine/files/mm_bmp_info_header.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>

namespace {

const uint16_t BMP_TYPE = 0x4D42; // "BM"
const uint32_t HEADERS_SIZE = 14 + 40;
const uint32_t INFO_HEADER_SIZE = 40;
const int32_t PIXELS_PER_METRE = 2835; // 72 dots per inch
const int32_t MAX_SIDE = 16384; // what the engine's reader accepts

struct bmp_file {
    mm_bmp_file_header file;
    mm_bmp_info_header info;
    mm_byte_buffer* pixels;

    // The order of these calls is the file's layout: 14 bytes, 40 bytes, then pixels. The
    // pixel_offset of 54 relies on it.
    void parse(mm_binary& stream)
    {
        file.parse(stream);
        info.parse(stream);
        stream.parse_buffer_fixed_size(pixels->data(), pixels->size());
    }
};

} // namespace

uint32_t cb_bmp_row_size(int32_t width, uint16_t bits_per_pixel)
{
    // Rounds up to a multiple of 4: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives 16.
    // 32-bit rows come out unchanged.
    return (uint32_t(width) * (bits_per_pixel / 8u) + 3u) & ~3u;
}

bool cb_bmp_encode(int32_t width, int32_t height, uint16_t bits_per_pixel, const mm_byte_buffer& pixels,
                   mm_byte_buffer& out)
{
    // Emptied before any check, so each refusal leaves out empty; out must therefore not be the
    // buffer passed as pixels.
    out.allocate(0);
    if ((bits_per_pixel != 24 && bits_per_pixel != 32) || width < 1 || height < 1 || width > MAX_SIDE ||
        height > MAX_SIDE)
        return false;
    const uint32_t row_size = cb_bmp_row_size(width, bits_per_pixel);
    // The side limits checked above keep this product within 32 bits: 16384 x 16384 x 4 is 2^30.
    if (pixels.size() != row_size * uint32_t(height))
        return false;

    // The file keeps blue before red.
    const uint32_t bytes_per_pixel = bits_per_pixel / 8u;
    mm_byte_buffer stored;
    stored.allocate(pixels.size());
    for (uint32_t row = 0; row < uint32_t(height); ++row) {
        const unsigned char* from = pixels.data() + row * row_size;
        unsigned char* to = stored.data() + row * row_size;
        // The pixel loop skips the padding, so it is zeroed here to keep the output repeatable.
        for (uint32_t i = 0; i < row_size; ++i)
            to[i] = 0;
        for (uint32_t x = 0; x < uint32_t(width); ++x, from += bytes_per_pixel, to += bytes_per_pixel) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (bytes_per_pixel == 4)
                to[3] = from[3];
        }
    }

    bmp_file file;
    file.file.type = BMP_TYPE;
    file.file.file_size = HEADERS_SIZE + stored.size();
    file.file.pixel_offset = HEADERS_SIZE;
    file.info.header_size = INFO_HEADER_SIZE;
    file.info.width = width;
    file.info.height = height; // positive: bottom-up rows
    file.info.planes = 1;
    file.info.bits_per_pixel = bits_per_pixel;
    file.info.image_size = stored.size();
    file.info.x_pixels_per_metre = PIXELS_PER_METRE;
    file.info.y_pixels_per_metre = PIXELS_PER_METRE;
    // Points at a local buffer, which is enough because the file is written out before this
    // function returns.
    file.pixels = &stored;
    return mm_binary_write(file, out);
}

bool cb_bmp_write(mm_file_system& files, uint8_t root, const mm_string& path, int32_t width, int32_t height,
                  uint16_t bits_per_pixel, const mm_byte_buffer& pixels)
{
    mm_byte_buffer bytes;
    if (!cb_bmp_encode(width, height, bits_per_pixel, pixels, bytes)) {
        printf("cb_bmp_writer: cannot encode %s (%d x %d, %u bits)\n", path.data(), int(width), int(height),
               unsigned(bits_per_pixel));
        return false;
    }
    files.create_directories(root, path);
    if (!files.write(root, path, bytes)) {
        printf("cb_bmp_writer: cannot write %s\n", path.data());
        return false;
    }
    return true;
}
