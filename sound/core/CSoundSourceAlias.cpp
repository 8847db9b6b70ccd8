/*
 * Passes stream mode, length, format, sample data and loading calls straight to another source. A
 * change made through the alias, such as a new stream mode or released samples, therefore reaches
 * that source itself. The constructor takes a reference and the destructor gives it back, so the
 * pointer stays valid for the calls in between.
 */
#include "sound/core/CSoundSourceAlias.h"

#include <cassert>

namespace snd {

CSoundSourceAlias::CSoundSourceAlias(ISoundSource* aliasedSource, const char* name, CSoundEngine* engine)
    : CSoundSource(name, STREAM_MODE_AUTOMATIC, engine)
    , aliasedSource(aliasedSource)
{
    assert(aliasedSource && "CSoundSourceAlias needs a source to stand for; the engine refuses a null one");
    // Keeps the source alive even when its other holders drop theirs; the destructor's drop is the
    // counterpart.
    aliasedSource->grab();
}

CSoundSourceAlias::~CSoundSourceAlias()
{
    aliasedSource->drop();
}

void CSoundSourceAlias::setStreamMode(int mode)
{
    aliasedSource->setStreamMode(mode);
}

int CSoundSourceAlias::getStreamMode()
{
    return aliasedSource->getStreamMode();
}

int CSoundSourceAlias::getPlayLength()
{
    return aliasedSource->getPlayLength();
}

AudioStreamFormat CSoundSourceAlias::getAudioFormat()
{
    return aliasedSource->getAudioFormat();
}

bool CSoundSourceAlias::isSeekable()
{
    return aliasedSource->isSeekable();
}

void CSoundSourceAlias::releaseSamples()
{
    aliasedSource->releaseSamples();
}

void CSoundSourceAlias::setForcedStreamingThreshold(int bytes)
{
    aliasedSource->setForcedStreamingThreshold(bytes);
}

int CSoundSourceAlias::getForcedStreamingThreshold()
{
    return aliasedSource->getForcedStreamingThreshold();
}

const void* CSoundSourceAlias::getSampleData()
{
    return aliasedSource->getSampleData();
}

void CSoundSourceAlias::prepare(snd_internal::io::IFileSystem* fileSystem)
{
    aliasedSource->prepare(fileSystem);
}

// The new sound comes from the aliased source; the distances are the caller's and go through
// unchanged.
CSound* CSoundSourceAlias::createSound(snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D,
                                       bool enableEffects, float minDistance, float maxDistance)
{
    return aliasedSource->createSound(fileSystem, looped, is3D, enableEffects, minDistance, maxDistance);
}

} // namespace snd
