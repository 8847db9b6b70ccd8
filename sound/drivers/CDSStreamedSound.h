// A streamed sound of the DirectSound drivers, over the driver's own sound
// TDriverSound (CDSSound or CDS8Sound): a secondary buffer of one second that
// loops for ever while every update step refills the part the play cursor
// has passed with the next frames of the source's decoder. CDSSoundStream
// and CDS8SoundStream are its two forms.
//
// The sound counts the frames written and played: a non-looped stream stops
// once its last frame has sounded, a looped one rewinds its decoder, and a
// stream that does not report its length learns it when the decoder first
// gives nothing. The position in milliseconds comes from the played frames.
// The refill keeps 256 frames clear of the play cursor and writes silence
// behind the end of a non-looped stream.
//
// Owns one reference of its decoder. Completed by CVirtualUnknown; runs
// under the engine's lock like every driver sound (CDSSound.h).
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"

#include <utility>
#include <vector>

class mm_ds_device;

namespace snd {

class IAudioStream;
struct SVector3;

template <class TDriverSound>
class CDSStreamedSound : public TDriverSound {
public:
    // The frames the refill keeps clear ahead of the play cursor.
    static constexpr int CURSOR_GUARD_FRAMES = 256;

    ~CDSStreamedSound() override;

    void setLooped(bool looped) override;
    int getPlayPosition() override;
    bool setPlayPosition(int ms) override;
    void update3D(float masterVolume, const SVector3& listenerPosition, const SVector3& lookDirection,
                  const SVector3& upVector, bool linearRolloff, float rolloffFactor) override;
    void driverPlay() override;

protected:
    // Makes the driver sound from driverSoundArguments (without a buffer),
    // then grabs the stream and fills the whole buffer from it (the sound is
    // paused then). Runs under the engine's lock.
    template <typename... DriverSoundArguments>
    CDSStreamedSound(mm_ds_device* device, IAudioStream* stream, bool globalFocus, bool use3DBuffer,
                     DriverSoundArguments&&... driverSoundArguments)
        : TDriverSound(std::forward<DriverSoundArguments>(driverSoundArguments)...)
    {
        openStream(device, stream, globalFocus, use3DBuffer);
    }

    // Whether the position of a looped stream is reported within its
    // current round even before the refill has counted the round off.
    virtual bool reducesPositionToRound() const = 0;

private:
    void openStream(mm_ds_device* device, IAudioStream* stream, bool globalFocus, bool use3DBuffer);
    // seekFrame: the stream's position when the counters were just reset
    // to 0 by a seek.
    void refillStream(int seekFrame = 0);
    // Fills frames frames of region from the stream, rewinding it when
    // looped, silence behind its end; the frames of stream audio written.
    // endMark: the frames read after a rewind that completed the region.
    // dryAt, when not yet set: where in this refill the stream first ran
    // dry, counting gotBefore frames already written by it.
    int fillFromStream(unsigned char* region, int frames, bool silenceOnly, int& endMark, int gotBefore,
                       int& dryAt);
    int readStreamFrames(unsigned char* region, int frames);
    int frameBytes() const;

    IAudioStream* audioStream = nullptr;
    AudioStreamFormat streamFormat;
    bool endWrapped = false;
    int bufferFrames = 0;
    int writePosition = -1;
    int lastPlayCursor = 0;
    int playedFrames = 0;
    int writtenFrames = 0;
    int totalFrames = -1;
    // Whole frames read for a mono buffer before their first channel is kept.
    std::vector<unsigned char> downmixScratch;
};

} // namespace snd
