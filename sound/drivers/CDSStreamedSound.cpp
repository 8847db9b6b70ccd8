/*
 * Keeps a looping buffer of one second supplied from a decoder, in step with the play cursor.
 * openStream sizes the buffer and causes the first fill; after that update3D calls refillStream,
 * which measures how far the cursor moved, locks that much and lets fillFromStream and
 * readStreamFrames decode into it. The counters playedFrames and writtenFrames, held against
 * totalFrames, decide between reading on, writing silence, wrapping and stopping. A writePosition
 * of -1 requests a complete fill, which setPlayPosition relies on after a seek.
 */
#include "sound/drivers/CDSStreamedSound.h"

#include "sound/drivers/CDS8Sound.h"
#include "sound/drivers/CDSSound.h"
#include "sound/base/CScopedCriticalSection.h"
#include "sound/interfaces/IAudioStream.h"
#include "sound/base/snd_log.h"

#include <cstring>

using snd_internal::CScopedCriticalSection;

namespace snd {

// Runs inside the constructor, so the update3D call at its end reaches this class's version and
// makes the first fill.
template <class TDriverSound>
void CDSStreamedSound<TDriverSound>::openStream(mm_ds_device* device, IAudioStream* stream, bool globalFocus,
                                                bool use3DBuffer)
{
    if (!stream)
        return;
    audioStream = stream;
    stream->grab();
    streamFormat = stream->getFormat();
    // The stream's real length has to be saved before the format's frame count is replaced by the
    // buffer's; -1 means unknown.
    totalFrames = streamFormat.frameCount > 0 ? streamFormat.frameCount : -1;
    bufferFrames = streamFormat.sampleRate;
    streamFormat.frameCount = streamFormat.sampleRate;

    this->createBuffer(streamFormat, device, true, globalFocus, use3DBuffer);
    if (this->buffer)
        update3D(1.0f, SVector3{}, SVector3{1.0f, 1.0f, 1.0f}, SVector3{0.0f, 1.0f, 0.0f}, false, 1.0f);
}

template <class TDriverSound>
CDSStreamedSound<TDriverSound>::~CDSStreamedSound()
{
    // Null when openStream was given no stream.
    if (audioStream)
        audioStream->drop();
}

// Bytes of one frame in the buffer, not in the stream: 16-bit stereo takes 4, but 2 once
// downmixed.
template <class TDriverSound>
int CDSStreamedSound<TDriverSound>::frameBytes() const
{
    int sampleBytes = streamFormat.sampleFormat ? 2 : 1;
    return this->downmixedToMono ? sampleBytes : sampleBytes * streamFormat.channelCount;
}

template <class TDriverSound>
void CDSStreamedSound<TDriverSound>::setLooped(bool loop)
{
    // The buffer always loops; only the refill reads the flag.
    CSound::setLooped(loop);
}

// Plays looping even for a non-looped sound, since the cursor must keep circling the short buffer;
// refillStream is what ends it.
template <class TDriverSound>
void CDSStreamedSound<TDriverSound>::driverPlay()
{
    if (this->buffer && mm_ds_failed(this->buffer->play(MM_DSBPLAY_LOOPING)))
        logMessage("Failed playing stream", 0, true);
}

template <class TDriverSound>
void CDSStreamedSound<TDriverSound>::update3D(float masterVolume, const SVector3& listenerPosition,
                                              const SVector3& lookDirection, const SVector3& upVector,
                                              bool linearRolloff, float rolloffFactor)
{
    if (this->buffer)
        refillStream();
    TDriverSound::update3D(masterVolume, listenerPosition, lookDirection, upVector, linearRolloff, rolloffFactor);
}

template <class TDriverSound>
int CDSStreamedSound<TDriverSound>::getPlayPosition()
{
    if (streamFormat.sampleRate == 0)
        return -1;
    if (!this->source)
        return 0;
    CScopedCriticalSection hold(this->getLock());
    if (!this->buffer)
        return 0;
    int played = playedFrames;
    // With 44100 frames in total and 66150 played, this leaves 22050, which is 500 ms at 44100 Hz.
    if (reducesPositionToRound() && totalFrames > 0 && played > totalFrames)
        played %= totalFrames;
    // The product needs 64 bits: at 44100 Hz, frames times 1000 passes the int range after about
    // 48 seconds.
    return int(int64_t(played) * 1000 / streamFormat.sampleRate);
}

template <class TDriverSound>
bool CDSStreamedSound<TDriverSound>::setPlayPosition(int ms)
{
    if (streamFormat.sampleRate == 0 || !this->source)
        return false;
    CScopedCriticalSection hold(this->getLock());
    if (!this->buffer || totalFrames <= 0 || !audioStream)
        return false;
    // 1500 ms at 44100 Hz is frame 66150. A negative ms becomes a huge unsigned value and ends up
    // capped at the last frame.
    int64_t frame = int64_t(uint32_t(ms)) * streamFormat.sampleRate / 1000;
    if (frame > totalFrames)
        frame = totalFrames;
    // The decoder is asked first, so if it refuses the place, the buffer's cursor and the counters
    // stay as they were.
    if (!audioStream->setPosition(int(frame)) || mm_ds_failed(this->buffer->set_current_position(0)))
        return false;
    // Forces a refill of the whole buffer from its start, even while paused, so nothing from the
    // old place is heard.
    writePosition = -1;
    lastPlayCursor = 0;
    playedFrames = 0;
    writtenFrames = 0;
    // The counters are 0 during this fill, so the target frame is passed along for working out the
    // stream's length, and added to both afterwards.
    refillStream(int(frame));
    playedFrames += int(frame);
    writtenFrames += int(frame);
    return true;
}

template <class TDriverSound>
void CDSStreamedSound<TDriverSound>::refillStream(int seekFrame)
{
    const int f = frameBytes();
    bool first = writePosition == -1;
    if (first)
        writePosition = 0;
    else if (this->paused)
        return;

    uint32_t cursorBytes = 0;
    if (mm_ds_failed(this->buffer->get_current_position(&cursorBytes, nullptr))) {
        logMessage("Failed getting position of stream", 0, true);
        return;
    }
    // From here on positions are counted in frames, not bytes.
    int cur = int(cursorBytes / uint32_t(f));
    if (!first && cur == lastPlayCursor)
        return;

    int n = bufferFrames;
    int s = 0;
    if (!first) {
        // The cursor may have wrapped: in a buffer of 44100 frames, going from 44000 to 500 is an
        // advance of 600. A complete lap looks like no movement, so refills must come more often
        // than once per buffer length.
        int advanced = cur > lastPlayCursor ? cur - lastPlayCursor : bufferFrames - lastPlayCursor + cur;
        n = advanced;
        s = writePosition % bufferFrames;
        playedFrames += advanced;
        // For a looped sound, fewer frames written than played means the writing is already in the
        // next round. With a total of 100000, 100500 played and 30000 written, the played count
        // drops to 500.
        if (totalFrames > 0 && playedFrames > totalFrames && writtenFrames < playedFrames) {
            if (!this->looped) {
                this->driverStop();
                return;
            }
            if (endWrapped) {
                playedFrames -= totalFrames;
                endWrapped = false;
            }
        }
        if (advanced == bufferFrames)
            return;
    }

    bool allWritten = totalFrames > 0 && writtenFrames >= totalFrames;
    bool playedOut = totalFrames > 0 && playedFrames >= totalFrames;
    bool silenceOnly = false;
    // The whole stream is in the buffer, but its tail may not have sounded yet. Until it has,
    // silence replaces the old frames the looping cursor would otherwise reach again.
    if (allWritten && !this->looped) {
        if (playedOut) {
            this->driverStop();
            return;
        }
        silenceOnly = true;
    }

    // A start just ahead of the cursor moves on by the guard and the block shrinks to match: with
    // the cursor at 900, a start of 1000 becomes 1256.
    if (s > cur && s - cur < CURSOR_GUARD_FRAMES) {
        s += CURSOR_GUARD_FRAMES;
        n -= CURSOR_GUARD_FRAMES;
    }
    // The cursor is still too close past the start, so nothing is written. writePosition stays,
    // and the next refill begins at the same place.
    if (s <= cur && !first && cur - s <= CURSOR_GUARD_FRAMES)
        n = 0;
    if (n <= 0) {
        lastPlayCursor = cur;
        return;
    }
    // Stepping past the cursor can carry the start beyond the buffer's end.
    s %= bufferFrames;

    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    // A range crossing the buffer's end comes back as two regions: 600 frames from 44000 in a
    // buffer of 44100 give 100 and 500.
    mm_hresult locked = this->buffer->lock(uint32_t(s) * uint32_t(f), uint32_t(n) * uint32_t(f), &region1,
                                           &bytes1, &region2, &bytes2);
    // Both are updated before the result is checked, so a failed lock skips this block instead of
    // retrying it. The sum may exceed the buffer; the next refill reduces it.
    writePosition = s + n;
    lastPlayCursor = cur;
    if (mm_ds_failed(locked)) {
        logMessage("Could not lock buffer for stream update", 0, true);
        return;
    }

    int firstRoom = int(bytes1 / uint32_t(f));
    int secondRoom = int(bytes2 / uint32_t(f));
    int k = n < firstRoom ? n : firstRoom;
    int got = 0;
    int endMark = 0;
    int dryAt = -1;
    // Must be taken before writtenFrames changes below, because the length correction adds dryAt
    // to it.
    const int streamPosition = seekFrame + writtenFrames;
    if (region1 && k > 0)
        got = fillFromStream(static_cast<unsigned char*>(region1), k, silenceOnly, endMark, 0, dryAt);
    if (region2 && k < n) {
        int rest = n - k < secondRoom ? n - k : secondRoom;
        if (rest > 0)
            got += fillFromStream(static_cast<unsigned char*>(region2), rest, silenceOnly, endMark, got, dryAt);
    }

    mm_hresult unlocked = this->buffer->unlock(region1, bytes1, region2, bytes2);
    // After a rewind writtenFrames counts within the new round: 300 last frames plus 700 from the
    // start leave it at 700.
    if (endMark != 0) {
        writtenFrames = endMark;
        endWrapped = true;
    } else {
        writtenFrames += got;
    }
    // A short read is the end of the data, whatever length the stream's
    // header stated: a non-looped sound ends once it has played what was
    // written, a looped one counts its rounds by the real length.
    if (dryAt >= 0) {
        // With the refill starting at stream frame 90000 and the decoder dry after 250, the total
        // becomes 90250.
        totalFrames = streamPosition + dryAt;
        if (!this->looped && totalFrames <= 0) {
            totalFrames = 0;
            this->driverStop();
            return;
        }
    }
    if (mm_ds_failed(unlocked)) {
        logMessage("Could not unlock buffer for stream update", 0, true);
        return;
    }
    if (n == 0 || !region1 || k == 0 || got != 0)
        return;

    // The decoder gave nothing at all: its end.
    if (this->looped) {
        totalFrames = writtenFrames;
        // Even a rewind gave no frame. Once everything written has sounded, the decoder and both
        // counters start again together.
        if (playedOut && audioStream->setPosition(0)) {
            playedFrames = 0;
            writtenFrames = 0;
        }
        return;
    }
    if (playedOut) {
        this->driverStop();
        return;
    }
    // A stream that did not tell its length has just shown it; without
    // that, the refills would write silence for ever and the sound would
    // never finish. One that never gave a frame is over at once.
    if (totalFrames <= 0) {
        totalFrames = writtenFrames;
        if (totalFrames <= 0)
            this->driverStop();
    }
}

template <class TDriverSound>
int CDSStreamedSound<TDriverSound>::readStreamFrames(unsigned char* region, int frames)
{
    int got;
    if (this->downmixedToMono) {
        // The decoder delivers all channels, so the scratch is sized by the stream's frame, not by
        // the smaller one of the buffer.
        downmixScratch.resize(size_t(frames) * size_t(streamFormat.getBytesPerFrame()));
        got = audioStream->readFrames(downmixScratch.data(), frames);
        if (got > frames)
            got = frames;
        if (got > 0)
            CDSSound::copyFirstChannel(region, downmixScratch.data(), got, streamFormat);
    } else {
        got = audioStream->readFrames(region, frames);
        if (got > frames)
            got = frames;
    }
    // A negative count is turned into 0, which fillFromStream takes as the end of the stream.
    return got > 0 ? got : 0;
}

template <class TDriverSound>
int CDSStreamedSound<TDriverSound>::fillFromStream(unsigned char* region, int frames, bool silenceOnly,
                                                   int& endMark, int gotBefore, int& dryAt)
{
    const int f = frameBytes();
    int got = 0;
    if (!silenceOnly) {
        got = readStreamFrames(region, frames);
        if (got >= frames)
            return got;
        // Only the first dry point counts, so the second region cannot overwrite one found in the
        // first.
        if (dryAt < 0)
            dryAt = gotBefore + got;
        // Rewinds once per call. A stream of 300 frames put into a region of 1000 fills 600, and
        // silence takes the other 400.
        if (this->looped) {
            int again = 0;
            if (audioStream->setPosition(0))
                again = readStreamFrames(region + size_t(got) * f, frames - got);
            got += again;
            if (got >= frames) {
                endMark = again;
                return got;
            }
        }
    }
    // 8-bit samples are unsigned with their midpoint at 0x80, while 16-bit ones are signed around
    // 0.
    unsigned char silence = streamFormat.sampleFormat ? 0 : 0x80;
    memset(region + size_t(got) * f, silence, size_t(frames - got) * f);
    // Silence written in place of a finished stream counts as written.
    return silenceOnly ? frames : got;
}

// The two drivers' streamed sounds.
template class CDSStreamedSound<CDSSound>;
// The member bodies are defined here and not in the header, so a further TDriverSound needs its
// own line or its users fail to link.
template class CDSStreamedSound<CDS8Sound>;

} // namespace snd
