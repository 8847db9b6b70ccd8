// The engine that mixes every playing sound itself into one stream of
// 16-bit stereo and hands each mixed block to the user's receiver, if any.
//
// It has no output rate and no device of its own: a derived engine
// (CWinMMSoundEngine) names the rate, drives mixIntoBuffer from its update
// step and plays the result. Its sounds are CSoftwareSound.
//
// mixIntoBuffer runs with the engine's lock held (the derived engine's
// update step takes it), so the playing list and the receiver cannot change
// during a block. The mix is a plain sum of the sounds' rendered blocks,
// each carrying its own volume and pan, clamped to 16 bits once at the end:
// the result does not depend on the order of the sounds.
#pragma once

#include "sound/core/CSoundEngine.h"

#include <cstdint>

namespace snd {

class CSoftwareSound;

class CSoftwareSoundEngine : public CSoundEngine {
public:
    // Frames mixed at a time; longer requests are mixed in pieces of this.
    static constexpr int MIX_CHUNK_FRAMES = 2048;

    // Grabs the file system. The worker is not started here (snd_create.h).
    CSoftwareSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options);
    ~CSoftwareSoundEngine() override;

    // Takes the lock: once it returns, the previous receiver is not called
    // again. Null clears it.
    bool setMixedDataOutputReceiver(IMixedDataOutputReceiver* receiver) override;
    CSound* createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool is3D,
                              float minDistance, float maxDistance, bool enableEffects) override;
    CSound* createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool is3D,
                                    float minDistance, float maxDistance, bool enableEffects) override;
    bool initDriver() override;

    // Frames per second of the mix.
    virtual int getOutputSampleRate() = 0;

    // Writes frameCount frames (frameCount x 4 bytes) of the mix to output,
    // advancing every playing sound, then hands them to the receiver. Lock
    // held.
    void mixIntoBuffer(int16_t* output, int frameCount);

private:
    IMixedDataOutputReceiver* mixedDataReceiver = nullptr;
};

} // namespace snd
