/*
 * Implements a sound engine and sounds that play nothing and write what is asked of them into a
 * shared fake_sound_log. The factory ties an engine to a log; play2DFromFile adds a state entry
 * there and hands out a sound that knows the log and its index. Commands such as stop or setVolume
 * append a line and update that entry, so both history and state outlast the sound object.
 * Constructors raise the alive counters and destructors lower them, while the remaining methods
 * are stubs with fixed results.
 */
#include "tests/engine/audio/fake_sound_engine_fixture.h"

#include "sound/interfaces/ISound.h"

#include <atomic>
#include <cstdio>

namespace {

// %g drops trailing zeros, so 0.0f is logged as "0" and 0.5f as "0.5". It keeps six significant
// digits, which makes the text short enough for the buffer at any float value.
std::string format_float(float value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// A reference-counted sound that holds nothing of its own but the count. Volume, pan and flags
// live in the log entry at m_index, so the log must exist for as long as the sound does.
class fake_sound : public snd::ISound {
public:
    fake_sound(fake_sound_log* log, size_t index) : m_log(log), m_index(index) { ++log->sounds_alive; }
    ~fake_sound() override
    {
        // The entry is marked, not erased: tests can still read its last state, and the indexes of
        // other sounds do not shift.
        state().alive = false;
        --m_log->sounds_alive;
    }

    void grab() override
    {
        record("grab");
        ++m_count;
    }
    // Logs before lowering the count, since at zero the object is gone. A new sound counts 1, so a
    // single drop deletes it and returns true; after one grab, the first drop returns false and
    // the second deletes.
    bool drop() override
    {
        record("drop");
        if (--m_count == 0) {
            // No member may be touched after this line.
            delete this;
            return true;
        }
        return false;
    }

    snd::ISoundSource* getSoundSource() override { return nullptr; }
    void setPaused(bool paused) override
    {
        record(std::string("setPaused ") + (paused ? "1" : "0"));
        state().paused = paused;
    }
    bool isPaused() override { return state().paused; }
    // Stopping only sets the flag that isFinished reports; the object stays until its holder drops
    // it.
    void stop() override
    {
        record("stop");
        state().stopped = true;
    }
    float getVolume() override { return state().volume; }
    void setVolume(float volume) override
    {
        record("setVolume " + format_float(volume));
        state().volume = volume;
    }
    void setPan(float pan) override
    {
        record("setPan " + format_float(pan));
        state().pan = pan;
    }
    float getPan() override { return state().pan; }
    bool isLooped() override { return state().looped; }
    // Changes the state without a log line, unlike the setters for pause, volume and pan.
    void setLooped(bool looped) override { state().looped = looped; }
    // No time passes in the fake, so a sound finishes only when stop() was called.
    bool isFinished() override { return state().stopped; }
    void setMinDistance(float) override {}
    float getMinDistance() override { return 1.0f; }
    void setMaxDistance(float) override {}
    float getMaxDistance() override { return 1000000000.0f; }
    void setPosition(snd::SVector3) override {}
    snd::SVector3 getPosition() override { return {}; }
    void setVelocity(snd::SVector3) override {}
    snd::SVector3 getVelocity() override { return {}; }
    int getPlayPosition() override { return 0; }
    bool setPlayPosition(int) override { return false; }
    bool setPlaybackSpeed(float) override { return false; }
    float getPlaybackSpeed() override { return 1.0f; }
    int getPlayLength() override { return 0; }
    snd::ISoundEffectControl* getEffectControl() override { return nullptr; }
    void setStopEventReceiver(snd::IStopEventReceiver*, void*) override {}

private:
    // Looked up by index at each use, so the sound keeps no pointer into the container.
    fake_sound_state& state() { return m_log->sounds[m_index]; }
    // Log numbers start at 1 and m_index at 0: the sound with index 0 writes lines that begin
    // "sound 1".
    void record(const std::string& what) { m_log->calls.push_back("sound " + std::to_string(m_index + 1) + " " + what); }

    fake_sound_log* m_log;
    size_t m_index;
    // The creator's reference, given back by its drop.
    int m_count = 1;
};

// Only playing a 2D file makes a sound here. The 3D methods return null but log their name, so a
// test that compares calls notices when one is used.
class fake_engine : public snd::ISoundEngine {
public:
    explicit fake_engine(fake_sound_log* log) : m_log(log) { ++log->engines_alive; }
    ~fake_engine() override
    {
        m_log->calls.push_back("engine deleted");
        --m_log->engines_alive;
    }

    const char* getDriverName() override { return "fake"; }
    snd::ISound* play2DFromSource(snd::ISoundSource*, bool, bool, bool, bool) override { return nullptr; }
    snd::ISound* play2DFromFile(const char* name, bool looped, bool startPaused, bool track, int,
                                bool) override
    {
        // Built before the outcome is known; both branches append their own ending, so a failed
        // play is logged too.
        std::string line = std::string("play ") + name + " looped=" + (looped ? "1" : "0") +
                           " paused=" + (startPaused ? "1" : "0");
        // Without `track` no handle was asked for, so the result is null, as it is for a path
        // listed as failing. Neither case adds an entry, so numbers count only the sounds made:
        // after one success and one failure, the next sound is 2.
        if (!track || m_log->failing_paths.count(name)) {
            m_log->calls.push_back(line + " -> null");
            return nullptr;
        }
        // The entry has to exist before the sound object, whose index refers to it. Volume, pan
        // and the remaining flags start from the defaults of fake_sound_state.
        m_log->sounds.emplace_back();
        fake_sound_state& state = m_log->sounds.back();
        state.path = name;
        state.looped = looped;
        state.paused = startPaused;
        size_t index = m_log->sounds.size() - 1;
        m_log->calls.push_back(line + " -> " + std::to_string(index + 1));
        // Handed over with a count of 1, so the caller must drop it.
        return new fake_sound(m_log, index);
    }
    snd::ISound* play3DFromSource(snd::ISoundSource*, snd::SVector3, bool, bool, bool, bool) override
    {
        m_log->calls.push_back("play3DFromSource");
        return nullptr;
    }
    snd::ISound* play3DFromFile(const char*, snd::SVector3, bool, bool, bool, int, bool) override
    {
        m_log->calls.push_back("play3DFromFile");
        return nullptr;
    }
    // Logs the call and leaves each sound's stopped flag alone, so a test can tell this call from
    // stopping the sounds one by one.
    void stopAllSounds() override { m_log->calls.push_back("stopAllSounds"); }
    void setAllSoundsPaused(bool) override {}
    snd::ISoundSource* getSoundSourceByIndex(int) override { return nullptr; }
    snd::ISoundSource* getSoundSource(const char*, bool) override { return nullptr; }
    int getSoundSourceCount() override { return 0; }
    snd::ISoundSource* addSoundSourceFromFile(const char*, int, bool) override { return nullptr; }
    snd::ISoundSource* addSoundSourceFromMemory(const void*, int, const char*, bool) override { return nullptr; }
    snd::ISoundSource* addSoundSourceFromPCMData(const void*, int, const char*, snd::AudioStreamFormat,
                                                 bool) override
    {
        return nullptr;
    }
    snd::ISoundSource* addSoundSourceAlias(snd::ISoundSource*, const char*) override { return nullptr; }
    void removeSoundSourceByName(const char*) override {}
    void removeSoundSource(snd::ISoundSource*) override {}
    void removeAllSoundSources() override {}
    void setMasterVolume(float) override {}
    float getMasterVolume() override { return 1.0f; }
    // All twelve numbers go into one line in parameter order, so a single string comparison covers
    // the whole listener.
    void setListenerPosition(const snd::SVector3& position, const snd::SVector3& look, const snd::SVector3& velocity,
                             const snd::SVector3& up) override
    {
        m_log->calls.push_back("setListenerPosition " + format_float(position.x) + " " + format_float(position.y) +
                               " " + format_float(position.z) + " look " + format_float(look.x) + " " +
                               format_float(look.y) + " " + format_float(look.z) + " velocity " +
                               format_float(velocity.x) + " " + format_float(velocity.y) + " " +
                               format_float(velocity.z) + " up " + format_float(up.x) + " " + format_float(up.y) +
                               " " + format_float(up.z));
    }
    void update() override {}
    bool isSourcePlaying(snd::ISoundSource*) override { return false; }
    bool isFilePlaying(const char*) override { return false; }
    void registerAudioStreamLoader(snd::IAudioStreamLoader*) override {}
    bool isMultiThreaded() override { return false; }
    void addFileFactory(snd::IFileFactory*) override {}
    void setDefaultMinDistance(float) override {}
    float getDefaultMinDistance() override { return 1.0f; }
    void setDefaultMaxDistance(float) override {}
    float getDefaultMaxDistance() override { return 1000000000.0f; }
    void setRolloffFactor(float) override {}
    void setDopplerParameters(float, float) override {}
    bool loadPlugins(const char*) override { return false; }
    snd::SDriverData* getDriverData() override { return nullptr; }
    bool setMixedDataOutputReceiver(snd::IMixedDataOutputReceiver*) override { return false; }

private:
    fake_sound_log* m_log;
};

} // namespace

// The swap leaves `calls` empty, so the next comparison covers only what happens from here on.
// Sound states and counters are not touched.
std::vector<std::string> fake_sound_log::take()
{
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

snd::ISoundEngine* fake_sound_engine_create(fake_sound_log* log)
{
    return new fake_engine(log);
}
