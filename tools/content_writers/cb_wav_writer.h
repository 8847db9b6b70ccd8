// cb_wav_writer: writes RIFF/WAVE files of 16-bit PCM samples, mono, at
// CB_WAV_RATE, for every content builder program.
//
// The file holds the "fmt " chunk (16 bytes) and the "data" chunk, nothing
// else. One thread at a time.
#pragma once

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;

static const uint32_t CB_WAV_RATE = 22050;

// The whole file in out. False (out empty) for no samples or more than the
// 32-bit sizes hold.
bool cb_wav_encode(const int16_t* samples, uint32_t count, mm_byte_buffer& out);

// Encodes and writes path below root, making its folders. False, with a
// printed line, when the sound is refused or the file cannot be written.
bool cb_wav_write(mm_file_system& files, uint8_t root, const mm_string& path, const int16_t* samples,
                  uint32_t count);
