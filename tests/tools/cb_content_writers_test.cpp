// The shared BMP and WAV writers, read back by the engine's BMP reader and
// the sound engine's WAV reader.
#include "tools/content_writers/cb_bmp_writer.h"
#include "tools/content_writers/cb_wav_writer.h"

#include "sound/decoders/CAudioStreamWAV.h"
#include "sound/interfaces/IFileReader.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_image.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the shared writers by feeding what they make to the readers that must accept it. Images
// go through a file in a temporary content folder and come back through mm_image, while sounds
// stay in memory behind a sound engine reader. Inputs that the encoders must refuse are tried as
// well, and a refusal has to leave the output buffer empty.
struct bmp_case {
    int32_t width, height;
    uint16_t bits;
    mm_image::kind_t kind;
};

// The values run 3, 10, 17 and so on, and repeat after 256 bytes because 7 is odd. Neighbouring
// bytes differ, so swapped channels or shifted rows show in a byte comparison.
void fill_counting(mm_byte_buffer& pixels, uint32_t size)
{
    pixels.allocate(size);
    for (uint32_t i = 0; i < size; ++i)
        pixels.data()[i] = uint8_t(i * 7 + 3);
}

} // namespace

TEST(cb_bmp_writer, images_read_back_pixel_for_pixel_with_their_row_padding)
{
    // Widths 3 and 5 need padding at 24 bits; the padding bytes are written as 0.
    const bmp_case cases[] = {
        {3, 2, 24, mm_image::KIND_RGB8},
        {5, 3, 24, mm_image::KIND_RGB8},
        {4, 4, 24, mm_image::KIND_RGB8},
        {3, 2, 32, mm_image::KIND_RGBA8},
    };
    mm_content_folder content;
    mm_file_system files;
    for (const bmp_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bits);
        // BMP rows are padded to four bytes: 3 pixels at 24 bits use 9 bytes of a row of 12, and 5
        // pixels use 15 of 16.
        const uint32_t row = cb_bmp_row_size(c.width, c.bits);
        mm_byte_buffer pixels;
        fill_counting(pixels, row * uint32_t(c.height));
        const uint32_t used = uint32_t(c.width) * c.bits / 8u;
        // The counting pattern also filled the padding. It is cleared here because the comparison
        // below covers whole rows.
        for (int32_t y = 0; y < c.height; ++y)
            for (uint32_t i = used; i < row; ++i)
                pixels.data()[uint32_t(y) * row + i] = 0;
        ASSERT_TRUE(cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string("textures/a/b.bmp"), c.width,
                                 c.height, c.bits, pixels));
        mm_image image;
        ASSERT_TRUE(image.load_bmp(files, mm_file_system::ROOT_CONTENT, mm_string("textures/a/b.bmp")));
        EXPECT_EQ(c.kind, image.kind);
        EXPECT_EQ(uint16_t(c.width), image.width);
        EXPECT_EQ(uint16_t(c.height), image.height);
        ASSERT_EQ(pixels.size(), image.pixels.size());
        EXPECT_EQ(0, memcmp(pixels.data(), image.pixels.data(), pixels.size()));
    }
}

TEST(cb_bmp_writer, refuses_depths_sizes_and_buffers_the_reader_would_not_take)
{
    // Apart from the two cases about the buffer, its size fits the stated picture, so the refusal
    // comes from the depth or the size. "One row short" gives 8 bytes where two rows of 8 are
    // needed.
    const struct {
        const char* what;
        int32_t width, height;
        uint16_t bits;
        uint32_t buffer_size;
    } cases[] = {
        {"16 bits", 2, 2, 16, 8},
        {"8 bits", 4, 1, 8, 4},
        {"no width", 0, 2, 24, 0},
        {"negative height", 2, -2, 24, 16},
        {"too wide", 16385, 1, 32, 16385 * 4},
        {"buffer one row short", 2, 2, 24, 8},
        {"buffer without padding", 3, 1, 24, 9},
    };
    for (const auto& c : cases) {
        mm_byte_buffer pixels;
        fill_counting(pixels, c.buffer_size);
        mm_byte_buffer out;
        EXPECT_FALSE(cb_bmp_encode(c.width, c.height, c.bits, pixels, out)) << c.what;
        EXPECT_EQ(0u, out.size()) << c.what;
    }
}

TEST(cb_wav_writer, sounds_read_back_as_mono_sixteen_bit_at_the_content_rate)
{
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321};
    mm_byte_buffer bytes;
    ASSERT_TRUE(cb_wav_encode(samples.data(), uint32_t(samples.size()), bytes));
    snd_log_capture log;
    const byte_vector file(bytes.data(), bytes.data() + bytes.size()); // the reader reads it in place
    snd::IFileReader* reader = memory_reader(file);
    snd::CAudioStreamWAV* stream = new snd::CAudioStreamWAV(reader);
    // The stream goes on reading after this, through a reference of its own.
    reader->drop();
    ASSERT_TRUE(stream->isOpen());
    const snd::AudioStreamFormat format = stream->getFormat();
    EXPECT_EQ(1, format.channelCount);
    EXPECT_EQ(int(samples.size()), format.frameCount);
    EXPECT_EQ(int(CB_WAV_RATE), format.sampleRate);
    // Room for four samples more than the sound has, so readFrames must stop at the end and return
    // 7, not 11.
    std::vector<int16_t> read(samples.size() + 4);
    EXPECT_EQ(int(samples.size()), stream->readFrames(read.data(), int(read.size())));
    read.resize(samples.size());
    EXPECT_EQ(samples, read);
    stream->drop();
    EXPECT_EQ("", log.take());

    // The buffer still holds the first encoding, so size 0 afterwards proves that a refusal clears
    // old content.
    EXPECT_FALSE(cb_wav_encode(samples.data(), 0, bytes));
    EXPECT_EQ(0u, bytes.size());
}
