// The DirectSound8 driver: the DirectSound driver (CDSSoundEngine.h) over
// the platform's DirectSound8 device, whose sounds (CDS8Sound,
// CDS8SoundStream) offer effects and keep the first channel of a
// multi-channel source in a hardware 3D buffer. Automatic driver choice
// makes this engine.
//
// Besides what the DirectSound engine owns, the worker holds a COM
// initialisation of its own for its whole run. Threads: as the DirectSound
// engine.
#pragma once

#include "sound/drivers/CDSSoundEngine.h"

namespace snd {

class CDS8SoundEngine : public CDSSoundEngine {
public:
    // deviceId: null or "" for the default device, else the id of a
    // CDS8SoundDeviceList entry (an unknown id means the default device).
    CDS8SoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* deviceId);
    ~CDS8SoundEngine() override;

    const char* getDriverName() override;
    CSound* createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                              float minDistance, float maxDistance, bool enableEffects) override;
    CSound* createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool is3D,
                                    float minDistance, float maxDistance, bool enableEffects) override;
    void runWorkerThread(void* startRecord) override;
};

} // namespace snd
