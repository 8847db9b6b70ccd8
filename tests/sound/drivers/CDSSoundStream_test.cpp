/*
 * Exercises streamed playback through the plain DirectSound driver, where a device buffer of one
 * second is refilled from a decoder while it plays. The tests start a stream, let simulated time
 * pass with run_ms so that refills take place, and compare each captured frame with the source
 * frame expected there. A gap, a repeat or a stale part of the buffer therefore shows as a
 * mismatch.
 */
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int RATE = 44100;

class CDSSoundStream_refill : public ds8_test {
protected:
    void SetUp() override
    {
        ds8_test::SetUp();
        driver = snd::OUTPUT_DRIVER_DIRECTSOUND;
        make_engine();
    }

    sound_ref play_stream(const char* name, int announced, int delivered, bool looped)
    {
        snd::ISoundSource* source = add_test_stream(name, 2, RATE, announced, delivered);
        return sound_ref(engine->play2DFromSource(source, looped, false, true, false));
    }
};

} // namespace

TEST_F(CDSSoundStream_refill, a_stream_plays_its_decoder_through_a_one_second_buffer_and_stops_after_its_end)
{
    // 111250 frames last about 2523 ms, so the sound is still running at 2500 ms and over at 2550
    // ms, and its end falls inside a buffer round.
    const int total = RATE * 5 / 2 + 1000;
    sound_ref sound = play_stream("music.tst", total, total, false);
    ASSERT_NE(nullptr, sound);
    // 44100 frames of 4 bytes make 176400 bytes: the buffer holds one second however long the
    // source is.
    EXPECT_EQ(std::vector<std::string>{"flags=0x180e0 bytes=176400 format=1/2/44100/176400/4/16/18"},
              ds_calls(mm_ds_call::device_create_sound_buffer));
    // The device buffer loops although the sound does not, because it serves as a ring that is
    // refilled behind the play cursor.
    EXPECT_EQ(std::vector<std::string>{"looping"}, ds_calls(mm_ds_call::buffer_play));

    run_ms(1000);
    EXPECT_EQ(1000, sound->getPlayPosition());
    run_ms(1500);
    EXPECT_FALSE(sound->isFinished());
    run_ms(50);
    EXPECT_TRUE(sound->isFinished());
    engine->update();
    EXPECT_FALSE(engine->isFilePlaying("music.tst"));

    EXPECT_EQ(-1, first_stream_mismatch(0, total, [](int frame) { return frame; }));
    EXPECT_TRUE(capture_silent(total, 2550 * RATE / 1000 - total));
}

TEST_F(CDSSoundStream_refill, a_looped_stream_starts_again_without_a_gap_and_counts_its_position_per_round)
{
    struct loop_case {
        const char* name;
        int total;
    };
    // Shorter than the buffer and longer than it.
    for (const loop_case& c : {loop_case{"short.tst", RATE * 7 / 10}, loop_case{"long.tst", RATE * 3 / 2}}) {
        SCOPED_TRACE(c.name);
        const int total = c.total;
        mm_ds_test_clear_capture();
        sound_ref sound = play_stream(c.name, total, total, true);
        run_ms(3100);
        EXPECT_FALSE(sound->isFinished());
        EXPECT_EQ(-1, first_stream_mismatch(0, 3 * RATE, [total](int frame) { return frame % total; }));
        // The refill counts off each round as the cursor passes the end.
        EXPECT_EQ(3100 % (total * 1000 / RATE), sound->getPlayPosition());
        // Both cases share one engine, so the looping sound is stopped and taken out of play
        // before the next capture.
        sound->stop();
        sound.reset();
        engine->update();
    }
}

TEST_F(CDSSoundStream_refill, a_hardware_3d_stream_gets_a_buffer_of_the_stream_channels)
{
    make_engine(0x08);
    // A stereo stream asks for a stereo 3D buffer, which the device refuses.
    snd::ISoundSource* stereo = add_test_stream("stereo.tst", 2, RATE, 2 * RATE, 2 * RATE);
    sound_ref refused(engine->play3DFromSource(stereo, {0.0f, 0.0f, 0.0f}, false, false, true, false));
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("flags=0x180b0 bytes=176400 format=1/2/44100/176400/4/16/18",
              ds_calls(mm_ds_call::device_create_sound_buffer).back());
    EXPECT_EQ("Could not create sound buffer\n", log.take());
    // The play call still returned an object for the refused buffer; the failure shows only in the
    // log and in this state.
    EXPECT_TRUE(refused->isFinished());

    // A mono one streams; inside the minimum distance at full gain.
    snd::ISoundSource* mono = add_test_stream("mono.tst", 1, RATE, 2 * RATE, 2 * RATE);
    sound_ref sound(engine->play3DFromSource(mono, {0.5f, 0.0f, 0.0f}, false, false, true, false));
    EXPECT_EQ("flags=0x180b0 bytes=88200 format=1/1/44100/88200/2/16/18",
              ds_calls(mm_ds_call::device_create_sound_buffer).back());
    run_ms(1500);
    EXPECT_EQ(-1, first_stream_mismatch(0, RATE * 3 / 2, [](int frame) { return frame; }));
    EXPECT_EQ(1500, sound->getPlayPosition());
}
