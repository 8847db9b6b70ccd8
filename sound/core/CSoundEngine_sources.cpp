// The engine core's sound sources and decoders.
#include "sound/core/CSoundEngine.h"

#include "sound/core/CMemorySoundSource.h"
#include "sound/core/CPurePCMSoundSource.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/core/CSound.h"
#include "sound/core/CSoundSource.h"
#include "sound/core/CSoundSourceAlias.h"
#include "sound/base/CVirtualUnknown.h"
#include "sound/interfaces/IAudioStream.h"
#include "sound/interfaces/IAudioStreamLoader.h"
#include "sound/interfaces/IFileReader.h"
#include "sound/interfaces/IFileSystem.h"
#include "sound/base/snd_log.h"

using snd_internal::CScopedCriticalSection;

namespace snd {

// Sorting and searching both rest on this order. Two sources with equal names are neither less
// than the other, which is how a search candidate matches the listed source.
bool CSoundEngine::SSoundSource::operator<(const SSoundSource& other) const
{
    return source->getNameString() < other.source->getNameString();
}

// Making the candidate only stores the name and mode; no file is opened. A source can thus be
// added for a file that does not exist, and the failure shows when it is first loaded. The
// returned pointer carries no reference for the caller.
CSoundSource* CSoundEngine::findOrAddSoundSource(const char* name, bool add, int streamMode)
{
    // The new file source is both the search key and the candidate to add.
    CSoundSource* candidate = new CVirtualUnknown<CSoundSource>(name, streamMode, this);
    int found = sources.binary_search(SSoundSource{candidate});
    if (found >= 0) {
        // The listed source wins: the candidate goes away, and the stream mode passed in has no
        // effect.
        candidate->drop();
        return sources[found].source;
    }
    if (!add) {
        candidate->drop();
        return nullptr;
    }
    // The reference from construction passes to the list, so the candidate is not dropped on this
    // path.
    sources.push_back(SSoundSource{candidate});
    // The binary search needs the list in name order, so it is sorted again after each addition.
    sources.sort();
    return candidate;
}

// Guards the add operations: a name already in use is logged and refused, and the existing source
// stays as it was.
bool CSoundEngine::isSourceNameTaken(const char* name)
{
    if (!findOrAddSoundSource(name, false, STREAM_MODE_AUTOMATIC))
        return false;
    logMessageWithDetail("Cannot add sound source, it exists already", name, 0, true);
    return true;
}

// Takes over the reference the source was made with. Callers check the name first, because nothing
// here stops a second entry with the same name.
ISoundSource* CSoundEngine::addSource(CSoundSource* source)
{
    sources.push_back(SSoundSource{source});
    sources.sort();
    return source;
}

// The index is a place in name order, not an identity. With sources "a" and "c", index 1 is "c";
// after adding "b" it is "b".
ISoundSource* CSoundEngine::getSoundSourceByIndex(int index)
{
    if (index < 0 || index >= sources.size())
        return nullptr;
    return sources[index].source;
}

ISoundSource* CSoundEngine::getSoundSource(const char* name, bool addIfMissing)
{
    return findOrAddSoundSource(name, addIfMissing, STREAM_MODE_AUTOMATIC);
}

int CSoundEngine::getSoundSourceCount()
{
    return sources.size();
}

ISoundSource* CSoundEngine::addSoundSourceFromFile(const char* name, int streamMode, bool preload)
{
    if (isSourceNameTaken(name))
        return nullptr;
    CSoundSource* source = new CVirtualUnknown<CSoundSource>(name, streamMode, this);
    addSource(source);
    // Preloading is skipped for a streamed source because prepare would keep no samples for it. In
    // automatic mode prepare may still decide on streaming. A failed load leaves the source in the
    // list.
    if (preload && streamMode != STREAM_MODE_STREAMED)
        source->prepare(fileSystem);
    return source;
}

ISoundSource* CSoundEngine::addSoundSourceFromMemory(const void* memory, int size, const char* name, bool copyMemory)
{
    if (!memory || size <= 0) {
        logMessageWithDetail("Cannot add sound source from empty memory", name, 0, true);
        return nullptr;
    }
    if (isSourceNameTaken(name))
        return nullptr;
    return addSource(new CVirtualUnknown<CMemorySoundSource>(memory, size, name, this, copyMemory));
}

ISoundSource* CSoundEngine::addSoundSourceFromPCMData(const void* memory, int size, const char* name,
                                                      AudioStreamFormat format, bool copyMemory)
{
    if (!memory || size <= 0) {
        logMessageWithDetail("Cannot add sound source from empty memory", name, 0, true);
        return nullptr;
    }
    if (isSourceNameTaken(name))
        return nullptr;
    return addSource(new CVirtualUnknown<CPurePCMSoundSource>(memory, size, format, name, this, copyMemory));
}

ISoundSource* CSoundEngine::addSoundSourceAlias(ISoundSource* source, const char* aliasName)
{
    if (!source) {
        logMessageWithDetail("Cannot add sound source alias without a source", aliasName, 0, true);
        return nullptr;
    }
    if (isSourceNameTaken(aliasName))
        return nullptr;
    return addSource(new CVirtualUnknown<CSoundSourceAlias>(source, aliasName, this));
}

void CSoundEngine::removeSoundSourceByName(const char* name)
{
    // The search is told not to add, so an unknown name only gives the log line.
    if (CSoundSource* source = findOrAddSoundSource(name, false, STREAM_MODE_AUTOMATIC))
        removeSoundSource(source);
    else
        logMessageWithDetail("Cannot find sound source to remove", name, 0, true);
}

void CSoundEngine::removeSoundSource(ISoundSource* source)
{
    if (!source)
        return;
    CScopedCriticalSection hold(criticalSection);
    // Sounds of this source leave play first, so none is still in the playing list when the
    // driver's data for the source is released.
    for (auto entry = playingSounds.begin(); entry != playingSounds.end();) {
        CSound* sound = *entry;
        if (sound->getSoundSource() == source) {
            removeSoundFromPlaying(sound);
            entry = playingSounds.erase(entry);
        } else {
            ++entry;
        }
    }
    // The raised depth makes notifyStoppedSounds report the removal of a source as the reason. It
    // is a counter, so a receiver that removes another source brings it back to the outer level,
    // not to zero.
    ++sourceRemovalDepth;
    notifyStoppedSounds();
    --sourceRemovalDepth;
    for (int i = 0; i < sources.size(); ++i) {
        CSoundSource* known = sources[i].source;
        if (known == source) {
            releaseSourceData(known);
            // Someone else may still hold the source. Detaching before the drop makes its engine
            // pointer null, so it can no longer create sounds or reach this engine.
            known->detachEngine();
            sources.erase(i);
            known->drop();
            break;
        }
    }
}

void CSoundEngine::removeAllSoundSources()
{
    // Held across the whole removal, so a worker's update cannot run between
    // the steps and take the raised depth for its own stop events.
    CScopedCriticalSection hold(criticalSection);
    ++sourceRemovalDepth;
    // Takes the lock again, which works because it is re-entrant, and tells the receivers while
    // the depth is raised. The sources are released only after that.
    stopAllSounds();
    releaseAllSources();
    --sourceRemovalDepth;
}

void CSoundEngine::releaseAllSources()
{
    CScopedCriticalSection hold(criticalSection);
    for (int i = 0; i < sources.size(); ++i) {
        CSoundSource* source = sources[i].source;
        releaseSourceData(source);
        source->detachEngine();
        source->drop();
    }
    // The entries may point to destroyed sources once the loop has run, so the list is emptied
    // before the lock is let go.
    sources.clear();
}

IAudioStream* CSoundEngine::createAudioStream(IFileReader* reader)
{
    if (!reader)
        return nullptr;
    // Only this copy is lower-cased for the name test: "Music.OGG" is offered to the loaders as
    // "music.ogg".
    stringc lowerName(reader->getFileName());
    lowerName.lowerCase();
    bool rewind = false;
    // The first pass asks only loaders that accept the name. The second asks every loader, which
    // finds audio stored under a misleading or missing extension.
    for (int pass = 0; pass < 2; ++pass) {
        bool byNameOnly = pass == 0;
        for (int i = 0; i < loaders.size(); ++i) {
            IAudioStreamLoader* loader = loaders[i];
            // A loader that failed may have read part of the data, so the next one must start at
            // the beginning. Loaders skipped by name never touched the reader and cause no seek.
            // The flag carries over into the second pass.
            if (rewind) {
                reader->seek(0, false);
                rewind = false;
            }
            if (byNameOnly && !loader->acceptsFileName(lowerName.c_str()))
                continue;
            if (IAudioStream* stream = loader->createAudioStream(reader))
                return stream;
            rewind = true;
        }
    }
    const char* message = lowerName.find(".mp3") >= 0
                              ? "Could not open audio stream for sound file (maybe the mp3 plugin is missing?)"
                              : "Could not open audio stream for sound file";
    logMessageWithDetail(message, lowerName.c_str(), 0, true);
    // The reader is not dropped here; it remains the caller's on failure as well as on success.
    return nullptr;
}

} // namespace snd
