/*
 * Decodes Ogg Vorbis by giving vorbisfile callbacks that work on the engine's reader. The reader
 * pointer also serves as the open flag: while it is set, the decoder is live and the destructor
 * must clear it. Failure paths in the constructor therefore drop the reader and set it to null.
 */
#include "sound/decoders/CAudioStreamOGG.h"

#include "sound/interfaces/IFileReader.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace snd {

namespace {

size_t readCallback(void* destination, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    // A product that wraps around is caught by dividing back, then treated as the largest request
    // the reader's int can express.
    size_t bytes = size * count;
    if (count != 0 && bytes / count != size)
        bytes = INT_MAX;
    if (bytes > size_t(INT_MAX))
        bytes = INT_MAX;
    int bytesRead = static_cast<IFileReader*>(source)->read(destination, int(bytes));
    // Counts whole items, as fread does: 10 bytes with size 4 are 2 items.
    return bytesRead > 0 ? size_t(bytesRead) / size : 0;
}

// An end-based offset becomes an absolute one: offset -100 in a 5000-byte file seeks to 4900.
int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    IFileReader* reader = static_cast<IFileReader*>(source);
    int64_t target = offset;
    bool relative = whence == SEEK_CUR;
    if (whence == SEEK_END)
        target += reader->getSize();
    // A target the reader's int positions cannot hold is a failed seek, not
    // a seek somewhere else.
    if (target < INT_MIN || target > INT_MAX)
        return -1;
    return reader->seek(int(target), relative) ? 0 : -1;
}

// The stream drops its reader itself.
int closeCallback(void*)
{
    return 0;
}

long tellCallback(void* source)
{
    return static_cast<IFileReader*>(source)->getPosition();
}

const ov_callbacks READER_CALLBACKS = {readCallback, seekCallback, closeCallback, tellCallback};

} // namespace

CAudioStreamOGG::CAudioStreamOGG(IFileReader* fileReader) : reader(fileReader)
{
    if (!reader)
        return;
    reader->grab();
    // vorbisfile cleans up its decoder when opening fails, so only the reader is left to release.
    if (ov_open_callbacks(reader, &decoder, nullptr, 0, READER_CALLBACKS) < 0) {
        reader->drop();
        reader = nullptr;
        return;
    }
    vorbis_info* info = ov_info(&decoder, -1);
    // The engine's samples and mixers know one and two channels only.
    if (!info || (info->channels != 1 && info->channels != 2)) {
        // Here the decoder did open, so it needs clearing before its reader goes.
        ov_clear(&decoder);
        reader->drop();
        reader = nullptr;
        return;
    }
    format.channelCount = info->channels;
    format.sampleRate = int(info->rate);
    ogg_int64_t total = ov_pcm_total(&decoder, -1);
    format.frameCount = total >= 0 && total <= INT_MAX ? int(total) : -1;
    format.sampleFormat = 1;
}

CAudioStreamOGG::~CAudioStreamOGG()
{
    if (reader) {
        ov_clear(&decoder);
        reader->drop();
    }
}

AudioStreamFormat CAudioStreamOGG::getFormat() const
{
    return format;
}

bool CAudioStreamOGG::setPosition(int frame)
{
    if (!reader || ov_pcm_tell(&decoder) == 0)
        return false;
    return ov_pcm_seek(&decoder, frame) == 0;
}

bool CAudioStreamOGG::canSeek() const
{
    return true;
}

int CAudioStreamOGG::readFrames(void* destination, int frames)
{
    if (!reader || frames <= 0)
        return 0;
    // Two bytes per sample, matching the word size given to ov_read.
    const int bytesPerFrame = 2 * format.channelCount;
    char* out = static_cast<char*>(destination);
    int framesRead = 0;
    int failures = 0;
    while (framesRead < frames) {
        // Asked anew each round, because a read can move the decoder into the next link of a
        // chained file.
        vorbis_info* info = ov_info(&decoder, -1);
        if (!info || info->rate != format.sampleRate || info->channels != format.channelCount)
            break;
        int64_t wanted = int64_t(frames - framesRead) * bytesPerFrame;
        // Rounded down to whole frames: for stereo, 2147483647 / 4 * 4 = 2147483644.
        if (wanted > INT_MAX)
            wanted = INT_MAX / bytesPerFrame * bytesPerFrame;
        int link = 0;
        // Little-endian, 2 bytes, signed. One call may return far less than wanted, hence the
        // loop.
        long result = ov_read(&decoder, out, int(wanted), 0, 2, 1, &link);
        if (result == 0)
            break;
        // The limit is the number of frames still missing: with 3 missing, the third failure ends
        // the loop. Good reads do not reset the count.
        if (result < 0) {
            // A hole or a damaged page: try on, but not forever.
            if (++failures >= frames - framesRead)
                break;
            continue;
        }
        framesRead += int(result / bytesPerFrame);
        out += result;
    }
    return framesRead;
}

} // namespace snd
