// A streamed sound of the DirectSound8 driver: the refilled one-second
// buffer of CDSStreamedSound.h over the DirectSound8 sound, so a stereo
// stream in a hardware 3D buffer streams its first channel, and the
// position of a looped stream is always given within its current round.
#pragma once

#include "sound/drivers/CDS8Sound.h"
#include "sound/drivers/CDSStreamedSound.h"

namespace snd {

class CDS8SoundStream : public CDSStreamedSound<CDS8Sound> {
protected:
    // Runs under the engine's lock.
    CDS8SoundStream(CSoundSource* source, mm_ds_device* device, IAudioStream* stream, bool globalFocus, bool looped,
                    bool use3DBuffer, float minDistance, float maxDistance, bool effects)
        : CDSStreamedSound<CDS8Sound>(device, stream, globalFocus, use3DBuffer, source, device, nullptr,
                                      globalFocus, looped, use3DBuffer, minDistance, maxDistance, effects)
    {
    }

    bool reducesPositionToRound() const override { return true; }
};

} // namespace snd
