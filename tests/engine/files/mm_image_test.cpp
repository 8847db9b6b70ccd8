/*
 * Checks how BMP files are decoded into mm_image and which are refused. bmp_fixture assembles a
 * file from two headers and loose trailing bytes, load writes it to the content root and returns
 * the result with the printed text, and the tests compare both with tables of expected values.
 * Files fall into three groups: those that load quietly, those that load with a line because pixel
 * bytes are missing, and those that are refused and leave no pixels.
 */
#include "engine/files/mm_binary.h"
#include "engine/files/mm_bmp_file_header.h"
#include "engine/files/mm_bmp_info_header.h"
#include "engine/files/mm_image.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<unsigned char>;

// The file header takes 14 bytes and the info header 40.
const uint32_t HEADERS_SIZE = 54;

// A BMP file as the tests write it: the two headers, then whatever bytes
// follow them (a palette, the pixel rows).
struct bmp_fixture {
    mm_bmp_file_header file;
    mm_bmp_info_header info;
    bytes_t tail;

    bmp_fixture(int32_t width, int32_t height, uint16_t bits_per_pixel, bytes_t after_headers)
        : tail(std::move(after_headers))
    {
        // Stored low byte first, this gives the letters BM that open a BMP file.
        file.type = 0x4D42;
        file.file_size = HEADERS_SIZE + uint32_t(tail.size());
        // Right only when the pixels follow the headers directly. Tests with a palette or a
        // deliberately wrong offset change it after construction.
        file.pixel_offset = HEADERS_SIZE;
        info.header_size = 40;
        info.width = width;
        info.height = height;
        info.planes = 1;
        info.bits_per_pixel = bits_per_pixel;
    }

    // Serves both directions: bytes() writes through it, and a reading stream fills the same
    // fields. The tail stores no length of its own, so it must already have its final size before
    // a read.
    void parse(mm_binary& stream)
    {
        file.parse(stream);
        info.parse(stream);
        stream.parse_buffer_fixed_size(tail.data(), tail.size());
    }

    bytes_t bytes()
    {
        mm_byte_buffer out;
        EXPECT_TRUE(mm_binary_write(*this, out));
        return bytes_t(out.data(), out.data() + out.size());
    }
};

struct load_result {
    bool loaded;
    std::string printed;
};

// Writes bytes as data/rom/a.bmp and loads it from the content root.
load_result load(mm_content_folder& content, const bytes_t& bytes, mm_image& image)
{
    mm_temp_folder::write("data/rom/a.bmp", bytes.data(), bytes.size());
    testing::internal::CaptureStdout();
    bool loaded = image.load_bmp(content.files, mm_file_system::ROOT_CONTENT, mm_string("a.bmp"));
    return {loaded, testing::internal::GetCapturedStdout()};
}

bytes_t pixels_of(const mm_image& image)
{
    return bytes_t(image.pixels.data(), image.pixels.data() + image.pixels.size());
}

} // namespace

TEST(mm_image, supported_depths_decode_bottom_up_rows_with_their_padding)
{
    struct decode_case {
        const char* what;
        bmp_fixture fixture;
        uint32_t pixel_offset;
        mm_image::kind_t kind;
        uint32_t stride;
        bytes_t pixels;
    };
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and give a
    // stride of 12, and 3 pixels of 8 bits give 4. Rows stay in file order and the padding is
    // kept, so the expected pixels include the filler bytes. In the palette case the pixels start
    // 8 bytes after the headers.
    decode_case cases[] = {
        {"24 bits, 3 wide: BGR becomes RGB, padding untouched",
         {3, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xE1, 0xE2, 0xE3, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xE4, 0xE5, 0xE6}},
         HEADERS_SIZE,
         mm_image::KIND_RGB8,
         12,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 0xE1, 0xE2, 0xE3, 13, 12, 11, 16, 15, 14, 19, 18, 17, 0xE4, 0xE5, 0xE6}},
        {"32 bits: BGRA becomes RGBA", {1, 1, 32, {10, 20, 30, 40}}, HEADERS_SIZE, mm_image::KIND_RGBA8, 4,
         {30, 20, 10, 40}},
        {"8 bits: the index bytes stay, the palette before them is skipped",
         {3, 1, 8, {0xAA, 0xAA, 0xAA, 0, 0xBB, 0xBB, 0xBB, 0, 1, 2, 3, 0xEE}},
         HEADERS_SIZE + 8,
         mm_image::KIND_R8,
         4,
         {1, 2, 3, 0xEE}},
        {"16 bits: no pixels", {2, 2, 16, {1, 2, 3, 4, 5, 6, 7, 8}}, HEADERS_SIZE, mm_image::KIND_NONE, 4, {}},
    };
    mm_content_folder content;
    for (decode_case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fixture.file.pixel_offset = c.pixel_offset;
        bytes_t bytes = c.fixture.bytes();
        mm_image image;
        load_result result = load(content, bytes, image);
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ("", result.printed);
        EXPECT_EQ(c.kind, image.kind);
        EXPECT_EQ(uint16_t(c.fixture.info.width), image.width);
        EXPECT_EQ(uint16_t(c.fixture.info.height), image.height);
        EXPECT_EQ(c.stride, image.stride);
        EXPECT_EQ(c.pixels, pixels_of(image));

        // The headers read back and write the same bytes.
        mm_byte_buffer file;
        file.allocate(uint32_t(bytes.size()));
        memcpy(file.data(), bytes.data(), bytes.size());
        mm_binary in(file, false);
        // The zero sizes and depth must be replaced by the read. The tail is passed in only to
        // give it the right length.
        bmp_fixture again(0, 0, 0, bytes_t(bytes.begin() + HEADERS_SIZE, bytes.end()));
        again.parse(in);
        EXPECT_EQ(bytes, again.bytes());
    }
}

TEST(mm_image, the_largest_sizes_load_with_a_stride_wider_than_16_bits)
{
    mm_content_folder content;
    bytes_t row(16384 * 4, 0);
    // Blue is the first of the four bytes in the file and the third in memory, hence the + 2 in
    // the check below. As the last pixel of the row, it also shows that the whole width was
    // converted.
    row[16383 * 4] = 7; // the last pixel's blue
    mm_image image;
    bmp_fixture wide(16384, 1, 32, row);
    load_result result = load(content, wide.bytes(), image);
    ASSERT_TRUE(result.loaded);
    // 16384 * 4 = 65536 is one more than 16 bits can hold and would become 0 there.
    EXPECT_EQ(65536u, image.stride);
    ASSERT_EQ(65536u, image.pixels.size());
    EXPECT_EQ(7, image.pixels.data()[16383 * 4 + 2]);

    // One pixel of 8 bits pads to 4 bytes, so 16384 rows need 65536 bytes. The same image object
    // is used again, so this load also has to replace the wide picture.
    bmp_fixture tall(1, 16384, 8, bytes_t(16384 * 4, 9));
    result = load(content, tall.bytes(), image);
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(16384u, image.height);
    EXPECT_EQ(16384u * 4, image.pixels.size());
}

TEST(mm_image, bad_sizes_and_cut_headers_are_refused_with_a_line)
{
    struct refused_case {
        const char* what;
        bytes_t bytes;
        const char* printed;
        uint16_t width, height; // as kept from the header
        uint32_t stride;
    };
    // Two pixels of 8 bits pad to 4 bytes, so two rows use exactly the 8 bytes given.
    const bytes_t whole = bmp_fixture(2, 2, 8, bytes_t(8, 1)).bytes();
    // Width and height keep only the low 16 bits of the header's value, and the stride follows
    // from that: a width of -2 is kept as 65534, which pads to 65536. The size check has to use
    // the full value, since a height of 65537 would otherwise pass as 1. The cut at 29 bytes falls
    // between the two bytes of the bit depth, which start at 28. Cut headers leave all three
    // fields at 0.
    const refused_case cases[] = {
        {"zero width", bmp_fixture(0, 2, 24, {}).bytes(), "mm_image : a.bmp has an unusable size 0 x 2\n", 0, 2, 0},
        {"zero height", bmp_fixture(2, 0, 24, {}).bytes(), "mm_image : a.bmp has an unusable size 2 x 0\n", 2, 0, 8},
        {"negative height (top-down rows)", bmp_fixture(2, -2, 8, bytes_t(8, 1)).bytes(),
         "mm_image : a.bmp has an unusable size 2 x -2\n", 2, 65534, 4},
        {"negative width", bmp_fixture(-2, 2, 8, bytes_t(8, 1)).bytes(),
         "mm_image : a.bmp has an unusable size -2 x 2\n", 65534, 2, 65536},
        {"huge width", bmp_fixture(16385, 1, 8, bytes_t(16388, 1)).bytes(),
         "mm_image : a.bmp has an unusable size 16385 x 1\n", 16385, 1, 16388},
        {"huge height whose low 16 bits are 1", bmp_fixture(1, 65537, 8, bytes_t(4, 1)).bytes(),
         "mm_image : a.bmp has an unusable size 1 x 65537\n", 1, 1, 4},
        {"headers cut inside the bit depth", bytes_t(whole.begin(), whole.begin() + 29),
         "mm_image : a.bmp is corrupt\n", 0, 0, 0},
        {"headers cut one byte short", bytes_t(whole.begin(), whole.begin() + HEADERS_SIZE - 1),
         "mm_image : a.bmp is corrupt\n", 0, 0, 0},
        {"empty file", {}, "mm_image : a.bmp is corrupt\n", 0, 0, 0},
    };
    mm_content_folder content;
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_image image;
        load_result result = load(content, bytes_t(whole), image); // a good image first
        ASSERT_TRUE(result.loaded);
        result = load(content, c.bytes, image);
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(c.printed, result.printed);
        // The pixels of the good image must be gone after the refusal, even though the header's
        // size fields are kept.
        EXPECT_EQ(mm_image::KIND_NONE, image.kind);
        EXPECT_EQ(0u, image.pixels.size());
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        EXPECT_EQ(c.stride, image.stride);
    }
}

TEST(mm_image, missing_pixel_bytes_come_out_zero)
{
    struct short_case {
        const char* what;
        uint32_t pixel_offset;
        bytes_t tail;
        bytes_t pixels;
        const char* printed;
    };
    // Each picture is 3 x 2 at 8 bits, so two rows of 4 bytes need 8. The offset 0xFFFFFFFF is
    // there for the arithmetic: adding 8 to it in 32 bits wraps to 7, which would look like a
    // place inside the file.
    const short_case cases[] = {
        {"offset past the end", 1000, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0},
         "mm_image : a.bmp holds 0 of 8 pixel bytes, the rest is black\n"},
        {"offset at the very end", HEADERS_SIZE + 8, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0},
         "mm_image : a.bmp holds 0 of 8 pixel bytes, the rest is black\n"},
        {"offset far past the end", 0xFFFFFFFFu, {}, {0, 0, 0, 0, 0, 0, 0, 0},
         "mm_image : a.bmp holds 0 of 8 pixel bytes, the rest is black\n"},
        {"short rows", HEADERS_SIZE, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0, 0, 0},
         "mm_image : a.bmp holds 5 of 8 pixel bytes, the rest is black\n"},
    };
    mm_content_folder content;
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.what);
        bmp_fixture fixture(3, 2, 8, c.tail);
        fixture.file.pixel_offset = c.pixel_offset;
        mm_image image;
        load_result result = load(content, fixture.bytes(), image);
        // Missing pixels do not refuse the file. Only the printed line tells it from a complete
        // one.
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(c.printed, result.printed);
        EXPECT_EQ(mm_image::KIND_R8, image.kind);
        EXPECT_EQ(c.pixels, pixels_of(image));
    }
}

// The file that cannot be opened stays silent, while one that opens but is empty gets the corrupt
// line.
TEST(mm_image, a_missing_file_is_refused_quietly)
{
    mm_content_folder content;
    mm_image image;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(image.load_bmp(content.files, mm_file_system::ROOT_CONTENT, mm_string("missing.bmp")));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}
