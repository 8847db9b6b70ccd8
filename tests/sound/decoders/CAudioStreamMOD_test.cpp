/*
 * Checks that tracker modules decode to 16-bit stereo of the announced length, restart from the
 * beginning and are refused when the data is unusable. The helpers build small files in memory,
 * and render_to_end pulls blocks from the stream until it stops or a limit is reached, so an
 * endless stream fails an expectation instead of hanging the test. One test also hands a wave
 * straight to DUMB, to show what the signature check has to keep out. Readers, loaders and streams
 * are counted references that each test drops.
 */
#include "sound/decoders/CAudioStreamLoaderMOD.h"
#include "sound/decoders/CAudioStreamMOD.h"
#include "sound/interfaces/IFileReader.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <dumb.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using snd::CAudioStreamMOD;

namespace {

// Frames rendered until the stream ends, at most limit; the first block kept.
int render_to_end(snd::IAudioStream* stream, int limit, std::vector<int16_t>* first_block = nullptr,
                  bool* heard = nullptr)
{
    const int block_frames = 4096;
    std::vector<int16_t> block(block_frames * 2);
    int total = 0;
    // The limit is checked between blocks, so a stream that never ends returns at least limit.
    // Callers detect that by expecting less.
    while (total < limit) {
        int frames = stream->readFrames(block.data(), block_frames);
        if (frames <= 0)
            break;
        // Kept from the first read only, and shorter than a full block if the stream delivers
        // fewer frames.
        if (first_block && total == 0)
            first_block->assign(block.begin(), block.begin() + frames * 2);
        // A null heard skips the scan. The flag is only ever raised, so the caller must set it to
        // false beforehand.
        for (int i = 0; heard && i < frames * 2; ++i)
            *heard = *heard || block[size_t(i)] != 0;
        total += frames;
    }
    return total;
}

// 8-bit mono sound data that DUMB's lenient reader takes for a 15-sample
// module: its song-length byte and order list fall on small data bytes.
byte_vector wave_that_reads_as_a_module()
{
    byte_vector fields = wav_format_fields(3, 1, 22050, 8);
    // In the 15-sample layout the song length is at byte 470, after a 20-byte title and 15 entries
    // of 30 bytes. That falls inside the data chunk, so the length and the orders all read as 1.
    return wav_file({wav_chunk("fmt ", fields), wav_chunk("data", byte_vector(70000, 1))});
}

// A Scream Tracker 3 module with no instruments and one pattern of 64 empty
// rows at speed 3 and tempo 125: 3.84 seconds of silence.
byte_vector s3m_file()
{
    // The fixed fields, two orders and one pattern pointer end at 0x64. The rest pads the header
    // to a multiple of 16, because the pointer to the pattern counts in such units.
    byte_vector out(0x70, 0);
    // Stores the low byte first, so 0x1320 becomes 0x20, 0x13.
    auto put_u16 = [&](size_t at, unsigned value) {
        out[at] = value & 0xFF;
        out[at + 1] = (value >> 8) & 0xFF;
    };
    memcpy(out.data(), "test module", 11);
    out[0x1C] = 0x1A;
    out[0x1D] = 16; // module type
    put_u16(0x20, 2); // orders
    put_u16(0x24, 1); // patterns
    put_u16(0x28, 0x1320);
    put_u16(0x2A, 2); // unsigned samples
    memcpy(out.data() + 0x2C, "SCRM", 4);
    out[0x30] = 64; // global volume
    out[0x31] = 3; // speed
    out[0x32] = 125; // tempo
    out[0x33] = 0xB0; // stereo, master volume 48
    // Four channels are in use and 255 switches off the other 28. The table ends at 0x5F, just
    // before the order list.
    for (int channel = 0; channel < 32; ++channel)
        out[0x40 + size_t(channel)] = channel < 4 ? static_cast<unsigned char>(channel) : 255;
    out[0x60] = 0; // order list: pattern 0, end
    out[0x61] = 255;
    // The pointer follows the two orders directly, so it would move if their number changed.
    put_u16(0x62, 0x70 / 16); // where pattern 0 lies, in 16-byte units
    byte_vector pattern(66, 0); // its size, then 64 rows that each end at once
    // The size counts its own two bytes: 2 + 64 = 66.
    pattern[0] = 66;
    return out + pattern;
}

} // namespace

TEST(CAudioStreamMOD, a_module_renders_to_its_end_and_restarts_from_frame_zero)
{
    const byte_vector module = mod_file();
    snd::IFileReader* reader = memory_reader(module, "tune.mod");
    CAudioStreamMOD* stream = new CAudioStreamMOD(reader);
    // Dropped before any rendering, so the stream must manage without the test's reference.
    reader->drop();
    ASSERT_TRUE(stream->isOpen());
    snd::AudioStreamFormat format = stream->getFormat();
    EXPECT_EQ(2, format.channelCount);
    EXPECT_EQ(44100, format.sampleRate);
    EXPECT_EQ(1, format.sampleFormat);
    EXPECT_FALSE(stream->canSeek());
    // 16 rows of 3 ticks at tempo 125: 0.96 s.
    EXPECT_NEAR(42336, format.frameCount, 50);

    // At tempo 125 a tick lasts 2.5 / 125 = 0.02 s, so 16 x 3 ticks take 0.96 s, or 42336 frames
    // at 44100 Hz.
    std::vector<int16_t> first;
    bool heard = false;
    // Ten seconds is far beyond the length of the tune, so a module that loops for ever would miss
    // the expected count.
    int rendered = render_to_end(stream, 10 * 44100, &first, &heard);
    EXPECT_TRUE(heard);
    EXPECT_NEAR(format.frameCount, rendered, 50);
    int16_t more[64];
    EXPECT_EQ(0, stream->readFrames(more, 32));

    // Only a return to the start is possible. The refused call must also leave the stream at its
    // end, so the next read still gives nothing.
    EXPECT_FALSE(stream->setPosition(1000));
    EXPECT_EQ(0, stream->readFrames(more, 32));
    // A negative position counts as the start. Matching length and first block show that nothing
    // from the earlier run is left over.
    for (int start : {0, -1}) {
        ASSERT_TRUE(stream->setPosition(start));
        std::vector<int16_t> again;
        EXPECT_EQ(rendered, render_to_end(stream, 10 * 44100, &again));
        EXPECT_EQ(first, again);
    }
    EXPECT_EQ(0, stream->readFrames(more, 0));
    stream->drop();
}

TEST(CAudioStreamMOD, a_module_of_another_format_is_read_from_its_first_byte_after_the_mod_reader)
{
    // The MOD and XM readers refuse it first; each later reader must start
    // at byte 0 again.
    const byte_vector module = s3m_file();
    snd::IFileReader* reader = memory_reader(module, "tune.s3m");
    snd::CAudioStreamLoaderMOD* loader = new snd::CAudioStreamLoaderMOD(nullptr);
    snd::IAudioStream* stream = loader->createAudioStream(reader);
    reader->drop();
    // The stream has to keep working after its loader is gone.
    loader->drop();
    ASSERT_NE(nullptr, stream);
    // 192 ticks of 0.02 s are 3.84 s, times 44100.
    const int expected_frames = 169344; // 64 rows of 3 ticks at tempo 125
    EXPECT_NEAR(expected_frames, stream->getFormat().frameCount, 50);
    EXPECT_NEAR(expected_frames, render_to_end(stream, 10 * 44100), 50);
    stream->drop();
}

TEST(CAudioStreamMOD, data_without_a_module_signature_never_reaches_the_library)
{
    const byte_vector wave = wave_that_reads_as_a_module();
    // Why the signature test exists: the library itself accepts this wave.
    DUMBFILE* file = dumbfile_open_memory(reinterpret_cast<const char*>(wave.data()), long(wave.size()));
    DUH* accepted = dumb_read_mod_quick(file);
    dumbfile_close(file);
    // Not an assertion that stops the test, so the refusals below are checked even if DUMB should
    // turn the wave down. The result is therefore tested before it is unloaded.
    EXPECT_NE(nullptr, accepted);
    if (accepted)
        unload_duh(accepted);

    const byte_vector module = mod_file();
    byte_vector noise(5000);
    // A fixed seed gives the same noise on every run with the same C library.
    srand(7);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(rand());
    struct refusal_case {
        const char* what;
        byte_vector file;
    };
    // The cut module has 1000 bytes, while its signature would start at byte 1080.
    const refusal_case cases[] = {
        {"wave read as a 15-sample module", wave},
        {"noise", noise},
        {"empty", {}},
        {"module cut before its signature", byte_vector(module.begin(), module.begin() + 1000)},
    };
    snd::CAudioStreamLoaderMOD* loader = new snd::CAudioStreamLoaderMOD(nullptr);
    snd_log_capture log;
    for (const refusal_case& c : cases) {
        snd::IFileReader* reader = memory_reader(c.file, "broken.mod");
        EXPECT_EQ(nullptr, loader->createAudioStream(reader)) << c.what;
        // A refused file must leave only the test's own reference on the reader.
        EXPECT_EQ(1, reader->getReferenceCount()) << c.what;
        reader->drop();
    }
    // Refusing data that is not a module is expected to log nothing.
    EXPECT_EQ("", log.take());
    loader->drop();
}

TEST(CAudioStreamMOD, damaged_modules_are_refused_or_played_to_an_end)
{
    const byte_vector good = mod_file();
    // Overwrites bytes in a copy of the good module. The indexes are not checked, so offset plus
    // length must stay inside the file.
    auto damaged = [&](size_t offset, std::vector<unsigned char> bytes) {
        byte_vector out = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            out[offset + i] = bytes[i];
        return out;
    };
    struct damage_case {
        const char* what;
        byte_vector file;
        // When false, both outcomes are allowed, but a module that opens must still come to an
        // end.
        bool must_refuse;
    };
    // The offsets follow the 31-sample layout: the first sample's length is at 42, its loop at 46,
    // the song length at 950 and the orders from 952. The header ends at 1084, so the file cut at
    // 1500 keeps 416 bytes of what follows it.
    const damage_case cases[] = {
        {"header only", byte_vector(good.begin(), good.begin() + 1084), true},
        {"pattern cut short", byte_vector(good.begin(), good.begin() + 1500), true},
        {"orders name 128 patterns", damaged(952, std::vector<unsigned char>(128, 127)), true},
        {"song length 0", damaged(950, {0}), true},
        {"song length 255", damaged(950, {255}), true},
        {"sample longer than the file", damaged(42, {0xFF, 0xFF}), true},
        {"loop beyond the sample", damaged(46, {0x7F, 0xFF, 0x7F, 0xFF}), false},
        {"sample data missing", byte_vector(good.begin(), good.end() - 100), true},
        {"xm signature on module data", damaged(0, {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd', 'u',
                                                   'l', 'e', ':', ' '}),
         false},
        {"it signature, nothing behind", byte_vector{'I', 'M', 'P', 'M', 0, 0, 0, 0}, true},
        {"s3m signature, nothing behind", [] {
             byte_vector out(48, 0);
             memcpy(out.data() + 44, "SCRM", 4);
             return out;
         }(),
         true},
    };
    for (const damage_case& c : cases) {
        snd::IFileReader* reader = memory_reader(c.file, "damaged.mod");
        CAudioStreamMOD* stream = new CAudioStreamMOD(reader);
        reader->drop();
        if (stream->isOpen()) {
            EXPECT_LT(render_to_end(stream, 30 * 44100), 30 * 44100) << c.what;
        } else {
            // The null destination shows that a stream which failed to open returns 0 before it
            // writes anything.
            EXPECT_EQ(0, stream->readFrames(nullptr, 16)) << c.what;
        }
        if (c.must_refuse) {
            EXPECT_FALSE(stream->isOpen()) << c.what;
        }
        stream->drop();
    }
}

TEST(CAudioStreamMOD, module_signatures_are_recognised_where_each_format_keeps_them)
{
    struct signature_case {
        size_t offset;
        const char* tag;
        bool known;
    };
    // A tag counts only at its own offset, so SCRM is known at 44 but not at 40. The channel tags
    // need digits, which is why 6CHN passes and XCHN does not.
    const signature_case cases[] = {
        {1080, "M.K.", true}, {1080, "M!K!", true}, {1080, "FLT8", true}, {1080, "6CHN", true},
        {1080, "16CH", true}, {1080, "TDZ4", true}, {1080, "OCTA", true}, {1080, "XCHN", false},
        {1080, "M.K ", false}, {0, "IMPM", true},  {44, "SCRM", true},    {0, "Extended Module: ", true},
        {0, "Extended Module-", false}, {0, "RIFF", false}, {40, "SCRM", false},
    };
    for (const signature_case& c : cases) {
        byte_vector head(1084, 0);
        // Copies the tag without its terminating zero, which for a tag at 1080 would land one byte
        // past the 1084-byte buffer.
        memcpy(head.data() + c.offset, c.tag, strlen(c.tag));
        EXPECT_EQ(c.known, snd::hasModuleSignature(head.data(), int(head.size()))) << c.tag << " at " << c.offset;
    }
    const byte_vector module = mod_file();
    // The tag fills bytes 1080 to 1083, so with 1083 bytes its last character is missing and 1084
    // is the smallest size that works.
    EXPECT_FALSE(snd::hasModuleSignature(module.data(), 1083));
    EXPECT_TRUE(snd::hasModuleSignature(module.data(), 1084));
}
