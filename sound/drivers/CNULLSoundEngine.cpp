/*
 * An engine that logs its choice when constructed and otherwise leaves the work to CSoundEngine.
 */
#include "sound/drivers/CNULLSoundEngine.h"

#include "sound/base/snd_log.h"

namespace snd {

CNULLSoundEngine::CNULLSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options)
    : CSoundEngine(fileSystem, options)
{
    logMessage("Using NULL driver", 0, true);
}

CNULLSoundEngine::~CNULLSoundEngine()
{
    // Ends the worker before the base class's destructor begins.
    stopWorkerThread();
}

const char* CNULLSoundEngine::getDriverName()
{
    return "NULL";
}

} // namespace snd
