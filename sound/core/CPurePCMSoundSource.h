// A sound source over raw PCM frames in memory, in a format the caller
// gives. It is buffered from creation: its samples exist at once and it
// never opens a reader.
//
// The format's frame count is cut to the frames the given memory holds, so
// no sound ever reads past the caller's block. With copyMemory the samples
// copy the frames; otherwise they use the caller's memory, which must
// outlive the source and every sound it makes, and which is never freed.
#pragma once

#include "sound/core/CSoundSource.h"

namespace snd {

class CPurePCMSoundSource : public CSoundSource {
public:
    CPurePCMSoundSource(const void* memory, int memorySize, const AudioStreamFormat& format, const char* name,
                        CSoundEngine* engine, bool copyMemory);

    // Null: the samples exist already.
    IFileReader* passNameTo(snd_internal::io::IFileSystem* fileSystem) override;
};

} // namespace snd
