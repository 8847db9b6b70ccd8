/*
 * Stands in for a driver that cannot be opened: it gives a name, and initDriver always fails.
 */
#include "CUnavailableSoundEngine.h"

namespace snd {

CUnavailableSoundEngine::CUnavailableSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options,
                                                 const char* driverName)
    : CSoundEngine(fileSystem, options)
    , driverName(driverName)
{
}

CUnavailableSoundEngine::~CUnavailableSoundEngine()
{
    // Stopped here, while virtual calls still reach this class's overrides.
    stopWorkerThread();
}

const char* CUnavailableSoundEngine::getDriverName()
{
    return driverName;
}

bool CUnavailableSoundEngine::initDriver()
{
    return false;
}

} // namespace snd
