// Decoding speed of the sound engine's WAV and Ogg Vorbis streams, as
// multiples of real time (the counter x_real_time: seconds of audio decoded
// per second of work). Ten seconds of 44100 Hz stereo, decoded in blocks of
// 4096 frames from memory, as the mixer pulls them.
#include "sound/decoders/CAudioStreamOGG.h"
#include "sound/decoders/CAudioStreamWAV.h"
#include "sound/interfaces/IFileReader.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int RATE = 44100;
const int SECONDS = 10;
const int BLOCK_FRAMES = 4096;

const std::vector<int16_t>& source()
{
    static const std::vector<int16_t> samples = sine_samples(2, RATE, RATE * SECONDS, 440.0f);
    return samples;
}

template <typename Stream>
void decode_whole_file(benchmark::State& state, const byte_vector& file)
{
    std::vector<int16_t> block(BLOCK_FRAMES * 2);
    long frames = 0;
    for (auto _ : state) {
        snd::IFileReader* reader = memory_reader(file, "bench");
        Stream* stream = new Stream(reader);
        reader->drop();
        if (!stream->isOpen()) {
            state.SkipWithError("the stream did not open");
            stream->drop();
            return;
        }
        for (int read; (read = stream->readFrames(block.data(), BLOCK_FRAMES)) > 0;)
            frames += read;
        benchmark::DoNotOptimize(block.data());
        stream->drop();
    }
    state.counters["x_real_time"] = benchmark::Counter(double(frames) / RATE, benchmark::Counter::kIsRate);
}

void wav_16_bit_stereo(benchmark::State& state)
{
    static const byte_vector file = wav_pcm_file(2, RATE, 16, samples_as_bytes(source()));
    decode_whole_file<snd::CAudioStreamWAV>(state, file);
}

void ogg_vorbis_stereo(benchmark::State& state)
{
    static const byte_vector file = ogg_file(2, RATE, source());
    decode_whole_file<snd::CAudioStreamOGG>(state, file);
}

} // namespace

BENCHMARK(wav_16_bit_stereo)->Unit(benchmark::kMillisecond);
BENCHMARK(ogg_vorbis_stereo)->Unit(benchmark::kMillisecond);
