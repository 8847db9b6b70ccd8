/*
 * Plays a positional sound through the real engine with DirectSound in its test mode, and follows
 * volume and pan down to the samples that come out. Files that can't be played then go through the
 * same handle and through start_loop. The engine lives in an inner scope, so the count of live
 * driver objects is taken after it is gone.
 */
#include "game/world/audio/c_sound_positional.h"
#include "platform/audio/mm_dsound_test_mode.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_ds8_fixture.h"

#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/snd_create.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int TONE = 8000;
// 44100 frames per second times 0.1 seconds.
constexpr int FRAMES_PER_100_MS = 4410;

// One second of a steady level on both channels, 44100 Hz.
byte_vector steady_wav(int channels)
{
    byte_vector samples;
    for (int i = 0; i < 44100 * channels; ++i) {
        // 16-bit samples are stored low byte first: 8000 is 0x1F40, so 0x40 comes before 0x1F.
        samples.push_back(TONE & 0xFF);
        samples.push_back(TONE >> 8);
    }
    return wav_pcm_file(channels, 44100, 16, samples);
}

void write_rom(const std::string& path, const byte_vector& bytes)
{
    // Building the string from a range keeps zero bytes, and an empty vector gives an empty file.
    mm_unit_context::write_content(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(c_sound_positional, a_door_at_half_range_to_the_right_reaches_the_driver_at_half_volume_panned_right)
{
    mm_ds_test_begin();
    {
        snd_log_capture engine_log;
        mm_unit_context unit;
        write_rom("audio/doors/door.wav", steady_wav(2));
        byte_vector good = steady_wav(2);
        write_rom("audio/bad/empty.wav", {});
        // A PCM WAV header takes 44 bytes, so 30 bytes end inside it.
        write_rom("audio/bad/cut.wav", byte_vector(good.begin(), good.begin() + 30));
        write_rom("audio/bad/three.wav", steady_wav(3));
        unit.context.sound_device.engine =
            snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_DIRECTSOUND8, 0, nullptr, "1.5.0");
        ASSERT_NE(nullptr, unit.context.sound_device.engine);
        snd::ISoundEngine* engine = unit.context.sound_device.engine;

        c_sound_positional door;
        door.load(&unit.context, "audio/doors/door.wav", 10.0f);
        const mm_vec3 at{5.0f, 0.0f, 0.0f};
        door.play_at(&unit.context, 0.0f, 0.0f, &at);
        ASSERT_NE(nullptr, door.instance.sound);
        engine->update();
        // The handle's pan of -0.25 becomes 2500: the sign turns round and the scale is 10000.
        EXPECT_EQ("2500", ds_calls(mm_ds_call::buffer_set_pan).back());
        // -693 is 1000 * ln(0.5). DirectSound reads it as hundredths of a decibel, so 6.93 dB
        // down.
        EXPECT_EQ("-693", ds_calls(mm_ds_call::buffer_set_volume).back());
        mm_ds_test_advance_ms(100);
        engine->update();
        // Negative pan is to the right: the left channel is taken down.
        expect_block(0, FRAMES_PER_100_MS, attenuated(TONE, -693, -2500), attenuated(TONE, -693, 0));

        for (const char* name : {"audio/bad/missing.wav", "audio/bad/empty.wav", "audio/bad/cut.wav",
                                 "audio/bad/three.wav"}) {
            SCOPED_TRACE(name);
            c_sound_positional broken;
            broken.load(&unit.context, name, 10.0f);
            broken.play_at(&unit.context, 0.0f, 0.0f, &at);
            EXPECT_EQ(nullptr, broken.instance.sound);
            // A slot is returned even when the file can't be played, so callers have to check
            // slot->sound as well as the slot.
            mm_sound_instance* slot = unit.context.sound_device.start_loop(broken.sound_id);
            ASSERT_NE(nullptr, slot);
            EXPECT_EQ(nullptr, slot->sound);
        }
        EXPECT_NE("", engine_log.take());
        // Gives up the sound while the engine still exists.
        door.instance.release();
    }
    EXPECT_EQ(0, mm_ds_test_live_objects());
    mm_ds_test_end();
}
