/*
 * Turns a named file into sounds and answers questions about its audio. Loading is lazy: the first
 * sound, prepare or format query opens the file, records the format and settles whether it is
 * buffered or streamed. A buffered source decodes once and makes later sounds from the kept
 * samples, while a streamed one opens a new reader and stream for each sound. The engine calls
 * createSound to play, and the source calls back into the engine for the decoder and the driver's
 * sound, so both need the engine to be still attached.
 */
#include "sound/core/CSoundSource.h"

#include "sound/decoders/CBufferedSamples.h"
#include "sound/core/CSound.h"
#include "sound/core/CSoundEngine.h"
#include "sound/interfaces/IAudioStream.h"
#include "sound/interfaces/IFileReader.h"
#include "sound/interfaces/IFileSystem.h"
#include "sound/base/snd_log.h"

#include <climits>

namespace snd {

CSoundSource::CSoundSource(const char* name, int streamMode, CSoundEngine* engine)
    : name(name)
    , streamMode(streamMode)
    , engine(engine)
{
}

CSoundSource::~CSoundSource()
{
    if (bufferedSamples)
        bufferedSamples->drop();
}

const char* CSoundSource::getName()
{
    return name.c_str();
}

// Takes effect at the next load from the file. While decoded samples are held, new sounds are made
// from them whatever the mode says; releaseSamples ends that.
void CSoundSource::setStreamMode(int mode)
{
    streamMode = mode;
}

int CSoundSource::getStreamMode()
{
    return streamMode;
}

// The length in milliseconds, or -1 if the format or the frame count is not known. For example,
// 441000 frames at 44100 per second give 10000.
int CSoundSource::getPlayLength()
{
    ensureFormatKnown();
    if (format.channelCount == 0 || format.sampleRate == 0 || format.frameCount < 0)
        return -1;
    float length = float(double(format.frameCount) * 1000.0 / format.sampleRate);
    // A very low rate can give more milliseconds than an int holds.
    if (length >= float(INT_MAX))
        return INT_MAX;
    if (length <= float(INT_MIN))
        return INT_MIN;
    return int(length);
}

AudioStreamFormat CSoundSource::getAudioFormat()
{
    ensureFormatKnown();
    return format;
}

bool CSoundSource::isSeekable()
{
    ensureFormatKnown();
    return seekable;
}

// Values outside 0 to 1 are clamped, so 1.7 is stored as 1. Only sounds made later start with the
// new value.
void CSoundSource::setDefaultVolume(float volume)
{
    if (volume < 0.0f)
        volume = 0.0f;
    if (volume > 1.0f)
        volume = 1.0f;
    defaultVolume = volume;
}

float CSoundSource::getDefaultVolume()
{
    return defaultVolume;
}

void CSoundSource::setDefaultMinDistance(float distance)
{
    defaultMinDistance = distance;
}

// Zero or a negative value, such as the initial -1, means that the source has no distance of its
// own and follows the engine's current default. The constant serves a detached source.
float CSoundSource::getDefaultMinDistance()
{
    if (defaultMinDistance > 0.0f)
        return defaultMinDistance;
    CSoundEngine* owner = getEngine();
    return owner ? owner->getDefaultMinDistance() : 1.0f;
}

void CSoundSource::setDefaultMaxDistance(float distance)
{
    defaultMaxDistance = distance;
}

float CSoundSource::getDefaultMaxDistance()
{
    if (defaultMaxDistance > 0.0f)
        return defaultMaxDistance;
    CSoundEngine* owner = getEngine();
    return owner ? owner->getDefaultMaxDistance() : 1000000000.0f;
}

// The format and the settled stream mode remain, so format queries still answer without a load.
// The next sound or prepare decodes the file again.
void CSoundSource::releaseSamples()
{
    if (bufferedSamples)
        bufferedSamples->drop();
    bufferedSamples = nullptr;
}

void CSoundSource::setForcedStreamingThreshold(int bytes)
{
    forcedStreamingThreshold = bytes;
}

int CSoundSource::getForcedStreamingThreshold()
{
    return forcedStreamingThreshold;
}

// Null for a streamed source, which holds no samples. The pointer belongs to the source's buffer
// and needs no release by the caller.
const void* CSoundSource::getSampleData()
{
    ensureFormatKnown();
    return bufferedSamples ? bufferedSamples->getData() : nullptr;
}

void CSoundSource::prepare(snd_internal::io::IFileSystem* fileSystem)
{
    // The zero distances are never used, as no sound is made when only preparing.
    loadAndCreateSound(true, fileSystem, false, false, false, 0.0f, 0.0f);
}

CSound* CSoundSource::createSound(snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D,
                                  bool enableEffects, float minDistance, float maxDistance)
{
    return loadAndCreateSound(false, fileSystem, looped, is3D, enableEffects, minDistance, maxDistance);
}

// The caller owns the reader and must drop it.
IFileReader* CSoundSource::passNameTo(snd_internal::io::IFileSystem* fileSystem)
{
    return fileSystem ? fileSystem->open(name.c_str()) : nullptr;
}

// A channel count of 0 marks the format as unknown. It stays 0 if loading fails, so the next query
// tries again.
void CSoundSource::ensureFormatKnown()
{
    if (format.channelCount != 0)
        return;
    CSoundEngine* owner = getEngine();
    if (!owner)
        return;
    // This engine learns a format by playing the source paused through the
    // public play, which loads it under the engine's (re-entrant) lock; the
    // sound is stopped and let go at once.
    ISound* sound = owner->play2DFromSource(this, false, true, false, false);
    if (sound) {
        sound->stop();
        sound->drop();
    }
}

// Makes a sound from kept samples, or else opens the file, settles the mode and buffers or
// streams. With prepareOnly the result is always null, so it says nothing about success.
CSound* CSoundSource::loadAndCreateSound(bool prepareOnly, snd_internal::io::IFileSystem* fileSystem, bool looped,
                                         bool is3D, bool enableEffects, float minDistance, float maxDistance)
{
    CSoundEngine* owner = getEngine();
    if (!owner)
        return nullptr;
    // Samples already decoded need no file, and the mode is not looked at again.
    if (bufferedSamples) {
        if (prepareOnly)
            return nullptr;
        return owner->createDriverSound(bufferedSamples, this, looped, is3D, minDistance, maxDistance, enableEffects);
    }

    IFileReader* reader = passNameTo(fileSystem);
    if (!reader) {
        logMessageWithDetail("Could not open sound file", name.c_str(), 0, true);
        return nullptr;
    }
    IAudioStream* stream = owner->createAudioStream(reader);
    if (!stream) {
        reader->drop();
        return nullptr;
    }
    // Stored before any sound is made, so the format is known even if the driver then fails to
    // create one.
    format = stream->getFormat();
    seekable = stream->canSeek();

    // Sizes in 64 bits: a size beyond the 32-bit range cannot be held in
    // memory and counts as above every streaming threshold.
    int64_t size = CBufferedSamples::getByteSize(format);
    // A negative frame count means an unknown length, for which no block could be sized in
    // advance.
    bool beyondBuffering = format.frameCount < 0 || size > INT_MAX;
    if (streamMode == STREAM_MODE_AUTOMATIC) {
        // The decision replaces the automatic mode, so later loads and getStreamMode see the
        // settled one. Exactly 512000 bytes is still buffered; 512001 is streamed.
        streamMode = beyondBuffering || size > AUTOMATIC_STREAMING_THRESHOLD ? STREAM_MODE_STREAMED
                                                                             : STREAM_MODE_BUFFERED;
    } else if (streamMode == STREAM_MODE_BUFFERED) {
        // A forced threshold of 0 or less turns this limit off. With the default of 2000000, a
        // source of that exact size stays buffered.
        if (beyondBuffering || (forcedStreamingThreshold > 0 && size > forcedStreamingThreshold)) {
            logMessageWithDetail("No streaming was specified, but forcing to play sound streamed "
                                 "(See ISoundSource::setForcedStreamingThreshold)",
                                 name.c_str(), 0, true);
            streamMode = STREAM_MODE_STREAMED;
        }
    }
    // Any other mode is buffered without the threshold test, as long as the
    // audio can be buffered at all.
    bool streamed = streamMode == STREAM_MODE_STREAMED || beyondBuffering;

    CSound* sound = nullptr;
    if (streamed) {
        // Preparing a streamed source stops here, having learned only the format, whether it can
        // seek, and the mode.
        if (!prepareOnly)
            sound = owner->createDriverStreamSound(stream, this, looped, is3D, minDistance, maxDistance,
                                                   enableEffects);
    } else {
        CBufferedSamples* samples = new CBufferedSamples(format, nullptr);
        // Samples are only ever read into a block allocated at full size.
        if (samples->isComplete()) {
            if (size > 0) {
                int read = stream->readFrames(samples->getData(), format.frameCount);
                // A stream can deliver fewer frames than it announced. If 1000 were expected and
                // 900 came, the samples are cut to 900, so the unfilled rest is not played; a
                // failed read leaves none.
                samples->shortenTo(read > 0 ? read : 0);
            }
            // The source keeps the reference from construction until releaseSamples or its
            // destructor drops it.
            bufferedSamples = samples;
            if (!prepareOnly)
                sound = owner->createDriverSound(bufferedSamples, this, looped, is3D, minDistance, maxDistance,
                                                 enableEffects);
        } else {
            // The block could not be allocated in full, so nothing is kept and the result is null.
            // A later call starts again from the file.
            samples->drop();
        }
    }
    // A streaming sound holds its own reference to the stream, so this gives up only the one from
    // creating it. The stream goes before the reader it was opened over.
    stream->drop();
    reader->drop();
    return sound;
}

} // namespace snd
