// The loader of tracker modules (MOD, XM, S3M, IT): accepts names containing
// ".mod", ".xm", ".s3m" or ".it" and opens a CAudioStreamMOD.
#pragma once

#include "sound/decoders/CAudioStreamLoader.h"

namespace snd {

class CAudioStreamLoaderMOD : public CAudioStreamLoader {
public:
    explicit CAudioStreamLoaderMOD(snd_internal::io::IFileSystem* fileSystem);

protected:
    IAudioStream* openStream(IFileReader* reader) override;
};

} // namespace snd
