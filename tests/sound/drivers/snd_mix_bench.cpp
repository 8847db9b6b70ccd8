// Mixing speed of the software mixer: 64 looping voices at mixed source
// rates (8000 to 48000 Hz, mono and stereo) mixed into 44100 Hz stereo in
// blocks of 256 frames, as the WinMM output asks for them. Two counters:
// per_voice_frame, the time per voice per output frame (one stereo sample
// pair), and cpu_per_audio_second, the processor seconds one second of
// output takes: the share of one core the mix needs at 44100 Hz. Linear is the interpolation asked of the benchmark;
// cubic is the quality the engine plays at.
#include "sound/interfaces/ISoundSource.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/drivers/snd_mixer_fixture.h"

#include <benchmark/benchmark.h>

#include <dumb.h>

#include <string>
#include <vector>

namespace {

const int VOICES = 64;
const int BLOCK_FRAMES = 256;
const int OUTPUT_RATE = 44100;
const int SOURCE_RATES[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};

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
    state.counters["per_voice_frame"] =
        benchmark::Counter(double(VOICES) * BLOCK_FRAMES,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(double(BLOCK_FRAMES) / OUTPUT_RATE,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    for (snd::CSoftwareSound* voice : voices)
        voice->drop();
    dumb_resampling_quality = saved_quality;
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
BENCHMARK(BM_mix_64_voices_cubic);
