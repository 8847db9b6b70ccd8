/*
 * Checks how the plain DirectSound engine is made and used on a simulated device layer:
 * construction failures, the fallback from hardware to software 3D, COM use by the worker thread,
 * the choice of device and the playback of a WAV file. The table cases start a fresh simulation
 * with mm_ds_test_begin, make an engine, compare its log output or the recorded device calls, and
 * drop it before the next case. Without that restart the call counts of one case would run into
 * the next.
 */
#include "sound/drivers/CDSSoundDeviceList.h"
#include "sound/interfaces/snd_create.h"

#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string VERSION_LINE = "sound engine library version 1.5.0\n";
const std::string USING = "Using DirectSound driver\n";

class CDSSoundEngine_device : public ds8_test {
protected:
    void SetUp() override
    {
        ds8_test::SetUp();
        driver = snd::OUTPUT_DRIVER_DIRECTSOUND;
    }
};

} // namespace

TEST_F(CDSSoundEngine_device, each_construction_failure_logs_its_message_and_3d_falls_back_to_software)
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
    // Option 0x08 asks for hardware 3D buffers, and 0x48 adds linear roll-off, which turns them
    // off again with a warning. Failures of the 3D parts still give an engine, while the others
    // give none. When the cooperative level fails, the driver line is still logged although no
    // engine is returned.
    const failure_case cases[] = {
        {"none", none, 0, true, USING, false},
        {"3d buffers", none, 0x08, true, USING, true},
        {"hidden window", mm_ds_call::create_hidden_window, 0, false,
         "Could not create hidden window for sound engine object\n", false},
        {"device object", mm_ds_call::co_create_instance, 0, false, "Could not create DirectSound object\n", false},
        {"initialise", mm_ds_call::device_initialize, 0, false, "Could not init DirectSound object\n", false},
        {"cooperative level", mm_ds_call::device_set_cooperative_level, 0, false,
         "Could not set coop level for DirectSound object\n" + USING, false},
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
        mm_ds_test_begin();
        // The failure is armed before the engine is made, because the calls under test run during
        // construction.
        if (c.failing != none)
            mm_ds_test_fail(c.failing, MM_DS_E_FAIL);
        engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND, c.options, nullptr, "1.5.0");
        EXPECT_EQ(VERSION_LINE + c.messages, log.take());
        ASSERT_EQ(c.made, engine != nullptr);
        if (engine) {
            EXPECT_STREQ("DirectSound", engine->getDriverName());
            EXPECT_NE(nullptr, engine->getDriverData()->directSoundDevice);
            EXPECT_EQ(nullptr, engine->getDriverData()->directSound8Device);
            snd::ISoundSource* mono = add_pcm16("mono", 1, 22050, 100, [](int, int) { return int16_t(0); });
            engine->play3DFromSource(mono, {1.0f, 0.0f, 0.0f}, false, false, false, false);
            std::string made = ds_calls(mm_ds_call::device_create_sound_buffer).back();
            // Only a played sound shows which 3D mode took effect. The two flag values differ in
            // two bits: the hardware 3D buffer has 0x10, while the software one has 0x40 in its
            // place.
            EXPECT_EQ(c.hardware3D ? "flags=0x180b2" : "flags=0x180e2", made.substr(0, made.find(' ')));
            engine->drop();
            engine = nullptr;
        }
        // This is checked after failed constructions as well, so a half-built engine must also
        // have released whatever it had made.
        EXPECT_EQ(0, mm_ds_test_live_objects());
    }
}

TEST_F(CDSSoundEngine_device, makes_the_plain_device_and_its_worker_runs_without_com_of_its_own)
{
    make_engine(0x08);
    ASSERT_NE(nullptr, engine);
    // The string fixes the whole order of calls: COM is initialised before the device object is
    // created, and the primary buffer and its listener are obtained before the cooperative level
    // is set.
    EXPECT_EQ("register_window_class create_hidden_window co_initialize co_create_instance device_initialize "
              "device_create_sound_buffer query_interface device_set_cooperative_level",
              ds_call_names());
    EXPECT_EQ(std::vector<std::string>{"directsound directsound"}, ds_calls(mm_ds_call::co_create_instance));
    engine->drop();
    engine = nullptr;

    // A multithreaded engine: the DirectSound8 worker initialises COM on
    // its own thread, the DirectSound worker does not.
    struct worker_case {
        snd::E_SOUND_OUTPUT_DRIVER driver;
        int com_initialisations;
    };
    // Option 0x01 gives the engine a worker thread. One COM initialisation belongs to the engine
    // itself, and the DirectSound8 worker adds the second.
    for (const worker_case& c : {worker_case{snd::OUTPUT_DRIVER_DIRECTSOUND, 1},
                                 worker_case{snd::OUTPUT_DRIVER_DIRECTSOUND8, 2}}) {
        SCOPED_TRACE(c.driver);
        mm_ds_test_begin();
        engine = snd::createSoundEngineDevice(c.driver, 0x01, nullptr, "1.5.0");
        ASSERT_NE(nullptr, engine);
        ASSERT_TRUE(engine->isMultiThreaded());
        engine->drop();
        engine = nullptr;
        // Counted after the drop, since the matching uninitialise calls come only as the engine
        // and its worker end.
        EXPECT_EQ(c.com_initialisations, ds_count(mm_ds_call::co_initialize));
        EXPECT_EQ(c.com_initialisations, ds_count(mm_ds_call::co_uninitialize));
    }
}

TEST_F(CDSSoundEngine_device, a_device_id_chooses_the_enumerated_device_and_an_unknown_one_the_default)
{
    const mm_guid card{0xA1u, 0xB2, 0xC3, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::string id = snd::CDSSoundDeviceList::guidToDeviceId(card).c_str();
    struct id_case {
        const char* id;
        std::string message;
        const char* initialised;
    };
    // An unknown ID and a null one both lead to the default device without a message, so the log
    // does not tell them apart.
    const id_case cases[] = {
        {id.c_str(), "Using device: Card\n", "guid"},
        {"00000000-0000-0000-0000-000000000009", "", "default"},
        {nullptr, "", "default"},
    };
    for (const id_case& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "null");
        mm_ds_test_begin();
        mm_ds_test_set_devices({{card, "Card"}});
        engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND, 0, c.id, "1.5.0");
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(VERSION_LINE + c.message + USING, log.take());
        EXPECT_EQ(std::vector<std::string>{c.initialised}, ds_calls(mm_ds_call::device_initialize));
        engine->drop();
        engine = nullptr;
    }
}

TEST_F(CDSSoundEngine_device, the_game_plays_a_sound_file_through_the_plain_driver_on_its_worker)
{
    temp_folder folder;
    ASSERT_EQ(0, mkdir(folder.file("data").c_str(), 0755));
    ASSERT_EQ(0, mkdir(folder.file("data/rom").c_str(), 0755));
    // Half a second of a steady level, higher on the left.
    byte_vector samples;
    // Samples are stored low byte first, left before right: -3000 is 0xF448 and is written as 48
    // F4.
    for (int i = 0; i < 22050; ++i) {
        for (int16_t level : {int16_t(8000), int16_t(-3000)}) {
            samples.push_back(uint8_t(level & 0xFF));
            samples.push_back(uint8_t(uint16_t(level) >> 8));
        }
    }
    folder.write("data/rom/lift.wav", wav_pcm_file(2, 44100, 16, samples));
    working_folder_guard guard;
    ASSERT_EQ(0, chdir(folder.path().c_str()));
    const char* const path = "data/rom/lift.wav";

    // The game's options: worker, plugins, hardware 3D buffers, both outputs.
    engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND, 0x3D, nullptr, "1.5.0");
    ASSERT_NE(nullptr, engine);
    EXPECT_STREQ("DirectSound", engine->getDriverName());
    EXPECT_NE(std::string::npos, log.take().find(USING));

    // Started paused, so that the volume is in place before the first frame is heard.
    sound_ref lift(engine->play2DFromFile(path, false, true, true, 0, true));
    ASSERT_NE(nullptr, lift);
    // Effects were asked for in the last argument of the play call, but the plain driver offers no
    // effect control.
    EXPECT_EQ(nullptr, lift->getEffectControl());
    lift->setVolume(0.5f);
    lift->setPaused(false);
    mm_ds_test_advance_ms(100);
    // 100 ms are 4410 frames. Volume 0.5 becomes 1000 x ln(0.5) = -693 hundredths of a decibel,
    // which takes 8000 down to about 3600.
    expect_block(0, 4410, attenuated(8000, -693, 0), attenuated(-3000, -693, 0));
    EXPECT_EQ(100, lift->getPlayPosition());

    // It plays out; the worker takes it out of play while the game holds it.
    mm_ds_test_advance_ms(450);
    // The removal happens on the worker's thread, so it has to be waited for and cannot be
    // expected right after the clock has moved.
    ASSERT_TRUE(wait_until([&] { return !engine->isFilePlaying(path); }));
    EXPECT_TRUE(lift->isFinished());
    // The 550 ms played reach frame 24255, so the 2000 frames after the end of the file at 22050
    // have all been captured.
    EXPECT_TRUE(capture_silent(22050, 2000));
    lift.reset();

    engine->drop();
    engine = nullptr;
    EXPECT_EQ(1, ds_count(mm_ds_call::co_initialize));
}
