// Test stand-ins for the sound engine core: a driver engine whose sounds
// record what the engine asks of them, a decoder with a chosen format, a
// file factory serving names from memory and a stop-event recorder.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/core/CSound.h"
#include "sound/core/CSoundEngine.h"
#include "sound/interfaces/IAudioStream.h"
#include "sound/interfaces/IAudioStreamLoader.h"
#include "sound/interfaces/IFileFactory.h"
#include "sound/interfaces/IStopEventReceiver.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace snd {
class CBufferedSamples;
}

namespace snd_internal {
namespace io {
class IFileSystem;
}
} // namespace snd_internal

// A driver sound that plays nothing: it records the driver calls and the
// values the engine applies, and finishes when stopped or told to.
class test_sound : public snd::CSound {
public:
    test_sound(snd::CSoundSource* source, bool looped, float min_distance, float max_distance,
               snd::CBufferedSamples* samples, snd::IAudioStream* stream);
    ~test_sound() override;

    void update3D(float master_volume, const snd::SVector3& listener, const snd::SVector3& look,
                  const snd::SVector3& up, bool linear, float rolloff) override;
    void driverPause() override { calls += "pause;"; }
    void driverPlay() override { calls += "play;"; }
    void driverStop() override
    {
        calls += "stop;";
        finished = true;
    }
    bool isDriverFinished() override { return finished; }
    void applyPan(float value) override { applied_pan = value; }
    void applyVolume(float value) override
    {
        applied_volume = value;
        calls += "volume;";
    }

    // The end of the data, as a driver would report it.
    void finish() { finished = true; }
    bool is_3d() const { return is3D; }

    snd::CBufferedSamples* samples;
    snd::IAudioStream* stream;
    std::string calls;
    float applied_pan = -99.0f;
    float applied_volume = -99.0f;
    float applied_rolloff = -99.0f;
    bool applied_linear = false;
    std::atomic<bool> finished{false};

    // Sounds alive in the process, to see that every one is let go.
    static std::atomic<int> live;
};

// An engine over the core with test_sound as its driver sound. It makes
// its own file system; the worker starts only when the test asks.
class test_engine : public snd::CSoundEngine {
public:
    explicit test_engine(int options = 0);
    ~test_engine() override;

    snd::CSound* createDriverSound(snd::CBufferedSamples* samples, snd::CSoundSource* source, bool looped, bool is3D,
                                   float min_distance, float max_distance, bool effects) override;
    snd::CSound* createDriverStreamSound(snd::IAudioStream* stream, snd::CSoundSource* source, bool looped,
                                         bool is3D, float min_distance, float max_distance, bool effects) override;

    // The newest sound made, not owned: valid while someone holds it.
    test_sound* last_sound = nullptr;
    int buffered_sounds = 0;
    int streamed_sounds = 0;

private:
    test_engine(snd_internal::io::IFileSystem* files, int options);
};

// A decoder of any length that writes frame i's bytes as (i & 0xFF). It
// may deliver fewer frames than its format announces.
class test_stream : public snd::IAudioStream {
public:
    test_stream(const snd::AudioStreamFormat& format, int frames_delivered);
    ~test_stream() override;

    snd::AudioStreamFormat getFormat() const override { return format; }
    bool setPosition(int frame) override;
    bool canSeek() const override { return true; }
    int readFrames(void* destination, int frames) override;

    snd::AudioStreamFormat format;
    int frames_delivered;
    int position = 0;
    static std::atomic<int> live;
};

// A loader that accepts names containing name_part and opens a test_stream
// of its format over any reader; it records each try as "<name>@<reader
// position>" and can read a few bytes and fail instead.
class test_loader : public snd::IAudioStreamLoader {
public:
    test_loader(const char* label, const char* name_part, std::vector<std::string>* tries);

    bool acceptsFileName(const char* name) const override;
    snd::IAudioStream* createAudioStream(snd::IFileReader* reader) override;

    std::string label;
    std::string name_part;
    std::vector<std::string>* tries;
    bool opens = true;
    int bytes_read_on_failure = 0;
    snd::AudioStreamFormat format{2, 44100, 44100, 1};
    int frames_delivered = -1; // -1: as many as the format announces
    int streams_made = 0;
};

// Serves names from memory; everything else falls through to the disk.
class test_file_factory : public snd::IFileFactory {
public:
    snd::IFileReader* createFileReader(const char* name) override;
    std::map<std::string, byte_vector> files;
    std::map<std::string, int> opens;
};

struct stop_event {
    snd::ISound* sound;
    snd::E_STOP_CAUSE cause;
    void* user_data;
    std::thread::id thread;
};

// Records every stop event; uses its sound while being told, as a receiver
// may (the engine's lock is held and re-entered then).
class stop_recorder : public snd::IStopEventReceiver {
public:
    void onStopped(snd::ISound* sound, snd::E_STOP_CAUSE cause, void* user_data) override;
    std::vector<stop_event> taken();

private:
    std::mutex lock;
    std::vector<stop_event> events;
};

// A 16-bit PCM WAV file of the given frames (sample bytes counting up).
byte_vector wav_of_frames(int channels, int rate, int frames);
