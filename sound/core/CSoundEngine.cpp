// The engine core's life, worker and settings; the sources are in
// CSoundEngine_sources.cpp, playing and the update step in
// CSoundEngine_play.cpp.
#include "sound/core/CSoundEngine.h"

#include "sound/decoders/CAudioStreamLoaderMOD.h"
#include "sound/decoders/CAudioStreamLoaderOGG.h"
#include "sound/decoders/CAudioStreamLoaderWAV.h"
#include "sound/base/CLogger.h"
#include "sound/core/CPluginManager.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/core/CSound.h"
#include "sound/interfaces/IFileSystem.h"
#include "sound/base/snd_log.h"
#include "sound/interfaces/snd_version.h"

#include <chrono>
#include <system_error>

using snd_internal::CScopedCriticalSection;

namespace snd {

// Relaxed order is enough because each component stands alone: no other data is published through
// it.
void CSoundEngine::SListenerVector::store(const SVector3& value)
{
    x.store(value.x, std::memory_order_relaxed);
    y.store(value.y, std::memory_order_relaxed);
    z.store(value.z, std::memory_order_relaxed);
}

SVector3 CSoundEngine::SListenerVector::load() const
{
    return {x.load(std::memory_order_relaxed), y.load(std::memory_order_relaxed), z.load(std::memory_order_relaxed)};
}

CSoundEngine::CSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options)
    : fileSystem(fileSystem)
    , options(options)
{
    // Y is up until setListenerPosition gives another vector.
    listenerUpVector.store({0.0f, 1.0f, 0.0f});

    // Every engine holds one reference of the process-wide logger and drops
    // it when it ends; the last one out frees it.
    if (snd_internal::globalLogger) {
        snd_internal::globalLogger->grab();
    } else {
        snd_internal::globalLogger = new snd_internal::CLogger();
    }
    logger = snd_internal::globalLogger;
    // These two flags are shared by all engines of the process. Debug output is only switched on
    // here, so an engine without the option leaves it as it was; standard output takes the newest
    // engine's choice, on or off.
    if (options & OPTION_DEBUG_OUTPUT)
        snd_internal::debugOutputEnabled = true;
    snd_internal::standardOutputEnabled = (options & OPTION_STANDARD_OUTPUT) != 0;

    stringc versionLine("sound engine library version ");
    versionLine.append(LIBRARY_VERSION);
    logMessage(versionLine.c_str(), 0, true);

    // Made before the plugins load, since they may call back into engine methods that take this
    // lock.
    criticalSection = snd_internal::createCriticalSection();
    if (fileSystem)
        fileSystem->grab();

    // The engine's own loaders are registered before the plugins run, so a loader added by a
    // plugin comes after them in the list.
    registerOwnLoader(new CAudioStreamLoaderWAV(fileSystem));
    registerOwnLoader(new CAudioStreamLoaderOGG(fileSystem));
    registerOwnLoader(new CAudioStreamLoaderMOD(fileSystem));

    if (options & OPTION_LOAD_PLUGINS) {
        // The plugins receive this engine while its constructor is still running, so virtual calls
        // they make on it reach this class's versions, not those of a derived class.
        CPluginManager* plugins = new CPluginManager(this, fileSystem);
        plugins->loadPluginsAtStart();
        plugins->drop();
    }
}

CSoundEngine::~CSoundEngine()
{
    // The worker must end first, because its update step uses the state released below. The lock
    // is dropped only after the sources and the waiting sounds are gone.
    stopWorkerThread();
    for (int i = 0; i < loaders.size(); ++i)
        loaders[i]->drop();
    loaders.clear();
    removeAllSoundSources();
    if (fileSystem)
        fileSystem->drop();
    // Sounds still waiting for a receiver cannot be left behind.
    for (CSound* sound : stoppedSounds)
        sound->drop();
    stoppedSounds.clear();
    if (criticalSection)
        criticalSection->drop();
    if (logger) {
        snd_internal::CLogger* ended = logger;
        // Compared before the drop, while the logger is certain to exist. The global pointer is
        // cleared only when this was the last reference, so that the next engine makes a new
        // logger instead of grabbing a freed one.
        bool wasPublished = snd_internal::globalLogger == ended;
        if (ended->drop() && wasPublished)
            snd_internal::globalLogger = nullptr;
    }
}

// The list takes its own reference, so dropping the creator's leaves the list as the sole owner.
// The loader must not be null.
void CSoundEngine::registerOwnLoader(IAudioStreamLoader* loader)
{
    registerAudioStreamLoader(loader);
    loader->drop();
}

void CSoundEngine::startWorkerThreadIfMultiThreaded()
{
    // An engine that has been told to stop never gets a new worker, and a second call while one
    // exists changes nothing.
    if (!(options & OPTION_MULTITHREADED) || worker.joinable() || stopRequested)
        return;
    try {
        worker = std::thread([this] { runWorkerThread(nullptr); });
    } catch (const std::system_error&) {
        // Without a worker nothing runs the update step; the engine still
        // accepts every call.
    }
}

void CSoundEngine::stopWorkerThread()
{
    {
        // The flag is set under the mutex the worker waits with. Without it the worker could test
        // the flag, miss the notification and then sleep out its full time.
        std::lock_guard<std::mutex> hold(workerWakeMutex);
        stopRequested = true;
    }
    workerWake.notify_all();
    // After the join the thread is no longer joinable, so calling this method again is harmless.
    if (worker.joinable())
        worker.join();
}

void CSoundEngine::runWorkerThread(void*)
{
    workerRunning = true;
    while (!stopRequested) {
        // Runs without workerWakeMutex, so stopWorkerThread can set its flag during a long step.
        // The loop then ends after that step, since the wait returns at once when the flag is set.
        runUpdateStep();
        std::unique_lock<std::mutex> hold(workerWakeMutex);
        workerWake.wait_for(hold, std::chrono::milliseconds(WORKER_SLEEP_MS), [this] { return bool(stopRequested); });
    }
    workerRunning = false;
}

const char* CSoundEngine::getDriverName()
{
    return "Unknown";
}

void CSoundEngine::setMasterVolume(float volume)
{
    CScopedCriticalSection hold(criticalSection);
    if (volume == masterVolume)
        return;
    masterVolume = volume;
    // A single-threaded engine applies the new volume at once, inside the
    // held (re-entrant) lock.
    if (!(options & OPTION_MULTITHREADED))
        update();
}

float CSoundEngine::getMasterVolume()
{
    return masterVolume;
}

void CSoundEngine::setListenerPosition(const SVector3& position, const SVector3& lookDirection,
                                       const SVector3& velocity, const SVector3& upVector)
{
    // This engine writes the listener without the lock: each value is
    // atomic, so an update running meanwhile may see old and new vectors
    // mixed for one round, never a torn float.
    listenerPosition.store(position);
    listenerLookDirection.store(lookDirection);
    listenerVelocity.store(velocity);
    listenerUpVector.store(upVector);
}

void CSoundEngine::update()
{
    if (!(options & OPTION_MULTITHREADED))
        runUpdateStep();
}

void CSoundEngine::registerAudioStreamLoader(IAudioStreamLoader* loader)
{
    if (!loader)
        return;
    // This reference is released in the destructor; the caller keeps its own. Duplicates are not
    // filtered: a loader registered twice is listed, grabbed and later dropped twice.
    loader->grab();
    loaders.push_back(loader);
}

bool CSoundEngine::isMultiThreaded()
{
    return (options & OPTION_MULTITHREADED) != 0;
}

void CSoundEngine::addFileFactory(IFileFactory* factory)
{
    if (fileSystem)
        fileSystem->addFileFactory(factory);
}

void CSoundEngine::setDefaultMinDistance(float distance)
{
    // Zero is accepted; a negative value or NaN fails the test and the previous default stays.
    if (distance >= 0.0f)
        defaultMinDistance = distance;
}

float CSoundEngine::getDefaultMinDistance()
{
    return defaultMinDistance;
}

void CSoundEngine::setDefaultMaxDistance(float distance)
{
    // Unlike the minimum, zero is refused here too.
    if (distance > 0.0f)
        defaultMaxDistance = distance;
}

float CSoundEngine::getDefaultMaxDistance()
{
    return defaultMaxDistance;
}

void CSoundEngine::setRolloffFactor(float factor)
{
    CScopedCriticalSection hold(criticalSection);
    // Out-of-range values are clamped rather than ignored: -1 becomes 0 and 12.5 becomes 10.
    if (factor < 0.0f)
        factor = 0.0f;
    if (factor > 10.0f)
        factor = 10.0f;
    rolloffFactor = factor;
}

void CSoundEngine::setDopplerParameters(float, float)
{
}

bool CSoundEngine::loadPlugins(const char* folder)
{
    // The list of tried names goes with this manager, so a later call for the same folder runs its
    // plugins' entry functions again.
    CPluginManager* plugins = new CPluginManager(this, fileSystem);
    // True means the folder was entered, even if it held no plugin or none could be loaded.
    bool loaded = plugins->loadPluginsFromFolder(folder);
    plugins->drop();
    return loaded;
}

SDriverData* CSoundEngine::getDriverData()
{
    return &driverData;
}

bool CSoundEngine::setMixedDataOutputReceiver(IMixedDataOutputReceiver*)
{
    logMessage("Error: This sound driver does not support MixedDataOutputReceivers. Use a software driver.", 0, true);
    return false;
}

ISound* CSoundEngine::playMusic(const char*)
{
    logMessage("playMusic() is not implemented in this version, yet. Sorry", 0, true);
    return nullptr;
}

void* CSoundEngine::queryReserved()
{
    return nullptr;
}

void CSoundEngine::setReservedFactor(float factor)
{
    reservedFactor = factor;
}

float CSoundEngine::getReservedFactor()
{
    return reservedFactor;
}

// This class has no output of its own, so both creators here give null whatever they are passed.
CSound* CSoundEngine::createDriverSound(CBufferedSamples*, CSoundSource*, bool, bool, float, float, bool)
{
    return nullptr;
}

CSound* CSoundEngine::createDriverStreamSound(IAudioStream*, CSoundSource*, bool, bool, float, float, bool)
{
    return nullptr;
}

bool CSoundEngine::initDriver()
{
    return true;
}

void CSoundEngine::releaseSourceData(CSoundSource*)
{
}

void CSoundEngine::clearOptionBits(int mask)
{
    // Clears the bits set in mask and keeps the rest: options 7 with mask 2 leaves 5. Clearing
    // OPTION_MULTITHREADED makes update run the step on the caller's thread, so it has to happen
    // before the worker starts; otherwise both threads would run the step.
    options &= ~mask;
}

} // namespace snd
