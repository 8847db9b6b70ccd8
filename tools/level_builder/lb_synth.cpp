/*
 * Builds a mono sound by summing layers into one float buffer whose length the constructor fixes.
 * Tones, glides and noise add to what is already there, each shaped by the shared envelope, while
 * echo and modulation rework the buffer as it stands, so they affect only layers added before
 * them. Levels may pass 1 while layers pile up, since to_pcm scales the finished mix to 16-bit
 * samples at the end. Noise draws on mm_rand, so the order of calls also decides which random
 * values a layer gets.
 */
#include "tools/level_builder/lb_synth.h"

#include "tools/content_writers/cb_wav_writer.h"
#include "platform/system/mm_random.h"

#include <cmath>

namespace {

const float TWO_PI = 6.28318530718f;

// Attack ramp, then exponential decay; 0 outside start..end.
float envelope(float t, float start, float end, float attack, float decay)
{
    if (t < start || t >= end)
        return 0.0f;
    const float local = t - start;
    float gain = attack > 0.0f && local < attack ? local / attack : 1.0f;
    // Decay counts from start, not from the end of the attack: attack 0.01 with decay 0.1 peaks
    // near 0.9, not 1. Zero or less holds the level.
    if (decay > 0.0f)
        gain *= expf(-local / decay);
    // A short fade at the end so that a cut tone does not click.
    const float tail = end - t;
    // A loop that must not dip at its seam needs end at least 5 ms past the buffer's length.
    if (tail < 0.005f)
        gain *= tail / 0.005f;
    return gain;
}

float low_pass_coefficient(float cutoff_hz)
{
    return 1.0f - expf(-TWO_PI * cutoff_hz / float(CB_WAV_RATE));
}

} // namespace

float lb_random_unit()
{
    return float(mm_rand()) / 32767.0f;
}

float lb_random_signed()
{
    return lb_random_unit() * 2.0f - 1.0f;
}

lb_synth::lb_synth(float seconds) : samples(size_t(seconds * float(CB_WAV_RATE) + 0.5f), 0.0f) {}

float lb_synth::seconds_at(uint32_t i) const
{
    return float(i) / float(CB_WAV_RATE);
}

void lb_synth::add_tone(float hz, float gain, float start, float end, float attack, float decay, float phase)
{
    for (uint32_t i = 0; i < count(); ++i) {
        const float t = seconds_at(i);
        const float e = envelope(t, start, end, attack, decay);
        if (e > 0.0f) {
            // Whole cycles counted exactly, so that a loop's end meets its start.
            const float cycles = float(fmod(double(hz) * double(i) / double(CB_WAV_RATE) + double(phase), 1.0));
            samples[i] += gain * e * sinf(TWO_PI * cycles);
        }
    }
}

void lb_synth::add_glide(float hz_from, float hz_to, float gain, float start, float end, float attack, float decay)
{
    float phase = 0.0f;
    for (uint32_t i = 0; i < count(); ++i) {
        const float t = seconds_at(i);
        const float e = envelope(t, start, end, attack, decay);
        if (e <= 0.0f)
            continue;
        const float along = (t - start) / (end - start);
        // Phase accumulates sample by sample because the pitch changes; from 400 to 200 Hz the
        // step halfway is 300 / CB_WAV_RATE cycles.
        phase = fmodf(phase + (hz_from + (hz_to - hz_from) * along) / float(CB_WAV_RATE), 1.0f);
        samples[i] += gain * e * sinf(TWO_PI * phase);
    }
}

void lb_synth::add_noise(float cutoff_hz, float gain, float start, float end, float attack, float decay)
{
    const float k = low_pass_coefficient(cutoff_hz);
    float state = 0.0f;
    for (uint32_t i = 0; i < count(); ++i) {
        const float t = seconds_at(i);
        const float e = envelope(t, start, end, attack, decay);
        if (e <= 0.0f)
            continue;
        state += k * (lb_random_signed() - state);
        samples[i] += gain * e * state;
    }
}

void lb_synth::add_echo(float delay_seconds, float feedback, int repeats)
{
    const uint32_t delay = uint32_t(delay_seconds * float(CB_WAV_RATE));
    if (!delay)
        return;
    // Repeats read from this copy, so echoes are not echoed again: feedback 0.5 gives 0.5, 0.25,
    // 0.125. Those past the buffer's end are dropped.
    const std::vector<float> dry = samples;
    float gain = feedback;
    for (int r = 1; r <= repeats; ++r, gain *= feedback)
        for (uint32_t i = delay * uint32_t(r); i < count(); ++i)
            samples[i] += gain * dry[i - delay * uint32_t(r)];
}

void lb_synth::modulate(float hz, float depth)
{
    for (uint32_t i = 0; i < count(); ++i) {
        const float cycles = float(fmod(double(hz) * double(i) / double(CB_WAV_RATE), 1.0));
        // The gain swings between 1 - depth and 1; depth 0.4 gives 0.6 to 1.
        samples[i] *= 1.0f - depth + depth * (0.5f + 0.5f * sinf(TWO_PI * cycles));
    }
}

void lb_synth::add_looping_noise(float cutoff_hz, float gain)
{
    std::vector<float> white(samples.size());
    for (float& w : white)
        w = lb_random_signed();
    const float k = low_pass_coefficient(cutoff_hz);
    float state = 0.0f;
    // The first round only settles the filter, so that sample 0 continues from the last sample and
    // the seam is smooth.
    for (int round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < count(); ++i) {
            state += k * (white[i] - state);
            if (round == 1)
                samples[i] += gain * state;
        }
}

std::vector<int16_t> lb_synth::to_pcm(float peak) const
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = fmaxf(loudest, fabsf(s));
    // Silence keeps scale 0 instead of dividing by zero. A peak of at most 1 keeps every sample
    // within int16_t.
    const float scale = loudest > 0.0f ? peak * 32767.0f / loudest : 0.0f;
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(lrintf(samples[i] * scale));
    return pcm;
}
