// The software mixer played through the wave-out device (platform
// mm_wave_out.h): the default device at 44100 Hz, 16-bit stereo, fed with
// BLOCK_COUNT blocks of BLOCK_FRAMES frames.
//
// The engine owns the device handle, the block headers and the sample
// memory; the device reads a block only while its header is in queue. Each
// update step (the worker's, every 50 ms, or the user's update on a
// single-threaded engine) mixes into every block the device has handed back
// and queues it again, in block order. Nothing else feeds the device: when
// the update step stops running, the device plays out what is queued and
// falls silent.
//
// When the device cannot be opened the engine is built all the same but
// initDriver reports false, so the factory drops it. The destructor stops
// the worker before it resets and closes the device, so no block is mixed
// into memory the device is letting go of. The device is touched only by
// the constructor, the update step and the destructor.
#pragma once

#include "sound/drivers/CSoftwareSoundEngine.h"

#include "platform/audio/mm_wave_out.h"

namespace snd {

class CWinMMSoundEngine : public CSoftwareSoundEngine {
public:
    static constexpr int OUTPUT_SAMPLE_RATE = 44100;
    static constexpr int BLOCK_COUNT = 32;
    static constexpr int BLOCK_BYTES = 1024;
    static constexpr int BLOCK_FRAMES = BLOCK_BYTES / 4;

    CWinMMSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options);
    ~CWinMMSoundEngine() override;

    const char* getDriverName() override;
    // True when the device is open.
    bool initDriver() override;
    // Lock held: the sounds are updated, every block the device has handed
    // back is mixed and queued again, receivers hear of stopped sounds.
    void runUpdateStep() override;
    int getOutputSampleRate() override;

    // False for success; otherwise logs the context with the code's text and
    // returns true.
    static bool checkWaveOutResult(mm_wave_result result, const char* context);

private:
    void queueBlock(int index);
    void closeDevice();

    mm_wave_out_handle waveOut = nullptr;
    mm_wave_header headers[BLOCK_COUNT];
    int16_t blocks[BLOCK_COUNT][BLOCK_BYTES / 2] = {};
};

} // namespace snd
