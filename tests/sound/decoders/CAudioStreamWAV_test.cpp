/*
 * Builds WAV files chunk by chunk and checks how CAudioStreamWAV finds the format and data chunks,
 * keeps reads inside the data, narrows 24-bit samples and seeks. Well-formed files are opened
 * directly on a memory reader. Broken ones go through the loader, once from memory and once from
 * disk, and the exact log text is compared. The last test covers how the WAV, OGG and MOD loaders
 * match file names and hold the shared file system.
 */
#include "sound/decoders/CAudioStreamLoaderMOD.h"
#include "sound/decoders/CAudioStreamLoaderOGG.h"
#include "sound/decoders/CAudioStreamLoaderWAV.h"
#include "sound/decoders/CAudioStreamWAV.h"
#include "sound/files/CFileSystem.h"
#include "sound/interfaces/IFileReader.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using snd::AudioStreamFormat;
using snd::CAudioStreamWAV;

namespace {

// Closes the log of every refusal caused by the format. Where a format value has a message of its
// own, that line comes before this one.
const char GENERAL[] = "Wave file has unknown or not supported format.\n";

// Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on. As 7 is odd, no value repeats within 256
// bytes, so a read from a wrong offset shows up in a comparison.
byte_vector counting_bytes(int count)
{
    byte_vector out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>(i * 7 + 1));
    return out;
}

// Format tag 1 is PCM. Cases that need another tag or extension bytes call wav_format_fields
// themselves.
byte_vector fmt_chunk(int channels, int rate, int bits)
{
    return wav_chunk("fmt ", wav_format_fields(1, channels, rate, bits));
}

} // namespace

TEST(CAudioStreamWAV, opens_every_supported_layout_and_chunk_order)
{
    // 120 divides evenly by every frame size used below (1, 2, 3, 4 and 6 bytes), so the expected
    // counts are exact: 24-bit stereo gives 120 / 6 = 20 frames.
    const byte_vector samples = counting_bytes(120);
    struct open_case {
        const char* what;
        byte_vector file;
        // In order: channels, frames, rate, sample format. The sample format is 0 for 8-bit and 1
        // for 16-bit data, and also 1 for 24-bit data because that is delivered as 16-bit.
        AudioStreamFormat expected;
    };
    // With data before fmt, the size of a frame is not yet known when the samples are met, so the
    // count has to be worked out after both chunks are found. The 3-byte LIST chunk is followed
    // directly by the next chunk, so the walk must advance by the exact size and not round up to
    // an even one. Eleven bytes of 16-bit stereo make 2 frames, and the 3 bytes left over are not
    // counted.
    const open_case cases[] = {
        {"8-bit mono", wav_pcm_file(1, 22050, 8, samples), {1, 120, 22050, 0}},
        {"8-bit stereo", wav_pcm_file(2, 8000, 8, samples), {2, 60, 8000, 0}},
        {"16-bit mono", wav_pcm_file(1, 11025, 16, samples), {1, 60, 11025, 1}},
        {"16-bit stereo", wav_pcm_file(2, 44100, 16, samples), {2, 30, 44100, 1}},
        {"24-bit stereo", wav_pcm_file(2, 48000, 24, samples), {2, 20, 48000, 1}},
        {"24-bit mono", wav_pcm_file(1, 96000, 24, samples), {1, 40, 96000, 1}},
        {"LIST before fmt, fact before data",
         wav_file({wav_chunk("LIST", counting_bytes(10)), fmt_chunk(2, 44100, 16), wav_chunk("fact", {1, 0, 0, 0}),
                   wav_chunk("data", samples)}),
         {2, 30, 44100, 1}},
        {"data before fmt", wav_file({wav_chunk("data", samples), fmt_chunk(1, 22050, 16)}), {1, 60, 22050, 1}},
        {"fmt with extension bytes",
         wav_file({wav_chunk("fmt ", wav_format_fields(1, 2, 32000, 16, 6)), wav_chunk("data", samples)}),
         {2, 30, 32000, 1}},
        {"odd-sized chunk, no pad byte",
         wav_file({wav_chunk("LIST", counting_bytes(3)), fmt_chunk(1, 8000, 8), wav_chunk("data", samples)}),
         {1, 120, 8000, 0}},
        {"data size not a whole frame", wav_pcm_file(2, 44100, 16, counting_bytes(11)), {2, 2, 44100, 1}},
    };
    snd_log_capture log;
    for (const open_case& c : cases) {
        snd::IFileReader* reader = memory_reader(c.file);
        CAudioStreamWAV* stream = new CAudioStreamWAV(reader);
        reader->drop();
        // The log is taken only if the assertion fails, so on success it stays whole for the check
        // after the loop.
        ASSERT_TRUE(stream->isOpen()) << c.what << ": " << log.take();
        AudioStreamFormat format = stream->getFormat();
        EXPECT_EQ(c.expected.channelCount, format.channelCount) << c.what;
        EXPECT_EQ(c.expected.frameCount, format.frameCount) << c.what;
        EXPECT_EQ(c.expected.sampleRate, format.sampleRate) << c.what;
        EXPECT_EQ(c.expected.sampleFormat, format.sampleFormat) << c.what;
        EXPECT_TRUE(stream->canSeek());
        stream->drop();
    }
    EXPECT_EQ("", log.take());
}

TEST(CAudioStreamWAV, reading_stops_at_the_end_of_the_data_chunk)
{
    const byte_vector samples = counting_bytes(40); // 10 frames of 16-bit stereo
    // The LIST chunk lies right behind the samples. A read bounded by the end of the file instead
    // of the data chunk would return its bytes as further frames.
    const byte_vector file =
        wav_file({fmt_chunk(2, 44100, 16), wav_chunk("data", samples), wav_chunk("LIST", counting_bytes(64))});
    snd::IFileReader* reader = memory_reader(file);
    CAudioStreamWAV* stream = new CAudioStreamWAV(reader);
    ASSERT_TRUE(stream->isOpen());

    unsigned char out[256] = {};
    // Requests for zero or fewer frames return 0 and leave the place alone: the next read still
    // starts at the first sample.
    EXPECT_EQ(0, stream->readFrames(out, 0));
    EXPECT_EQ(0, stream->readFrames(out, -3));
    EXPECT_EQ(3, stream->readFrames(out, 3));
    EXPECT_EQ(0, memcmp(out, samples.data(), 12));
    // 3 of the 10 frames are gone, so 7 come back although 50 were asked for. They start at byte 3
    // * 4 = 12 and fill 28 bytes.
    EXPECT_EQ(7, stream->readFrames(out, 50));
    EXPECT_EQ(0, memcmp(out, samples.data() + 12, 28));
    EXPECT_EQ(0, stream->readFrames(out, 50));

    // Frame 8 starts at byte 32, with 2 frames left behind it.
    EXPECT_TRUE(stream->setPosition(8));
    EXPECT_EQ(2, stream->readFrames(out, 50));
    EXPECT_EQ(0, memcmp(out, samples.data() + 32, 8));
    // A negative position counts as the start here, whereas CBufferedSamplesAudioStream refuses
    // one.
    for (int start : {0, -4}) {
        EXPECT_TRUE(stream->setPosition(start));
        EXPECT_EQ(10, stream->readFrames(out, 64));
        EXPECT_EQ(0, memcmp(out, samples.data(), 40));
    }
    // Times 4 bytes a frame, this position no longer fits a 32-bit int. It must be refused and not
    // wrap round to some place inside the data.
    EXPECT_FALSE(stream->setPosition(0x7FFFFFFF));
    stream->drop();
    EXPECT_EQ(1, reader->getReferenceCount());
    reader->drop();
}

TEST(CAudioStreamWAV, twenty_four_bit_samples_become_their_upper_sixteen_bits)
{
    // Each sample is 0x11, 0x22, 0x3n with the lowest byte first, where n runs from 0 to 15 and
    // starts again. Dropping the lowest byte leaves 0x3n22, so the value tells which sample was
    // read.
    byte_vector samples;
    for (int i = 0; i < 100; ++i) {
        samples.push_back(0x11);
        samples.push_back(0x22);
        samples.push_back(static_cast<unsigned char>(0x30 + i % 16));
    }
    const byte_vector file = wav_pcm_file(2, 44100, 24, samples); // 300 data bytes
    snd::IFileReader* reader = memory_reader(file);
    CAudioStreamWAV* stream = new CAudioStreamWAV(reader);
    reader->drop();
    ASSERT_TRUE(stream->isOpen());
    EXPECT_EQ(50, stream->getFormat().frameCount);
    EXPECT_EQ(1, stream->getFormat().sampleFormat);

    int16_t out[200] = {};
    // 100 samples in two channels are 50 frames, fewer than the 80 asked for.
    ASSERT_EQ(50, stream->readFrames(out, 80));
    EXPECT_EQ(0x3022, out[0]);
    EXPECT_EQ(0x3122, out[1]);
    EXPECT_EQ(0x3F22, out[15]);
    // 50 stereo frames fill out[0] to out[99]. Copying the 300 file bytes unconverted would have
    // run on to out[149].
    EXPECT_EQ(0, out[100]);

    // Sample 20 comes first here, and 20 % 16 = 4 gives 0x34. An offset worked out from the 4-byte
    // output frame would land at byte 40 instead of 60.
    ASSERT_TRUE(stream->setPosition(10)); // 10 frames of 6 bytes in the file
    ASSERT_EQ(1, stream->readFrames(out, 1));
    EXPECT_EQ(0x3422, out[0]);
    EXPECT_EQ(0x3522, out[1]);
    stream->drop();
}

TEST(CAudioStreamWAV, refuses_broken_files_with_their_log_lines_from_memory_and_disk)
{
    const byte_vector data = wav_chunk("data", counting_bytes(16));
    const std::string unknown_header = "Unknown wave header in file\n";
    const std::string no_data = "Wave file has no data chunk.\n";
    // This file and the next two are valid but for one field of the 12-byte header: the size at
    // offset 4, the signature at 0 or the form type at 8.
    byte_vector riff_size_zero = wav_pcm_file(1, 8000, 8, counting_bytes(4));
    memset(riff_size_zero.data() + 4, 0, 4);
    byte_vector not_riff = wav_pcm_file(1, 8000, 8, counting_bytes(4));
    memcpy(not_riff.data(), "RIFX", 4);
    byte_vector not_wave = wav_pcm_file(1, 8000, 8, counting_bytes(4));
    memcpy(not_wave.data() + 8, "AVI ", 4);
    // The chunk still claims its full size, but its last 6 bytes are gone.
    byte_vector cut_format = wav_file({wav_chunk("fmt ", wav_format_fields(1, 2, 44100, 16))});
    cut_format.resize(cut_format.size() - 6);

    struct refusal_case {
        const char* what;
        byte_vector file;
        std::string log;
    };
    // The tag is judged first and a bad one ends the check: the float case has 32 bits as well,
    // yet only its tag is reported. A bad rate or an unreadable fmt chunk gets the general line
    // alone. A negative chunk size must not move the walk backwards. What is then logged depends
    // on what was already found: the general line if fmt is still missing, the no-data line if fmt
    // was read.
    const refusal_case cases[] = {
        {"empty file", {}, unknown_header},
        {"header only half there", byte_vector{'R', 'I', 'F', 'F', 9}, unknown_header},
        {"RIFF size 0", riff_size_zero, unknown_header},
        {"not RIFF", not_riff, unknown_header},
        {"not WAVE", not_wave, unknown_header},
        {"float samples", wav_file({wav_chunk("fmt ", wav_format_fields(3, 2, 44100, 32)), data}),
         "Wave file has an unsupported format: 3 (only PCM supported currently)\n" + std::string(GENERAL)},
        {"named tag", wav_file({wav_chunk("fmt ", wav_format_fields(2, 2, 44100, 4)), data}),
         "Wave file has an unsupported format: MS ADPCM (only PCM supported currently)\n" + std::string(GENERAL)},
        {"tag 53 shares a name", wav_file({wav_chunk("fmt ", wav_format_fields(53, 1, 8000, 8)), data}),
         "Wave file has an unsupported format: CONTROL RES VQLPC (only PCM supported currently)\n" + std::string(GENERAL)},
        {"extensible", wav_file({wav_chunk("fmt ", wav_format_fields(0xFFFE, 2, 44100, 16, 24)), data}),
         "Wave file has an unsupported format: EXTENSIBLE (only PCM supported currently)\n" + std::string(GENERAL)},
        {"six channels", wav_file({fmt_chunk(6, 44100, 16), data}),
         "Wave file has an unsupported amount of channels 2 channels: 6\n" + std::string(GENERAL)},
        {"no channels", wav_file({fmt_chunk(0, 44100, 16), data}),
         "Wave file has an unsupported amount of channels 2 channels: 0\n" + std::string(GENERAL)},
        {"12 bits", wav_file({fmt_chunk(1, 44100, 12), data}),
         "Wave file has an unsupported bits per sample size: 12\n" + std::string(GENERAL)},
        {"32 bits", wav_file({fmt_chunk(2, 44100, 32), data}),
         "Wave file has an unsupported bits per sample size: 32\n" + std::string(GENERAL)},
        {"rate 0", wav_file({fmt_chunk(1, 0, 16), data}), GENERAL},
        {"negative rate", wav_file({fmt_chunk(1, int(0x80000000u), 16), data}), GENERAL},
        {"no fmt chunk", wav_file({data}), GENERAL},
        {"fmt chunk too small", wav_file({wav_chunk("fmt ", counting_bytes(14)), data}), GENERAL},
        {"fmt chunk cut short", cut_format, GENERAL},
        {"negative size before fmt", wav_file({wav_chunk_with_size("LIST", -8, {}), fmt_chunk(1, 8000, 8), data}), GENERAL},
        {"no data chunk", wav_file({fmt_chunk(1, 8000, 8), wav_chunk("LIST", counting_bytes(8))}), no_data},
        {"negative size before data", wav_file({fmt_chunk(1, 8000, 8), wav_chunk_with_size("LIST", -16, {}), data}),
         no_data},
        {"huge size before data", wav_file({fmt_chunk(1, 8000, 8), wav_chunk_with_size("LIST", 0x7FFFFFFF, {}), data}),
         no_data},
    };

    temp_folder folder;
    snd_internal::io::CFileSystem* files = new snd_internal::io::CFileSystem();
    snd::CAudioStreamLoaderWAV* loader = new snd::CAudioStreamLoaderWAV(files);
    snd_log_capture log;
    for (const refusal_case& c : cases) {
        folder.write("case.wav", c.file);
        // The same bytes are read from memory and from disk, and both readers must lead to the
        // same refusal and the same text. The disk file is rewritten for each case.
        snd::IFileReader* readers[] = {memory_reader(c.file), files->open(folder.file("case.wav").c_str())};
        for (snd::IFileReader* reader : readers) {
            ASSERT_NE(nullptr, reader);
            EXPECT_EQ(nullptr, loader->createAudioStream(reader)) << c.what;
            // Taking the log also empties it, so the second reader is compared with its own lines
            // alone.
            EXPECT_EQ(c.log, log.take()) << c.what << " from " << reader->getFileName();
            EXPECT_EQ(1, reader->getReferenceCount()) << c.what;
            reader->drop();
        }
    }
    loader->drop();
    files->drop();
}

TEST(CAudioStreamWAV, a_data_chunk_longer_than_the_file_gives_what_is_there)
{
    // The chunk claims 1000 bytes but 10 follow. The format reports the claim, 1000 / 2 = 500
    // frames, and reading gives the 5 that exist. Callers must therefore go by the return value of
    // readFrames and not by frameCount.
    const byte_vector file = wav_file({fmt_chunk(1, 8000, 16), wav_chunk_with_size("data", 1000, counting_bytes(10))});
    snd::IFileReader* reader = memory_reader(file);
    CAudioStreamWAV* stream = new CAudioStreamWAV(reader);
    reader->drop();
    ASSERT_TRUE(stream->isOpen());
    EXPECT_EQ(500, stream->getFormat().frameCount);
    int16_t out[600];
    EXPECT_EQ(5, stream->readFrames(out, 600));
    EXPECT_EQ(0, stream->readFrames(out, 600));
    stream->drop();
}

TEST(CAudioStreamLoader, names_are_matched_case_sensitively_by_contained_extension)
{
    snd_internal::io::CFileSystem* files = new snd_internal::io::CFileSystem();
    snd::IAudioStreamLoader* loaders[] = {new snd::CAudioStreamLoaderWAV(files), new snd::CAudioStreamLoaderOGG(files),
                                          new snd::CAudioStreamLoaderMOD(files)};
    // One reference is held here and one by each of the three loaders.
    EXPECT_EQ(4, files->getReferenceCount());
    struct name_case {
        const char* name;
        bool wav, ogg, mod;
    };
    // The extension may stand anywhere in the name. That lets take.wav.bak through, and
    // kit.items/hit.wav is accepted twice because the folder name contains .it. Acceptance by one
    // loader therefore does not rule out another.
    const name_case cases[] = {
        {"data/rom/door.wav", true, false, false},
        {"data/rom/DOOR.WAV", false, false, false},
        {"take.wav.bak", true, false, false},
        {"music.ogg", false, true, false},
        {"song.mod", false, false, true},
        {"song.xm", false, false, true},
        {"song.s3m", false, false, true},
        {"song.it", false, false, true},
        {"data/rom/kit.items/hit.wav", true, false, true},
        {"music.mp3", false, false, false},
        {"", false, false, false},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(c.wav, loaders[0]->acceptsFileName(c.name)) << c.name;
        EXPECT_EQ(c.ogg, loaders[1]->acceptsFileName(c.name)) << c.name;
        EXPECT_EQ(c.mod, loaders[2]->acceptsFileName(c.name)) << c.name;
    }
    for (snd::IAudioStreamLoader* loader : loaders) {
        // A null name and a null reader are answered with a plain refusal by every loader.
        EXPECT_FALSE(loader->acceptsFileName(nullptr));
        EXPECT_EQ(nullptr, loader->createAudioStream(nullptr));
        loader->drop();
    }
    // Dropping the loaders must give back all three of their references.
    EXPECT_EQ(1, files->getReferenceCount());
    files->drop();
}
