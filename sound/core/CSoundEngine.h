// The engine core: the common implementation of ISoundEngine that every
// output driver derives from.
//
// It keeps the sound sources (one reference each, sorted by name), the
// playing sounds (one reference each), the sounds waiting to tell their
// stop-event receiver, the listener, the defaults, the decoders, one
// re-entrant lock and the optional worker thread.
//
// Life of an engine: the factory (snd_create.h) constructs the most-derived
// engine and only then starts the worker (startWorkerThreadIfMultiThreaded),
// so no update runs on a half-built engine. The worker runs runUpdateStep
// under the lock every 50 ms until stopWorkerThread asks it to end and joins
// it. Every most-derived driver's destructor begins with stopWorkerThread
// and removeAllSoundSources, before it releases any device object of its
// own; the core's destructor does the same again for engines that add
// nothing.
//
// Threads: see ISoundEngine.h for which operations take the lock. The
// worker touches only the playing and stopped lists, the listener and the
// master volume; it never touches the sources or the decoders. The listener
// and the master volume are atomic values, read and written without the
// lock.
#pragma once

#include "sound/interfaces/ICriticalSection.h"
#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/IThread.h"
#include "sound/core/SDriverData.h"
#include "sound/base/snd_array.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace snd_internal {
class CLogger;
namespace io {
class IFileSystem;
} // namespace io
} // namespace snd_internal

namespace snd {

class CBufferedSamples;
class CSound;
class CSoundSource;
class IAudioStream;
class IFileReader;

class CSoundEngine : public ISoundEngine, public snd_internal::IThread {
public:
    // The pause of the worker between update steps.
    static constexpr int WORKER_SLEEP_MS = 50;

    // Grabs the file system. The worker is not started here.
    CSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options);
    ~CSoundEngine() override;

    const char* getDriverName() override;
    ISound* play2DFromSource(ISoundSource* source, bool looped, bool startPaused, bool track,
                             bool enableEffects) override;
    ISound* play2DFromFile(const char* name, bool looped, bool startPaused, bool track, int streamMode,
                           bool enableEffects) override;
    ISound* play3DFromSource(ISoundSource* source, SVector3 position, bool looped, bool startPaused, bool track,
                             bool enableEffects) override;
    ISound* play3DFromFile(const char* name, SVector3 position, bool looped, bool startPaused, bool track,
                           int streamMode, bool enableEffects) override;
    void stopAllSounds() override;
    void setAllSoundsPaused(bool paused) override;
    ISoundSource* getSoundSourceByIndex(int index) override;
    ISoundSource* getSoundSource(const char* name, bool addIfMissing) override;
    int getSoundSourceCount() override;
    ISoundSource* addSoundSourceFromFile(const char* name, int streamMode, bool preload) override;
    ISoundSource* addSoundSourceFromMemory(const void* memory, int size, const char* name, bool copyMemory) override;
    ISoundSource* addSoundSourceFromPCMData(const void* memory, int size, const char* name, AudioStreamFormat format,
                                            bool copyMemory) override;
    ISoundSource* addSoundSourceAlias(ISoundSource* source, const char* aliasName) override;
    void removeSoundSourceByName(const char* name) override;
    void removeSoundSource(ISoundSource* source) override;
    void removeAllSoundSources() override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override;
    void setListenerPosition(const SVector3& position, const SVector3& lookDirection, const SVector3& velocity,
                             const SVector3& upVector) override;
    void update() override;
    bool isSourcePlaying(ISoundSource* source) override;
    bool isFilePlaying(const char* name) override;
    void registerAudioStreamLoader(IAudioStreamLoader* loader) override;
    bool isMultiThreaded() override;
    void addFileFactory(IFileFactory* factory) override;
    void setDefaultMinDistance(float distance) override;
    float getDefaultMinDistance() override;
    void setDefaultMaxDistance(float distance) override;
    float getDefaultMaxDistance() override;
    void setRolloffFactor(float factor) override;
    void setDopplerParameters(float dopplerFactor, float distanceFactor) override;
    bool loadPlugins(const char* folder) override;
    SDriverData* getDriverData() override;
    bool setMixedDataOutputReceiver(IMixedDataOutputReceiver* receiver) override;

    // Not available: logs so and returns null.
    virtual ISound* playMusic(const char* name);
    virtual void* queryReserved();
    virtual void setReservedFactor(float factor);
    virtual float getReservedFactor();
    // The driver's sound over decoded samples, or over a stream of which the
    // sound takes its own reference; a new paused sound (count 1) or null.
    virtual CSound* createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                                      float minDistance, float maxDistance, bool enableEffects);
    virtual CSound* createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool is3D,
                                            float minDistance, float maxDistance, bool enableEffects);
    // Whether the driver's device is usable; an engine that says no is
    // dropped by the factory.
    virtual bool initDriver();
    // Called for each source just before the engine lets go of it.
    virtual void releaseSourceData(CSoundSource* source);
    // One round of the update: finished sounds leave, the others get the
    // listener, receivers hear of stopped sounds. Takes the lock.
    virtual void runUpdateStep();
    // Runs with the lock held.
    virtual void updateAllSounds();

    // The worker's body (IThread).
    void runWorkerThread(void* startRecord) override;
    // Starts the worker when the options ask for it; a thread that cannot be
    // made leaves the engine without one. Called once by the factory.
    void startWorkerThreadIfMultiThreaded();
    bool isWorkerRunning() const { return workerRunning; }

    // A new decoder stream over the reader (owned by the caller) or null,
    // with a log line. Loaders whose name test accepts the lower-cased file
    // name are tried first, then every loader.
    IAudioStream* createAudioStream(IFileReader* reader);
    // The listener's volume, pan and 3D state applied to one sound; lock held.
    void applyListenerToSound(CSound* sound);
    snd_internal::ICriticalSection* getCriticalSection() const { return criticalSection; }
    void clearOptionBits(int mask);
    int getOptions() const { return options; }

protected:
    // Ends the worker, if any, and waits for it; from then on every play
    // returns null. Safe to call more than once.
    void stopWorkerThread();

    // The sound leaves play: the driver stops it and, with a receiver, it
    // waits in stoppedSounds (keeping its reference); else it is dropped.
    // The caller takes it out of playingSounds. Lock held.
    void removeSoundFromPlaying(CSound* sound);
    // Tells every waiting receiver and lets go of its sound. Lock held.
    void notifyStoppedSounds();

    std::list<CSound*> playingSounds;

private:
    struct SSoundSource {
        CSoundSource* source;
        bool operator<(const SSoundSource& other) const;
    };

    struct SListenerVector {
        std::atomic<float> x{0.0f};
        std::atomic<float> y{0.0f};
        std::atomic<float> z{0.0f};
        void store(const SVector3& value);
        SVector3 load() const;
    };

    ISound* playSource(ISoundSource* source, const SVector3* position, bool looped, bool startPaused, bool track,
                       bool enableEffects);
    CSoundSource* findOrAddSoundSource(const char* name, bool add, int streamMode);
    ISoundSource* addSource(CSoundSource* source);
    bool isSourceNameTaken(const char* name);
    void releaseAllSources();
    void registerOwnLoader(IAudioStreamLoader* loader);

    snd_internal::io::IFileSystem* fileSystem;
    array<SSoundSource> sources;
    std::list<CSound*> stoppedSounds;
    array<IAudioStreamLoader*> loaders;
    SListenerVector listenerPosition;
    SListenerVector listenerLookDirection;
    SListenerVector listenerVelocity;
    SListenerVector listenerUpVector;
    std::atomic<float> masterVolume{1.0f};
    float reservedFactor = 1.0f;
    float defaultMinDistance = 1.0f;
    float defaultMaxDistance = 1000000000.0f;
    float rolloffFactor = 1.0f;
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> stopRequested{false};
    int sourceRemovalDepth = 0;
    std::atomic<int> options;
    snd_internal::ICriticalSection* criticalSection;
    snd_internal::CLogger* logger = nullptr;
    SDriverData driverData;
    std::thread worker;
    // Wakes the worker's pause when the engine ends.
    std::mutex workerWakeMutex;
    std::condition_variable workerWake;
};

} // namespace snd
