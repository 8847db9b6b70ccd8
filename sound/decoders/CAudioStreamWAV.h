// A RIFF/WAVE file with 8-, 16- or 24-bit PCM data in one or two channels,
// read straight from the reader.
//
// Opening walks the chunks twice from offset 12: once for "fmt ", once for
// "data" (so either order works and other chunks are skipped by their stated
// size, without a pad byte after odd sizes). Every refusal logs its line(s)
// at level 0 and leaves the stream without a reader; the loader then discards
// it. 24-bit data is delivered as 16-bit samples made of each sample's upper
// two bytes. Reading stops at the end of the data chunk, whatever follows it
// in the file. Holds one reference of its reader while open.
#pragma once

#include "sound/interfaces/IAudioStream.h"

namespace snd {

class IFileReader;

class CAudioStreamWAV : public IAudioStream {
public:
    explicit CAudioStreamWAV(IFileReader* reader);
    ~CAudioStreamWAV() override;

    AudioStreamFormat getFormat() const override;
    bool setPosition(int frame) override;
    bool canSeek() const override;
    int readFrames(void* destination, int frames) override;

    bool isOpen() const { return reader != nullptr; }

private:
    bool readFormatChunk();
    bool findDataChunk();
    // Bytes of one frame in the file (3 per sample for 24-bit data).
    int getFileBytesPerFrame() const;
    void fail();

    IFileReader* reader;
    AudioStreamFormat format;
    int dataStart = 0;
    bool is24Bit = false;
};

} // namespace snd
