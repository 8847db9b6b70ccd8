/*
 * Ties the ".ogg" name test to the Vorbis stream; one that did not open comes back as null.
 */
#include "sound/decoders/CAudioStreamLoaderOGG.h"

#include "sound/decoders/CAudioStreamOGG.h"

namespace snd {

static const char* const NAME_PARTS[] = {".ogg", nullptr};

CAudioStreamLoaderOGG::CAudioStreamLoaderOGG(snd_internal::io::IFileSystem* fileSystem)
    : CAudioStreamLoader(fileSystem, NAME_PARTS)
{
}

IAudioStream* CAudioStreamLoaderOGG::openStream(IFileReader* reader)
{
    return keepIfOpen(new CAudioStreamOGG(reader));
}

} // namespace snd
