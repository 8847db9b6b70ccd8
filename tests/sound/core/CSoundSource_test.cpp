/*
 * Checks how a sound source loads its data: when it decodes everything into shared samples, when
 * it streams, and what it reports about format and length. A test decoder announces whatever
 * format a test sets, so sizes up to the integer limit are tried without real files. Loading waits
 * for the first play or the first question about the data, and that moment settles an automatic
 * stream mode. Opening counts, decoder counts and the captured log show whether work was repeated.
 * Aliases, memory sources and raw PCM sources are checked for what they share, copy or cut short.
 */
#include "sound/decoders/CBufferedSamples.h"
#include "sound/core/CSoundSource.h"
#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/core/snd_engine_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using snd::AudioStreamFormat;
using snd::ISound;
using snd::ISoundSource;

namespace {

// Start of the warning logged when a buffered source is streamed after all; the source's name and
// a line break follow it.
const char FORCING[] = "No streaming was specified, but forcing to play sound streamed "
                       "(See ISoundSource::setForcedStreamingThreshold): ";

// A single-threaded test engine with a decoder for names containing
// ".fmt" whose format each test chooses, and files served from memory.
class CSoundSource_loading : public ::testing::Test {
protected:
    // The factory and the decoder are dropped after registration because the engine holds its own
    // references; the pointers stay usable until TearDown ends the engine.
    void SetUp() override
    {
        engine = new test_engine();
        files = new test_file_factory();
        engine->addFileFactory(files);
        files->drop();
        decoder = new test_loader("fmt", ".fmt", nullptr);
        engine->registerAudioStreamLoader(decoder);
        decoder->drop();
        log.take();
    }
    void TearDown() override
    {
        engine->drop();
        EXPECT_EQ(0, test_sound::live);
        EXPECT_EQ(0, test_stream::live);
    }

    // A new file source over the ".fmt" decoder, served as a few bytes.
    ISoundSource* format_source(const std::string& name, int mode)
    {
        // The eight bytes only make the file openable; the format comes from the decoder's
        // settings, not from them.
        files->files[name] = byte_vector(8, 0);
        return engine->addSoundSourceFromFile(name.c_str(), mode, false);
    }

    // Returns a tracked sound, so the caller owns a reference and must drop it.
    ISound* play(ISoundSource* source)
    {
        return engine->play2DFromSource(source, false, false, true, false);
    }

    snd_log_capture log;
    test_engine* engine = nullptr;
    test_file_factory* files = nullptr;
    test_loader* decoder = nullptr;
};

} // namespace

TEST_F(CSoundSource_loading, the_first_load_decides_between_buffered_and_streamed)
{
    // FORCED also means streamed, but against the mode asked for and with a warning in the log.
    enum outcome { BUFFERED, STREAMED, FORCED };
    struct mode_case {
        const char* what;
        int mode;
        int frames; // of 16-bit stereo, 4 bytes each
        int threshold;
        outcome expected;
        // Automatic mode 0 is replaced by the decision, 2 for buffered or 1 for streamed, while an
        // unknown mode such as 7 is left as it was.
        int mode_after;
    };
    const int KEEP = -1;
    // At 4 bytes a frame, 128000 frames are 512000 bytes and still buffered in automatic mode;
    // 128001 make 512004 and stream. For a buffered source the default limit lies at 500000
    // frames, or 2000000 bytes. Threshold 0 lifts that limit, but INT_MAX frames need about 8.6
    // GB, beyond a 32-bit size, and stream regardless. An unknown length cannot be given a buffer,
    // so it streams too.
    const mode_case cases[] = {
        {"automatic, 1 s (176400 bytes)", 0, 44100, KEEP, BUFFERED, 2},
        {"automatic, exactly 512000 bytes", 0, 128000, KEEP, BUFFERED, 2},
        {"automatic, one frame more", 0, 128001, KEEP, STREAMED, 1},
        {"automatic, 3 s (529200 bytes)", 0, 132300, KEEP, STREAMED, 1},
        {"automatic, length unknown", 0, -1, KEEP, STREAMED, 1},
        {"automatic, beyond the 32-bit range", 0, INT_MAX, KEEP, STREAMED, 1},
        {"buffered, length unknown", 2, -1, KEEP, FORCED, 1},
        {"buffered, 10 MB", 2, 2621440, KEEP, FORCED, 1},
        {"buffered, exactly the forced threshold", 2, 500000, KEEP, BUFFERED, 2},
        {"buffered, one frame above it", 2, 500001, KEEP, FORCED, 1},
        {"buffered, 10 MB, threshold 0", 2, 2621440, 0, BUFFERED, 2},
        {"buffered, threshold 0, beyond the 32-bit range", 2, INT_MAX, 0, FORCED, 1},
        {"streamed, tiny", 1, 10, KEEP, STREAMED, 1},
        {"unknown mode, 10 MB", 7, 2621440, KEEP, BUFFERED, 7},
        {"unknown mode, beyond the 32-bit range", 7, INT_MAX, KEEP, STREAMED, 7},
    };
    int n = 0;
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name gives each case a new source, as the decision made by a first load sticks to
        // the source.
        std::string name = "case" + std::to_string(n++) + ".fmt";
        decoder->format = {2, c.frames, 44100, 1};
        // A stream of unknown length still has to deliver something, here 10 frames.
        decoder->frames_delivered = c.frames < 0 ? 10 : -1;
        ISoundSource* source = format_source(name, c.mode);
        // Must be set before the first play, which is when the threshold is consulted.
        if (c.threshold != KEEP)
            source->setForcedStreamingThreshold(c.threshold);
        int streamed_before = engine->streamed_sounds;

        ISound* sound = play(source);
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(c.expected != BUFFERED, engine->streamed_sounds > streamed_before);
        // Asking a streamed source for its samples must give null and must not turn it into a
        // buffered one, which the mode check after it confirms.
        EXPECT_EQ(c.expected == BUFFERED, source->getSampleData() != nullptr || c.frames == 0);
        EXPECT_EQ(c.mode_after, source->getStreamMode());
        // Streaming chosen automatically or by request is silent; only the forced kind is logged.
        EXPECT_EQ(c.expected == FORCED ? FORCING + name + "\n" : "", log.take());
        sound->drop();
        engine->removeSoundSource(source);
    }
}

TEST_F(CSoundSource_loading, buffered_sounds_share_samples_and_streamed_sounds_read_from_the_start)
{
    decoder->format = {1, 100, 8000, 1};
    ISoundSource* buffered = format_source("short.fmt", snd::STREAM_MODE_BUFFERED);
    ISound* first = play(buffered);
    snd::CBufferedSamples* samples = engine->last_sound->samples;
    ISound* second = play(buffered);
    EXPECT_EQ(samples, engine->last_sound->samples);
    EXPECT_EQ(1, decoder->streams_made) << "decoded once";
    EXPECT_EQ(1, files->opens["short.fmt"]);

    // Samples playing on outlive their release by the source; the next
    // sound decodes again.
    buffered->releaseSamples();
    // The newest sound is still the second one, and its reference keeps the released samples
    // readable.
    EXPECT_EQ(1, engine->last_sound->samples->getFormat().channelCount);
    ISound* third = play(buffered);
    // The addresses can be compared because the first two sounds still hold the old block, so a
    // new one cannot land in the same place.
    EXPECT_NE(samples, engine->last_sound->samples);
    EXPECT_EQ(2, decoder->streams_made);

    ISoundSource* streamed = format_source("long.fmt", snd::STREAM_MODE_STREAMED);
    ISound* a = play(streamed);
    test_stream* stream_a = static_cast<test_stream*>(engine->last_sound->stream);
    // Moves the first stream on, so a shared stream would show position 50 in the second sound
    // instead of 0.
    stream_a->position = 50;
    ISound* b = play(streamed);
    test_stream* stream_b = static_cast<test_stream*>(engine->last_sound->stream);
    EXPECT_NE(stream_a, stream_b);
    EXPECT_EQ(0, stream_b->position);
    EXPECT_EQ(2, files->opens["long.fmt"]) << "each streamed sound opens the file itself";

    for (ISound* sound : {first, second, third, a, b})
        sound->drop();
}

TEST_F(CSoundSource_loading, a_decoder_that_delivers_less_gives_shorter_samples)
{
    decoder->format = {2, 1000, 8000, 1};
    // The decoder announces 1000 frames but runs dry after 600.
    decoder->frames_delivered = 600;
    ISoundSource* source = format_source("short.fmt", snd::STREAM_MODE_BUFFERED);
    ISound* sound = play(source);
    const snd::CBufferedSamples* samples = engine->last_sound->samples;
    EXPECT_EQ(600, samples->getFormat().frameCount);
    const unsigned char* bytes = static_cast<const unsigned char*>(source->getSampleData());
    // The decoder writes the low byte of the frame number, so the last delivered frame, 599, ends
    // in 87 at byte 2399.
    EXPECT_EQ(599 & 0xFF, bytes[599 * 4 + 3]);
    // Byte 2400 is the first one not delivered. It can be read because the buffer was sized for
    // the announced 1000 frames, 4000 bytes.
    EXPECT_EQ(0, bytes[600 * 4]) << "the rest stays zero";
    EXPECT_EQ(1000, source->getAudioFormat().frameCount) << "the source keeps the announced format";
    sound->drop();
}

TEST_F(CSoundSource_loading, play_length_needs_a_known_format)
{
    struct length_case {
        const char* what;
        AudioStreamFormat format;
        int expected;
    };
    // The length is in whole milliseconds: 11025 * 1000 / 22050 is 500, and 1 * 1000 / 3 is cut to
    // 333. An unknown length or a rate of 0, which could not be divided by, gives -1. INT_MAX
    // frames at 1 Hz overflow once turned into milliseconds and are held at INT_MAX.
    const length_case cases[] = {
        {"11025 frames at 22050 Hz", {1, 11025, 22050, 1}, 500},
        {"rounded down", {2, 1, 3, 0}, 333},
        {"length unknown", {2, -1, 44100, 1}, -1},
        {"no rate", {2, 100, 0, 1}, -1},
        {"too long for an int", {1, INT_MAX, 1, 0}, INT_MAX},
    };
    int n = 0;
    for (const length_case& c : cases) {
        SCOPED_TRACE(c.what);
        decoder->format = c.format;
        decoder->frames_delivered = 10;
        // Streamed mode lets the format be asked for without buffering the announced frames, which
        // the INT_MAX case could not afford.
        ISoundSource* source = format_source("length" + std::to_string(n++) + ".fmt", snd::STREAM_MODE_STREAMED);
        EXPECT_EQ(c.expected, source->getPlayLength());
    }

    files->files["tone.wav"] = wav_of_frames(1, 22050, 11025);
    EXPECT_EQ(500, engine->getSoundSource("tone.wav", true)->getPlayLength()) << "through the WAV decoder";
    engine->update();
    EXPECT_EQ(0, test_sound::live) << "the sounds that looked at the format leave at the next update";

    // Passing true adds the source although no such file can be opened; the failure shows only
    // when its length is asked for.
    ISoundSource* missing = engine->getSoundSource("missing.wav", true);
    EXPECT_EQ(-1, missing->getPlayLength());
    EXPECT_EQ("Could not open sound file: missing.wav\n", log.take());
    EXPECT_EQ(-1, missing->getPlayLength());
    EXPECT_EQ("Could not open sound file: missing.wav\n", log.take()) << "each question tries again";
}

TEST_F(CSoundSource_loading, defaults_are_clamped_or_fall_back_to_the_engine)
{
    ISoundSource* source = engine->addSoundSourceFromFile("a.wav", 0, false);
    // Volumes are held between 0 and 1 at both ends.
    source->setDefaultVolume(1.5f);
    EXPECT_FLOAT_EQ(1.0f, source->getDefaultVolume());
    source->setDefaultVolume(-0.5f);
    EXPECT_FLOAT_EQ(0.0f, source->getDefaultVolume());

    // Set after the source was created, yet the source reports it: without a distance of its own
    // it asks the engine at each call. Zero or a negative value does not count as a distance of
    // its own.
    engine->setDefaultMinDistance(3);
    engine->setDefaultMaxDistance(300);
    EXPECT_FLOAT_EQ(3.0f, source->getDefaultMinDistance());
    source->setDefaultMinDistance(0);
    EXPECT_FLOAT_EQ(3.0f, source->getDefaultMinDistance());
    source->setDefaultMinDistance(2);
    EXPECT_FLOAT_EQ(2.0f, source->getDefaultMinDistance());
    EXPECT_FLOAT_EQ(300.0f, source->getDefaultMaxDistance());
    source->setDefaultMaxDistance(-4);
    EXPECT_FLOAT_EQ(300.0f, source->getDefaultMaxDistance());
    source->setDefaultMaxDistance(40);
    EXPECT_FLOAT_EQ(40.0f, source->getDefaultMaxDistance());
    EXPECT_EQ(snd::CSoundSource::DEFAULT_FORCED_STREAMING_THRESHOLD, source->getForcedStreamingThreshold());
}

TEST_F(CSoundSource_loading, an_alias_loads_its_source_and_plays_with_its_own_defaults)
{
    files->files["door.wav"] = wav_of_frames(2, 11025, 300);
    ISoundSource* door = engine->addSoundSourceFromFile("door.wav", 0, false);
    // The alias keeps its own name, volume and distances, but has the door's data behind it.
    ISoundSource* creak = engine->addSoundSourceAlias(door, "creak");
    creak->setDefaultVolume(0.25f);
    creak->setDefaultMinDistance(5);
    creak->setDefaultMaxDistance(50);
    EXPECT_EQ(0, files->opens["door.wav"]) << "nothing loads before the first play";

    ISound* sound = engine->play3DFromSource(creak, {0, 0, 1}, false, false, true, false);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(door, sound->getSoundSource()) << "the sound belongs to the aliased source";
    EXPECT_FLOAT_EQ(0.25f, sound->getVolume());
    EXPECT_FLOAT_EQ(5.0f, sound->getMinDistance());
    EXPECT_FLOAT_EQ(50.0f, sound->getMaxDistance());
    EXPECT_STREQ("creak", creak->getName());

    // Playing the alias loaded the door itself, so the door knows its format without having been
    // played.
    AudioStreamFormat format = door->getAudioFormat();
    EXPECT_EQ(2, format.channelCount);
    EXPECT_EQ(300, format.frameCount);
    EXPECT_EQ(11025, format.sampleRate);
    EXPECT_EQ(door->getSampleData(), creak->getSampleData());
    // 300 stereo 16-bit frames are 1200 bytes, far below the automatic limit, and the alias
    // reports the mode its source settled on.
    EXPECT_EQ(snd::STREAM_MODE_BUFFERED, creak->getStreamMode());
    EXPECT_EQ(1, files->opens["door.wav"]);

    // The alias keeps its source alive after the source's removal.
    sound->drop();
    // The engine gives up its reference here; from now on the door may be reached only through the
    // alias.
    engine->removeSoundSource(door);
    EXPECT_EQ(300, creak->getAudioFormat().frameCount);
}

TEST_F(CSoundSource_loading, memory_sources_read_their_own_copy_or_the_callers_block)
{
    byte_vector wav = wav_of_frames(1, 8000, 50);
    byte_vector original = wav;
    ISoundSource* copied = engine->addSoundSourceFromMemory(wav.data(), int(wav.size()), "copied", true);
    ISoundSource* borrowed = engine->addSoundSourceFromMemory(wav.data(), int(wav.size()), "borrowed", false);
    EXPECT_EQ(snd::STREAM_MODE_BUFFERED, copied->getStreamMode());
    // The last 100 bytes are the 50 mono 16-bit frames; the header stays intact so the block still
    // decodes. Neither source has been decoded yet, so the borrowed one must show the new bytes
    // and the copy the old ones.
    std::fill(wav.end() - 100, wav.end(), 0xEE);

    const unsigned char* copied_samples = static_cast<const unsigned char*>(copied->getSampleData());
    const unsigned char* borrowed_samples = static_cast<const unsigned char*>(borrowed->getSampleData());
    ASSERT_NE(nullptr, copied_samples);
    ASSERT_NE(nullptr, borrowed_samples);
    EXPECT_EQ(0, memcmp(copied_samples, &original[original.size() - 100], 100));
    EXPECT_EQ(0xEE, borrowed_samples[0]);
}

TEST_F(CSoundSource_loading, pcm_sources_never_reach_past_the_memory_they_were_given)
{
    // Three stereo 16-bit frames of 4 bytes each, 12 bytes in all.
    const short frames[6] = {10, 11, 20, 21, 30, 31};
    struct pcm_case {
        const char* what;
        int size;
        AudioStreamFormat format;
        bool copy;
        int frames_kept;
    };
    // The frames kept are the smaller of the announced count and the whole frames that fit: 8
    // bytes hold 2, and 5 bytes hold 1 with the odd byte left out. A negative count or no channels
    // gives 0 frames, but the source is still made.
    const pcm_case cases[] = {
        {"as announced, copied", 12, {2, 3, 8000, 1}, true, 3},
        {"as announced, borrowed", 12, {2, 3, 8000, 1}, false, 3},
        {"more frames than the memory holds", 8, {2, 1000, 8000, 1}, true, 2},
        {"more frames than borrowed memory holds", 5, {2, 1000, 8000, 1}, false, 1},
        {"negative frame count", 12, {2, -1, 8000, 1}, true, 0},
        {"no channels", 12, {0, 3, 8000, 1}, true, 0},
    };
    int n = 0;
    for (const pcm_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "pcm" + std::to_string(n++);
        ISoundSource* source = engine->addSoundSourceFromPCMData(frames, c.size, name.c_str(), c.format, c.copy);
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(snd::STREAM_MODE_BUFFERED, source->getStreamMode());
        EXPECT_EQ(c.frames_kept, source->getAudioFormat().frameCount);

        // Starting paused is what makes play return the sound here.
        ISound* sound = engine->play2DFromSource(source, false, true, false, false);
        ASSERT_NE(nullptr, sound) << "PCM sources play without a reader";
        const snd::CBufferedSamples* samples = engine->last_sound->samples;
        EXPECT_EQ(c.frames_kept, samples->getFormat().frameCount);
        if (c.frames_kept > 0) {
            // A borrowed source hands out the caller's address itself, a copied one must not. With
            // no frames kept there is nothing to compare.
            EXPECT_EQ(!c.copy, samples->getData() == static_cast<const void*>(frames));
            EXPECT_EQ(0, memcmp(frames, samples->getData(), size_t(c.frames_kept) * 4));
        }
        sound->drop();
    }
    // Cutting the frame count down to the memory is done without a message.
    EXPECT_EQ("", log.take());
}
