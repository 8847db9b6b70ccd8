// The WinMM wave-out service as the sound engine's WinMM driver uses it: a
// device that plays the caller's blocks of 16-bit stereo at 44100 Hz in the
// order they were written.
//
// The caller owns its headers and their sample memory. It prepares a header,
// writes it (the device sets "in queue" and clears "done"), and polls its
// flags: once the device has consumed the block it clears "in queue" and sets
// "done" in one atomic store, after it has read the samples. While a header
// is in queue the caller leaves it and its samples alone. reset() hands every
// queued block back as done; close() is refused while blocks are queued.
//
// In the program a device thread plays the blocks through ALSA's "default"
// PCM at real-time pace, and open fails with MM_WAVE_ERR_NODRIVER when that
// PCM cannot be opened. In tests the device only moves when the test says
// (mm_wave_out_test_mode.h).
//
// Results are the platform's codes: MM_WAVE_NOERROR (0) or an error. Any
// thread; one internal mutex.
#pragma once

#include "platform/audio/mm_wave_format.h"

#include <atomic>
#include <cstdint>

using mm_wave_result = uint32_t;

constexpr mm_wave_result MM_WAVE_NOERROR = 0;
constexpr mm_wave_result MM_WAVE_ERR_ERROR = 1;
constexpr mm_wave_result MM_WAVE_ERR_BADDEVICEID = 2;
constexpr mm_wave_result MM_WAVE_ERR_ALLOCATED = 4;
constexpr mm_wave_result MM_WAVE_ERR_INVALHANDLE = 5;
constexpr mm_wave_result MM_WAVE_ERR_NODRIVER = 6;
constexpr mm_wave_result MM_WAVE_ERR_NOMEM = 7;
constexpr mm_wave_result MM_WAVE_ERR_INVALFLAG = 10;
constexpr mm_wave_result MM_WAVE_ERR_INVALPARAM = 11;
constexpr mm_wave_result MM_WAVE_ERR_BADFORMAT = 32;
constexpr mm_wave_result MM_WAVE_ERR_STILLPLAYING = 33;
constexpr mm_wave_result MM_WAVE_ERR_UNPREPARED = 34;

// The default output device.
constexpr uint32_t MM_WAVE_MAPPER = 0xFFFFFFFFu;
// No callback: the caller polls the headers' flags.
constexpr uint32_t MM_CALLBACK_NULL = 0;

constexpr uint32_t MM_WHDR_DONE = 0x1;
constexpr uint32_t MM_WHDR_PREPARED = 0x2;
constexpr uint32_t MM_WHDR_INQUEUE = 0x10;

// One block. flags is atomic because the device publishes "done" from its
// own thread while the caller polls; value-initialise headers, never memset
// them.
struct mm_wave_header {
    char* data = nullptr;
    uint32_t buffer_length = 0;
    std::atomic<uint32_t> flags{0};
};

struct mm_wave_out_device;
using mm_wave_out_handle = mm_wave_out_device*;

// device_id MM_WAVE_MAPPER or 0. The format must be PCM, 2 channels,
// 44100 Hz, 16 bits (block alignment 4, 176400 bytes per second; the extra
// size is ignored), else MM_WAVE_ERR_BADFORMAT. callback, instance and flags
// must be MM_CALLBACK_NULL / 0. *handle is set only on success.
mm_wave_result mm_wave_out_open(mm_wave_out_handle* handle, uint32_t device_id,
                                const mm_wave_format* format, uintptr_t callback,
                                uintptr_t instance, uint32_t flags);
// header_size must be sizeof(mm_wave_header).
mm_wave_result mm_wave_out_prepare_header(mm_wave_out_handle device, mm_wave_header* header,
                                          uint32_t header_size);
// MM_WAVE_ERR_STILLPLAYING while the header is in queue.
mm_wave_result mm_wave_out_unprepare_header(mm_wave_out_handle device, mm_wave_header* header,
                                            uint32_t header_size);
// MM_WAVE_ERR_UNPREPARED for a header not prepared, MM_WAVE_ERR_STILLPLAYING
// for one already in queue.
mm_wave_result mm_wave_out_write(mm_wave_out_handle device, mm_wave_header* header,
                                 uint32_t header_size);
mm_wave_result mm_wave_out_reset(mm_wave_out_handle device);
// MM_WAVE_ERR_STILLPLAYING while blocks are queued; the handle is gone after
// success.
mm_wave_result mm_wave_out_close(mm_wave_out_handle device);
