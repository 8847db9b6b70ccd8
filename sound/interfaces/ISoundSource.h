// A playable piece of audio known to the engine under a name: a file, an
// encoded file in memory, PCM data in memory or a second name for another
// source. Every sound the engine plays is made by its source.
//
// The engine's source list holds one reference of each source; sounds grab
// the source they play. The first play, prepare or format question decides
// whether the source decodes its audio once into memory (buffered, shared by
// its sounds) or whether each sound decodes while it plays (streamed).
// Sources are used on the engine user's thread; the engine calls the
// engine-internal operations under its lock.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/interfaces/IVirtualRefCounted.h"

namespace snd_internal {
namespace io {
class IFileSystem;
} // namespace io
} // namespace snd_internal

namespace snd {

class CSound;
class IFileReader;

// How a source plays its audio.
enum E_STREAM_MODE {
    // Decided on the first load from the audio's size.
    STREAM_MODE_AUTOMATIC = 0,
    STREAM_MODE_STREAMED = 1,
    STREAM_MODE_BUFFERED = 2,
};

class ISoundSource : public IVirtualRefCounted {
public:
    virtual const char* getName() = 0;
    // Only effective before the first load.
    virtual void setStreamMode(int mode) = 0;
    virtual int getStreamMode() = 0;
    // Milliseconds, -1 when the length is not known.
    virtual int getPlayLength() = 0;
    virtual AudioStreamFormat getAudioFormat() = 0;
    virtual bool isSeekable() = 0;
    // Clamped to 0 .. 1.
    virtual void setDefaultVolume(float volume) = 0;
    virtual float getDefaultVolume() = 0;
    // 0 or less: the engine's default distance.
    virtual void setDefaultMinDistance(float distance) = 0;
    virtual float getDefaultMinDistance() = 0;
    virtual void setDefaultMaxDistance(float distance) = 0;
    virtual float getDefaultMaxDistance() = 0;
    // Forgets the decoded samples; sounds playing them keep them alive.
    virtual void releaseSamples() = 0;
    // Bytes; a buffered-mode source above it is streamed; 0 or less: never.
    virtual void setForcedStreamingThreshold(int bytes) = 0;
    virtual int getForcedStreamingThreshold() = 0;
    // The decoded samples, null when the source is streamed.
    virtual const void* getSampleData() = 0;

    // Engine-internal: load without making a sound.
    virtual void prepare(snd_internal::io::IFileSystem* fileSystem) = 0;
    // Engine-internal: a new paused driver sound (count 1) or null.
    virtual CSound* createSound(snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D, bool enableEffects,
                                float minDistance, float maxDistance) = 0;
    // Engine-internal: a new reader of the source's data (count 1) or null.
    virtual IFileReader* passNameTo(snd_internal::io::IFileSystem* fileSystem) = 0;
};

} // namespace snd
