// The wave format record that the audio device stand-ins (mm_dsound.h,
// mm_wave_out.h) take from their callers: tag, channels, sample rate, average
// bytes per second, block alignment, bits per sample and the size of the
// extra data that follows other formats. For PCM the extra size is ignored.
// Plain data, owned by the caller; the devices copy what they need.
#pragma once

#include <cstdint>

constexpr uint16_t MM_WAVE_FORMAT_PCM = 1;

struct mm_wave_format {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t average_bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};
