/*
 * Builds what a mixer test is put together from: an engine that mixes when asked, a receiver that
 * keeps copies of blocks, and conversions between sample vectors, sources and sounds. A test adds
 * a source, starts it with play_tracked, calls mix and measures the interleaved stereo it gets
 * back.
 */
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include "sound/files/CFileSystem.h"
#include "sound/interfaces/ISoundEngine.h"
#include "sound/interfaces/ISoundSource.h"

#include <cmath>

test_software_engine::test_software_engine(int output_rate, int options)
    : test_software_engine(new snd_internal::io::CFileSystem(), output_rate, options)
{
}

test_software_engine::test_software_engine(snd_internal::io::IFileSystem* files, int output_rate, int options)
    : snd::CSoftwareSoundEngine(files, options)
    , output_rate(output_rate)
{
    // The engine grabbed its own reference.
    files->drop();
}

test_software_engine::~test_software_engine()
{
    // A worker still running when the base destructor starts would no longer reach this class's
    // overrides, so it has to end here.
    stopWorkerThread();
}

std::vector<int16_t> test_software_engine::mix(int frames)
{
    // A frame the mixer leaves unwritten shows up as 0x5A5A instead of passing for silence.
    std::vector<int16_t> out(size_t(frames) * 2, int16_t(0x5A5A));
    mixIntoBuffer(out.data(), frames);
    return out;
}

void mixed_data_recorder::onMixedDataReady(const void* data, int byte_count, int sample_rate)
{
    const int16_t* samples = static_cast<const int16_t*>(data);
    blocks.push_back({std::vector<int16_t>(samples, samples + byte_count / 2), byte_count, sample_rate});
}

snd::ISoundSource* add_pcm16_source(snd::ISoundEngine* engine, const char* name, int channels, int rate,
                                    const std::vector<int16_t>& samples)
{
    snd::AudioStreamFormat format;
    format.channelCount = channels;
    // A partial last frame is not counted: 7 samples in 2 channels give 3 frames.
    format.frameCount = int(samples.size()) / channels;
    format.sampleRate = rate;
    format.sampleFormat = 1;
    return engine->addSoundSourceFromPCMData(samples.data(), int(samples.size() * 2), name, format, true);
}

snd::ISoundSource* add_pcm8_source(snd::ISoundEngine* engine, const char* name, int channels, int rate,
                                   const std::vector<uint8_t>& samples)
{
    snd::AudioStreamFormat format;
    format.channelCount = channels;
    format.frameCount = int(samples.size()) / channels;
    format.sampleRate = rate;
    format.sampleFormat = 0;
    return engine->addSoundSourceFromPCMData(samples.data(), int(samples.size()), name, format, true);
}

snd::CSoftwareSound* play_tracked(snd::ISoundEngine* engine, snd::ISoundSource* source, bool looped)
{
    snd::ISound* sound = engine->play2DFromSource(source, looped, false, true, false);
    // The cast is unchecked, so the engine must be one that makes CSoftwareSound objects; null
    // stays null.
    return static_cast<snd::CSoftwareSound*>(sound);
}

std::vector<int16_t> stereo_ramp(int frames, int first)
{
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[size_t(i) * 2] = int16_t(first + i);
        samples[size_t(i) * 2 + 1] = int16_t(-(first + i));
    }
    return samples;
}

double rms_of(const std::vector<int16_t>& samples, size_t first, size_t count)
{
    // SIZE_MAX, meaning up to the end, is tested first, because adding a non-zero first to it
    // would wrap.
    size_t end = count == SIZE_MAX || first + count > samples.size() ? samples.size() : first + count;
    if (end <= first)
        return 0.0;
    double sum = 0.0;
    for (size_t i = first; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - first));
}

int rising_zero_crossings(const std::vector<int16_t>& stereo, int channel, size_t first_frame, size_t frames)
{
    int crossings = 0;
    // The first frame serves only as a predecessor: -5, 0, 3, -1, 2 holds two crossings.
    for (size_t i = first_frame + 1; i < first_frame + frames && i * 2 + channel < stereo.size(); ++i) {
        if (stereo[(i - 1) * 2 + channel] < 0 && stereo[i * 2 + channel] >= 0)
            ++crossings;
    }
    return crossings;
}
