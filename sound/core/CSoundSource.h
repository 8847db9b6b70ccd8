// A sound source over a file, and the base of the memory, PCM and alias
// sources (ISoundSource.h).
//
// The source is made by its engine and held by the engine's source list;
// it is completed by CVirtualUnknown (atomic count). It keeps the defaults
// each new sound starts with, the format once known, and the decoded
// samples while it is buffered. It does not grab its engine: the engine
// detaches every source it lets go of, and a detached source plays nothing
// and answers with its own defaults, so a source (or a sound holding it)
// that outlives its engine never reaches the dead engine.
// The engine-internal operations run under the engine's lock; the rest on
// the engine user's thread.
#pragma once

#include "sound/interfaces/ISoundSource.h"
#include "sound/base/snd_string.h"

#include <atomic>

namespace snd {

class CBufferedSamples;
class CSoundEngine;

class CSoundSource : public ISoundSource {
public:
    // The bytes above which a source in automatic mode is streamed.
    static constexpr int AUTOMATIC_STREAMING_THRESHOLD = 512000;
    // The forced streaming threshold of a new source, in bytes.
    static constexpr int DEFAULT_FORCED_STREAMING_THRESHOLD = 2000000;

    CSoundSource(const char* name, int streamMode, CSoundEngine* engine);
    ~CSoundSource() override;

    const char* getName() override;
    void setStreamMode(int mode) override;
    int getStreamMode() override;
    int getPlayLength() override;
    AudioStreamFormat getAudioFormat() override;
    bool isSeekable() override;
    void setDefaultVolume(float volume) override;
    float getDefaultVolume() override;
    void setDefaultMinDistance(float distance) override;
    float getDefaultMinDistance() override;
    void setDefaultMaxDistance(float distance) override;
    float getDefaultMaxDistance() override;
    void releaseSamples() override;
    void setForcedStreamingThreshold(int bytes) override;
    int getForcedStreamingThreshold() override;
    const void* getSampleData() override;
    void prepare(snd_internal::io::IFileSystem* fileSystem) override;
    CSound* createSound(snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D, bool enableEffects,
                        float minDistance, float maxDistance) override;
    IFileReader* passNameTo(snd_internal::io::IFileSystem* fileSystem) override;

    // The name as the engine's list orders it.
    const stringc& getNameString() const { return name; }
    // Null once the engine has let go of the source.
    CSoundEngine* getEngine() const { return engine.load(std::memory_order_acquire); }
    void detachEngine() { engine.store(nullptr, std::memory_order_release); }
    // The DirectSound drivers' pool of reusable buffers for this source; the
    // source neither uses nor releases it.
    void* getDriverBufferPool() const { return driverBufferPool; }
    void setDriverBufferPool(void* pool) { driverBufferPool = pool; }

protected:
    // Plays the source paused once when its format is not known yet, which
    // loads it; a buffered source keeps its samples afterwards.
    void ensureFormatKnown();
    CSound* loadAndCreateSound(bool prepareOnly, snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D,
                               bool enableEffects, float minDistance, float maxDistance);

    stringc name;
    int streamMode;
    int forcedStreamingThreshold = DEFAULT_FORCED_STREAMING_THRESHOLD;
    float defaultMinDistance = -1.0f;
    float defaultMaxDistance = -1.0f;
    float defaultVolume = 1.0f;
    AudioStreamFormat format;
    bool seekable = true;
    CBufferedSamples* bufferedSamples = nullptr;
    std::atomic<CSoundEngine*> engine;
    void* driverBufferPool = nullptr;
};

} // namespace snd
