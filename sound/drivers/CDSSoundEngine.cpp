/*
 * Opens a DirectSound device at construction and makes sounds over it for the engine core.
 * Construction goes from hidden window to COM, device, optional 3D listener and cooperative level,
 * and initDriver then reports whether a device is left. Afterwards each update step updates the
 * sounds under the engine's lock and passes the last listener to the hardware. The option bit for
 * 3D buffers is shared state: setup clears it when hardware 3D cannot be used, and sounds made
 * later follow it.
 */
#include "sound/drivers/CDSSoundEngine.h"

#include "sound/drivers/CDSSound.h"
#include "sound/drivers/CDSSoundDeviceList.h"
#include "sound/drivers/CDSSoundStream.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/base/CVirtualUnknown.h"
#include "sound/base/snd_log.h"

#include "platform/audio/mm_dsound.h"

#include <cstring>
#include <new>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

CDSSoundDeviceList* createDirectSoundDeviceList()
{
    return new CDSSoundDeviceList();
}

} // namespace

CDSSoundEngine::CDSSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId)
    : CDSSoundEngine(fileSystem, options, deviceId,
                     SDeviceKind{
                         &MM_CLSID_DIRECTSOUND,
                         &MM_IID_DIRECTSOUND,
                         &SDriverData::directSoundDevice,
                         createDirectSoundDeviceList,
                         "Could not create DirectSound object",
                         "Could not init DirectSound object",
                         "Could not set coop level for DirectSound object",
                         "Using DirectSound driver",
                     })
{
}

// The device differences arrive as data in kind, because a virtual call from this constructor
// would not reach a derived engine's override.
CDSSoundEngine::CDSSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId,
                               const SDeviceKind& kind)
    : CSoundEngine(fileSystem, options)
{
    initDevice(deviceId, kind);
}

void CDSSoundEngine::initDevice(const char* deviceId, const SDeviceKind& kind)
{
    // The class may be registered already by an earlier engine.
    mm_ds_register_window_class(WINDOW_CLASS_NAME);
    hiddenWindow = mm_ds_create_hidden_window(WINDOW_CLASS_NAME, "");
    if (!hiddenWindow) {
        logMessage("Could not create hidden window for sound engine object", 0, true);
        return;
    }
    // A failed initialisation does not end the setup. The flag only records whether the destructor
    // owes COM a matching uninitialise call.
    comInitialized = mm_ds_succeeded(mm_ds_co_initialize());
    if (!openDevice(deviceId, kind))
        return;

    // This test comes before createListener, so that a linear rolloff engine makes no listener and
    // its sounds get no hardware 3D buffers.
    if ((getOptions() & OPTION_LINEAR_ROLLOFF) && (getOptions() & OPTION_USE_3D_BUFFERS)) {
        clearOptionBits(OPTION_USE_3D_BUFFERS);
        logMessage("Warning: linear falloff not supported together with USE_3D_BUFFERS, disabling USE_3D_BUFFERS",
                   0, true);
    }
    if (getOptions() & OPTION_USE_3D_BUFFERS)
        createListener();

    if (mm_ds_failed(device->set_cooperative_level(hiddenWindow, MM_DSSCL_NORMAL))) {
        logMessage(kind.coopLevelFailedMessage, 0, true);
        releaseDevice();
    }
    // The driver data receives the plain pointer without a further reference, so it is valid only
    // as long as the engine keeps its device.
    getDriverData()->*kind.driverDataEntry = device;
    logMessage(kind.usingDriverMessage, 0, true);
}

bool CDSSoundEngine::openDevice(const char* deviceId, const SDeviceKind& kind)
{
    void* made = nullptr;
    if (mm_ds_failed(mm_ds_co_create_instance(*kind.deviceClass, nullptr, *kind.deviceInterface, &made)) || !made) {
        logMessage(kind.createFailedMessage, 0, true);
        return false;
    }
    device = static_cast<mm_ds_device*>(made);

    // The GUID stays all zero, which selects the default device, when no id is given or no entry
    // matches. Only a match in the loop replaces it.
    mm_guid deviceGuid{};
    if (deviceId && deviceId[0]) {
        CDSSoundDeviceList* devices = kind.createDeviceList();
        for (int i = 0; i < devices->getDeviceCount(); ++i) {
            if (strcmp(devices->getDeviceID(i), deviceId) == 0) {
                // The GUID is copied by value because the list that holds it is dropped before the
                // device is initialised.
                deviceGuid = *devices->getDeviceGuid(i);
                logMessageWithDetail("Using device", devices->getDeviceDescription(i), 0, true);
                break;
            }
        }
        devices->drop();
    }

    if (mm_ds_failed(device->initialize(&deviceGuid))) {
        logMessage(kind.initFailedMessage, 0, true);
        releaseDevice();
        return false;
    }
    return true;
}

// Gets the listener through the primary buffer, where DirectSound provides it. On either failure
// the option bit is cleared, so use3DBuffer answers false from then on and listener3D stays null.
void CDSSoundEngine::createListener()
{
    mm_ds_buffer_desc desc{};
    desc.size = sizeof desc;
    desc.flags = MM_DSBCAPS_PRIMARYBUFFER | MM_DSBCAPS_CTRL3D;
    mm_ds_buffer* primary = nullptr;
    if (mm_ds_failed(device->create_sound_buffer(&desc, &primary, nullptr)) || !primary) {
        clearOptionBits(OPTION_USE_3D_BUFFERS);
        logMessage("Could not create primary sound buffer for 3d, switching to software emulation", 0, true);
        return;
    }
    void* asked = nullptr;
    if (mm_ds_failed(primary->query_interface(MM_IID_DS_3D_LISTENER, &asked)) || !asked) {
        clearOptionBits(OPTION_USE_3D_BUFFERS);
        logMessage("Could not create 3d sound listener, switching to software emulation", 0, true);
    } else {
        listener3D = static_cast<mm_ds_listener_3d*>(asked);
    }
    // The listener keeps its own reference.
    primary->release();
}

void CDSSoundEngine::releaseDevice()
{
    if (device)
        device->release();
    device = nullptr;
}

// The order matters: the worker ends first because its update step uses the sounds and the
// listener, and the sources go next, while the device behind their sounds' buffers still exists.
// The window outlives the device that cooperates with it, and COM is closed last.
CDSSoundEngine::~CDSSoundEngine()
{
    stopWorkerThread();
    removeAllSoundSources();
    if (listener3D)
        listener3D->release();
    listener3D = nullptr;
    releaseDevice();
    if (hiddenWindow)
        mm_ds_destroy_window(hiddenWindow);
    hiddenWindow = nullptr;
    if (comInitialized)
        mm_ds_co_uninitialize();
}

const char* CDSSoundEngine::getDriverName()
{
    return "DirectSound";
}

void CDSSoundEngine::setListenerPosition(const SVector3& position, const SVector3& lookDirection,
                                         const SVector3& velocity, const SVector3& upVector)
{
    CSoundEngine::setListenerPosition(position, lookDirection, velocity, upVector);
    // This mutex guards only the copy for the hardware listener. The device itself is not called
    // here; runUpdateStep passes the values on at its next run.
    std::lock_guard<std::mutex> hold(listenerMutex);
    listener = SListener{position, lookDirection, velocity, upVector};
}

void CDSSoundEngine::setRolloffFactor(float factor)
{
    CScopedCriticalSection hold(getCriticalSection());
    CSoundEngine::setRolloffFactor(factor);
    // The core has already received the factor as given; only the hardware value is limited to
    // DirectSound's range of 0 to 10. A factor of 12 reaches the core as 12 and the listener as
    // 10.
    if (factor < 0.0f)
        factor = 0.0f;
    if (factor > 10.0f)
        factor = 10.0f;
    if (listener3D)
        listener3D->set_rolloff_factor(factor, MM_DS3D_IMMEDIATE);
}

void CDSSoundEngine::setDopplerParameters(float dopplerFactor, float distanceFactor)
{
    if (!listener3D)
        return;
    listener3D->set_doppler_factor(dopplerFactor, MM_DS3D_IMMEDIATE);
    listener3D->set_distance_factor(distanceFactor, MM_DS3D_IMMEDIATE);
}

bool CDSSoundEngine::globalFocus() const
{
    return !(getOptions() & OPTION_NO_GLOBAL_FOCUS);
}

bool CDSSoundEngine::use3DBuffer(bool is3D) const
{
    // The option is read anew for each sound, so a bit cleared during setup turns a 3D request
    // into a buffer without hardware 3D.
    return is3D && (getOptions() & OPTION_USE_3D_BUFFERS);
}

CSound* CDSSoundEngine::createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                                          float minDistance, float maxDistance, bool)
{
    // The nothrow form makes an exhausted heap show as a null result instead of an exception.
    return new (std::nothrow) CVirtualUnknown<CDSSound>(source, device, samples, globalFocus(), looped,
                                                        use3DBuffer(is3D), minDistance, maxDistance);
}

CSound* CDSSoundEngine::createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool is3D,
                                                float minDistance, float maxDistance, bool)
{
    return new (std::nothrow) CVirtualUnknown<CDSSoundStream>(source, device, stream, globalFocus(), looped,
                                                              use3DBuffer(is3D), minDistance, maxDistance);
}

bool CDSSoundEngine::initDriver()
{
    // The opening was already tried in the constructor, so this only reports its outcome and
    // calling it again changes nothing.
    return device != nullptr;
}

void CDSSoundEngine::runUpdateStep()
{
    CScopedCriticalSection hold(getCriticalSection());
    updateAllSounds();
    notifyStoppedSounds();
    if (!listener3D)
        return;
    // The listener is copied out so that its mutex is not held during the device calls, and
    // position and directions come from the same setListenerPosition call.
    SListener now;
    {
        std::lock_guard<std::mutex> copy(listenerMutex);
        now = listener;
    }
    // Deferred settings wait for the commit below, so the mixer takes position, orientation and
    // velocity together and recalculates once instead of three times.
    listener3D->set_position(now.position.x, now.position.y, now.position.z, MM_DS3D_DEFERRED);
    listener3D->set_orientation(now.lookDirection.x, now.lookDirection.y, now.lookDirection.z, now.upVector.x,
                                now.upVector.y, now.upVector.z, MM_DS3D_DEFERRED);
    listener3D->set_velocity(now.velocity.x, now.velocity.y, now.velocity.z, MM_DS3D_DEFERRED);
    listener3D->commit_deferred_settings();
}

} // namespace snd
