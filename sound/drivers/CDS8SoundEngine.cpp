/*
 * Sets up the shared DirectSound engine for a DirectSound8 device and makes that driver's sounds.
 * The constructor passes the base class a record of ids, the member for the device, a list factory
 * and the log texts. The worker's body runs inside a COM initialisation made on its own thread.
 */
#include "sound/drivers/CDS8SoundEngine.h"

#include "sound/drivers/CDS8Sound.h"
#include "sound/drivers/CDS8SoundDeviceList.h"
#include "sound/drivers/CDS8SoundStream.h"
#include "sound/base/CVirtualUnknown.h"

#include "platform/audio/mm_dsound.h"

#include <new>

namespace snd {

namespace {

// Handed over as a function pointer, so the base class can make this driver's list without naming
// its type.
CDSSoundDeviceList* createDirectSound8DeviceList()
{
    return new CDS8SoundDeviceList();
}

} // namespace

CDS8SoundEngine::CDS8SoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId)
    : CDSSoundEngine(fileSystem, options, deviceId,
                     SDeviceKind{
                         &MM_CLSID_DIRECTSOUND8,
                         &MM_IID_DIRECTSOUND8,
                         &SDriverData::directSound8Device,
                         createDirectSound8DeviceList,
                         "Could not create DirectSound8 object",
                         "Could not init DirectSound8 object",
                         "Could not set coop level for DirectSound8 object",
                         "Using DirectSound8 driver",
                     })
{
}

CDS8SoundEngine::~CDS8SoundEngine()
{
    // The worker runs this class's body: it ends before this part of the
    // engine does.
    stopWorkerThread();
    // Removed here, while this class's overrides still answer virtual calls; in the base
    // destructor they no longer would.
    removeAllSoundSources();
}

const char* CDS8SoundEngine::getDriverName()
{
    return "DirectSound8";
}

CSound* CDS8SoundEngine::createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                                           float minDistance, float maxDistance, bool enableEffects)
{
    // Running out of memory gives null, not an exception. A sound whose buffer could not be made
    // is still returned, since its constructor reports no failure.
    return new (std::nothrow) CVirtualUnknown<CDS8Sound>(source, getDevice(), samples, globalFocus(), looped,
                                                         use3DBuffer(is3D), minDistance, maxDistance, enableEffects);
}

CSound* CDS8SoundEngine::createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped,
                                                 bool is3D, float minDistance, float maxDistance,
                                                 bool enableEffects)
{
    return new (std::nothrow)
        CVirtualUnknown<CDS8SoundStream>(source, getDevice(), stream, globalFocus(), looped, use3DBuffer(is3D),
                                         minDistance, maxDistance, enableEffects);
}

void CDS8SoundEngine::runWorkerThread(void* startRecord)
{
    // Only a successful initialisation may be balanced by an uninitialise, so the result is kept
    // until the worker's body returns.
    bool com = mm_ds_succeeded(mm_ds_co_initialize());
    CSoundEngine::runWorkerThread(startRecord);
    if (com)
        mm_ds_co_uninitialize();
}

} // namespace snd
