// The DirectSound stand-in's mixer: linear resampling of every playing
// buffer to the mix rate, volume and pan as attenuations in hundredths of a
// decibel, an inverse-distance gain for 3D buffers, and the 16-bit clamp of
// the sum. A buffer at its own rate of 44100 Hz, volume 0 and pan 0 comes out
// sample for sample.
#include "platform/audio/mm_dsound_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace mm_ds_local;

namespace {

float read_sample(const uint8_t* frame, int channel, uint16_t bits)
{
    if (bits == 8)
        return float((int(frame[channel]) - 128) * 256);
    int16_t value;
    memcpy(&value, frame + channel * 2, 2);
    return float(value);
}

float distance(const mm_ds_vector& a, const mm_ds_vector& b)
{
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

float mm_ds_local::attenuation_gain(int32_t hundredths_db)
{
    if (hundredths_db >= 0)
        return 1.0f;
    if (hundredths_db <= MM_DSBVOLUME_MIN)
        return 0.0f;
    return std::pow(10.0f, float(hundredths_db) / 2000.0f);
}

void mm_ds_local::accum_to_pcm(const float* accum, int16_t* out, size_t samples)
{
    for (size_t i = 0; i < samples; ++i) {
        float value = std::nearbyint(accum[i]);
        out[i] = int16_t(std::clamp(value, -32768.0f, 32767.0f));
    }
}

void mm_ds_local::mix_device(device_state& device, float* accum, uint32_t frames)
{
    if (!device.active)
        return;
    for (buffer_impl* buffer : device.buffers)
        buffer->mix_into(accum, frames, device.listener);
}

void buffer_impl::mix_into(float* accum, uint32_t frames, const listener_values& listener)
{
    uint32_t total = frame_count();
    if (!playing || total == 0)
        return;

    float gain = attenuation_gain(volume);
    if (flags & MM_DSBCAPS_CTRL3D) {
        const buffer_3d_values& v = values_3d;
        float d = std::clamp(distance(v.position, listener.position), v.min_distance,
                             std::max(v.min_distance, v.max_distance));
        gain *= v.min_distance / (v.min_distance + listener.rolloff_factor * (d - v.min_distance));
    }
    // Positive pan takes the left channel down, negative the right.
    float left_gain = gain * attenuation_gain(-std::max(pan, 0));
    float right_gain = gain * attenuation_gain(std::min(pan, 0));

    const uint8_t* data = audio->data();
    const uint16_t align = format.block_align;
    const uint16_t bits = format.bits_per_sample;
    const int right_channel = format.channels > 1 ? 1 : 0;
    const uint64_t step = (uint64_t(frequency) << 32) / MM_DS_MIX_RATE;
    const uint64_t end = uint64_t(total) << 32;

    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t index = uint32_t(position >> 32);
        float fraction = float(uint32_t(position)) * (1.0f / 4294967296.0f);
        uint32_t next = index + 1;
        if (next == total)
            next = looping ? 0 : index;
        const uint8_t* a = data + size_t(index) * align;
        const uint8_t* b = data + size_t(next) * align;
        float left = read_sample(a, 0, bits);
        float right = read_sample(a, right_channel, bits);
        if (fraction != 0.0f) {
            left += (read_sample(b, 0, bits) - left) * fraction;
            right += (read_sample(b, right_channel, bits) - right) * fraction;
        }
        accum[i * 2] += left * left_gain;
        accum[i * 2 + 1] += right * right_gain;

        position += step;
        if (position >= end) {
            if (looping) {
                position %= end;
            } else {
                // Played out: stopped, with the cursor back at the start.
                playing = false;
                position = 0;
                return;
            }
        }
    }
}
