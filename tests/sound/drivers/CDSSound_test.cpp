/*
 * Checks fully buffered sounds of the plain DirectSound driver: which buffer is asked of the
 * device, how its data is shared, how volume, pan and 3D position reach it, and what becomes of a
 * sound the device refuses. Sources hold steady levels or numbered frames, so the expected output
 * can be worked out by hand and compared with the capture. Volume and pan are given to the device
 * in hundredths of a decibel. In the tables each case starts a fresh simulation and releases its
 * sound before the engine.
 */
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int FRAMES_PER_100_MS = 4410;

class CDSSound_buffer : public ds8_test {
protected:
    // Only the driver is chosen here; the tests make their engines themselves, since the options
    // differ from case to case.
    void SetUp() override
    {
        ds8_test::SetUp();
        driver = snd::OUTPUT_DRIVER_DIRECTSOUND;
    }

    // Every frame holds left on its first channel and right on its second.
    snd::ISoundSource* add_steady(const char* name, int channels, int frames, int16_t left, int16_t right = 0)
    {
        return add_pcm16(name, channels, 44100, frames,
                         [left, right](int, int channel) { return channel == 0 ? left : right; });
    }
};

// Whether the log shows a query for the DirectSound8 buffer interface, which
// the plain device does not have.
bool asked_for_buffer8()
{
    for (const std::string& args : ds_calls(mm_ds_call::query_interface)) {
        if (args == "buffer8")
            return true;
    }
    return false;
}

} // namespace

TEST_F(CDSSound_buffer, the_buffer_description_has_no_effects_and_a_3d_buffer_keeps_the_source_channels)
{
    struct flags_case {
        const char* name;
        int options;
        int channels;
        bool is3D;
        bool effects;
        const char* create; // the logged description
        const char* message;
    };
    // Option 0x02 takes the 0x8000 bit out of the flags, and a hardware 3D buffer has 0x10 where
    // the others have 0x40. Asking for effects changes nothing. The sizes are 100 frames of 4
    // bytes in stereo or 2 in mono, and the format repeats this as bytes per second: 44100 x 4 =
    // 176400.
    const flags_case cases[] = {
        {"2D", 0, 2, false, false, "flags=0x180e2 bytes=400 format=1/2/44100/176400/4/16/18", ""},
        {"2D without global focus", 0x02, 2, false, false, "flags=0x100e2 bytes=400 format=1/2/44100/176400/4/16/18",
         ""},
        {"2D asking for effects", 0, 2, false, true, "flags=0x180e2 bytes=400 format=1/2/44100/176400/4/16/18", ""},
        {"3D in software", 0, 2, true, false, "flags=0x180e2 bytes=400 format=1/2/44100/176400/4/16/18", ""},
        {"mono 3D in a hardware buffer", 0x08, 1, true, true,
         "flags=0x180b2 bytes=200 format=1/1/44100/88200/2/16/18", ""},
        {"mono 3D without global focus", 0x0A, 1, true, false,
         "flags=0x100b2 bytes=200 format=1/1/44100/88200/2/16/18", ""},
        // Asked for as it is; the device takes only mono 3D buffers.
        {"stereo 3D in a hardware buffer", 0x08, 2, true, false,
         "flags=0x180b2 bytes=400 format=1/2/44100/176400/4/16/18", "Could not create sound buffer\n"},
    };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ds_test_begin();
        make_engine(c.options);
        snd::ISoundSource* source = add_steady("source", c.channels, 100, 1000, 2000);
        // With option 0x08 the engine creates a primary buffer for itself. Clearing the log leaves
        // only the calls made for the sound.
        mm_ds_test_clear_log();
        sound_ref sound(c.is3D ? engine->play3DFromSource(source, {0.0f, 0.0f, 0.0f}, false, false, true, c.effects)
                               : engine->play2DFromSource(source, false, false, true, c.effects));
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(std::vector<std::string>{c.create}, ds_calls(mm_ds_call::device_create_sound_buffer));
        EXPECT_EQ(c.message, log.take());
        // A case with a message is one where the device refused the buffer: the sound object still
        // exists but is finished from the start.
        EXPECT_EQ(c.message[0] != 0, sound->isFinished());
        EXPECT_EQ(nullptr, sound->getEffectControl());
        EXPECT_FALSE(asked_for_buffer8());
        sound.reset();
        engine->drop();
        engine = nullptr;
    }
}

TEST_F(CDSSound_buffer, every_later_sound_of_a_source_duplicates_its_buffer_even_when_asking_for_effects)
{
    make_engine();
    // The source lasts one second, long enough for the positions of 250 and 700 ms used below.
    snd::ISoundSource* source = add_pcm16("shared", 2, 44100, 44100, [](int frame, int) { return int16_t(frame); });
    sound_ref first(engine->play2DFromSource(source, false, false, true, false));
    sound_ref with_effects(engine->play2DFromSource(source, false, false, true, true));
    sound_ref third(engine->play2DFromSource(source, false, false, true, false));
    EXPECT_EQ(1, ds_count(mm_ds_call::device_create_sound_buffer));
    EXPECT_EQ(2, ds_count(mm_ds_call::device_duplicate_sound_buffer));
    // The samples are copied in once. A duplicated DirectSound buffer shares the memory of its
    // original, so no further lock is needed.
    EXPECT_EQ(1, ds_count(mm_ds_call::buffer_lock));
    EXPECT_EQ(nullptr, with_effects->getEffectControl());
    EXPECT_FALSE(asked_for_buffer8());

    mm_ds_test_advance_ms(250);
    // Duplicates share data but each has its own play cursor: moving this one to 700 ms leaves the
    // other at 250 ms.
    EXPECT_TRUE(third->setPlayPosition(700));
    EXPECT_EQ(700, third->getPlayPosition());
    EXPECT_EQ(250, with_effects->getPlayPosition());

    // The pool outlives the sound that made it while its users live.
    first.reset();
    engine->stopAllSounds();
    // Two stopped sounds are still referenced here and keep the shared buffer alive. The fourth
    // sound therefore adds a third duplicate to the two made above and causes no new buffer.
    sound_ref fourth(engine->play2DFromSource(source, false, false, true, false));
    EXPECT_EQ(3, ds_count(mm_ds_call::device_duplicate_sound_buffer));
}

TEST_F(CDSSound_buffer, a_2d_sound_plays_with_its_volume_and_pan_and_leaves_play_at_its_end)
{
    make_engine();
    // The source lasts 200 ms. It starts paused so that pan and volume apply from the first frame.
    sound_ref sound(engine->play2DFromSource(add_steady("2d", 2, 2 * FRAMES_PER_100_MS, 8000, -4000), false, true,
                                             true, false));
    sound->setPan(0.5f);
    sound->setVolume(0.5f);
    sound->setPaused(false);
    // The sign turns over on the way, since DirectSound pans to the left with negative values: 0.5
    // x 10000 gives -5000.
    EXPECT_EQ("-5000", ds_calls(mm_ds_call::buffer_set_pan).back());
    // 1000 x ln(0.5) is -693.1, cut to -693.
    EXPECT_EQ("-693", ds_calls(mm_ds_call::buffer_set_volume).back());
    mm_ds_test_advance_ms(100);
    // Positive pan is to the left: the right channel is taken down.
    expect_block(0, FRAMES_PER_100_MS, attenuated(8000, -693, 0), attenuated(-4000, -693, -5000));

    sound->setPaused(true);
    mm_ds_test_advance_ms(100);
    // The capture runs on during the pause and records silence, while the sound keeps its place in
    // the source. Its second 100 ms therefore come out in the third block, and the last 50 ms are
    // silent again.
    expect_block(FRAMES_PER_100_MS, FRAMES_PER_100_MS, 0, 0);
    sound->setPan(0.0f);
    sound->setVolume(1.0f);
    sound->setPaused(false);
    mm_ds_test_advance_ms(150);
    expect_block(2 * FRAMES_PER_100_MS, FRAMES_PER_100_MS, 8000, -4000);
    EXPECT_TRUE(capture_silent(3 * FRAMES_PER_100_MS, FRAMES_PER_100_MS / 2));
    EXPECT_TRUE(sound->isFinished());
    engine->update();
    EXPECT_FALSE(engine->isFilePlaying("2d"));
    // The position is -1 once the update has taken the sound out of play, even though the test
    // still holds it.
    EXPECT_EQ(-1, sound->getPlayPosition());
}

TEST_F(CDSSound_buffer, a_3d_sound_is_placed_by_the_device_or_by_the_software_computation)
{
    // The listener at the origin looks along +x; the sound is 4 away on +z,
    // which is to the listener's left.
    const snd::SVector3 place{0.0f, 0.0f, 4.0f};

    // A hardware 3D buffer: the device's inverse-distance gain 1 / (1 + 3)
    // on both channels, no pan.
    make_engine(0x08);
    engine->setListenerPosition({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    engine->update();
    EXPECT_EQ("0 0 0 deferred", ds_calls(mm_ds_call::listener_set_position).back());
    sound_ref hardware(engine->play3DFromSource(add_steady("hw", 1, 44100, 8000), place, false, false, true, false));
    EXPECT_EQ("0 0 4 immediate", ds_calls(mm_ds_call::buffer_3d_set_position).back());
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_set_pan));
    mm_ds_test_advance_ms(100);
    // A quarter of 8000 is 2000, the same on both channels because the source is mono and no pan
    // is applied.
    expect_block(0, FRAMES_PER_100_MS, 2000, 2000);
    hardware.reset();
    engine->drop();
    engine = nullptr;

    // In software: volume 1 / 3 beyond the minimum distance (1000 x ln(1/3)
    // is -1098) and pan 0.5 to the left.
    mm_ds_test_begin();
    make_engine(0);
    engine->setListenerPosition({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    sound_ref software(engine->play3DFromSource(add_steady("sw", 1, 44100, 8000), place, false, false, true, false));
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_3d_set_position));
    EXPECT_EQ("-1098", ds_calls(mm_ds_call::buffer_set_volume).back());
    EXPECT_EQ("-5000", ds_calls(mm_ds_call::buffer_set_pan).back());
    mm_ds_test_advance_ms(100);
    // -1098 takes 8000 down to about 2260 on the left. The right channel loses a further 50 dB to
    // the pan and keeps about 7.
    expect_block(0, FRAMES_PER_100_MS, attenuated(8000, -1098, 0), attenuated(8000, -1098, -5000));
}

TEST_F(CDSSound_buffer, a_buffer_the_device_refuses_is_logged_and_the_sound_is_finished_at_once)
{
    struct refusal_case {
        const char* name;
        int options;
        mm_ds_call failing;
        const char* message;
        bool finished;
    };
    // The plain buffer is used as the device gives it, so the first
    // interface asked of it is the 3D one.
    const refusal_case cases[] = {
        {"create", 0, mm_ds_call::device_create_sound_buffer, "Could not create sound buffer\n", true},
        {"lock", 0, mm_ds_call::buffer_lock, "Could not lock sound buffer\n", true},
        {"3d interface", 0x08, mm_ds_call::query_interface,
         "Could not create 3d sound buffer, now emulating using software\n", false},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ds_test_begin();
        make_engine(c.options);
        snd::ISoundSource* source = add_steady("refused", 1, 4410, 1000);
        // Armed only now, because making an engine with option 0x08 queries an interface too and
        // would meet the failure before the sound does.
        mm_ds_test_fail(c.failing, MM_DS_E_FAIL);
        sound_ref sound(engine->play3DFromSource(source, {1.0f, 0.0f, 0.0f}, false, false, true, false));
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(c.message, log.take());
        EXPECT_EQ(c.finished, sound->isFinished());
        // The update takes a finished sound out of play, so only the sound that fell back to
        // software is still listed.
        engine->update();
        EXPECT_EQ(!c.finished, engine->isFilePlaying("refused"));
        sound.reset();
        engine->drop();
        engine = nullptr;
    }
}
