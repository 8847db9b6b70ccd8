/*
 * Sums the rendered blocks of the playing sounds and delivers the result as 16-bit stereo. The two
 * create methods produce the CSoftwareSound objects that mixIntoBuffer later takes from
 * playingSounds and casts back without a check, so that list must hold no other kind. Each sound
 * applies its own gain while rendering, which leaves only adding and clamping to the mixer.
 */
#include "sound/drivers/CSoftwareSoundEngine.h"

#include "sound/base/CScopedCriticalSection.h"
#include "sound/drivers/CSoftwareSound.h"
#include "sound/base/CVirtualUnknown.h"
#include "sound/interfaces/IMixedDataOutputReceiver.h"

#include <cstring>
#include <new>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

constexpr int OUTPUT_CHANNELS = 2;
// Two channels of 2 bytes each.
constexpr int OUTPUT_BYTES_PER_FRAME = 4;

int16_t clampToSample(int32_t value)
{
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return int16_t(value);
}

} // namespace

CSoftwareSoundEngine::CSoftwareSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options)
    : CSoundEngine(fileSystem, options)
{
}

CSoftwareSoundEngine::~CSoftwareSoundEngine()
{
    // The worker has to end first, so that it is not still updating while the sources are removed.
    stopWorkerThread();
    removeAllSoundSources();
}

bool CSoftwareSoundEngine::setMixedDataOutputReceiver(IMixedDataOutputReceiver* receiver)
{
    CScopedCriticalSection hold(getCriticalSection());
    mixedDataReceiver = receiver;
    return true;
}

// The unnamed 3D and effects flags change nothing, as one class serves all software sounds. The
// result is null when memory runs out.
CSound* CSoftwareSoundEngine::createDriverSound(CBufferedSamples* samples, CSoundSource* source, bool looped, bool,
                                                float minDistance, float maxDistance, bool)
{
    return new (std::nothrow)
        CVirtualUnknown<CSoftwareSound>(source, samples, looped, getOutputSampleRate(), minDistance, maxDistance);
}

CSound* CSoftwareSoundEngine::createDriverStreamSound(IAudioStream* stream, CSoundSource* source, bool looped, bool,
                                                      float minDistance, float maxDistance, bool)
{
    return new (std::nothrow)
        CVirtualUnknown<CSoftwareSound>(source, stream, looped, getOutputSampleRate(), minDistance, maxDistance);
}

// There is no device to open at this level, so this cannot fail.
bool CSoftwareSoundEngine::initDriver()
{
    return true;
}

void CSoftwareSoundEngine::mixIntoBuffer(int16_t* output, int frameCount)
{
    // A null output or a negative count becomes an empty block: no sound advances, but the
    // receiver is still called, with 0 bytes.
    if (!output || frameCount < 0)
        frameCount = 0;
    CScopedCriticalSection hold(getCriticalSection());

    bool anyPlaying = false;
    for (CSound* sound : playingSounds) {
        if (static_cast<CSoftwareSound*>(sound)->isPlaying()) {
            anyPlaying = true;
            break;
        }
    }

    if (!anyPlaying) {
        if (frameCount > 0)
            memset(output, 0, size_t(frameCount) * OUTPUT_BYTES_PER_FRAME);
    } else {
        // Sums stay in 32 bits until all sounds are added: 30000 + 10000 - 15000 gives 25000,
        // where clamping after the second would give 17767.
        int32_t accumulator[MIX_CHUNK_FRAMES * OUTPUT_CHANNELS];
        int16_t scratch[MIX_CHUNK_FRAMES * OUTPUT_CHANNELS];
        int16_t* out = output;
        int remaining = frameCount;
        while (remaining > 0) {
            // A request for 5000 frames is mixed as 2048, 2048 and 904, so the fixed arrays above
            // always suffice.
            int frames = remaining < MIX_CHUNK_FRAMES ? remaining : MIX_CHUNK_FRAMES;
            int samples = frames * OUTPUT_CHANNELS;
            memset(accumulator, 0, sizeof(int32_t) * size_t(samples));
            for (CSound* entry : playingSounds) {
                CSoftwareSound* sound = static_cast<CSoftwareSound*>(entry);
                // Tested again for each piece, since a sound can end during an earlier piece of
                // the same request.
                if (!sound->isPlaying())
                    continue;
                // A silent sound still renders, so it keeps time and ends
                // when it would have.
                sound->renderFrames(scratch, frames);
                if (sound->getAppliedVolume() == 0.0f)
                    continue;
                for (int i = 0; i < samples; ++i)
                    accumulator[i] += scratch[i];
            }
            for (int i = 0; i < samples; ++i)
                out[i] = clampToSample(accumulator[i]);
            out += samples;
            remaining -= frames;
        }
    }

    // Runs for silent blocks too, and under the lock, so a slow receiver holds up whatever else
    // waits for the engine. The size is in bytes: 1024 frames are passed as 4096.
    if (mixedDataReceiver)
        mixedDataReceiver->onMixedDataReady(output, frameCount * OUTPUT_BYTES_PER_FRAME, getOutputSampleRate());
}

} // namespace snd
