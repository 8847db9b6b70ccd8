// Test stand-ins for the software mixer: a software engine with a chosen
// output rate and no device, a receiver that records every mixed block,
// and helpers that turn samples into sources and sounds.
#pragma once

#include "sound/drivers/CSoftwareSound.h"
#include "sound/drivers/CSoftwareSoundEngine.h"
#include "sound/interfaces/IMixedDataOutputReceiver.h"

#include <cstdint>
#include <vector>

namespace snd_internal {
namespace io {
class IFileSystem;
}
} // namespace snd_internal

namespace snd {
class ISoundEngine;
class ISoundSource;
} // namespace snd

// A software engine whose output goes nowhere but to mixIntoBuffer's
// caller; single-threaded unless the test asks.
class test_software_engine : public snd::CSoftwareSoundEngine {
public:
    explicit test_software_engine(int output_rate = 44100, int options = 0);
    ~test_software_engine() override;

    int getOutputSampleRate() override { return output_rate; }

    // Mixes frames frames and returns them.
    std::vector<int16_t> mix(int frames);

    int output_rate;

private:
    test_software_engine(snd_internal::io::IFileSystem* files, int output_rate, int options);
};

struct mixed_block {
    std::vector<int16_t> samples;
    int byte_count;
    int sample_rate;
};

class mixed_data_recorder : public snd::IMixedDataOutputReceiver {
public:
    void onMixedDataReady(const void* data, int byte_count, int sample_rate) override;
    std::vector<mixed_block> blocks;
};

// A buffered PCM source over a copy of the interleaved 16-bit samples.
snd::ISoundSource* add_pcm16_source(snd::ISoundEngine* engine, const char* name, int channels, int rate,
                                    const std::vector<int16_t>& samples);
// The same for 8-bit unsigned samples.
snd::ISoundSource* add_pcm8_source(snd::ISoundEngine* engine, const char* name, int channels, int rate,
                                   const std::vector<uint8_t>& samples);
// Starts the source in 2D and keeps it: the caller drops the sound.
snd::CSoftwareSound* play_tracked(snd::ISoundEngine* engine, snd::ISoundSource* source, bool looped);

// Interleaved stereo samples of frames frames that count up from first in
// both channels (the second channel negated), so any frame names itself.
std::vector<int16_t> stereo_ramp(int frames, int first);
// Root mean square of every sample.
double rms_of(const std::vector<int16_t>& samples, size_t first = 0, size_t count = SIZE_MAX);
// Sign changes from negative to non-negative in one channel of interleaved
// stereo, counted over the frame range.
int rising_zero_crossings(const std::vector<int16_t>& stereo, int channel, size_t first_frame, size_t frames);
