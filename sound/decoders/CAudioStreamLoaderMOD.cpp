/*
 * Gives the base loader the tracker name parts and lets keepIfOpen turn a stream without a module
 * into null.
 */
#include "sound/decoders/CAudioStreamLoaderMOD.h"

#include "sound/decoders/CAudioStreamMOD.h"

namespace snd {

static const char* const NAME_PARTS[] = {".mod", ".xm", ".s3m", ".it", nullptr};

CAudioStreamLoaderMOD::CAudioStreamLoaderMOD(snd_internal::io::IFileSystem* fileSystem)
    : CAudioStreamLoader(fileSystem, NAME_PARTS)
{
}

IAudioStream* CAudioStreamLoaderMOD::openStream(IFileReader* reader)
{
    return keepIfOpen(new CAudioStreamMOD(reader));
}

} // namespace snd
