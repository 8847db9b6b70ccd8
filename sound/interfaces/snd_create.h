// The sound engine's entry point: version check, driver choice, the engine
// factory and the default listener.
//
// createSoundEngineDevice returns an engine with count 1 that belongs to the
// caller (drop it to end the engine), or null when the driver is refused or
// its device cannot be initialised; no other driver is tried then. The
// worker of a multithreaded engine is started by the factory once the
// engine is fully built. Call from the thread that will own the engine.
#pragma once

namespace snd_internal {
namespace io {
class IFileSystem;
} // namespace io
} // namespace snd_internal

namespace snd {

class ISoundEngine;

// The output driver asked for at creation.
enum E_SOUND_OUTPUT_DRIVER : int {
    // The DirectSound8 driver, and nothing else when it cannot start.
    OUTPUT_DRIVER_AUTOMATIC = 0,
    OUTPUT_DRIVER_DIRECTSOUND8 = 1,
    OUTPUT_DRIVER_DIRECTSOUND = 2,
    OUTPUT_DRIVER_WINMM = 3,
    // Refused with a message on this system.
    OUTPUT_DRIVER_ALSA = 4,
    // Refused with a message on this system.
    OUTPUT_DRIVER_COREAUDIO = 5,
    // Silent: every play returns null.
    OUTPUT_DRIVER_NULL = 6,
};

// options: the E_ENGINE_OPTION bits (ISoundEngine.h); deviceId: null or ""
// for the default device; version: the library version the caller was
// built against (a mismatch is only reported).
ISoundEngine* createSoundEngineDevice(E_SOUND_OUTPUT_DRIVER driver, int options, const char* deviceId,
                                      const char* version);
// Writes a warning to the log outputs, whatever the logger's level and even
// before any logger exists, when version is not this library's.
void checkLibraryVersion(const char* version);
// A new engine for the driver number, or null with a log line. Makes its
// own file system when none is given (the engine grabs its own reference).
ISoundEngine* createSoundEngineForDriver(int driver, int options, const char* deviceId,
                                         snd_internal::io::IFileSystem* fileSystem);
// Listener at the origin, looking along (1, 1, 0), standing, up (0, 1, 0).
// Nothing for null.
void setDefaultListener(ISoundEngine* engine);

} // namespace snd
