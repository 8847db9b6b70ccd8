/*
 * Checks how a streamed sound keeps a looping device buffer of one second supplied from its
 * decoder, against a simulated device that logs its calls and records what it plays. The helper
 * starts a stream whose announced length may differ from what the decoder delivers. A test then
 * moves the time on with run_ms, during which the refills happen, and compares the recorded frames
 * with the stream frames due at those places. The call log adds the buffer's size and the places
 * that were locked or sought.
 */
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int RATE = 44100;

class CDS8SoundStream_refill : public ds8_test {
protected:
    void SetUp() override
    {
        ds8_test::SetUp();
        make_engine();
    }

    // An announced length of -1 makes a stream that cannot tell its length, while the delivered
    // count is what its decoder really gives. Times in milliseconds turn into frames at 44100 Hz
    // throughout, so 500 ms is frame 22050.
    sound_ref play_stream(const char* name, int announced, int delivered, bool looped, int channels = 2)
    {
        snd::ISoundSource* source = add_test_stream(name, channels, RATE, announced, delivered);
        return sound_ref(engine->play2DFromSource(source, looped, false, true, false));
    }
};

} // namespace

TEST_F(CDS8SoundStream_refill, a_stream_plays_its_decoder_through_a_one_second_buffer_and_stops_after_its_end)
{
    // 111250 frames last about 2523 ms. After 2500 ms there are still 1000 frames to hear, so the
    // sound must not be finished, while 2550 ms lies past the end.
    const int total = RATE * 5 / 2 + 1000;
    sound_ref sound = play_stream("music.tst", total, total, false);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(std::vector<std::string>{"flags=0x180e0 bytes=176400 format=1/2/44100/176400/4/16/18"},
              ds_calls(mm_ds_call::device_create_sound_buffer));
    // The device buffer loops although the sound does not, because the stream is longer than the
    // buffer and the refills replace what has been played.
    EXPECT_EQ(std::vector<std::string>{"looping"}, ds_calls(mm_ds_call::buffer_play));

    run_ms(1000);
    EXPECT_EQ(1000, sound->getPlayPosition());
    run_ms(1500);
    EXPECT_FALSE(sound->isFinished());
    // The first refill after the last frame has sounded stops the buffer;
    // the next update takes the sound out of play.
    run_ms(50);
    EXPECT_TRUE(sound->isFinished());
    engine->update();
    EXPECT_FALSE(engine->isFilePlaying("music.tst"));

    EXPECT_EQ(-1, first_stream_mismatch(0, total, [](int frame) { return frame; }));
    // What the buffer played between the end and the stop is silence.
    EXPECT_TRUE(capture_silent(total, 2550 * RATE / 1000 - total));
}

TEST_F(CDS8SoundStream_refill, a_looped_stream_shorter_than_the_buffer_starts_again_without_a_gap)
{
    // 30870 frames are 700 ms, so one fill of the buffer has to go back to the start of the
    // decoder partway through. Recorded frame 30870 must hold stream frame 0 again.
    const int total = RATE * 7 / 10;
    sound_ref sound = play_stream("loop.tst", total, total, true);
    run_ms(3000);
    EXPECT_FALSE(sound->isFinished());
    EXPECT_EQ(-1, first_stream_mismatch(0, 3 * RATE, [total](int frame) { return frame % total; }));
    // The position counts within the current round.
    EXPECT_EQ((3000 % 700), sound->getPlayPosition());
}

TEST_F(CDS8SoundStream_refill, a_stream_of_unknown_length_loops_or_ends_with_its_decoder)
{
    const int total = RATE * 3 / 2;
    // Looped: it starts again once the decoder first gives nothing.
    sound_ref looped = play_stream("unknown-loop.tst", -1, total, true);
    run_ms(4000);
    EXPECT_FALSE(looped->isFinished());
    EXPECT_EQ(-1, first_stream_mismatch(0, 4 * RATE, [total](int frame) { return frame % total; }));
    // The looped stream is stopped, released and taken out of play before the recording is
    // cleared, so that the second recording starts at frame 0 with nothing of the first in it.
    looped->stop();
    looped.reset();
    engine->update();

    // Not looped: it ends like a stream that told its length.
    mm_ds_test_clear_capture();
    sound_ref once = play_stream("unknown-once.tst", -1, total, false);
    run_ms(3000);
    EXPECT_TRUE(once->isFinished());
    EXPECT_EQ(-1, first_stream_mismatch(0, total, [](int frame) { return frame; }));
    EXPECT_TRUE(capture_silent(total, RATE / 2));
}

TEST_F(CDS8SoundStream_refill, a_seek_refills_from_the_new_place_and_one_past_the_end_finishes_the_stream)
{
    const int total = 3 * RATE;
    sound_ref sound = play_stream("seek.tst", total, total, false);
    run_ms(500);
    ASSERT_TRUE(sound->setPlayPosition(2000));
    EXPECT_EQ(2000, sound->getPlayPosition());
    // The seek puts the cursor at byte 0, not at the byte for 2000 ms, since the buffer holds just
    // one second of the stream and is filled anew from the sought place.
    EXPECT_EQ("0", ds_calls(mm_ds_call::buffer_set_current_position).back());
    run_ms(500);
    EXPECT_EQ(2500, sound->getPlayPosition());
    // Recorded frame 22050 is the first after the seek and must hold stream frame 88200, which is
    // 2000 ms.
    int seeked = RATE / 2;
    EXPECT_EQ(-1, first_stream_mismatch(seeked, RATE / 2, [seeked](int frame) { return frame - seeked + 2 * RATE; }));

    // A stream of 3000 ms accepts a time past its end and then finishes for lack of data. Once
    // finished it refuses a further seek, even one to 0.
    ASSERT_TRUE(sound->setPlayPosition(60000));
    run_ms(100);
    EXPECT_TRUE(sound->isFinished());
    EXPECT_FALSE(sound->setPlayPosition(0));
}

TEST_F(CDS8SoundStream_refill, refills_wait_while_paused_and_then_count_what_the_cursor_moved)
{
    const int total = 4 * RATE;
    sound_ref sound = play_stream("pause.tst", total, total, false);
    run_ms(500);
    sound->setPaused(true);
    // The log is cleared after the pause, so the two zero counts cover the paused 700 ms alone.
    mm_ds_test_clear_log();
    run_ms(700);
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_lock));
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_get_current_position));
    EXPECT_TRUE(capture_silent(RATE / 2, RATE * 7 / 10));
    EXPECT_EQ(500, sound->getPlayPosition());

    sound->setPaused(false);
    run_ms(1500);
    EXPECT_EQ(2000, sound->getPlayPosition());
    // Frame 52920 is 500 ms played plus 700 ms paused. The stream must go on there with its frame
    // 22050, so nothing is skipped or repeated for the time spent paused.
    int resumed = RATE * 12 / 10;
    EXPECT_EQ(-1, first_stream_mismatch(resumed, RATE * 3 / 2,
                                        [resumed](int frame) { return frame - resumed + RATE / 2; }));
}

TEST_F(CDS8SoundStream_refill, a_stereo_stream_in_a_hardware_3d_buffer_streams_its_first_channel)
{
    make_engine(0x08);
    snd::ISoundSource* source = add_test_stream("3d.tst", 2, RATE, 2 * RATE, 2 * RATE);
    sound_ref sound(engine->play3DFromSource(source, {0.0f, 0.0f, 0.0f}, false, false, true, false));
    ASSERT_NE(nullptr, sound);
    // The buffer has one channel although the source has two: one second is 44100 frames of 2
    // bytes, half the size of the stereo buffer.
    EXPECT_EQ("flags=0x180b0 bytes=88200 format=1/1/44100/88200/2/16/18",
              ds_calls(mm_ds_call::device_create_sound_buffer).back());
    run_ms(1500);
    EXPECT_EQ(-1, first_stream_mismatch(0, RATE * 3 / 2, [](int frame) { return frame; }));
    EXPECT_EQ(1500, sound->getPlayPosition());
}

TEST_F(CDS8SoundStream_refill, device_failures_are_logged_and_the_refill_waits_for_the_next_update)
{
    struct failure_case {
        mm_ds_call failing;
        const char* message;
        bool finished; // a buffer that never played is over
    };
    const failure_case cases[] = {
        {mm_ds_call::buffer_get_current_position, "Failed getting position of stream\n", false},
        {mm_ds_call::buffer_lock, "Could not lock buffer for stream update\n", false},
        {mm_ds_call::buffer_unlock, "Could not unlock buffer for stream update\n", false},
        {mm_ds_call::buffer_play, "Failed playing stream\n", true},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(mm_ds_call_name(c.failing));
        mm_ds_test_begin();
        make_engine();
        snd::ISoundSource* source = add_test_stream("fail.tst", 2, RATE, 3 * RATE, 3 * RATE);
        // Starting paused lets the buffer be made before the failure is armed. Lifting the pause
        // then makes the play call, and run_ms the calls of the refill.
        sound_ref sound(engine->play2DFromSource(source, false, true, true, false));
        mm_ds_test_fail(c.failing, MM_DS_E_FAIL);
        sound->setPaused(false);
        run_ms(100);
        // The whole log must be this one message, although several refills may fit in 100 ms:
        // later ones work again.
        EXPECT_EQ(c.message, log.take());
        EXPECT_EQ(c.finished, sound->isFinished());
        sound.reset();
        engine->drop();
        engine = nullptr;
    }
}

TEST_F(CDS8SoundStream_refill, a_refill_stepping_clear_of_the_cursor_past_the_buffer_end_continues_at_its_start)
{
    // One second of a 1000 Hz stream is 1000 frames; an update that comes
    // late finds the cursor wrapped to just behind the write start, which
    // the refill steps 256 frames past.
    sound_ref sound(engine->play2DFromSource(add_test_stream("late.tst", 2, 1000, 5000, 5000), false, false, true,
                                             false));
    // The time moves on in one stride here, so that the update comes late.
    run_ms(900, 900);
    mm_ds_test_clear_log();
    run_ms(800, 800);
    EXPECT_EQ("", log.take());
    // The cursor stood at frame 899, now at 699 (the resampling step of the
    // mix falls just short of whole frames): 544 frames from frame 155.
    EXPECT_EQ(std::vector<std::string>{"620 2176"}, ds_calls(mm_ds_call::buffer_lock));
}
