/*
 * Wraps a run of 16-bit mono samples in a RIFF/WAVE header, in memory or on through the file
 * system. The encoder checks the count, then mm_binary_write takes a wav_file that derives each
 * size field from that count. The samples are borrowed, not copied, so they must stay valid until
 * the call returns.
 */
#include "tools/content_writers/cb_wav_writer.h"

#include "engine/files/mm_binary.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>

namespace {

const uint16_t PCM = 1;
const uint16_t CHANNELS = 1;
const uint16_t BITS = 16;
const uint32_t FORMAT_CHUNK_SIZE = 16;
// "WAVE", the "fmt " chunk with its header, the "data" chunk header.
const uint32_t RIFF_OVERHEAD = 4 + 8 + FORMAT_CHUNK_SIZE + 8;

struct wav_file {
    const int16_t* samples;
    uint32_t count;

    // Each size leaves out its own chunk's tag and size field. For 22050 samples, data_size is
    // 44100, riff_size is 36 more at 44136, and the whole file is 44144 bytes.
    void parse(mm_binary& stream)
    {
        uint32_t data_size = count * 2u;
        uint32_t riff_size = RIFF_OVERHEAD + data_size;
        uint32_t format_size = FORMAT_CHUNK_SIZE;
        uint16_t format = PCM, channels = CHANNELS, bits = BITS;
        uint32_t rate = CB_WAV_RATE;
        uint32_t byte_rate = CB_WAV_RATE * CHANNELS * BITS / 8u;
        uint16_t block_align = CHANNELS * BITS / 8u;
        tag(stream, "RIFF");
        stream.parse_value(riff_size);
        tag(stream, "WAVE");
        tag(stream, "fmt ");
        stream.parse_value(format_size);
        stream.parse_value(format);
        stream.parse_value(channels);
        stream.parse_value(rate);
        stream.parse_value(byte_rate);
        stream.parse_value(block_align);
        stream.parse_value(bits);
        tag(stream, "data");
        stream.parse_value(data_size);
        // Samples are little-endian, as the stream copies them.
        stream.parse_buffer_fixed_size(const_cast<int16_t*>(samples), uint64_t(count) * 2u);
    }

    // Puts out exactly four characters, without the literal's closing zero, which would shift
    // every later field.
    static void tag(mm_binary& stream, const char* four)
    {
        char bytes[4] = {four[0], four[1], four[2], four[3]};
        stream.parse_buffer_fixed_size(bytes, 4);
    }
};

} // namespace

bool cb_wav_encode(const int16_t* samples, uint32_t count, mm_byte_buffer& out)
{
    out.allocate(0);
    // The 8 is the RIFF tag and its size field, so even the whole file's length fits in 32 bits.
    // The largest count accepted is 2147483625.
    if (!count || count > (UINT32_MAX - RIFF_OVERHEAD - 8u) / 2u)
        return false;
    wav_file file = {samples, count};
    return mm_binary_write(file, out);
}

bool cb_wav_write(mm_file_system& files, uint8_t root, const mm_string& path, const int16_t* samples,
                  uint32_t count)
{
    mm_byte_buffer bytes;
    if (!cb_wav_encode(samples, count, bytes)) {
        printf("cb_wav_writer: cannot encode %s (%u samples)\n", path.data(), count);
        return false;
    }
    // The folders must exist before the file is written; encoding has already succeeded by now.
    files.create_directories(root, path);
    if (!files.write(root, path, bytes)) {
        printf("cb_wav_writer: cannot write %s\n", path.data());
        return false;
    }
    return true;
}
