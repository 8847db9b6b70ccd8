// The loader of Ogg Vorbis files: accepts names containing ".ogg" and opens
// a CAudioStreamOGG.
#pragma once

#include "sound/decoders/CAudioStreamLoader.h"

namespace snd {

class CAudioStreamLoaderOGG : public CAudioStreamLoader {
public:
    explicit CAudioStreamLoaderOGG(snd_internal::io::IFileSystem* fileSystem);

protected:
    IAudioStream* openStream(IFileReader* reader) override;
};

} // namespace snd
