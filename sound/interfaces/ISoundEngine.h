// The sound engine's public interface: sound sources by name, 2D and 3D
// play, the listener, the master volume and the decoders.
//
// An engine comes from createSoundEngineDevice (snd_create.h) with a count
// of 1 that belongs to the caller, who drops it to end the engine. Sounds
// handed out by the play operations are grabbed for the caller; sources are
// not (the engine's list owns them).
//
// Threads: play, stop, pause, the removals, the master volume and the
// playing queries take the engine's one re-entrant lock, so they may be
// called while the engine's worker runs. The source look-ups and additions,
// the listener setter, the distance defaults and the loader registration do
// not: call them from one thread only.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/interfaces/IRefCounted.h"
#include "sound/interfaces/SVector3.h"

namespace snd {

class IAudioStreamLoader;
class IFileFactory;
class IMixedDataOutputReceiver;
class ISound;
class ISoundSource;
struct SDriverData;

// The option bits given at creation.
enum E_ENGINE_OPTION {
    // A worker thread runs the update step every 50 ms; update does nothing.
    OPTION_MULTITHREADED = 0x01,
    // The DirectSound drivers make their buffers without global focus.
    OPTION_NO_GLOBAL_FOCUS = 0x02,
    // Plugins are loaded from the program's and the working folder.
    OPTION_LOAD_PLUGINS = 0x04,
    // The DirectSound drivers give 3D sounds hardware 3D buffers.
    OPTION_USE_3D_BUFFERS = 0x08,
    // Log lines also go to the debugger output (never switched off again).
    OPTION_DEBUG_OUTPUT = 0x10,
    // Log lines go to standard output.
    OPTION_STANDARD_OUTPUT = 0x20,
    // Linear roll-off in the software 3D attenuation instead of inverse.
    OPTION_LINEAR_ROLLOFF = 0x40,
};

class ISoundEngine : public virtual IRefCounted {
public:
    virtual const char* getDriverName() = 0;

    // The play operations return a grabbed sound when track, startPaused or
    // enableEffects is set, and null otherwise (also while the sound plays
    // on, owned by the engine alone). Null also when nothing can be played.
    virtual ISound* play2DFromSource(ISoundSource* source, bool looped, bool startPaused, bool track,
                                     bool enableEffects) = 0;
    // Adds a file source for a name not known yet, with streamMode.
    virtual ISound* play2DFromFile(const char* name, bool looped, bool startPaused, bool track, int streamMode,
                                   bool enableEffects) = 0;
    virtual ISound* play3DFromSource(ISoundSource* source, SVector3 position, bool looped, bool startPaused,
                                     bool track, bool enableEffects) = 0;
    virtual ISound* play3DFromFile(const char* name, SVector3 position, bool looped, bool startPaused, bool track,
                                   int streamMode, bool enableEffects) = 0;
    virtual void stopAllSounds() = 0;
    virtual void setAllSoundsPaused(bool paused) = 0;

    // Null for an index outside 0 .. count - 1.
    virtual ISoundSource* getSoundSourceByIndex(int index) = 0;
    virtual ISoundSource* getSoundSource(const char* name, bool addIfMissing) = 0;
    virtual int getSoundSourceCount() = 0;
    // The add operations return null, with a log line, when the name is
    // taken or the data is empty.
    virtual ISoundSource* addSoundSourceFromFile(const char* name, int streamMode, bool preload) = 0;
    virtual ISoundSource* addSoundSourceFromMemory(const void* memory, int size, const char* name,
                                                   bool copyMemory) = 0;
    virtual ISoundSource* addSoundSourceFromPCMData(const void* memory, int size, const char* name,
                                                    AudioStreamFormat format, bool copyMemory) = 0;
    // A second name for source, with its own default volume and distances.
    virtual ISoundSource* addSoundSourceAlias(ISoundSource* source, const char* aliasName) = 0;
    virtual void removeSoundSourceByName(const char* name) = 0;
    // Stops the source's sounds (cause STOP_CAUSE_SOURCE_REMOVED) first.
    virtual void removeSoundSource(ISoundSource* source) = 0;
    virtual void removeAllSoundSources() = 0;

    // Not clamped.
    virtual void setMasterVolume(float volume) = 0;
    virtual float getMasterVolume() = 0;
    virtual void setListenerPosition(const SVector3& position, const SVector3& lookDirection,
                                     const SVector3& velocity, const SVector3& upVector) = 0;
    // Runs the update step on a single-threaded engine; nothing otherwise.
    virtual void update() = 0;
    virtual bool isSourcePlaying(ISoundSource* source) = 0;
    // The source name compared byte for byte.
    virtual bool isFilePlaying(const char* name) = 0;
    // Grabs the loader; null is ignored.
    virtual void registerAudioStreamLoader(IAudioStreamLoader* loader) = 0;
    virtual bool isMultiThreaded() = 0;
    virtual void addFileFactory(IFileFactory* factory) = 0;
    // Values below 0 are ignored.
    virtual void setDefaultMinDistance(float distance) = 0;
    virtual float getDefaultMinDistance() = 0;
    // Values of 0 or less are ignored.
    virtual void setDefaultMaxDistance(float distance) = 0;
    virtual float getDefaultMaxDistance() = 0;
    // Clamped to 0 .. 10.
    virtual void setRolloffFactor(float factor) = 0;
    virtual void setDopplerParameters(float dopplerFactor, float distanceFactor) = 0;
    // False when the folder cannot be entered.
    virtual bool loadPlugins(const char* folder) = 0;
    virtual SDriverData* getDriverData() = 0;
    // False, with a log line, on drivers that do not mix in software.
    virtual bool setMixedDataOutputReceiver(IMixedDataOutputReceiver* receiver) = 0;
};

} // namespace snd
