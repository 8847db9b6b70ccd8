// An Ogg Vorbis stream decoded by vorbisfile over the engine's reader, as
// 16-bit signed little-endian samples in one or two channels.
//
// A file that vorbisfile refuses, or whose first link has another channel
// count, does not open (nothing is logged; the engine logs the file name).
// The frame count is -1 when the length cannot be told or does not fit in an
// int. Reading stops where a chained file changes its rate or channel count.
// Holds one reference of its reader while open.
#pragma once

#include "sound/interfaces/IAudioStream.h"

#include <vorbis/vorbisfile.h>

namespace snd {

class IFileReader;

class CAudioStreamOGG : public IAudioStream {
public:
    explicit CAudioStreamOGG(IFileReader* reader);
    ~CAudioStreamOGG() override;

    AudioStreamFormat getFormat() const override;
    bool setPosition(int frame) override;
    bool canSeek() const override;
    int readFrames(void* destination, int frames) override;

    bool isOpen() const { return reader != nullptr; }

private:
    OggVorbis_File decoder = {};
    IFileReader* reader;
    AudioStreamFormat format;
};

} // namespace snd
