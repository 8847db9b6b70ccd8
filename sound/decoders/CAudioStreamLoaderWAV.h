// The loader of RIFF/WAVE files: accepts names containing ".wav" and opens
// a CAudioStreamWAV.
#pragma once

#include "sound/decoders/CAudioStreamLoader.h"

namespace snd {

class CAudioStreamLoaderWAV : public CAudioStreamLoader {
public:
    explicit CAudioStreamLoaderWAV(snd_internal::io::IFileSystem* fileSystem);

protected:
    IAudioStream* openStream(IFileReader* reader) override;
};

} // namespace snd
