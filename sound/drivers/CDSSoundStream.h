// A streamed sound of the DirectSound driver: the refilled one-second
// buffer of CDSStreamedSound.h over the DirectSound sound. Its frames are
// always whole frames of the stream's format.
#pragma once

#include "sound/drivers/CDSSound.h"
#include "sound/drivers/CDSStreamedSound.h"

namespace snd {

class CDSSoundStream : public CDSStreamedSound<CDSSound> {
protected:
    // Runs under the engine's lock.
    CDSSoundStream(CSoundSource* source, mm_ds_device* device, IAudioStream* stream, bool globalFocus, bool looped,
                   bool use3DBuffer, float minDistance, float maxDistance)
        : CDSStreamedSound<CDSSound>(device, stream, globalFocus, use3DBuffer, source, looped, minDistance,
                                     maxDistance)
    {
    }

    // The refill's own count at a loop's end is the only reduction.
    bool reducesPositionToRound() const override { return false; }
};

} // namespace snd
