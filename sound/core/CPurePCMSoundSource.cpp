/*
 * Clamps the caller's format to what the block really holds, then wraps the frames in a sample
 * buffer that the source keeps only if it came out complete.
 */
#include "sound/core/CPurePCMSoundSource.h"

#include "sound/decoders/CBufferedSamples.h"

namespace snd {

CPurePCMSoundSource::CPurePCMSoundSource(const void* memory, int memorySize, const AudioStreamFormat& givenFormat,
                                         const char* name, CSoundEngine* engine, bool copyMemory)
    : CSoundSource(name, STREAM_MODE_BUFFERED, engine)
{
    format = givenFormat;
    int bytesPerFrame = format.getBytesPerFrame();
    // Only whole frames count: with 4 bytes per frame, 1002 bytes hold 250 frames, and a given
    // count of 300 is cut to 250.
    int framesHeld = memory && memorySize > 0 && bytesPerFrame > 0 ? memorySize / bytesPerFrame : 0;
    if (format.frameCount > framesHeld)
        format.frameCount = framesHeld;
    if (format.frameCount < 0)
        format.frameCount = 0;

    CBufferedSamples* samples = copyMemory ? new CBufferedSamples(format, memory)
                                           : CBufferedSamples::createOverBorrowedMemory(format, memory);
    if (samples->isComplete())
        bufferedSamples = samples;
    else
        samples->drop();
}

IFileReader* CPurePCMSoundSource::passNameTo(snd_internal::io::IFileSystem*)
{
    return nullptr;
}

} // namespace snd
