/*
 * Makes a sound engine from a driver number through a table of maker functions. Both public
 * factories go through makeEngineForDriver, which logs and returns null when the number yields no
 * engine. createSoundEngineDevice also resolves the automatic choice, initialises the driver and
 * sets the default listener. createSoundEngineForDriver leaves those steps to its caller.
 */
#include "sound/interfaces/snd_create.h"

#include "sound/drivers/CDS8SoundEngine.h"
#include "sound/drivers/CDSSoundEngine.h"
#include "sound/files/CFileSystem.h"
#include "sound/drivers/CNULLSoundEngine.h"
#include "sound/drivers/CWinMMSoundEngine.h"
#include "sound/base/snd_log.h"
#include "sound/base/snd_string.h"
#include "sound/interfaces/snd_version.h"

#include <cstring>

namespace snd {

namespace {

using EngineMaker = CSoundEngine* (*)(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId);

CSoundEngine* makeDirectSound8Engine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId)
{
    return new CDS8SoundEngine(fileSystem, options, deviceId);
}

CSoundEngine* makeDirectSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId)
{
    return new CDSSoundEngine(fileSystem, options, deviceId);
}

// The device id is ignored, since this engine's constructor takes none.
CSoundEngine* makeWinMMEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char*)
{
    return new CWinMMSoundEngine(fileSystem, options);
}

CSoundEngine* makeNULLEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char*)
{
    return new CNULLSoundEngine(fileSystem, options);
}

// One entry per driver number: the engine it makes, or why it is refused.
struct SDriverEntry {
    EngineMaker make;
    const char* refusal;
};

// Indexed by the driver number itself, so the order has to follow the enum; the assert below
// checks the count, not the order.
const SDriverEntry DRIVERS[] = {
    {nullptr, nullptr}, // automatic choice, resolved before the table
    {makeDirectSound8Engine, nullptr},
    {makeDirectSoundEngine, nullptr},
    {makeWinMMEngine, nullptr},
    {nullptr, "ALSA is not supported on this system."},
    {nullptr, "CoreAudio is not supported on this system."},
    {makeNULLEngine, nullptr},
};
static_assert(sizeof DRIVERS / sizeof DRIVERS[0] == OUTPUT_DRIVER_NULL + 1, "one entry per output driver number");

// The factory's work, with the engine's full type for the caller that asks
// it to initialise.
CSoundEngine* makeEngineForDriver(int driver, int options, const char* deviceId,
                                  snd_internal::io::IFileSystem* fileSystem)
{
    // A file system made here is dropped again below, whether or not an engine was made, so an
    // engine has to hold its own reference by then. One passed in stays the caller's.
    bool ownFileSystem = fileSystem == nullptr;
    if (ownFileSystem)
        fileSystem = new snd_internal::io::CFileSystem();

    CSoundEngine* engine = nullptr;
    if (driver > OUTPUT_DRIVER_AUTOMATIC && driver <= OUTPUT_DRIVER_NULL) {
        const SDriverEntry& entry = DRIVERS[driver];
        // A refused driver logs two messages: its own reason here, then the general one below.
        if (entry.refusal)
            logMessage(entry.refusal, 0, true);
        if (entry.make)
            engine = entry.make(fileSystem, options, deviceId);
    }
    if (ownFileSystem)
        fileSystem->drop();
    if (!engine) {
        logMessage("Invalid sound driver specified.", 1, true);
        return nullptr;
    }
    // Runs on a fully constructed engine, but before createSoundEngineDevice calls initDriver.
    engine->startWorkerThreadIfMultiThreaded();
    return engine;
}

} // namespace

ISoundEngine* createSoundEngineDevice(E_SOUND_OUTPUT_DRIVER driver, int options, const char* deviceId,
                                      const char* version)
{
    checkLibraryVersion(version);
    // Automatic means DirectSound 8; if that fails to initialise, no other driver is tried.
    int chosen = driver == OUTPUT_DRIVER_AUTOMATIC ? OUTPUT_DRIVER_DIRECTSOUND8 : driver;
    CSoundEngine* engine = makeEngineForDriver(chosen, options, deviceId, nullptr);
    if (!engine)
        return nullptr;
    if (!engine->initDriver()) {
        engine->drop();
        return nullptr;
    }
    setDefaultListener(engine);
    return engine;
}

// A differing version is logged and no more: the caller goes on to create the engine.
void checkLibraryVersion(const char* version)
{
    if (version && strcmp(version, LIBRARY_VERSION) == 0)
        return;
    stringc warning("Warning: The library version of the sound engine (");
    warning.append(LIBRARY_VERSION);
    warning.append(") does not match the version the application was compiled with (");
    warning.append(version);
    warning.append("). This may cause problems.");
    writeLogOutput(warning.c_str(), true);
}

// The automatic number is not resolved here, so it ends in a null result.
ISoundEngine* createSoundEngineForDriver(int driver, int options, const char* deviceId,
                                         snd_internal::io::IFileSystem* fileSystem)
{
    return makeEngineForDriver(driver, options, deviceId, fileSystem);
}

// Ignores a null engine, so a factory's result can be passed on unchecked.
void setDefaultListener(ISoundEngine* engine)
{
    if (!engine)
        return;
    engine->setListenerPosition({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

} // namespace snd
