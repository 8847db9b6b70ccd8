// Test mode of the wave-out stand-in (mm_wave_out.h): no sound card, no
// thread.
//
// Between mm_wave_out_test_begin and mm_wave_out_test_end one device at a
// time can be open (a second open gives MM_WAVE_ERR_ALLOCATED); it consumes
// queued blocks only when the test calls mm_wave_out_test_advance, and every
// consumed block's bytes go to the capture. mm_wave_out_test_fail makes
// chosen calls fail with a given code. begin and end clear the capture and
// the failures.
//
// Test thread only.
#pragma once

#include "platform/audio/mm_wave_out.h"

#include <cstdint>
#include <vector>

enum class mm_wave_out_call { open, prepare_header, unprepare_header, write, reset, close, count };

void mm_wave_out_test_begin();
void mm_wave_out_test_end();

// Consumes up to `blocks` queued blocks in order; returns how many.
uint32_t mm_wave_out_test_advance(uint32_t blocks);
uint32_t mm_wave_out_test_queued_blocks();
// Interleaved stereo samples of every consumed block.
std::vector<int16_t> mm_wave_out_test_capture();
void mm_wave_out_test_clear_capture();

// The call returns `code` after `skip` further calls of it have succeeded,
// for `times` calls; the failing call changes nothing.
void mm_wave_out_test_fail(mm_wave_out_call call, mm_wave_result code, uint32_t skip = 0,
                           uint32_t times = 1);
