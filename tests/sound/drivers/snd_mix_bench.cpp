// Mixing speed of the software mixer: 64 looping voices at mixed source
// rates (8000 to 48000 Hz, mono and stereo) mixed into 44100 Hz stereo in
// blocks of 256 frames, as the WinMM output asks for them. Two counters:
// per_voice_frame, the time per voice per output frame (one stereo sample
// pair), and cpu_per_audio_second, the processor seconds one second of
// output takes: the share of one core the mix needs at 44100 Hz. Linear is the interpolation asked of the benchmark;
// cubic is the quality the engine plays at. The yardstick is the linear mix
// of the same voices written as one plain loop per voice, with no engine.
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <benchmark/benchmark.h>

#include <dumb.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int VOICES = 64;
const int BLOCK_FRAMES = 256;
const int OUTPUT_RATE = 44100;
const int SOURCE_RATES[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};

void set_counters(benchmark::State& state)
{
    state.counters["per_voice_frame"] =
        benchmark::Counter(double(VOICES) * BLOCK_FRAMES,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(double(BLOCK_FRAMES) / OUTPUT_RATE,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void mix_voices(benchmark::State& state, int quality)
{
    int saved_quality = dumb_resampling_quality;
    dumb_resampling_quality = quality;
    snd_log_capture log;
    test_software_engine engine(OUTPUT_RATE);
    std::vector<snd::ISoundSource*> sources;
    for (int rate : SOURCE_RATES) {
        for (int channels = 1; channels <= 2; ++channels) {
            std::string name = std::to_string(rate) + "x" + std::to_string(channels);
            // Half a second each, so the loops wrap during the run.
            sources.push_back(add_pcm16_source(&engine, name.c_str(), channels, rate,
                                               sine_samples(channels, rate, rate / 2, 440.0f)));
        }
    }
    std::vector<snd::CSoftwareSound*> voices;
    for (int i = 0; i < VOICES; ++i) {
        snd::CSoftwareSound* voice = play_tracked(&engine, sources[size_t(i) % sources.size()], true);
        // Quiet enough that the sum stays in range, and not the centred
        // full volume whose gain stage is skipped.
        voice->setVolume(1.0f / VOICES);
        voice->setPan(float(i % 5 - 2) * 0.02f);
        voices.push_back(voice);
    }
    engine.update();

    std::vector<int16_t> block(size_t(BLOCK_FRAMES) * 2);
    for (auto _ : state) {
        engine.mixIntoBuffer(block.data(), BLOCK_FRAMES);
        benchmark::DoNotOptimize(block.data());
    }
    set_counters(state);

    for (snd::CSoftwareSound* voice : voices)
        voice->drop();
    dumb_resampling_quality = saved_quality;
}

// One voice of the yardstick: a looping 16-bit source read at a 16.16
// fixed-point step, with a gain for each output side.
struct plain_voice {
    std::vector<int16_t> samples;
    int channels = 1;
    uint32_t frames = 0;
    uint64_t position = 0; // source frames, 16.16
    uint64_t step = 0;
    float gains[2] = {};
};

int16_t clamp_sample(int32_t value)
{
    return int16_t(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

void BM_mix_64_voices_plain_loop(benchmark::State& state)
{
    std::vector<plain_voice> voices(VOICES);
    const size_t kinds = sizeof SOURCE_RATES / sizeof SOURCE_RATES[0] * 2;
    for (int i = 0; i < VOICES; ++i) {
        const size_t kind = size_t(i) % kinds;
        const int rate = SOURCE_RATES[kind / 2];
        plain_voice& v = voices[size_t(i)];
        v.channels = int(kind % 2) + 1;
        v.samples = sine_samples(v.channels, rate, rate / 2, 440.0f);
        v.frames = uint32_t(rate / 2);
        v.step = (uint64_t(rate) << 16) / OUTPUT_RATE;
        // The engine's pan law: one side falls off, the other keeps the volume.
        const float pan = float(i % 5 - 2) * 0.02f;
        v.gains[0] = (pan < 0.0f ? 1.0f + 10.0f * pan : 1.0f) / VOICES;
        v.gains[1] = (pan > 0.0f ? 1.0f - 10.0f * pan : 1.0f) / VOICES;
    }

    std::vector<int32_t> sum(size_t(BLOCK_FRAMES) * 2);
    std::vector<int16_t> block(size_t(BLOCK_FRAMES) * 2);
    for (auto _ : state) {
        memset(sum.data(), 0, sum.size() * sizeof(int32_t));
        for (plain_voice& v : voices) {
            const int16_t* samples = v.samples.data();
            const int last_channel = v.channels - 1;
            for (int frame = 0; frame < BLOCK_FRAMES; ++frame) {
                const uint32_t at = uint32_t(v.position >> 16);
                const uint32_t next = at + 1 < v.frames ? at + 1 : 0;
                const int32_t fraction = int32_t(v.position & 0xFFFF);
                for (int side = 0; side < 2; ++side) {
                    const int channel = side < last_channel ? side : last_channel;
                    const int32_t a = samples[at * uint32_t(v.channels) + uint32_t(channel)];
                    const int32_t b = samples[next * uint32_t(v.channels) + uint32_t(channel)];
                    const int32_t value = a + (((b - a) * fraction) >> 16);
                    sum[size_t(2 * frame + side)] += int32_t(v.gains[side] * float(value));
                }
                v.position += v.step;
                if ((v.position >> 16) >= v.frames)
                    v.position -= uint64_t(v.frames) << 16;
            }
        }
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = clamp_sample(sum[i]);
        benchmark::DoNotOptimize(block.data());
    }
    set_counters(state);
}

void BM_mix_64_voices_linear(benchmark::State& state)
{
    mix_voices(state, DUMB_RQ_LINEAR);
}

void BM_mix_64_voices_cubic(benchmark::State& state)
{
    mix_voices(state, DUMB_RQ_CUBIC);
}

} // namespace

BENCHMARK(BM_mix_64_voices_linear);
BENCHMARK(BM_mix_64_voices_plain_loop);
BENCHMARK(BM_mix_64_voices_cubic);
