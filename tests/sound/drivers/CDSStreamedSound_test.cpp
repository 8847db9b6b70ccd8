/*
 * Covers sounds whose data ends before the length their source states, on both DirectSound
 * drivers, buffered as well as streamed. The test source states one length and delivers half a
 * second, and the sound has to end, or start its next round, where the data ends. The stop event,
 * the captured frames and the play position are each compared with the delivered length.
 */
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int RATE = 44100;
// Half a second of stereo 16-bit audio behind a header that states more.
constexpr int DELIVERED = RATE / 2;
constexpr int DELIVERED_MS = 500;

class CDSStreamedSound_overstated : public ds8_test {
protected:
    // Outlives the engines the tests make.
    stop_recorder receiver;
};

} // namespace

TEST_F(CDSStreamedSound_overstated, a_sound_whose_data_runs_out_before_its_stated_length_ends_with_the_data)
{
    struct overstated_case {
        const char* name;
        int stated_frames;
        bool streamed;
    };
    // Stated sizes below the automatic streaming threshold (buffered), above
    // it, and beyond what could be buffered at all (2 GB).
    const overstated_case cases[] = {
        {"400k.tst", 100000, false},
        {"1m.tst", 262144, true},
        {"2g.tst", 536870912, true},
    };
    for (snd::E_SOUND_OUTPUT_DRIVER ds_driver : {snd::OUTPUT_DRIVER_DIRECTSOUND8, snd::OUTPUT_DRIVER_DIRECTSOUND}) {
        for (const overstated_case& c : cases) {
            SCOPED_TRACE(testing::Message() << "driver " << ds_driver << ", " << c.name);
            mm_ds_test_begin();
            driver = ds_driver;
            make_engine();
            // Empties the recorder, which all cases share, so that the single stop event expected
            // below belongs to this case.
            receiver.taken();
            snd::ISoundSource* source =
                add_test_stream(c.name, 2, RATE, c.stated_frames, DELIVERED, snd::STREAM_MODE_AUTOMATIC);
            // Starts paused, so the receiver is attached before the sound can come to its end.
            sound_ref sound(engine->play2DFromSource(source, false, true, true, false));
            ASSERT_NE(nullptr, sound);
            sound->setStopEventReceiver(&receiver, nullptr);
            sound->setPaused(false);
            std::vector<std::string> made = ds_calls(mm_ds_call::device_create_sound_buffer);
            // A streamed sound is known by its single buffer of one second, 44100 x 4 = 176400
            // bytes; the buffered case must not show that size.
            EXPECT_EQ(c.streamed, made.size() == 1 && made[0].find("bytes=176400 ") != std::string::npos);

            // The checks fall at 450 ms and 550 ms, on either side of the 500 ms that are
            // delivered.
            run_ms(DELIVERED_MS - 50);
            EXPECT_FALSE(sound->isFinished());
            run_ms(100);
            EXPECT_TRUE(sound->isFinished());
            EXPECT_FALSE(engine->isFilePlaying(c.name));
            std::vector<stop_event> stops = receiver.taken();
            EXPECT_EQ(1u, stops.size());
            EXPECT_TRUE(!stops.empty() && stops[0].cause == snd::STOP_CAUSE_FINISHED);
            EXPECT_EQ(-1, first_stream_mismatch(0, DELIVERED, [](int frame) { return frame; }));
            EXPECT_TRUE(capture_silent(DELIVERED, RATE / 20));

            sound.reset();
            engine->drop();
            engine = nullptr;
        }
    }
}

TEST_F(CDSStreamedSound_overstated, a_looped_sound_whose_data_runs_out_early_rewinds_there_and_counts_rounds_by_it)
{
    for (snd::E_SOUND_OUTPUT_DRIVER ds_driver : {snd::OUTPUT_DRIVER_DIRECTSOUND8, snd::OUTPUT_DRIVER_DIRECTSOUND}) {
        SCOPED_TRACE(testing::Message() << "driver " << ds_driver);
        mm_ds_test_begin();
        driver = ds_driver;
        make_engine();
        // The source states almost six seconds, so a loop that went by the stated length would not
        // come round within this test.
        snd::ISoundSource* source = add_test_stream("loop.tst", 2, RATE, 262144, DELIVERED);
        sound_ref sound(engine->play2DFromSource(source, true, false, true, false));
        ASSERT_NE(nullptr, sound);
        run_ms(1600);
        EXPECT_FALSE(sound->isFinished());
        EXPECT_EQ(-1, first_stream_mismatch(0, 3 * DELIVERED, [](int frame) { return frame % DELIVERED; }));
        // 1600 ms are three rounds of 500 ms and 100 ms of the fourth. Counted by the stated
        // length, the position would still read 1600.
        EXPECT_EQ(1600 % DELIVERED_MS, sound->getPlayPosition());
        sound->stop();
        sound.reset();
        engine->drop();
        engine = nullptr;
    }
}
