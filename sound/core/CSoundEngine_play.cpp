// The engine core's play operations, the playing list and the update step.
#include "sound/core/CSoundEngine.h"

#include "sound/base/CScopedCriticalSection.h"
#include "sound/core/CSound.h"
#include "sound/core/CSoundSource.h"

#include <cstring>

using snd_internal::CScopedCriticalSection;

namespace snd {

ISound* CSoundEngine::play2DFromSource(ISoundSource* source, bool looped, bool startPaused, bool track,
                                       bool enableEffects)
{
    // The null position is what makes playSource create a 2D sound.
    return playSource(source, nullptr, looped, startPaused, track, enableEffects);
}

ISound* CSoundEngine::play2DFromFile(const char* name, bool looped, bool startPaused, bool track, int streamMode,
                                     bool enableEffects)
{
    // An unknown name is added to the source list, so a later play by the same name reuses that
    // source. The stream mode counts only for a source added here: one already listed keeps its
    // own mode.
    CSoundSource* source = findOrAddSoundSource(name, true, streamMode);
    return playSource(source, nullptr, looped, startPaused, track, enableEffects);
}

ISound* CSoundEngine::play3DFromSource(ISoundSource* source, SVector3 position, bool looped, bool startPaused,
                                       bool track, bool enableEffects)
{
    return playSource(source, &position, looped, startPaused, track, enableEffects);
}

ISound* CSoundEngine::play3DFromFile(const char* name, SVector3 position, bool looped, bool startPaused, bool track,
                                     int streamMode, bool enableEffects)
{
    CSoundSource* source = findOrAddSoundSource(name, true, streamMode);
    return playSource(source, &position, looped, startPaused, track, enableEffects);
}

// All four play calls end here. The returned sound carries a reference of its own, which the
// caller must drop. Null can mean failure, but also an untracked sound that is playing normally.
ISound* CSoundEngine::playSource(ISoundSource* source, const SVector3* position, bool looped, bool startPaused,
                                 bool track, bool enableEffects)
{
    if (!source || stopRequested)
        return nullptr;
    CScopedCriticalSection hold(criticalSection);
    // A null position selects 2D. The distances come from the source, which falls back on the
    // engine's defaults if it has none of its own.
    CSound* sound = source->createSound(fileSystem, looped, position != nullptr, enableEffects,
                                        source->getDefaultMinDistance(), source->getDefaultMaxDistance());
    if (!sound)
        return nullptr;
    if (position) {
        sound->setIs3D(true);
        sound->setPosition(*position);
    }
    sound->setVolume(source->getDefaultVolume());
    // The sound is still paused here. Applying the listener before it is unpaused lets it start
    // with the right volume and pan instead of waiting for the next update step.
    applyListenerToSound(sound);
    if (!startPaused)
        sound->setPaused(false);
    // The list takes the reference the sound was made with.
    playingSounds.push_back(sound);
    // Starting paused or asking for effects implies tracking, since the caller needs the sound to
    // go on. With startPaused true and track false, the sound is therefore still returned.
    if (!track && !startPaused && !enableEffects)
        return nullptr;
    // This second reference belongs to the caller; the first stays with playingSounds, so either
    // side can let go first.
    sound->grab();
    return sound;
}

// The list's reference either moves to stoppedSounds or ends here. In the second case the sound
// may be destroyed, so callers must not use the pointer afterwards.
void CSoundEngine::removeSoundFromPlaying(CSound* sound)
{
    sound->driverStop();
    if (sound->hasStopEventReceiver())
        stoppedSounds.push_back(sound);
    else
        sound->drop();
}

void CSoundEngine::notifyStoppedSounds()
{
    // Read once for the whole round, so each receiver in it is told the same reason for the stop.
    bool sourceRemoval = sourceRemovalDepth > 0;
    // Each sound leaves the list before its receiver runs, so a receiver
    // that reaches this list again finds only the sounds still waiting.
    while (!stoppedSounds.empty()) {
        CSound* sound = stoppedSounds.front();
        stoppedSounds.pop_front();
        sound->callStopEventReceiver(sourceRemoval);
        // Dropped only after the receiver has returned, which keeps the sound alive during the
        // call.
        sound->drop();
    }
}

void CSoundEngine::stopAllSounds()
{
    CScopedCriticalSection hold(criticalSection);
    std::list<CSound*> stopping;
    // Emptying the member list first means that a sound started by a receiver below goes into a
    // fresh list and is not stopped with the old ones.
    stopping.swap(playingSounds);
    for (CSound* sound : stopping)
        removeSoundFromPlaying(sound);
    notifyStoppedSounds();
}

void CSoundEngine::setAllSoundsPaused(bool paused)
{
    CScopedCriticalSection hold(criticalSection);
    for (CSound* sound : playingSounds)
        sound->setPaused(paused);
}

// Paused sounds count as playing, and so does a finished one until an update step has taken it out
// of the list.
bool CSoundEngine::isSourcePlaying(ISoundSource* source)
{
    CScopedCriticalSection hold(criticalSection);
    for (CSound* sound : playingSounds) {
        if (sound->getSoundSource() == source)
            return true;
    }
    return false;
}

bool CSoundEngine::isFilePlaying(const char* name)
{
    if (!name)
        return false;
    CScopedCriticalSection hold(criticalSection);
    for (CSound* sound : playingSounds) {
        ISoundSource* source = sound->getSoundSource();
        // The comparison is exact, including upper and lower case, against the name the source was
        // added under.
        if (source && strcmp(source->getName(), name) == 0)
            return true;
    }
    return false;
}

void CSoundEngine::runUpdateStep()
{
    CScopedCriticalSection hold(criticalSection);
    // Finished sounds are collected first, so their receivers are told in this same step, on the
    // calling thread and with the lock held.
    updateAllSounds();
    notifyStoppedSounds();
}

void CSoundEngine::updateAllSounds()
{
    for (auto entry = playingSounds.begin(); entry != playingSounds.end();) {
        CSound* sound = *entry;
        if (sound->isDriverFinished()) {
            removeSoundFromPlaying(sound);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns
            // and advances by itself only in the other branch.
            entry = playingSounds.erase(entry);
        } else {
            applyListenerToSound(sound);
            ++entry;
        }
    }
}

void CSoundEngine::applyListenerToSound(CSound* sound)
{
    if (!sound)
        return;
    // Run for a new sound and again in each update step for every unfinished one, which is how a
    // moved listener or a changed master volume reaches sounds already playing.
    sound->update3D(masterVolume, listenerPosition.load(), listenerLookDirection.load(), listenerUpVector.load(),
                    (options & OPTION_LINEAR_ROLLOFF) != 0, rolloffFactor);
}

} // namespace snd
