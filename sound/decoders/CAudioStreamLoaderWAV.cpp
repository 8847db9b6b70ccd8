/*
 * Ties the ".wav" name test to the wave stream; one that refused its file comes back as null.
 */
#include "sound/decoders/CAudioStreamLoaderWAV.h"

#include "sound/decoders/CAudioStreamWAV.h"

namespace snd {

static const char* const NAME_PARTS[] = {".wav", nullptr};

CAudioStreamLoaderWAV::CAudioStreamLoaderWAV(snd_internal::io::IFileSystem* fileSystem)
    : CAudioStreamLoader(fileSystem, NAME_PARTS)
{
}

IAudioStream* CAudioStreamLoaderWAV::openStream(IFileReader* reader)
{
    return keepIfOpen(new CAudioStreamWAV(reader));
}

} // namespace snd
