// lb_synth: the sample buffer the level builder's sounds are drawn into, and
// the few building blocks they are made of (tones, noise, filters,
// envelopes). Everything is single-precision and every random draw goes
// through mm_rand, so the same program gives the same samples on every run.
//
// A buffer holds float samples at CB_WAV_RATE, nominally in -1..1; to_pcm
// scales the loudest sample to the given peak. One thread.
#pragma once

#include <cstdint>
#include <vector>

class lb_synth {
public:
    explicit lb_synth(float seconds);

    uint32_t count() const { return uint32_t(samples.size()); }
    float seconds_at(uint32_t i) const;

    // A sine of frequency hz (with phase in cycles) from start to end seconds,
    // shaped by an attack and an exponential decay of decay seconds (0: none).
    void add_tone(float hz, float gain, float start, float end, float attack, float decay, float phase = 0.0f);
    // A tone gliding from hz_from to hz_to over its length.
    void add_glide(float hz_from, float hz_to, float gain, float start, float end, float attack, float decay);
    // White noise through a one-pole low-pass (cutoff in hz), with the same
    // envelope as add_tone.
    void add_noise(float cutoff_hz, float gain, float start, float end, float attack, float decay);
    // Delayed, quieter copies of the whole buffer (a small room).
    void add_echo(float delay_seconds, float feedback, int repeats);
    // Multiplies the buffer by 1 - depth + depth x (0.5 + 0.5 sin(2 pi hz t)).
    void modulate(float hz, float depth);

    // Low-passed noise that wraps: the filter runs twice round the buffer so
    // that its last sample leads into its first as any two neighbours do.
    void add_looping_noise(float cutoff_hz, float gain);

    // Samples scaled so that the loudest reaches peak (0..1), then rounded.
    std::vector<int16_t> to_pcm(float peak) const;

    std::vector<float> samples;
};

// Uniform in -1..1 from mm_rand.
float lb_random_signed();
// Uniform in 0..1 from mm_rand.
float lb_random_unit();
