/*
 * Drives whole engines made by snd::createSoundEngineDevice and checks what they log, which
 * platform calls they make and what is heard. With the fixture, the platform runs in test mode: it
 * records calls, fails on request and plays only as far as mm_ds_test_advance_ms moves time on.
 * The multi-threaded engine applies some settings from a worker, so the test of the game's use
 * waits for the matching call before it advances time. The last test leaves the fixture out and
 * opens an ALSA device.
 */
#include "sound/drivers/CDS8SoundDeviceList.h"
#include "sound/interfaces/snd_create.h"

#include "tests/sound/drivers/snd_ds8_fixture.h"

#include "platform/audio/mm_alsa_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number must match the version string the tests pass to createSoundEngineDevice.
const std::string VERSION_LINE = "sound engine library version 1.5.0\n";
const std::string USING = "Using DirectSound8 driver\n";

class CDS8SoundEngine_device : public ds8_test {
};

// The flags of the newest secondary buffer made.
std::string last_buffer_flags()
{
    std::vector<std::string> made = ds_calls(mm_ds_call::device_create_sound_buffer);
    if (made.empty())
        return "";
    // The primary buffer is made through the same call, so only the last entry belongs to the
    // sound just played. Arguments such as "flags=0x11 bytes=0 format=null" are cut at the first
    // space, leaving "flags=0x11".
    const std::string& args = made.back();
    return args.substr(0, args.find(' '));
}

} // namespace

TEST_F(CDS8SoundEngine_device, each_construction_failure_logs_its_message_and_3d_falls_back_to_software)
{
    struct failure_case {
        const char* name;
        mm_ds_call failing; // count: none
        int options;
        bool made;
        std::string messages;
        bool hardware3D;
    };
    const mm_ds_call none = mm_ds_call::count;
    // Option 0x08 asks for 3D buffers and 0x48 adds linear roll-off, which cannot be combined with
    // them. Failures of the primary buffer or the listener cost only the hardware 3D and the
    // engine is still made. The other failures end in a null engine. The cooperative level is set
    // last, after the driver line is already logged, so that case has the driver line although no
    // engine comes back.
    const failure_case cases[] = {
        {"none", none, 0, true, USING, false},
        {"3d buffers", none, 0x08, true, USING, true},
        {"hidden window", mm_ds_call::create_hidden_window, 0, false,
         "Could not create hidden window for sound engine object\n", false},
        {"device object", mm_ds_call::co_create_instance, 0, false, "Could not create DirectSound8 object\n", false},
        {"initialise", mm_ds_call::device_initialize, 0, false, "Could not init DirectSound8 object\n", false},
        {"cooperative level", mm_ds_call::device_set_cooperative_level, 0, false,
         "Could not set coop level for DirectSound8 object\n" + USING, false},
        {"primary buffer", mm_ds_call::device_create_sound_buffer, 0x08, true,
         "Could not create primary sound buffer for 3d, switching to software emulation\n" + USING, false},
        {"listener", mm_ds_call::query_interface, 0x08, true,
         "Could not create 3d sound listener, switching to software emulation\n" + USING, false},
        {"linear roll-off", none, 0x48, true,
         "Warning: linear falloff not supported together with USE_3D_BUFFERS, disabling USE_3D_BUFFERS\n" + USING,
         false},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting test mode again clears the failure set for the previous case.
        mm_ds_test_begin();
        if (c.failing != none)
            mm_ds_test_fail(c.failing, MM_DS_E_FAIL);
        engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND8, c.options, nullptr, "1.5.0");
        EXPECT_EQ(VERSION_LINE + c.messages, log.take());
        ASSERT_EQ(c.made, engine != nullptr);
        if (engine) {
            EXPECT_STREQ("DirectSound8", engine->getDriverName());
            EXPECT_NE(nullptr, engine->getDriverData()->directSound8Device);
            snd::ISoundSource* mono = add_pcm16("mono", 1, 22050, 100, [](int, int) { return int16_t(0); });
            // Playing a sound creates the secondary buffer whose flags are checked next. The two
            // expected values differ in two bits, 0x10 for 3D control and 0x40 for pan control.
            engine->play3DFromSource(mono, {1.0f, 0.0f, 0.0f}, false, false, false, false);
            // Hardware 3D buffers have 3D control; the software computation
            // needs pan control instead.
            EXPECT_EQ(c.hardware3D ? "flags=0x180b2" : "flags=0x180e2", last_buffer_flags());
            engine->drop();
            // The pointer belongs to the fixture, so it must not keep pointing at an engine that
            // is gone.
            engine = nullptr;
        }
        // This also holds when no engine was made: a construction that fails halfway must release
        // what its earlier steps created.
        EXPECT_EQ(0, mm_ds_test_live_objects());
    }
}

TEST_F(CDS8SoundEngine_device, is_made_and_ended_in_the_order_the_platform_expects)
{
    make_engine(0x08);
    ASSERT_NE(nullptr, engine);
    // The entries are in call order, so made[5] is the primary buffer and made[6] the listener
    // obtained from it.
    std::vector<mm_ds_log_entry> made = mm_ds_test_log();
    EXPECT_EQ("register_window_class create_hidden_window co_initialize co_create_instance device_initialize "
              "device_create_sound_buffer query_interface device_set_cooperative_level",
              ds_call_names());
    EXPECT_EQ("SoundEngineWindow", made[0].args);
    EXPECT_EQ("SoundEngineWindow \"\"", made[1].args);
    EXPECT_EQ("directsound8 directsound8", made[3].args);
    EXPECT_EQ("default", made[4].args);
    EXPECT_EQ("flags=0x11 bytes=0 format=null", made[5].args);
    EXPECT_EQ("3d_listener", made[6].args);
    EXPECT_EQ("1", made[7].args);

    // Cleared so that the next check sees the calls of the shutdown alone.
    mm_ds_test_clear_log();
    engine->drop();
    engine = nullptr;
    // The window goes before COM is closed, the reverse of the order in which they were set up.
    EXPECT_EQ("destroy_window co_uninitialize", ds_call_names());
    EXPECT_EQ(MM_DS_OK, mm_ds_test_log()[1].result);
}

TEST_F(CDS8SoundEngine_device, a_device_id_chooses_the_enumerated_device_and_an_unknown_one_the_default)
{
    const mm_guid card{0xA1u, 0xB2, 0xC3, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The cases below keep a bare pointer to this text, so it needs a string that outlives them.
    const std::string id = snd::CDS8SoundDeviceList::guidToDeviceId(card).c_str();
    struct id_case {
        const char* id;
        std::string message;
        const char* initialised;
    };
    // A known id adds a log line and initialises the device by its GUID. An unknown id falls back
    // to the default device without any message, just as an empty one does.
    const id_case cases[] = {
        {id.c_str(), "Using device: Card\n", "guid"},
        {"00000000-0000-0000-0000-000000000009", "", "default"},
        {"", "", "default"},
    };
    for (const id_case& c : cases) {
        SCOPED_TRACE(c.id);
        mm_ds_test_begin();
        mm_ds_test_set_devices({{card, "Card"}});
        engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND8, 0, c.id, "1.5.0");
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(VERSION_LINE + c.message + USING, log.take());
        EXPECT_EQ(std::vector<std::string>{c.initialised}, ds_calls(mm_ds_call::device_initialize));
        engine->drop();
        engine = nullptr;
    }
}

TEST_F(CDS8SoundEngine_device, the_listener_and_its_factors_reach_the_device_only_with_3d_buffers)
{
    for (int options : {0x08, 0}) {
        SCOPED_TRACE(options);
        mm_ds_test_begin();
        make_engine(options);
        ASSERT_NE(nullptr, engine);
        mm_ds_test_clear_log();
        // The arguments are position, look direction, velocity and up vector. The device gets
        // direction and up vector together in one orientation call.
        engine->setListenerPosition({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, {4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
        engine->update();
        engine->setRolloffFactor(12.0f);
        engine->setRolloffFactor(-1.0f);
        engine->setDopplerParameters(2.0f, 0.5f);
        if (options) {
            // Position, orientation and velocity are sent as deferred settings and take effect
            // together at the commit, so the device does not mix old and new values. The factors
            // are applied immediately.
            EXPECT_EQ("listener_set_position listener_set_orientation listener_set_velocity "
                      "listener_commit_deferred_settings listener_set_rolloff_factor listener_set_rolloff_factor "
                      "listener_set_doppler_factor listener_set_distance_factor",
                      ds_call_names());
            EXPECT_EQ(std::vector<std::string>{"1 2 3 deferred"}, ds_calls(mm_ds_call::listener_set_position));
            EXPECT_EQ(std::vector<std::string>{"0 0 1 0 1 0 deferred"},
                      ds_calls(mm_ds_call::listener_set_orientation));
            EXPECT_EQ(std::vector<std::string>{"4 5 6 deferred"}, ds_calls(mm_ds_call::listener_set_velocity));
            // The roll-off factor is held between 0 and 10: 12 arrives as 10 and -1 as 0.
            EXPECT_EQ((std::vector<std::string>{"10 immediate", "0 immediate"}),
                      ds_calls(mm_ds_call::listener_set_rolloff_factor));
            EXPECT_EQ(std::vector<std::string>{"2 immediate"}, ds_calls(mm_ds_call::listener_set_doppler_factor));
            EXPECT_EQ(std::vector<std::string>{"0.5 immediate"}, ds_calls(mm_ds_call::listener_set_distance_factor));
        } else {
            // Without 3D buffers there is no listener to set, so the same calls must not reach the
            // device at all.
            EXPECT_EQ("", ds_call_names());
        }
        engine->drop();
        engine = nullptr;
    }
}

// ---- The game's use, end to end ----

namespace {

// Compares the newest call of that kind alone. While polling there may be no such call yet, which
// counts as no match and keeps back() off an empty vector.
bool last_call_is(mm_ds_call call, const std::string& args)
{
    std::vector<std::string> calls = ds_calls(call);
    return !calls.empty() && calls.back() == args;
}

constexpr int TONE = 8000;
// A tenth of a second at 44100 Hz.
constexpr int FRAMES_PER_100_MS = 4410;

} // namespace

TEST_F(CDS8SoundEngine_device, the_game_plays_a_tracked_2d_sound_from_its_rom_folder_with_volume_pan_and_pause)
{
    temp_folder folder;
    ASSERT_EQ(0, mkdir(folder.file("data").c_str(), 0755));
    ASSERT_EQ(0, mkdir(folder.file("data/rom").c_str(), 0755));
    // One second of a steady level on both channels.
    byte_vector samples;
    // Two samples a frame, low byte first: 8000 is 0x1F40 and is stored as 0x40, 0x1F.
    for (int i = 0; i < 44100 * 2; ++i) {
        samples.push_back(TONE & 0xFF);
        samples.push_back(TONE >> 8);
    }
    folder.write("data/rom/door.wav", wav_pcm_file(2, 44100, 16, samples));
    // The working folder belongs to the whole process. The guard is declared after the temporary
    // folder, so it is destroyed first, before that folder goes.
    working_folder_guard guard;
    ASSERT_EQ(0, chdir(folder.path().c_str()));
    const char* const path = "data/rom/door.wav";

    // 0x3D includes 0x08, so this engine asks for 3D buffers although the sounds below are 2D.
    engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_AUTOMATIC, 0x3D, nullptr, "1.5.0");
    ASSERT_NE(nullptr, engine);
    EXPECT_STREQ("DirectSound8", engine->getDriverName());
    EXPECT_TRUE(engine->isMultiThreaded());
    EXPECT_NE(std::string::npos, log.take().find(USING));

    // A door: played once, then its pan and volume from the listener offset.
    sound_ref door(engine->play2DFromFile(path, false, false, true, 0, false));
    ASSERT_NE(nullptr, door);
    door->setPan(0.5f);
    door->setVolume(0.5f);
    // Time must not move before both values have reached the buffer, or the block would be heard
    // with the old ones. Pan is scaled by -10000, so 0.5 becomes -5000. Volume becomes 1000 times
    // its natural logarithm, so 0.5 gives -693, which DirectSound reads as hundredths of a
    // decibel.
    ASSERT_TRUE(wait_until([] {
        return last_call_is(mm_ds_call::buffer_set_pan, "-5000") && last_call_is(mm_ds_call::buffer_set_volume, "-693");
    }));
    mm_ds_test_advance_ms(100);
    // Positive pan is to the left: the right channel is taken down.
    expect_block(0, FRAMES_PER_100_MS, attenuated(TONE, -693, 0), attenuated(TONE, -693, -5000));

    // There is no wait here, so the pause has to take hold at once for the next block to be silent
    // from its first frame.
    door->setPaused(true);
    mm_ds_test_advance_ms(100);
    expect_block(FRAMES_PER_100_MS, FRAMES_PER_100_MS, 0, 0);
    door->setPaused(false);
    door->setPan(-1.0f);
    door->setVolume(1.0f);
    // Full pan to the right silences the left channel. Volume 1 maps to 0, no attenuation, so the
    // right channel returns to the plain tone.
    ASSERT_TRUE(wait_until([] {
        return last_call_is(mm_ds_call::buffer_set_pan, "10000") && last_call_is(mm_ds_call::buffer_set_volume, "0");
    }));
    mm_ds_test_advance_ms(100);
    expect_block(2 * FRAMES_PER_100_MS, FRAMES_PER_100_MS, 0, TONE);
    // 300 ms have passed, but the position stood still during the 100 ms of pause.
    EXPECT_EQ(200, door->getPlayPosition());

    // The rest of the second plays out; the worker then takes the sound out
    // of play while the game still holds it.
    mm_ds_test_advance_ms(850);
    // 200 ms were played before and 850 ms were added, which passes the end at 1000 ms. The
    // removal happens on the worker, so it has to be waited for.
    ASSERT_TRUE(wait_until([&] { return !engine->isFilePlaying(path); }));
    EXPECT_TRUE(door->isFinished());
    // The pause shifts the end of the sound by 4410 frames in the capture, so silence must begin
    // at 44100 + 4410.
    std::vector<int16_t> after_end = capture_channel(1, 44100 + FRAMES_PER_100_MS, 100);
    EXPECT_EQ(std::vector<int16_t>(100, 0), after_end);
    // Stopping a sound that has already finished must do no harm, as the game may still hold it.
    door->stop();
    door.reset();

    // An ambient loop: started paused at volume 0, then let go by the game.
    sound_ref loop(engine->play2DFromFile(path, true, true, true, 0, false));
    ASSERT_NE(nullptr, loop);
    loop->setVolume(0.0f);
    loop->setPaused(false);
    // Silence does not count as stopped: the file is playing even at volume 0.
    EXPECT_TRUE(engine->isFilePlaying(path));
    // After this, frame 0 of the capture is the start of the loop.
    mm_ds_test_clear_capture();
    mm_ds_test_advance_ms(100);
    expect_block(0, FRAMES_PER_100_MS, 0, 0);
    loop->stop();
    loop.reset();
    // A looped sound does not end by itself, so it leaves play only because of the stop.
    ASSERT_TRUE(wait_until([&] { return !engine->isFilePlaying(path); }));

    engine->drop();
    engine = nullptr;
}

TEST(CDS8SoundEngine_program, without_a_sound_device_the_game_gets_null_at_once_after_the_messages)
{
    snd_log_capture log;
    struct device_case {
        const char* pcm; // null: ALSA's "default"
        bool may_open;
    };
    // This machine has no sound card, so "default" fails like the missing
    // device; on a machine with one the engine is simply made.
    for (const device_case& c : {device_case{"mm_no_such_pcm", false}, device_case{nullptr, true}}) {
        SCOPED_TRACE(c.pcm ? c.pcm : "default");
        mm_alsa_output::set_device_name(c.pcm);
        auto started = std::chrono::steady_clock::now();
        snd::ISoundEngine* engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_AUTOMATIC, 0x3D, nullptr, "1.5.0");
        auto elapsed = std::chrono::steady_clock::now() - started;
        std::string messages = log.take();
        // Only the default device may open. An engine made for the missing one falls through to
        // the null check and fails the test.
        if (engine && c.may_open) {
            EXPECT_NE(std::string::npos, messages.find(USING));
            engine->drop();
            continue;
        }
        EXPECT_EQ(nullptr, engine);
        // Initialising fails before the driver line is logged, so that line must be absent.
        EXPECT_NE(std::string::npos, messages.find("Could not init DirectSound8 object\n"));
        EXPECT_EQ(std::string::npos, messages.find(USING));
        // The game waits for this call at start, so a missing device must not hold it up.
        EXPECT_LT(elapsed, std::chrono::seconds(1));
    }
    // The device name is static state that outlives this test, so the default is put back for
    // whatever runs next.
    mm_alsa_output::set_device_name(nullptr);
}
