/*
 * Turns a BMP file into rows of pixels in memory. load_bmp resets the image, reads both headers
 * from one stream, checks the size, looks the depth up in a small table, then copies the pixel
 * block and swaps colour bytes in place. The table entry decides both the resulting kind and the
 * swap.
 */
#include "engine/files/mm_image.h"

#include "engine/files/mm_binary.h"
#include "engine/files/mm_bmp_file_header.h"
#include "engine/files/mm_bmp_info_header.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>
#include <cstring>

struct mm_bmp_depth {
    uint16_t bits_per_pixel;
    mm_image::kind_t kind;
    uint32_t swapped_pixel_bytes; // pixels whose first and third bytes change places; 0 none
};

static const mm_bmp_depth g_bmp_depths[] = {
    {8, mm_image::KIND_R8, 0},
    {24, mm_image::KIND_RGB8, 3},
    {32, mm_image::KIND_RGBA8, 4},
};

static const mm_bmp_depth* mm_bmp_find_depth(uint16_t bits_per_pixel)
{
    for (const mm_bmp_depth& depth : g_bmp_depths)
        if (depth.bits_per_pixel == bits_per_pixel)
            return &depth;
    return nullptr;
}

bool mm_image::load_bmp(mm_file_system& files, uint8_t root, const mm_string& path)
{
    kind = KIND_NONE;
    pixels.allocate(0);
    width = height = 0;
    stride = 0;

    mm_byte_buffer file;
    if (!files.read(root, path, file))
        return false;
    mm_binary stream(file, false);
    mm_bmp_file_header file_header;
    mm_bmp_info_header info;
    file_header.parse(stream);
    info.parse(stream);
    if (stream.failed()) {
        printf("mm_image : %s is corrupt\n", path.data());
        return false;
    }

    // The casts may cut the value, so the size test below looks at the 32-bit originals: a width
    // of 65537 becomes 1 here but is still refused.
    width = uint16_t(info.width);
    height = uint16_t(info.height);
    // Rows are rounded up to whole 32-bit words. At 24 bits and width 5, (120 + 31) / 32 * 4 gives
    // 16 bytes: 15 of pixels and 1 of padding.
    stride = uint32_t((uint64_t(info.bits_per_pixel) * width + 31) / 32 * 4);
    if (info.width <= 0 || info.height <= 0 || info.width > MAX_SIZE || info.height > MAX_SIZE) {
        printf("mm_image : %s has an unusable size %d x %d\n", path.data(), int(info.width), int(info.height));
        return false;
    }

    const mm_bmp_depth* depth = mm_bmp_find_depth(info.bits_per_pixel);
    // An unknown depth still counts as success, so callers must look at kind before using pixels.
    if (!depth)
        return true;
    kind = depth->kind;
    stream.seek(file_header.pixel_offset);
    // Cannot overflow: the largest image is 65536 bytes by 16384 rows, which is 2^30.
    uint32_t size = stride * height;
    pixels.allocate(size);
    uint32_t present = stream.remaining() < size ? stream.remaining() : size;
    stream.parse_buffer_fixed_size(pixels.data(), present);
    // Rows run bottom up, so the part missing from a short file is the top of the picture.
    if (present < size) {
        memset(pixels.data() + present, 0, size - present);
        printf("mm_image : %s holds %u of %u pixel bytes, the rest is black\n", path.data(), present, size);
    }

    if (depth->swapped_pixel_bytes) {
        for (uint32_t y = 0; y < height; ++y) {
            // Each row starts from its stride, since stepping on from the last pixel would land in
            // the padding.
            unsigned char* pixel = pixels.data() + size_t(y) * stride;
            for (uint32_t x = 0; x < width; ++x, pixel += depth->swapped_pixel_bytes) {
                unsigned char blue = pixel[0];
                pixel[0] = pixel[2];
                pixel[2] = blue;
            }
        }
    }
    return true;
}
