/*
 * Loads a tracker module through callbacks on the engine's reader and renders it on demand. The
 * constructor checks the signature, tries DUMB's readers in turn and starts a renderer; from then
 * on samples come from the module in memory. Being open depends on the module, but reading depends
 * on the renderer, so an open stream whose renderer failed to start delivers 0 frames.
 */
#include "sound/decoders/CAudioStreamMOD.h"

#include "sound/interfaces/IFileReader.h"

#include <dumb.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace snd {

namespace {

// DUMB never opens files through this system: the stream hands it the open
// reader.
void* openCallback(const char*)
{
    return nullptr;
}

// The reader seeks by int, so a longer skip fails rather than being cut to a wrong distance.
int skipCallback(void* source, long bytes)
{
    if (bytes < 0 || bytes > INT_MAX)
        return -1;
    return static_cast<IFileReader*>(source)->seek(int(bytes), true) ? 0 : -1;
}

// The byte is unsigned so that 0xFF comes back as 255 and not as -1, the failure mark.
int getcCallback(void* source)
{
    unsigned char byte;
    return static_cast<IFileReader*>(source)->read(&byte, 1) == 1 ? byte : -1;
}

long getncCallback(char* destination, long bytes, void* source)
{
    if (bytes <= 0)
        return 0;
    if (bytes > INT_MAX)
        bytes = INT_MAX;
    return static_cast<IFileReader*>(source)->read(destination, int(bytes));
}

// The reader belongs to the stream, not to DUMB's file.
void closeCallback(void*)
{
}

DUMBFILE_SYSTEM READER_FILE_SYSTEM = {openCallback, skipCallback, getcCallback, getncCallback, closeCallback};

// Ends the module where it would start again.
int stopAtLoop(void*)
{
    // DUMB ends the rendering on a nonzero return; 0 would let the module loop.
    return -1;
}

using ModuleReader = DUH* (*)(DUMBFILE*);

const ModuleReader MODULE_READERS[] = {dumb_read_mod_quick, dumb_read_xm_quick, dumb_read_s3m_quick, dumb_read_it_quick};

// The MOD tag follows 20 title bytes, 31 samples of 30, 2 single bytes and 128 orders: 20 + 930 +
// 2 + 128 = 1080, plus 4 for the tag.
const int SIGNATURE_BYTES = 1084;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool hasModSignature(const unsigned char* tag)
{
    static const char* const TAGS[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OKTA", "OCTA"};
    for (const char* known : TAGS) {
        if (memcmp(tag, known, 4) == 0)
            return true;
    }
    // "xCHN" and "xxCH" give the channel count in digits, "TDZx" in one.
    if (isDigit(tag[0]) && memcmp(tag + 1, "CHN", 3) == 0)
        return true;
    if (isDigit(tag[0]) && isDigit(tag[1]) && memcmp(tag + 2, "CH", 2) == 0)
        return true;
    return memcmp(tag, "TDZ", 3) == 0 && isDigit(tag[3]);
}

} // namespace

// Each test checks the size first, because a short file fills only part of the buffer. Below 1084
// bytes a file can still pass as IT, XM or S3M, but not as MOD.
bool hasModuleSignature(const unsigned char* bytes, int size)
{
    if (size >= 4 && memcmp(bytes, "IMPM", 4) == 0)
        return true;
    if (size >= 17 && memcmp(bytes, "Extended Module: ", 17) == 0)
        return true;
    if (size >= 48 && memcmp(bytes + 44, "SCRM", 4) == 0)
        return true;
    return size >= SIGNATURE_BYTES && hasModSignature(bytes + 1080);
}

CAudioStreamMOD::CAudioStreamMOD(IFileReader* fileReader) : reader(fileReader)
{
    // Set before the early returns, so getFormat has defined values even when nothing opened.
    format.channelCount = 2;
    format.frameCount = -1;
    format.sampleRate = SAMPLE_RATE;
    format.sampleFormat = 1;
    if (!reader)
        return;
    reader->grab();

    unsigned char head[SIGNATURE_BYTES];
    int headSize = reader->read(head, SIGNATURE_BYTES);
    if (!hasModuleSignature(head, headSize) || !reader->seek(0, false))
        return;

    for (ModuleReader readModule : MODULE_READERS) {
        DUMBFILE* file = dumbfile_open_ex(reader, &READER_FILE_SYSTEM);
        if (!file)
            break;
        module = readModule(file);
        dumbfile_close(file);
        // A reader that refused the data has moved the position, so the next one needs a rewind.
        if (module || !reader->seek(0, false))
            break;
    }
    if (!module)
        return;

    startRenderer();
    // The quick readers leave out the run that measures the module, so it has to come before
    // duh_get_length.
    dumb_it_do_initial_runthrough(module);
    // DUMB counts 65536 units a second: 655360 units are 10 seconds, or 441000 frames. The product
    // before the division needs 64 bits.
    int64_t frames = int64_t(duh_get_length(module)) * SAMPLE_RATE / 65536;
    format.frameCount = frames >= 0 && frames <= INT_MAX ? int(frames) : -1;
}

CAudioStreamMOD::~CAudioStreamMOD()
{
    // The renderer plays from the module, so it ends first.
    if (renderer)
        duh_end_sigrenderer(renderer);
    if (module)
        unload_duh(module);
    if (reader)
        reader->drop();
}

// The loop callback belongs to one renderer, so it is set again at each start.
void CAudioStreamMOD::startRenderer()
{
    renderer = duh_start_sigrenderer(module, 0, 2, 0);
    DUMB_IT_SIGRENDERER* itRenderer = renderer ? duh_get_it_sigrenderer(renderer) : nullptr;
    if (itRenderer)
        dumb_it_set_loop_callback(itRenderer, stopAtLoop, nullptr);
}

AudioStreamFormat CAudioStreamMOD::getFormat() const
{
    return format;
}

bool CAudioStreamMOD::setPosition(int frame)
{
    if (frame > 0 || !module)
        return false;
    if (renderer)
        duh_end_sigrenderer(renderer);
    startRenderer();
    return renderer != nullptr;
}

bool CAudioStreamMOD::canSeek() const
{
    return false;
}

int CAudioStreamMOD::readFrames(void* destination, int frames)
{
    if (!reader || !renderer || frames <= 0)
        return 0;
    // Asks for 16-bit signed samples at full volume, stepping 65536 / 44100, about 1.486 units,
    // per frame.
    return int(duh_render(renderer, 16, 0, 1.0f, 65536.0f / SAMPLE_RATE, frames, destination));
}

} // namespace snd
