/*
 * Drives sound output through a DirectSound 8 device. Construction creates a hidden window, starts
 * COM, opens the device and, when 3D buffers are asked for, obtains the 3D listener; since a
 * constructor returns nothing, initDriver reports the outcome by testing the device pointer.
 * Listener changes are stored under their own mutex, and runUpdateStep copies them to DirectSound
 * under the engine lock. The factory methods give the device and the current option bits to new
 * sounds. Teardown runs the other way: worker, sounds, listener, device, window, COM.
 */
#include "CDS8SoundEngine.h"

#include "CDS8Sound.h"
#include "CDS8SoundDeviceList.h"
#include "CDS8SoundStream.h"
#include "CScopedCriticalSection.h"
#include "CVirtualUnknown.h"
#include "snd_log.h"

#include "mm_dsound.h"

#include <cstring>
#include <new>

using snd_internal::CScopedCriticalSection;

namespace snd {

CDS8SoundEngine::CDS8SoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId)
    : CSoundEngine(fileSystem, options)
{
    // The class may be registered already by an earlier engine.
    mm_ds_register_window_class(WINDOW_CLASS_NAME);
    hiddenWindow = mm_ds_create_hidden_window(WINDOW_CLASS_NAME, "");
    if (!hiddenWindow) {
        logMessage("Could not create hidden window for sound engine object", 0, true);
        return;
    }
    // The result is kept because only a successful COM start may be balanced by an uninitialise
    // call, which the destructor makes last.
    comInitialized = mm_ds_succeeded(mm_ds_co_initialize());
    if (!initDevice(deviceId))
        return;

    // This comes before the listener is created, so that with linear rolloff the cleared bit also
    // skips createListener and makes use3DBuffer answer false for every later sound.
    if ((getOptions() & OPTION_LINEAR_ROLLOFF) && (getOptions() & OPTION_USE_3D_BUFFERS)) {
        clearOptionBits(OPTION_USE_3D_BUFFERS);
        logMessage("Warning: linear falloff not supported together with USE_3D_BUFFERS, disabling USE_3D_BUFFERS",
                   0, true);
    }
    if (getOptions() & OPTION_USE_3D_BUFFERS)
        createListener();

    if (mm_ds_failed(device->set_cooperative_level(hiddenWindow, MM_DSSCL_NORMAL))) {
        logMessage("Could not set coop level for DirectSound8 object", 0, true);
        releaseDevice();
    }
    getDriverData()->directSound8Device = device;
    logMessage("Using DirectSound8 driver", 0, true);
}

// Creates the COM object first and then binds it to an output device. If either step fails, the
// device pointer is null on return, which initDriver later reports as false.
bool CDS8SoundEngine::initDevice(const char* deviceId)
{
    void* made = nullptr;
    if (mm_ds_failed(mm_ds_co_create_instance(MM_CLSID_DIRECTSOUND8, nullptr, MM_IID_DIRECTSOUND8, &made)) ||
        !made) {
        logMessage("Could not create DirectSound8 object", 0, true);
        return false;
    }
    device = static_cast<mm_ds_device*>(made);

    mm_guid deviceGuid{};
    // A null or empty ID skips the enumeration. An ID that matches no entry is not an error here:
    // deviceGuid keeps its initial value and initialisation goes on with it.
    if (deviceId && deviceId[0]) {
        CDS8SoundDeviceList* devices = new CDS8SoundDeviceList();
        for (int i = 0; i < devices->getDeviceCount(); ++i) {
            if (strcmp(devices->getDeviceID(i), deviceId) == 0) {
                // The GUID is copied by value, so it stays usable after the list is dropped below.
                deviceGuid = *devices->getDeviceGuid(i);
                logMessageWithDetail("Using device", devices->getDeviceDescription(i), 0, true);
                break;
            }
        }
        devices->drop();
    }

    if (mm_ds_failed(device->initialize(&deviceGuid))) {
        logMessage("Could not init DirectSound8 object", 0, true);
        releaseDevice();
        return false;
    }
    return true;
}

// Gets the listener from the primary buffer. A failure is not fatal: the 3D option bit is cleared
// and listener3D stays null, so later 3D sounds are created without 3D buffers and the listener
// calls are skipped.
void CDS8SoundEngine::createListener()
{
    // The description starts zeroed because DirectSound wants a primary buffer described with a
    // byte count of 0 and no format.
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

// Clearing the pointer makes a second call harmless, as when the destructor runs after a failed
// initialisation, and lets initDriver see that no device is left.
void CDS8SoundEngine::releaseDevice()
{
    if (device)
        device->release();
    device = nullptr;
}

CDS8SoundEngine::~CDS8SoundEngine()
{
    // The worker must end first, because its update step uses the sounds and the listener released
    // below. It also has to stop before this class's part is gone, while virtual calls still reach
    // the overrides here.
    stopWorkerThread();
    // Sounds were created with the device pointer, so they go before the device does.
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

const char* CDS8SoundEngine::getDriverName()
{
    return "DirectSound8";
}

// Only stores the values; runUpdateStep sends them to DirectSound. The base call stays outside
// listenerMutex, so no lock it may take is requested while that mutex is held.
void CDS8SoundEngine::setListenerPosition(const SVector3& position, const SVector3& lookDirection,
                                          const SVector3& velocity, const SVector3& upVector)
{
    CSoundEngine::setListenerPosition(position, lookDirection, velocity, upVector);
    std::lock_guard<std::mutex> hold(listenerMutex);
    listener = SListener{position, lookDirection, velocity, upVector};
}

void CDS8SoundEngine::setRolloffFactor(float factor)
{
    CScopedCriticalSection hold(getCriticalSection());
    CSoundEngine::setRolloffFactor(factor);
    // DirectSound accepts rolloff factors from 0 to 10, so the value for the listener is limited
    // to that range: 12 is sent as 10 and -1 as 0. The base class has already received the factor
    // as passed.
    if (factor < 0.0f)
        factor = 0.0f;
    if (factor > 10.0f)
        factor = 10.0f;
    if (listener3D)
        listener3D->set_rolloff_factor(factor, MM_DS3D_IMMEDIATE);
}

void CDS8SoundEngine::setDopplerParameters(float dopplerFactor, float distanceFactor)
{
    if (!listener3D)
        return;
    listener3D->set_doppler_factor(dopplerFactor, MM_DS3D_IMMEDIATE);
    listener3D->set_distance_factor(distanceFactor, MM_DS3D_IMMEDIATE);
}

bool CDS8SoundEngine::globalFocus() const
{
    return !(getOptions() & OPTION_NO_GLOBAL_FOCUS);
}

// Reads the option bit at each call, so it reflects a bit cleared during construction and not just
// what the caller first asked for.
bool CDS8SoundEngine::use3DBuffer(bool is3D) const
{
    return is3D && (getOptions() & OPTION_USE_3D_BUFFERS);
}

// The new sound starts with one reference, which passes to the caller. The result is null when
// memory runs out, because of the nothrow new.
CSound* CDS8SoundEngine::createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                                           float minDistance, float maxDistance, bool enableEffects)
{
    return new (std::nothrow) CVirtualUnknown<CDS8Sound>(source, device, samples, globalFocus(), looped,
                                                         use3DBuffer(is3D), minDistance, maxDistance, enableEffects);
}

CSound* CDS8SoundEngine::createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped,
                                                 bool is3D, float minDistance, float maxDistance,
                                                 bool enableEffects)
{
    return new (std::nothrow) CVirtualUnknown<CDS8SoundStream>(
        source, device, stream, globalFocus(), looped, use3DBuffer(is3D), minDistance, maxDistance, enableEffects);
}

bool CDS8SoundEngine::initDriver()
{
    return device != nullptr;
}

// One update round. The engine lock is held throughout, so sounds and listener3D are used under
// the same lock as in setRolloffFactor; without a listener the round ends after the sounds.
void CDS8SoundEngine::runUpdateStep()
{
    CScopedCriticalSection hold(getCriticalSection());
    updateAllSounds();
    notifyStoppedSounds();
    if (!listener3D)
        return;
    SListener now;
    {
        // Copying under listenerMutex keeps the four vectors from one call together, and ending
        // the scope here means setListenerPosition does not wait on this mutex during the driver
        // calls.
        std::lock_guard<std::mutex> copy(listenerMutex);
        now = listener;
    }
    // Deferred settings take effect together at the commit, so no mix is computed with a new
    // position and an old orientation.
    listener3D->set_position(now.position.x, now.position.y, now.position.z, MM_DS3D_DEFERRED);
    listener3D->set_orientation(now.lookDirection.x, now.lookDirection.y, now.lookDirection.z, now.upVector.x,
                                now.upVector.y, now.upVector.z, MM_DS3D_DEFERRED);
    listener3D->set_velocity(now.velocity.x, now.velocity.y, now.velocity.z, MM_DS3D_DEFERRED);
    listener3D->commit_deferred_settings();
}

void CDS8SoundEngine::runWorkerThread(void* startRecord)
{
    // COM is initialised per thread, so the constructor's call does not cover the worker. The
    // matching uninitialise runs on this same thread once the base loop has returned.
    bool com = mm_ds_succeeded(mm_ds_co_initialize());
    CSoundEngine::runWorkerThread(startRecord);
    if (com)
        mm_ds_co_uninitialize();
}

} // namespace snd
