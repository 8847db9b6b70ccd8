/*
 * Reads PCM frames straight out of a wave file. The constructor checks the RIFF header, takes the
 * format and then finds the data; a failure at any step logs a message and gives up the reader.
 * After that the reader's own position is the play position: setPosition moves it and readFrames
 * measures from it how much data is left, so nothing else may move the reader in between.
 */
#include "sound/decoders/CAudioStreamWAV.h"

#include "sound/interfaces/IFileReader.h"
#include "sound/base/snd_log.h"
#include "sound/base/snd_string.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace snd {

namespace {

// Logged after every refusal by readFormatChunk, so an unsupported tag, channel count or sample
// size gives two messages.
const char GENERAL_MESSAGE[] = "Wave file has unknown or not supported format.";

struct SFormatTagName {
    int tag;
    const char* name;
};

const SFormatTagName FORMAT_TAG_NAMES[] = {
    {2, "MS ADPCM"},
    {5, "IBM CVSD"},
    {6, "ALAW"},
    {7, "MULAW"},
    {16, "OKI ADPCM"},
    {17, "DVI/IMA ADPCM"},
    {18, "MEDIASPACE ADPCM"},
    {19, "SIERRA ADPCM"},
    {20, "G723 ADPCM"},
    {21, "DIGISTD"},
    {22, "DIGIFIX"},
    {23, "DIALOGIC OKI ADPCM"},
    {32, "YAMAHA ADPCM"},
    {33, "SONARC"},
    {34, "DSPGROUP TRUESPEECH"},
    {35, "ECHOSC1"},
    {36, "AUDIOFILE AF36"},
    {37, "APTX"},
    {38, "AUDIOFILE AF10"},
    {48, "DOLBY AC2"},
    {49, "GSM610"},
    {51, "ANTEX ADPCME"},
    {52, "CONTROL RES VQLPC"},
    {53, "CONTROL RES VQLPC"},
    {54, "DIGIADPCM"},
    {55, "CONTROL RES CR10"},
    {56, "NMS VBXADPCM"},
    {57, "CS IMAADPCM"},
    {64, "G721 ADPCM"},
    {80, "MPEG"},
    {82, "RT24"},
    {85, "MPEGLAYER3"},
    {98, "VOXWARE"},
    {257, "IBM mu-law"},
    {258, "IBM a-law"},
    {259, "IBM AVC ADPCM"},
    {512, "CREATIVE ADPCM"},
    {514, "CREATIVE FASTSPEECH8"},
    {515, "CREATIVE FASTSPEECH10"},
    {768, "FM TOWNS SND"},
    {4096, "OLIGSM"},
    {4097, "OLIADPCM"},
    {4098, "OLICELP"},
    {4099, "OLISBC"},
    {4100, "OLIOPR"},
    {65534, "EXTENSIBLE"},
};

// Built byte by byte, so the host's byte order and alignment do not matter: 44 AC (hex) gives
// 0xAC44 = 44100.
int readLittleEndian16(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

// The shifts are unsigned because a top byte of 0x80 or more would reach an int's sign bit. Such a
// value comes out negative (FF FF FF FF is -1), which skipChunk refuses.
int32_t readLittleEndian32(const unsigned char* bytes)
{
    return int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24));
}

// The message's number part, as the message has it: a decimal number.
void logWithNumber(const char* text, int number)
{
    // The longest int, "-2147483648", takes 12 characters with its ending zero.
    char digits[16];
    snprintf(digits, sizeof digits, "%d", number);
    stringc message(text);
    message.append(digits);
    logMessage(message.c_str(), 0, true);
}

void logUnsupportedFormatTag(int tag)
{
    stringc message("Wave file has an unsupported format: ");
    const char* name = nullptr;
    for (const SFormatTagName& known : FORMAT_TAG_NAMES) {
        if (known.tag == tag)
            name = known.name;
    }
    // Declared outside the branch because name may point into it until the append below.
    char digits[16];
    if (!name) {
        snprintf(digits, sizeof digits, "%d", tag);
        name = digits;
    }
    message.append(name);
    message.append(" (only PCM supported currently)");
    logMessage(message.c_str(), 0, true);
}

// A negative size would walk backwards and could meet the same chunk again.
bool skipChunk(IFileReader* reader, int32_t size)
{
    // A size of 0 is fine: the chunk's 8-byte header has been read already, so the walk still
    // advances.
    return size >= 0 && reader->seek(size, true);
}

} // namespace

CAudioStreamWAV::CAudioStreamWAV(IFileReader* fileReader) : reader(fileReader)
{
    if (!reader)
        return;
    reader->grab();
    // Zeroed so that a short read leaves bytes that fail the checks below.
    unsigned char header[12] = {};
    reader->read(header, sizeof header);
    if (readLittleEndian32(header + 4) == 0 || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) {
        logMessage("Unknown wave header in file", 0, true);
        fail();
        return;
    }
    if (!readFormatChunk()) {
        logMessage(GENERAL_MESSAGE, 0, true);
        fail();
        return;
    }
    // Has to follow readFormatChunk, which sets the frame size that the data size is divided by.
    if (!findDataChunk()) {
        logMessage("Wave file has no data chunk.", 0, true);
        fail();
    }
}

CAudioStreamWAV::~CAudioStreamWAV()
{
    if (reader)
        reader->drop();
}

bool CAudioStreamWAV::readFormatChunk()
{
    for (;;) {
        unsigned char chunk[8];
        if (reader->read(chunk, sizeof chunk) < int(sizeof chunk))
            return false;
        int32_t size = readLittleEndian32(chunk + 4);
        // A "fmt " chunk too short for the 16 basic bytes is skipped like a foreign chunk, and the
        // search goes on.
        if (memcmp(chunk, "fmt ", 4) != 0 || size < 16) {
            if (!skipChunk(reader, size))
                return false;
            continue;
        }
        unsigned char fields[16];
        if (reader->read(fields, sizeof fields) < int(sizeof fields))
            return false;
        // The tag is at offset 0, channels at 2, rate at 4 and bits at 14; the byte rate and block
        // size between them are not used.
        int tag = readLittleEndian16(fields);
        int channels = readLittleEndian16(fields + 2);
        int32_t sampleRate = readLittleEndian32(fields + 4);
        int bits = readLittleEndian16(fields + 14);
        if (tag != 1) {
            logUnsupportedFormatTag(tag);
            return false;
        }
        // 0 channels would make every frame 0 bytes long.
        if (channels == 0 || channels >= 3) {
            logWithNumber("Wave file has an unsupported amount of channels 2 channels: ", channels);
            return false;
        }
        // From here on the format says 16 bits, as delivered; the flag remembers that the file
        // holds 3 bytes per sample.
        if (bits == 24) {
            is24Bit = true;
            bits = 16;
        }
        if (bits != 8 && bits != 16) {
            logWithNumber("Wave file has an unsupported bits per sample size: ", bits);
            return false;
        }
        // A rate of 2^31 or more also lands here, since it reads as negative.
        if (sampleRate <= 0)
            return false;
        format.frameCount = 0;
        format.channelCount = channels;
        format.sampleRate = sampleRate;
        format.sampleFormat = bits == 8 ? 0 : 1;
        // Steps over extra format bytes, 2 for an 18-byte chunk. If that fails, the file is
        // refused although its fields were good.
        return skipChunk(reader, size - 16);
    }
}

bool CAudioStreamWAV::findDataChunk()
{
    // Back to the first chunk, because the data may stand before the format.
    if (!reader->seek(12, false))
        return false;
    for (;;) {
        unsigned char chunk[8];
        if (reader->read(chunk, sizeof chunk) < int(sizeof chunk))
            return false;
        int32_t size = readLittleEndian32(chunk + 4);
        if (memcmp(chunk, "data", 4) == 0) {
            dataStart = reader->getPosition();
            // A partial last frame is not counted: 1000 bytes of 24-bit stereo, 6 bytes each, are
            // 166 frames.
            format.frameCount = size / getFileBytesPerFrame();
            return true;
        }
        if (!skipChunk(reader, size))
            return false;
    }
}

int CAudioStreamWAV::getFileBytesPerFrame() const
{
    return is24Bit ? 3 * format.channelCount : format.getBytesPerFrame();
}

// The null pointer marks the stream as closed and keeps the destructor from dropping the reader a
// second time.
void CAudioStreamWAV::fail()
{
    reader->drop();
    reader = nullptr;
}

AudioStreamFormat CAudioStreamWAV::getFormat() const
{
    return format;
}

// Zero or a negative frame goes to the start of the data. A frame past the end is not refused for
// that; if the seek works, readFrames then returns 0.
bool CAudioStreamWAV::setPosition(int frame)
{
    if (!reader)
        return false;
    int64_t target = dataStart;
    if (frame > 0)
        target += int64_t(frame) * getFileBytesPerFrame();
    if (target > INT_MAX)
        return false;
    return reader->seek(int(target), false);
}

bool CAudioStreamWAV::canSeek() const
{
    return true;
}

int CAudioStreamWAV::readFrames(void* destination, int frames)
{
    if (!reader || frames <= 0)
        return 0;
    int bytesPerFrame = getFileBytesPerFrame();
    int64_t dataEnd = dataStart + int64_t(format.frameCount) * bytesPerFrame;
    int64_t left = dataEnd - reader->getPosition();
    int64_t wanted = int64_t(frames) * bytesPerFrame;
    // With 4-byte frames, asking for 100 when 40 are left cuts 400 bytes to 160. Past the end,
    // left is 0 or negative and nothing is read.
    if (wanted > left)
        wanted = left;
    if (wanted <= 0)
        return 0;
    if (!is24Bit)
        return reader->read(destination, int(wanted)) / bytesPerFrame;

    // Three file bytes become two, so the packed data would not fit the caller's buffer, which is
    // sized for 16-bit samples.
    std::unique_ptr<unsigned char[]> packed(new unsigned char[size_t(wanted)]);
    int bytesRead = reader->read(packed.get(), int(wanted));
    unsigned char* out = static_cast<unsigned char*>(destination);
    // Bytes 11 22 33 (hex) are the sample 0x332211 and leave as 22 33, or 0x3322. The bound leaves
    // out a sample cut off by a short read.
    for (int i = 0; i + 3 <= bytesRead; i += 3) {
        *out++ = packed[i + 1];
        *out++ = packed[i + 2];
    }
    return bytesRead / bytesPerFrame;
}

} // namespace snd
