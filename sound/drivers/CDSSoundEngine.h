// The DirectSound driver: the engine core handing every sound to the
// platform's DirectSound mixer, one secondary buffer per sound (CDSSound,
// CDSSoundStream), with hardware 3D buffers and the 3D listener when the
// option USE_3D_BUFFERS asks for them. The DirectSound8 driver
// (CDS8SoundEngine.h) is this engine over the DirectSound8 device; it
// differs only in the points of SDeviceKind, in its sounds and in its
// worker's COM initialisation.
//
// The constructor never fails: when the hidden window, the device object or
// its initialisation cannot be had it logs why and leaves the device null,
// so initDriver reports false and the factory drops the engine. A failed
// primary buffer or listener only switches 3D to the software computation.
// The engine owns its device, its listener, its hidden window and one COM
// initialisation of the creating thread; all are given back by the
// destructor after the worker has ended and every sound has been stopped.
//
// Threads: as the core (CSoundEngine.h). Device, buffer and listener calls
// run under the engine's lock, except the Doppler parameters, which the
// listener object guards itself.
#pragma once

#include "sound/core/CSoundEngine.h"

#include <mutex>

class mm_ds_device;
class mm_ds_listener_3d;
struct mm_ds_window_record;
struct mm_guid;

namespace snd {

class CDSSoundDeviceList;

class CDSSoundEngine : public CSoundEngine {
public:
    // The window class of the hidden window the device cooperates with.
    static constexpr const char* WINDOW_CLASS_NAME = "SoundEngineWindow";

    // deviceId: null or "" for the default device, else the id of a
    // CDSSoundDeviceList entry (an unknown id means the default device).
    CDSSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId);
    ~CDSSoundEngine() override;

    const char* getDriverName() override;
    void setListenerPosition(const SVector3& position, const SVector3& lookDirection, const SVector3& velocity,
                             const SVector3& upVector) override;
    void setRolloffFactor(float factor) override;
    void setDopplerParameters(float dopplerFactor, float distanceFactor) override;
    // The effects request is ignored: the plain device has none.
    CSound* createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                              float minDistance, float maxDistance, bool enableEffects) override;
    CSound* createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool is3D,
                                    float minDistance, float maxDistance, bool enableEffects) override;
    bool initDriver() override;
    void runUpdateStep() override;

protected:
    // What tells the DirectSound drivers' devices apart.
    struct SDeviceKind {
        const mm_guid* deviceClass;
        const mm_guid* deviceInterface;
        // The entry of the engine's driver data that holds the device.
        void* SDriverData::*driverDataEntry;
        CDSSoundDeviceList* (*createDeviceList)();
        const char* createFailedMessage;
        const char* initFailedMessage;
        const char* coopLevelFailedMessage;
        const char* usingDriverMessage;
    };

    CDSSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId,
                   const SDeviceKind& kind);

    mm_ds_device* getDevice() const { return device; }
    // Global focus unless the options ask for none.
    bool globalFocus() const;
    // A hardware 3D buffer for a 3D sound when the options ask for them.
    bool use3DBuffer(bool is3D) const;

private:
    // The listener as last set, for the device's 3D listener; the core
    // keeps its own copy for the software computation.
    struct SListener {
        SVector3 position;
        SVector3 lookDirection;
        SVector3 velocity;
        SVector3 upVector{0.0f, 1.0f, 0.0f};
    };

    void initDevice(const char* deviceId, const SDeviceKind& kind);
    bool openDevice(const char* deviceId, const SDeviceKind& kind);
    void releaseDevice();
    void createListener();

    mm_ds_device* device = nullptr;
    mm_ds_listener_3d* listener3D = nullptr;
    mm_ds_window_record* hiddenWindow = nullptr;
    bool comInitialized = false;
    std::mutex listenerMutex;
    SListener listener;
};

} // namespace snd
