// The DirectSound8 sound's life and buffer interface; its effects are in
// CDS8Sound_effects.cpp, everything else is the DirectSound sound's.
#include "sound/drivers/CDS8Sound.h"

namespace snd {

CDS8Sound::CDS8Sound(CSoundSource* source, mm_ds_device* device, CBufferedSamples* samples, bool globalFocus,
                     bool looped, bool use3DBuffer, float minDistance, float maxDistance, bool effects)
    : CDSSound(source, looped, minDistance, maxDistance)
    , effectsEnabled(effects)
{
    if (samples)
        makeBufferFromSamples(device, samples, globalFocus, use3DBuffer);
}

CDS8Sound::~CDS8Sound()
{
    releaseBuffer();
    releaseAllEffectParameters();
}

mm_ds_buffer* CDS8Sound::adoptBuffer(mm_ds_buffer* made)
{
    void* asked = nullptr;
    mm_hresult result = made->query_interface(MM_IID_DS_BUFFER8, &asked);
    made->release();
    if (mm_ds_failed(result) || !asked)
        return nullptr;
    return static_cast<mm_ds_buffer8*>(asked);
}

ISoundEffectControl* CDS8Sound::getEffectControl()
{
    return effectsEnabled ? this : nullptr;
}

void CDS8Sound::driverStop()
{
    CDSSound::driverStop();
    // The list stays: only the records go.
    releaseAllEffectParameters();
}

} // namespace snd
