// A tracker module (MOD, XM, S3M or IT) read and rendered by DUMB as 16-bit
// signed stereo at 44100 Hz.
//
// Only data that carries a module signature is handed to DUMB: its MOD
// reader takes almost any data for a signature-less 15-sample module and
// would play a broken sound file as noise. The module stops where it would
// loop; looping is left to the sound that plays it. The frame count is the
// module's length in frames (-1 when it does not fit in an int). The stream
// can only go back to its start. Holds one reference of its reader for its
// whole life.
#pragma once

#include "sound/interfaces/IAudioStream.h"

struct DUH;
struct DUH_SIGRENDERER;

namespace snd {

class IFileReader;

class CAudioStreamMOD : public IAudioStream {
public:
    explicit CAudioStreamMOD(IFileReader* reader);
    ~CAudioStreamMOD() override;

    AudioStreamFormat getFormat() const override;
    // Frame 0 or less restarts the module; any later frame is refused.
    bool setPosition(int frame) override;
    bool canSeek() const override;
    int readFrames(void* destination, int frames) override;

    bool isOpen() const { return module != nullptr; }

    static const int SAMPLE_RATE = 44100;

private:
    void startRenderer();

    IFileReader* reader;
    AudioStreamFormat format;
    DUH* module = nullptr;
    DUH_SIGRENDERER* renderer = nullptr;
};

// True when the first bytes of a file (up to 1084 of them) carry the
// signature of an IT, XM, S3M or 31-sample MOD file.
bool hasModuleSignature(const unsigned char* bytes, int size);

} // namespace snd
