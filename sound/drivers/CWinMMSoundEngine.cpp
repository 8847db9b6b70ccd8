#include "sound/drivers/CWinMMSoundEngine.h"

#include "sound/base/CScopedCriticalSection.h"
#include "sound/base/snd_log.h"

#include <chrono>
#include <cstdio>
#include <thread>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

struct SWaveOutErrorText {
    mm_wave_result code;
    const char* text;
};

const SWaveOutErrorText WAVE_OUT_ERROR_TEXTS[] = {
    {2, "Specified device identifier is out of range."},
    {4, "Specified resource is already allocated."},
    {5, "Specified device handle is invalid."},
    {6, "No device driver is present."},
    {7, "Unable to allocate or lock memory."},
    {32, "Attempted to open with an unsupported waveform-audio format."},
    {34, "The data block hasn't been prepared."},
    {35, "The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag."},
};

constexpr uint32_t HEADER_SIZE = sizeof(mm_wave_header);
// A reset that fails may leave blocks with the device; it plays out the
// whole queue (about 186 ms) well within this.
constexpr int DRAIN_WAIT_MS = 1000;

} // namespace

CWinMMSoundEngine::CWinMMSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options)
    : CSoftwareSoundEngine(fileSystem, options)
{
    mm_wave_format format{};
    format.format_tag = MM_WAVE_FORMAT_PCM;
    format.channels = 2;
    format.samples_per_second = OUTPUT_SAMPLE_RATE;
    format.average_bytes_per_second = OUTPUT_SAMPLE_RATE * 4;
    format.block_align = 4;
    format.bits_per_sample = 16;
    format.extra_size = 18;
    mm_wave_out_handle opened = nullptr;
    mm_wave_result result = mm_wave_out_open(&opened, MM_WAVE_MAPPER, &format, 0, 0, MM_CALLBACK_NULL);
    if (checkWaveOutResult(result, "Could not start up winMM device"))
        return;
    waveOut = opened;

    // Every header starts done and unprepared, so the first update fills
    // and queues all of them.
    for (int i = 0; i < BLOCK_COUNT; ++i) {
        headers[i].data = reinterpret_cast<char*>(blocks[i]);
        headers[i].buffer_length = BLOCK_BYTES;
        headers[i].flags.store(MM_WHDR_DONE);
    }
    getDriverData()->waveOutHandle = waveOut;
    logMessage("Using winMM driver", 0, true);
}

CWinMMSoundEngine::~CWinMMSoundEngine()
{
    stopWorkerThread();
    removeAllSoundSources();
    closeDevice();
}

void CWinMMSoundEngine::closeDevice()
{
    if (!waveOut)
        return;
    if (checkWaveOutResult(mm_wave_out_reset(waveOut), "could not reset winMM device")) {
        // The blocks still queued are this engine's memory: wait for the
        // device to hand them back before letting go of it.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(DRAIN_WAIT_MS);
        for (int i = 0; i < BLOCK_COUNT; ++i) {
            while ((headers[i].flags.load() & MM_WHDR_INQUEUE) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (int i = 0; i < BLOCK_COUNT; ++i) {
        if (headers[i].flags.load() & (MM_WHDR_DONE | MM_WHDR_PREPARED))
            checkWaveOutResult(mm_wave_out_unprepare_header(waveOut, &headers[i], HEADER_SIZE),
                               "could not free header");
    }
    checkWaveOutResult(mm_wave_out_close(waveOut), "could not close winMM device");
    waveOut = nullptr;
    getDriverData()->waveOutHandle = nullptr;
}

const char* CWinMMSoundEngine::getDriverName()
{
    return "winMM";
}

bool CWinMMSoundEngine::initDriver()
{
    return waveOut != nullptr;
}

int CWinMMSoundEngine::getOutputSampleRate()
{
    return OUTPUT_SAMPLE_RATE;
}

void CWinMMSoundEngine::runUpdateStep()
{
    CScopedCriticalSection hold(getCriticalSection());
    updateAllSounds();
    if (waveOut) {
        // In block order, not in the order the device finished them.
        for (int i = 0; i < BLOCK_COUNT; ++i) {
            if (headers[i].flags.load() & MM_WHDR_DONE)
                queueBlock(i);
        }
    }
    notifyStoppedSounds();
}

void CWinMMSoundEngine::queueBlock(int index)
{
    mm_wave_header& header = headers[index];
    if (header.flags.load() & MM_WHDR_PREPARED)
        checkWaveOutResult(mm_wave_out_unprepare_header(waveOut, &header, HEADER_SIZE),
                           "could not unprepare for update");
    mixIntoBuffer(blocks[index], BLOCK_FRAMES);
    header.flags.store(0);
    checkWaveOutResult(mm_wave_out_prepare_header(waveOut, &header, HEADER_SIZE), "could not prepare for update");
    if (checkWaveOutResult(mm_wave_out_write(waveOut, &header, HEADER_SIZE), "could not write wave for update")) {
        // A block the device refused is not with the device either: mark it
        // done so the next update tries it again instead of losing it from
        // the queue for good.
        header.flags.fetch_or(MM_WHDR_DONE);
    }
}

bool CWinMMSoundEngine::checkWaveOutResult(mm_wave_result result, const char* context)
{
    if (result == MM_WAVE_NOERROR)
        return false;
    const char* detail = nullptr;
    for (const SWaveOutErrorText& entry : WAVE_OUT_ERROR_TEXTS) {
        if (entry.code == result)
            detail = entry.text;
    }
    char number[16];
    if (!detail) {
        snprintf(number, sizeof number, "%d", int(result));
        detail = number;
    }
    logMessageWithDetail(context, detail, 0, true);
    return true;
}

} // namespace snd
