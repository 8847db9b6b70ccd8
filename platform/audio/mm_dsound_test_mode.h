// Test mode of the DirectSound stand-in (mm_dsound.h): no sound card, no
// thread, nothing but what the test drives.
//
// Between mm_ds_test_begin and mm_ds_test_end, devices that initialise run on
// a manual clock: their cursors move only when the test calls
// mm_ds_test_advance_ms, which mixes every playing buffer of every such
// device into the capture (44100 Hz interleaved stereo, silence included, so
// a sample's index is its time). Every call to the stand-in is written to the
// call log, and mm_ds_test_fail makes chosen calls fail. The enumeration
// reports the primary driver entry followed by mm_ds_test_set_devices' list.
// begin and end clear the log, the capture, the failures, the device list and
// the registered window classes.
//
// Test thread only; objects made in test mode must be released before
// mm_ds_test_end.
#pragma once

#include "platform/audio/mm_dsound.h"

#include <cstdint>
#include <string>
#include <vector>

// Every call the stand-in logs, and can fail.
enum class mm_ds_call {
    load_library,
    get_proc_address,
    enumerate,
    register_window_class,
    create_hidden_window,
    destroy_window,
    co_initialize,
    co_uninitialize,
    co_create_instance,
    query_interface,
    device_initialize,
    device_set_cooperative_level,
    device_create_sound_buffer,
    device_duplicate_sound_buffer,
    buffer_get_current_position,
    buffer_get_frequency,
    buffer_get_pan,
    buffer_get_status,
    buffer_get_volume,
    buffer_lock,
    buffer_play,
    buffer_set_current_position,
    buffer_set_frequency,
    buffer_set_pan,
    buffer_set_volume,
    buffer_stop,
    buffer_unlock,
    buffer_set_fx,
    buffer_get_object_in_path,
    buffer_3d_set_min_distance,
    buffer_3d_set_max_distance,
    buffer_3d_set_position,
    buffer_3d_set_velocity,
    listener_set_position,
    listener_set_orientation,
    listener_set_velocity,
    listener_set_rolloff_factor,
    listener_set_doppler_factor,
    listener_set_distance_factor,
    listener_commit_deferred_settings,
    fx_set_all_parameters,
    count
};

const char* mm_ds_call_name(mm_ds_call call);

struct mm_ds_log_entry {
    mm_ds_call call;
    const void* object; // the interface called, null for free functions
    std::string args;   // such as "flags=0x100e0 bytes=88200 format=1/2/44100/176400/4/16"
    mm_hresult result;  // for calls without a result code: MM_DS_OK or MM_DS_E_FAIL
};

struct mm_ds_test_device {
    mm_guid guid;
    std::string description;
};

constexpr uint32_t MM_DS_MIX_RATE = 44100;

void mm_ds_test_begin();
void mm_ds_test_end();
bool mm_ds_test_active();

void mm_ds_test_set_devices(const std::vector<mm_ds_test_device>& devices);

// Moves the manual clock; frames are counted from the total time, so many
// short steps give the same mix as one long one.
void mm_ds_test_advance_ms(uint32_t ms);
std::vector<int16_t> mm_ds_test_capture();
void mm_ds_test_clear_capture();

std::vector<mm_ds_log_entry> mm_ds_test_log();
void mm_ds_test_clear_log();

// The call fails with `result` (calls that give a pointer or a bool give
// null or false) after `skip` further calls of it have succeeded, for
// `times` calls; the failing call changes nothing.
void mm_ds_test_fail(mm_ds_call call, mm_hresult result, uint32_t skip = 0, uint32_t times = 1);

// Devices, buffers, effect parameter objects and windows alive now.
int mm_ds_test_live_objects();
