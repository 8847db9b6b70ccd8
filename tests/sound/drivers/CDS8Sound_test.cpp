/*
 * Checks the sounds that keep their whole audio in a device buffer: how the buffer is described,
 * filled, shared, sought, sped up, looped and given back. The tests play small generated sources,
 * move the simulated device clock and compare the sound's answers with the logged device calls.
 * Sounds of one source share their audio through duplicated buffers, while sounds with effects get
 * a buffer of their own. Several tests build a new engine for each row of a table, releasing the
 * sound before the engine so that no row affects the next.
 */
#include "sound/drivers/CDS8Sound.h"

#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

class CDS8Sound_buffer : public ds8_test {
protected:
    // Frames whose first channel counts up from 1 and whose second counts
    // down from -1, so a kept channel is told apart from a mix.
    snd::ISoundSource* add_counting(const char* name, int channels, int frames, int rate = 44100)
    {
        // Counting from 1 keeps the first frame apart from silence, and the opposite signs would
        // cancel to 0 if the channels were mixed. Samples are 16 bits wide, so compare frames
        // below 32767.
        return add_pcm16(name, channels, rate, frames,
                         [](int frame, int channel) { return int16_t(channel == 0 ? frame + 1 : -frame - 1); });
    }

    sound_ref play2D(snd::ISoundSource* source, bool looped = false, bool effects = false)
    {
        return sound_ref(engine->play2DFromSource(source, looped, false, true, effects));
    }
};

} // namespace

TEST_F(CDS8Sound_buffer, the_buffer_description_follows_the_options_and_the_play_request)
{
    struct flags_case {
        const char* name;
        int options;
        bool is3D;
        bool effects;
        const char* create; // the logged description
    };
    // The source has 100 frames: 400 bytes in stereo at 4 bytes a frame, 200 bytes where the
    // hardware 3D buffer takes one channel. Software 3D gets the same buffer as 2D. Asking for
    // effects adds 0x200 to the flags and takes 0x2 away.
    const flags_case cases[] = {
        {"2D", 0, false, false, "flags=0x180e2 bytes=400 format=1/2/44100/176400/4/16/18"},
        {"2D without global focus", 0x02, false, false, "flags=0x100e2 bytes=400 format=1/2/44100/176400/4/16/18"},
        {"3D in software", 0, true, false, "flags=0x180e2 bytes=400 format=1/2/44100/176400/4/16/18"},
        {"3D in a hardware buffer", 0x08, true, false, "flags=0x180b2 bytes=200 format=1/1/44100/88200/2/16/18"},
        {"2D with effects", 0, false, true, "flags=0x182e0 bytes=400 format=1/2/44100/176400/4/16/18"},
        {"3D with effects", 0x08, true, true, "flags=0x182b0 bytes=200 format=1/1/44100/88200/2/16/18"},
    };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is reset before the engine is made, so the log and the objects of the
        // previous row are gone.
        mm_ds_test_begin();
        make_engine(c.options);
        snd::ISoundSource* source = add_counting("stereo", 2, 100);
        mm_ds_test_clear_log();
        sound_ref sound(c.is3D ? engine->play3DFromSource(source, {0.0f, 0.0f, 0.0f}, false, false, true, c.effects)
                               : engine->play2DFromSource(source, false, false, true, c.effects));
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(std::vector<std::string>{c.create}, ds_calls(mm_ds_call::device_create_sound_buffer));
        EXPECT_FALSE(sound->isFinished());
        EXPECT_EQ(c.effects, sound->getEffectControl() != nullptr);
        sound.reset();
        engine->drop();
        // The pointer is cleared along with the drop, so nothing later in the fixture can use an
        // engine that is gone.
        engine = nullptr;
    }
}

TEST_F(CDS8Sound_buffer, later_sounds_of_a_source_duplicate_its_buffer_and_still_tell_and_set_their_position)
{
    make_engine();
    snd::ISoundSource* source = add_counting("shared", 2, 44100);
    sound_ref first = play2D(source);
    sound_ref second = play2D(source);
    sound_ref third = play2D(source);
    // Effects never share a buffer.
    sound_ref with_effects = play2D(source, false, true);
    // The first sound and the one with effects create a buffer each, and the second and third are
    // duplicates. Two locks for four sounds show that a duplicate is not filled again, as it
    // shares the audio of its original.
    EXPECT_EQ(2, ds_count(mm_ds_call::device_create_sound_buffer));
    EXPECT_EQ(2, ds_count(mm_ds_call::device_duplicate_sound_buffer));
    EXPECT_EQ(2, ds_count(mm_ds_call::buffer_lock));

    mm_ds_test_advance_ms(250);
    for (snd::ISound* sound : {first.get(), second.get(), third.get(), with_effects.get()})
        EXPECT_EQ(250, sound->getPlayPosition());
    // Duplicates share the audio but not the cursor: moving the third sound leaves the second at
    // 250 ms.
    EXPECT_TRUE(third->setPlayPosition(700));
    EXPECT_EQ(700, third->getPlayPosition());
    EXPECT_EQ(250, second->getPlayPosition());

    // The pool lives while any sound counted in it lives, even once the
    // sound that made it is gone; after the last one the next sound makes a
    // buffer of its own again.
    first->stop();
    engine->update();
    first.reset();
    // The maker of the shared buffer is out of play here, yet a third duplicate is made and no new
    // buffer, because the second and third sounds still hold the audio.
    sound_ref fourth = play2D(source);
    EXPECT_EQ(3, ds_count(mm_ds_call::device_duplicate_sound_buffer));
    second.reset();
    third.reset();
    fourth.reset();
    with_effects.reset();
    engine->stopAllSounds();
    EXPECT_EQ(2, mm_ds_test_live_objects()); // the device and its window
    sound_ref again = play2D(source);
    EXPECT_EQ(3, ds_count(mm_ds_call::device_create_sound_buffer));
}

TEST_F(CDS8Sound_buffer, a_duplicate_plays_at_the_audio_rate_whatever_speed_its_original_was_given)
{
    make_engine();
    snd::ISoundSource* source = add_counting("speeds", 1, 44100);
    sound_ref fast = play2D(source);
    // The speed becomes a frequency: 2.0 * 44100 = 88200.
    ASSERT_TRUE(fast->setPlaybackSpeed(2.0f));
    EXPECT_EQ(std::vector<std::string>{"88200"}, ds_calls(mm_ds_call::buffer_set_frequency));
    EXPECT_FLOAT_EQ(2.0f, fast->getPlaybackSpeed());
    // The duplicate is made after the original was sped up, so it would run at 88200 Hz if it took
    // over the frequency. After 100 ms it must stand at 100 and the original at 200.
    sound_ref plain = play2D(source);
    EXPECT_EQ(1, ds_count(mm_ds_call::device_duplicate_sound_buffer));
    mm_ds_test_advance_ms(100);
    EXPECT_EQ(200, fast->getPlayPosition());
    EXPECT_EQ(100, plain->getPlayPosition());
    EXPECT_FLOAT_EQ(1.0f, plain->getPlaybackSpeed());

    // Speeds without a frequency the device takes are refused.
    for (float speed : {-1.0f, 1e10f, std::numeric_limits<float>::quiet_NaN(), 10.0f})
        EXPECT_FALSE(fast->setPlaybackSpeed(speed)) << speed;
    EXPECT_FLOAT_EQ(2.0f, fast->getPlaybackSpeed());
}

TEST_F(CDS8Sound_buffer, a_stereo_source_in_a_hardware_3d_buffer_keeps_its_first_channel_and_real_position)
{
    make_engine(0x08);
    snd::ISoundSource* source = add_counting("stereo", 2, 44100);
    sound_ref sound(engine->play3DFromSource(source, {0.5f, 0.0f, 0.0f}, false, false, true, false));
    ASSERT_NE(nullptr, sound);
    // The distance is 0.5 and the minimum distance 1, which puts the sound inside the range of
    // full gain that the samples below rely on.
    EXPECT_EQ("1 immediate", ds_calls(mm_ds_call::buffer_3d_set_min_distance).back());
    EXPECT_EQ("0.5 0 0 immediate", ds_calls(mm_ds_call::buffer_3d_set_position).back());
    // Pan is not set on a hardware 3D buffer, where the device places the sound by its position.
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_set_pan));

    mm_ds_test_advance_ms(500);
    // Inside the minimum distance the device plays the mono buffer at full
    // gain on both sides: the first channel only, never mixed.
    std::vector<int16_t> lefts = capture_channel(0, 0, 1000);
    std::vector<int16_t> rights = capture_channel(1, 0, 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(i + 1, lefts[size_t(i)]) << i;
        ASSERT_EQ(i + 1, rights[size_t(i)]) << i;
    }
    EXPECT_EQ(500, sound->getPlayPosition());
    EXPECT_TRUE(sound->setPlayPosition(250));
    // The offset counts the mono buffer, not the stereo source: 250 ms at 88200 bytes a second is
    // 22050 bytes, where stereo would give 44100.
    EXPECT_EQ(std::vector<std::string>{"22050"}, ds_calls(mm_ds_call::buffer_set_current_position));
}

TEST_F(CDS8Sound_buffer, positions_of_long_sounds_and_odd_times_stay_exact_and_on_whole_frames)
{
    make_engine();
    // Thirty seconds of stereo: times x byte rates beyond 32 bits.
    snd::ISoundSource* source = add_pcm16("long", 2, 44100, 30 * 44100, [](int, int) { return int16_t(0); });
    sound_ref sound = play2D(source);
    // 25000 ms * 176400 bytes a second is 4410000000, more than the 4294967295 that 32 bits hold,
    // before the division by 1000 gives the offset.
    ASSERT_TRUE(sound->setPlayPosition(25000));
    EXPECT_EQ("4410000", ds_calls(mm_ds_call::buffer_set_current_position).back());
    EXPECT_EQ(25000, sound->getPlayPosition());
    EXPECT_TRUE(sound->setPlayPosition(1234));
    // 1234 ms is 217677.6 bytes: rounded down to the 4-byte frame.
    EXPECT_EQ("217676", ds_calls(mm_ds_call::buffer_set_current_position).back());
    // Reading back loses one more: 217676 bytes are 1233.99 ms, cut to 1233. A position that was
    // set may therefore read one millisecond lower.
    EXPECT_EQ(1233, sound->getPlayPosition());
    // Past the end, and negative times taken as unsigned, are refused.
    EXPECT_FALSE(sound->setPlayPosition(30000));
    EXPECT_FALSE(sound->setPlayPosition(-1));
}

TEST_F(CDS8Sound_buffer, volume_and_pan_become_hundredths_of_a_decibel)
{
    struct volume_case {
        float volume;
        int32_t hundredths;
    };
    // The expected values are 1000 times the natural logarithm, cut toward zero: 0.5 gives -693.1
    // and so -693. The range is held to -10000 through 0, so 0.00004, which would give -10126,
    // ends at the floor. Volumes above 1 do not amplify, and zero, negative values and
    // not-a-number become silence.
    const volume_case volumes[] = {
        {1.0f, 0},          {0.5f, -693},       {0.0f, -10000},    {2.0f, 0},
        {0.0001f, -9210},   {0.00004f, -10000}, {-1.0f, -10000},   {std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), -10000},
    };
    for (const volume_case& c : volumes)
        EXPECT_EQ(c.hundredths, snd::CDS8Sound::linearToDirectSoundVolume(c.volume)) << c.volume;

    make_engine();
    sound_ref sound = play2D(add_counting("pan", 1, 100));
    struct pan_case {
        float pan;
        const char* device;
    };
    // Positive pan is left, the device's positive is right.
    const pan_case pans[] = {{0.5f, "-5000"}, {-1.0f, "10000"}, {0.25f, "-2500"}, {-0.00005f, "0"}};
    for (const pan_case& c : pans) {
        sound->setPan(c.pan);
        // The pan is looked for after an update, which hands it to the buffer.
        engine->update();
        EXPECT_EQ(c.device, ds_calls(mm_ds_call::buffer_set_pan).back()) << c.pan;
    }
    sound->setVolume(0.5f);
    engine->setMasterVolume(0.5f);
    // The two volumes are multiplied before the conversion: 0.5 * 0.5 = 0.25, which gives -1386.
    EXPECT_EQ("-1386", ds_calls(mm_ds_call::buffer_set_volume).back());
}

TEST_F(CDS8Sound_buffer, set_looped_replays_a_playing_buffer_from_where_it_is)
{
    make_engine();
    sound_ref sound = play2D(add_counting("loop", 1, 44100), true);
    EXPECT_EQ(std::vector<std::string>{"looping"}, ds_calls(mm_ds_call::buffer_play));
    mm_ds_test_advance_ms(300);
    sound->setLooped(false);
    // The loop flag belongs to the device's play call, so a change while playing needs a second
    // play. The cursor must stay at 300 ms through it.
    EXPECT_EQ("once", ds_calls(mm_ds_call::buffer_play).back());
    EXPECT_EQ(300, sound->getPlayPosition());
    EXPECT_FALSE(sound->isLooped());

    // Paused, the flag waits for the next play.
    sound->setPaused(true);
    sound->setLooped(true);
    // The count is still 2, from the start and the first change. Playing at once would end the
    // pause.
    EXPECT_EQ(2, ds_count(mm_ds_call::buffer_play));
    sound->setPaused(false);
    EXPECT_EQ("looping", ds_calls(mm_ds_call::buffer_play).back());
}

TEST_F(CDS8Sound_buffer, a_non_looped_buffer_finishes_at_its_end_and_leaves_play)
{
    make_engine();
    // 4410 frames last 100 ms, so the sound is still running after 50 ms and over after 110 ms.
    sound_ref sound = play2D(add_counting("short", 1, 4410));
    mm_ds_test_advance_ms(50);
    engine->update();
    EXPECT_FALSE(sound->isFinished());
    EXPECT_TRUE(engine->isFilePlaying("short"));
    mm_ds_test_advance_ms(60);
    // The sound reports its end as soon as the buffer has stopped, but the engine takes it out of
    // play with the next update, so both are checked in this order.
    EXPECT_TRUE(sound->isFinished());
    engine->update();
    EXPECT_FALSE(engine->isFilePlaying("short"));
    // The stopped sound has given its buffer back; it answers with defaults.
    EXPECT_EQ(-1, sound->getPlayPosition());
    EXPECT_FALSE(sound->setPlayPosition(0));
    EXPECT_FALSE(sound->setPlaybackSpeed(1.0f));
    EXPECT_FLOAT_EQ(1.0f, sound->getPlaybackSpeed());
}

TEST_F(CDS8Sound_buffer, a_buffer_the_device_refuses_is_logged_and_the_sound_is_finished_at_once)
{
    struct refusal_case {
        const char* name;
        int options;
        mm_ds_call failing;
        uint32_t skip;
        const char* message;
        bool finished;
    };
    // The skip count lets that many calls of the kind succeed first. Both interface rows fail the
    // same call: with 0 the buffer itself cannot be had, with 1 that works and just its 3D
    // interface is refused.
    const refusal_case cases[] = {
        {"create", 0, mm_ds_call::device_create_sound_buffer, 0, "Could not create sound buffer\n", true},
        {"buffer8", 0, mm_ds_call::query_interface, 0, "Could not create sound buffer\n", true},
        {"lock", 0, mm_ds_call::buffer_lock, 0, "Could not lock sound buffer\n", true},
        {"3d interface", 0x08, mm_ds_call::query_interface, 1,
         "Could not create 3d sound buffer, now emulating using software\n", false},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ds_test_begin();
        make_engine(c.options);
        snd::ISoundSource* source = add_counting("refused", 1, 4410);
        mm_ds_test_fail(c.failing, MM_DS_E_FAIL, c.skip);
        sound_ref sound(engine->play3DFromSource(source, {1.0f, 0.0f, 0.0f}, false, false, true, false));
        // A refused buffer still gives the caller a sound and not null. It tells of the failure by
        // being finished, and the next update takes it out of play.
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(c.message, log.take());
        EXPECT_EQ(c.finished, sound->isFinished());
        engine->update();
        EXPECT_EQ(!c.finished, engine->isFilePlaying("refused"));
        if (!c.finished) {
            // Emulated in software: volume and pan are set on the buffer (the
            // pan is refused, as the buffer has no pan control).
            EXPECT_EQ(0, ds_count(mm_ds_call::buffer_3d_set_position));
            EXPECT_LT(0, ds_count(mm_ds_call::buffer_set_volume));
        }
        sound.reset();
        engine->drop();
        engine = nullptr;
    }
}
