/*
 * Checks that the engine factory returns an engine or null for each output driver number and that
 * the text logged on the way is exact. The rows for DirectSound and wave-out need their test modes
 * switched on before the first engine is requested and off after the last. The other engine tests
 * use the NULL driver, which keeps sources but hands out no sounds, to check the version warning
 * and the handling of sources. An engine that is returned belongs to the test, which drops it.
 */
#include "sound/core/CSoundDeviceList.h"
#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/ISoundSource.h"
#include "sound/interfaces/snd_create.h"
#include "sound/base/snd_log.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include "platform/audio/mm_dsound_test_mode.h"
#include "platform/audio/mm_wave_out_test_mode.h"

#include <gtest/gtest.h>

#include <string>

using snd::ISoundEngine;
using snd::ISoundSource;

namespace {

const std::string VERSION_LINE = "sound engine library version 1.5.0\n";

} // namespace

TEST(createSoundEngineDevice, each_driver_number_makes_its_engine_or_is_refused)
{
    struct driver_case {
        int driver;
        const char* name; // null: no engine
        std::string log;
    };
    // Numbers 4, 5, 7 and -1 are refused without the version line, while the drivers that fail to
    // start log it first. The two unsupported systems add their own message before the general
    // one.
    const driver_case cases[] = {
        {0, nullptr, VERSION_LINE + "Could not init DirectSound8 object\n"},
        {1, nullptr, VERSION_LINE + "Could not init DirectSound8 object\n"},
        {2, nullptr, VERSION_LINE + "Could not init DirectSound object\n"},
        {3, nullptr, VERSION_LINE + "Could not start up winMM device: No device driver is present.\n"},
        {4, nullptr, "ALSA is not supported on this system.\nInvalid sound driver specified.\n"},
        {5, nullptr, "CoreAudio is not supported on this system.\nInvalid sound driver specified.\n"},
        {6, "NULL", VERSION_LINE + "Using NULL driver\n"},
        {7, nullptr, "Invalid sound driver specified.\n"},
        {-1, nullptr, "Invalid sound driver specified.\n"},
    };
    snd_log_capture log;
    // The DirectSound and DirectSound8 rows run on the device stand-in's
    // test mode, whose device refuses to initialise as on a machine without
    // sound hardware.
    mm_ds_test_begin();
    // The six refusals match three DirectSound rows, each tried with two option values.
    mm_ds_test_fail(mm_ds_call::device_initialize, MM_DS_E_NO_DRIVER, 0, 6);
    // So does the wave-out device of the WinMM row.
    mm_wave_out_test_begin();
    // Two refusals here, for one row and two option values.
    mm_wave_out_test_fail(mm_wave_out_call::open, MM_WAVE_ERR_NODRIVER, 0, 2);
    for (const driver_case& c : cases) {
        SCOPED_TRACE(c.driver);
        for (int options : {0, int(snd::OPTION_MULTITHREADED)}) {
            ISoundEngine* engine = snd::createSoundEngineDevice(snd::E_SOUND_OUTPUT_DRIVER(c.driver), options,
                                                                nullptr, "1.5.0");
            EXPECT_EQ(c.name != nullptr, engine != nullptr);
            // The whole text is compared on each pass, so a line left over from an earlier pass
            // would make this one fail.
            EXPECT_EQ(c.log, log.take());
            if (engine) {
                EXPECT_STREQ(c.name, engine->getDriverName());
                // Reached only by the NULL driver row, once with the multithreading option and
                // once without it.
                EXPECT_EQ(options != 0, engine->isMultiThreaded());
                engine->drop();
            }
        }
    }
    // Asked while the test mode is still on: a start that failed must have released every device
    // object it had made.
    EXPECT_EQ(0, mm_ds_test_live_objects());
    mm_ds_test_end();
    mm_wave_out_test_end();
}

TEST(createSoundEngineDevice, a_different_version_is_reported_and_the_engine_made_all_the_same)
{
    struct version_case {
        const char* version;
        std::string warning;
    };
    const std::string before = "Warning: The library version of the sound engine (1.5.0) does not match the "
                               "version the application was compiled with (";
    const std::string after = "). This may cause problems.\n";
    // The version text has to match exactly, so even a trailing space brings the warning. A null
    // version is accepted and printed as nothing, which leaves empty brackets in the message.
    const version_case cases[] = {
        {"1.5.0", ""},
        {"1.4.9", before + "1.4.9" + after},
        {"1.5.0 ", before + "1.5.0 " + after},
        {nullptr, before + after},
    };
    snd_log_capture log;
    for (const version_case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "null");
        ISoundEngine* engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_NULL, 0, nullptr, c.version);
        ASSERT_NE(nullptr, engine);
        // The warning comes before the version line, and a matching version adds nothing in front
        // of it.
        EXPECT_EQ(c.warning + VERSION_LINE + "Using NULL driver\n", log.take());
        engine->drop();
    }
}

TEST(createSoundEngineDevice, the_version_warning_is_written_without_a_logger)
{
    snd_log_capture log;
    snd_internal::CLogger* saved = snd_internal::globalLogger;
    // With no logger set, the check has to write the warning by another route, which the capture
    // must still see.
    snd_internal::globalLogger = nullptr;
    snd::checkLibraryVersion("2");
    // Put back before the expectation, so that the capture and later tests find the logger they
    // had.
    snd_internal::globalLogger = saved;
    EXPECT_NE(std::string::npos, log.take().find("compiled with (2)"));
}

TEST(CNULLSoundEngine, plays_nothing_while_sources_are_added_and_found)
{
    snd_log_capture log;
    ISoundEngine* engine = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_NULL, 0, nullptr, "1.5.0");
    ASSERT_NE(nullptr, engine);
    // 200 bytes of 16-bit mono data make 100 frames.
    byte_vector wav = wav_pcm_file(1, 8000, 16, byte_vector(200, 3));
    const short pcm[4] = {};
    ISoundSource* file = engine->addSoundSourceFromFile("step.wav", 0, false);
    ISoundSource* memory = engine->addSoundSourceFromMemory(wav.data(), int(wav.size()), "memory", true);
    ISoundSource* raw = engine->addSoundSourceFromPCMData(pcm, sizeof pcm, "raw", {1, 4, 8000, 1}, true);
    ISoundSource* alias = engine->addSoundSourceAlias(memory, "alias");
    ASSERT_TRUE(file && memory && raw && alias);
    // The alias counts as a source of its own, which makes four.
    EXPECT_EQ(4, engine->getSoundSourceCount());
    EXPECT_EQ(memory, engine->getSoundSource("memory", false));
    EXPECT_EQ(alias, engine->getSoundSource("alias", false));

    for (ISoundSource* source : {file, memory, raw, alias}) {
        SCOPED_TRACE(source->getName());
        // With true, the call asks for everything that would otherwise hand a sound back to the
        // caller, such as starting paused. The NULL driver must still answer null.
        for (bool tracked : {false, true}) {
            EXPECT_EQ(nullptr, engine->play2DFromSource(source, false, tracked, tracked, tracked));
            EXPECT_EQ(nullptr, engine->play3DFromSource(source, {1, 2, 3}, true, tracked, tracked, tracked));
        }
        EXPECT_FALSE(engine->isSourcePlaying(source));
    }
    // Playing an unknown name returns no sound, yet it leaves a source under that name, as the
    // next lookup shows.
    EXPECT_EQ(nullptr, engine->play2DFromFile("new.wav", false, true, true, 0, true));
    EXPECT_NE(nullptr, engine->getSoundSource("new.wav", false));

    // The source still loads: its format is known without any sound.
    EXPECT_EQ(100, memory->getAudioFormat().frameCount);
    // 100 frames at 8000 Hz last 12.5 ms, cut to 12. The alias answers with the length of the
    // source it stands for.
    EXPECT_EQ(12, alias->getPlayLength());
    EXPECT_NE(nullptr, memory->getSampleData());
    engine->drop();
}

TEST(CSoundDeviceList, holds_the_default_device_first_and_refuses_indexes_outside)
{
    snd::CSoundDeviceList* devices = new snd::CSoundDeviceList();
    ASSERT_EQ(1, devices->getDeviceCount());
    EXPECT_STREQ("", devices->getDeviceID(0));
    EXPECT_STREQ("default device", devices->getDeviceDescription(0));
    // These are the index below the first, the count itself, which is one past the end, and one
    // far outside.
    for (int outside : {-1, 1, 1000}) {
        EXPECT_EQ(nullptr, devices->getDeviceID(outside)) << outside;
        EXPECT_EQ(nullptr, devices->getDeviceDescription(outside)) << outside;
    }
    devices->drop();
}
