// The DirectSound and DirectSound8 services as the sound engine's drivers
// use them, made here as a virtual device that mixes its buffers itself.
//
// What a driver sees: a "dsound.dll" library with its enumeration entry;
// COM-style creation of the two device classes; a hidden window for the
// cooperative level; the device (initialise, cooperative level, primary
// buffer with the 3D listener, secondary buffers, duplicates); buffers with
// lock/unlock, play, stop, status, cursor, frequency, volume and pan; the 3D
// buffer and listener interfaces; and on DirectSound8 buffers the effect
// list with one parameter object per effect. Every object is reference
// counted: whoever receives a pointer from a create, duplicate, query or
// look-up owns one reference and gives it back with release(). Sub-interfaces
// (a buffer's 3D interface, the primary buffer's listener) share their
// buffer's count. Releasing the device stops its mixing; buffers still held
// then stay valid objects that are no longer heard.
//
// Results: MM_DS_OK (0) or another non-negative code for success, a negative
// code for failure (mm_ds_failed). A failing call changes nothing and leaves
// its out-pointers null or zero.
//
// The mix: every playing secondary buffer of an initialised device is
// resampled linearly from its frequency to 44100 Hz, scaled by its volume
// (hundredths of a decibel of attenuation, -10000 is silence) and its pan
// (positive attenuates the left channel, negative the right by that many
// hundredths of a decibel), and a 3D buffer by an inverse-distance gain
// min / (min + rolloff x (d - min)) with d clamped to its min..max distance;
// the sum is clamped to 16 bits. In the program a device thread mixes into
// ALSA's "default" PCM and play cursors move at its pace; when that PCM cannot
// be opened, initialize() fails with MM_DS_E_NO_DRIVER. In tests the device
// runs on a manual clock instead (mm_dsound_test_mode.h).
//
// Threads: any thread may call any object; one internal mutex guards every
// object and the mixer.
#pragma once

#include "platform/audio/mm_wave_format.h"

#include <cstdint>

using mm_hresult = int32_t;

struct mm_guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

inline bool operator==(const mm_guid& a, const mm_guid& b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

inline bool operator!=(const mm_guid& a, const mm_guid& b)
{
    return !(a == b);
}

// ---- Results ----

constexpr mm_hresult mm_ds_error(uint16_t code)
{
    return static_cast<mm_hresult>(0x88DA0000u | code);
}

constexpr mm_hresult MM_DS_OK = 0;
constexpr mm_hresult MM_DS_S_FALSE = 1; // COM was initialised on this thread already
constexpr mm_hresult MM_DS_E_FAIL = mm_ds_error(1);
constexpr mm_hresult MM_DS_E_NO_INTERFACE = mm_ds_error(2);
constexpr mm_hresult MM_DS_E_NO_AGGREGATION = mm_ds_error(3);
constexpr mm_hresult MM_DS_E_CLASS_NOT_REGISTERED = mm_ds_error(4);
constexpr mm_hresult MM_DS_E_COM_NOT_INITIALIZED = mm_ds_error(5);
constexpr mm_hresult MM_DS_E_INVALID_PARAM = mm_ds_error(6);
constexpr mm_hresult MM_DS_E_INVALID_CALL = mm_ds_error(7);
constexpr mm_hresult MM_DS_E_BAD_FORMAT = mm_ds_error(8);
constexpr mm_hresult MM_DS_E_CONTROL_UNAVAILABLE = mm_ds_error(9);
constexpr mm_hresult MM_DS_E_OUT_OF_MEMORY = mm_ds_error(10);
constexpr mm_hresult MM_DS_E_NO_DRIVER = mm_ds_error(11);
constexpr mm_hresult MM_DS_E_ALREADY_INITIALIZED = mm_ds_error(12);
constexpr mm_hresult MM_DS_E_UNINITIALIZED = mm_ds_error(13);
constexpr mm_hresult MM_DS_E_OBJECT_NOT_FOUND = mm_ds_error(14);
constexpr mm_hresult MM_DS_E_FX_UNAVAILABLE = mm_ds_error(15);

inline bool mm_ds_failed(mm_hresult result)
{
    return result < 0;
}

inline bool mm_ds_succeeded(mm_hresult result)
{
    return result >= 0;
}

// ---- Class, interface and effect identifiers ----

constexpr mm_guid mm_ds_guid(uint8_t n)
{
    return mm_guid{0x6D6D6453u, 0x7461, 0x6E64, {0x8A, 0x11, 0x4D, 0x4D, 0x00, 0x00, 0x00, n}};
}

inline constexpr mm_guid MM_CLSID_DIRECTSOUND = mm_ds_guid(1);
inline constexpr mm_guid MM_CLSID_DIRECTSOUND8 = mm_ds_guid(2);
inline constexpr mm_guid MM_IID_DIRECTSOUND = mm_ds_guid(3);
inline constexpr mm_guid MM_IID_DIRECTSOUND8 = mm_ds_guid(4);
inline constexpr mm_guid MM_IID_DS_BUFFER = mm_ds_guid(5);
inline constexpr mm_guid MM_IID_DS_BUFFER8 = mm_ds_guid(6);
inline constexpr mm_guid MM_IID_DS_3D_BUFFER = mm_ds_guid(7);
inline constexpr mm_guid MM_IID_DS_3D_LISTENER = mm_ds_guid(8);

// The nine effect classes, and the parameter interface of each.
inline constexpr mm_guid MM_GUID_DSFX_CHORUS = mm_ds_guid(20);
inline constexpr mm_guid MM_GUID_DSFX_COMPRESSOR = mm_ds_guid(21);
inline constexpr mm_guid MM_GUID_DSFX_DISTORTION = mm_ds_guid(22);
inline constexpr mm_guid MM_GUID_DSFX_ECHO = mm_ds_guid(23);
inline constexpr mm_guid MM_GUID_DSFX_FLANGER = mm_ds_guid(24);
inline constexpr mm_guid MM_GUID_DSFX_GARGLE = mm_ds_guid(25);
inline constexpr mm_guid MM_GUID_DSFX_I3DL2_REVERB = mm_ds_guid(26);
inline constexpr mm_guid MM_GUID_DSFX_PARAM_EQ = mm_ds_guid(27);
inline constexpr mm_guid MM_GUID_DSFX_WAVES_REVERB = mm_ds_guid(28);

inline constexpr mm_guid MM_IID_DSFX_CHORUS = mm_ds_guid(40);
inline constexpr mm_guid MM_IID_DSFX_COMPRESSOR = mm_ds_guid(41);
inline constexpr mm_guid MM_IID_DSFX_DISTORTION = mm_ds_guid(42);
inline constexpr mm_guid MM_IID_DSFX_ECHO = mm_ds_guid(43);
inline constexpr mm_guid MM_IID_DSFX_FLANGER = mm_ds_guid(44);
inline constexpr mm_guid MM_IID_DSFX_GARGLE = mm_ds_guid(45);
inline constexpr mm_guid MM_IID_DSFX_I3DL2_REVERB = mm_ds_guid(46);
inline constexpr mm_guid MM_IID_DSFX_PARAM_EQ = mm_ds_guid(47);
inline constexpr mm_guid MM_IID_DSFX_WAVES_REVERB = mm_ds_guid(48);

// ---- Flags and limits ----

// Buffer description flags.
constexpr uint32_t MM_DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t MM_DSBCAPS_STATIC = 0x2;
constexpr uint32_t MM_DSBCAPS_CTRL3D = 0x10;
constexpr uint32_t MM_DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t MM_DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t MM_DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t MM_DSBCAPS_CTRLFX = 0x200;
constexpr uint32_t MM_DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t MM_DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr uint32_t MM_DSBPLAY_LOOPING = 0x1;
constexpr uint32_t MM_DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t MM_DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t MM_DSSCL_NORMAL = 1;

constexpr int32_t MM_DSBVOLUME_MIN = -10000;
constexpr int32_t MM_DSBVOLUME_MAX = 0;
constexpr int32_t MM_DSBPAN_LEFT = -10000;
constexpr int32_t MM_DSBPAN_RIGHT = 10000;
constexpr uint32_t MM_DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t MM_DSBFREQUENCY_MIN = 100;
constexpr uint32_t MM_DSBFREQUENCY_MAX = 200000;
constexpr uint32_t MM_DSBSIZE_MIN = 4;
constexpr uint32_t MM_DSBSIZE_MAX = 0x0FFFFFFF;

// When a 3D setting takes effect: at once, or at the listener's commit.
constexpr uint32_t MM_DS3D_IMMEDIATE = 0;
constexpr uint32_t MM_DS3D_DEFERRED = 1;

// Per-effect results of set_fx.
constexpr uint32_t MM_DSFXR_PRESENT = 0;
constexpr uint32_t MM_DSFXR_UNKNOWN = 1;

// ---- Records ----

// size must be sizeof(mm_ds_buffer_desc). A primary buffer has no size and no
// format; a secondary buffer has MM_DSBSIZE_MIN..MM_DSBSIZE_MAX bytes and a
// PCM format of 1 or 2 channels, 8 or 16 bits, MM_DSBFREQUENCY_MIN..MAX Hz.
struct mm_ds_buffer_desc {
    uint32_t size;
    uint32_t flags;
    uint32_t buffer_bytes;
    const mm_wave_format* format;
};

// size must be sizeof(mm_ds_effect_desc), flags 0.
struct mm_ds_effect_desc {
    uint32_t size;
    uint32_t flags;
    mm_guid effect_class;
    uintptr_t reserved1;
    uintptr_t reserved2;
};

struct mm_ds_vector {
    float x, y, z;
};

// Effect parameter records: the device stores them as given.
struct mm_ds_fx_chorus {
    float wet_dry_mix, depth, feedback, frequency;
    int32_t waveform; // 0 triangle, 1 sine
    float delay;
    int32_t phase; // 0..4: -180, -90, 0, 90, 180 degrees
};

struct mm_ds_fx_compressor {
    float gain, attack, release, threshold, ratio, predelay;
};

struct mm_ds_fx_distortion {
    float gain, edge, post_eq_center_frequency, post_eq_bandwidth, pre_lowpass_cutoff;
};

struct mm_ds_fx_echo {
    float wet_dry_mix, feedback, left_delay, right_delay;
    int32_t pan_delay;
};

struct mm_ds_fx_flanger {
    float wet_dry_mix, depth, feedback, frequency;
    int32_t waveform; // 0 triangle, 1 sine
    float delay;
    int32_t phase; // 0..4
};

struct mm_ds_fx_gargle {
    uint32_t rate_hz;
    uint32_t wave_shape; // 0 triangle, 1 square
};

struct mm_ds_fx_i3dl2_reverb {
    int32_t room, room_hf;
    float room_rolloff_factor, decay_time, decay_hf_ratio;
    int32_t reflections;
    float reflections_delay;
    int32_t reverb;
    float reverb_delay, diffusion, density, hf_reference;
};

struct mm_ds_fx_param_eq {
    float center, bandwidth, gain;
};

struct mm_ds_fx_waves_reverb {
    float in_gain, reverb_mix, reverb_time, high_freq_rt_ratio;
};

// ---- Interfaces ----

class mm_ds_unknown {
public:
    // Sets *object to the interface asked for (one more reference), or to
    // null with MM_DS_E_NO_INTERFACE.
    virtual mm_hresult query_interface(const mm_guid& iid, void** object) = 0;
    virtual uint32_t add_ref() = 0;
    // The count left; the object is gone when it reaches 0.
    virtual uint32_t release() = 0;

protected:
    virtual ~mm_ds_unknown() = default;
};

class mm_ds_buffer : public mm_ds_unknown {
public:
    // Byte offsets; either pointer may be null. The write cursor is the play
    // cursor: the mix reads at the play cursor, so the bytes behind it are
    // free to write.
    virtual mm_hresult get_current_position(uint32_t* play_cursor, uint32_t* write_cursor) = 0;
    virtual mm_hresult get_frequency(uint32_t* frequency) = 0;
    virtual mm_hresult get_pan(int32_t* pan) = 0;
    // MM_DSBSTATUS_ bits.
    virtual mm_hresult get_status(uint32_t* status) = 0;
    virtual mm_hresult get_volume(int32_t* volume) = 0;
    // Locks `bytes` bytes from `offset`; what runs past the end continues in
    // the second region at the buffer's start. With no second region asked
    // for, the first one ends at the buffer's end. Refused: offset at or past
    // the end, no bytes, more bytes than the buffer holds.
    virtual mm_hresult lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                            void** region2, uint32_t* bytes2) = 0;
    // Plays from the current position; flags MM_DSBPLAY_LOOPING or 0. A buffer
    // played without looping stops at its end with its cursor back at 0.
    virtual mm_hresult play(uint32_t flags) = 0;
    // Rounded down to the block alignment; refused at or past the end.
    virtual mm_hresult set_current_position(uint32_t position) = 0;
    // MM_DSBFREQUENCY_MIN..MAX Hz, or MM_DSBFREQUENCY_ORIGINAL for the format's rate.
    virtual mm_hresult set_frequency(uint32_t frequency) = 0;
    virtual mm_hresult set_pan(int32_t pan) = 0;
    virtual mm_hresult set_volume(int32_t volume) = 0;
    virtual mm_hresult stop() = 0;
    // Ends a lock: the region pointers must be those the lock gave, the sizes
    // at most those it gave.
    virtual mm_hresult unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) = 0;
};

// The DirectSound8 buffer: a secondary buffer of a DirectSound8 device.
class mm_ds_buffer8 : public mm_ds_buffer {
public:
    // Replaces the buffer's effects by `count` effects (0 removes them all);
    // every effect gets a fresh parameter object. Only on a buffer made with
    // MM_DSBCAPS_CTRLFX (else MM_DS_E_CONTROL_UNAVAILABLE) and only while it
    // is stopped (else MM_DS_E_INVALID_CALL). results, when given, receives
    // one MM_DSFXR_ code per effect; an unknown effect fails the whole call.
    virtual mm_hresult set_fx(uint32_t count, const mm_ds_effect_desc* effects,
                              uint32_t* results) = 0;
    // The parameter object of the index-th effect of class `object` in the
    // list, through its parameter interface `iid`; MM_DS_E_OBJECT_NOT_FOUND
    // when there is no such effect.
    virtual mm_hresult get_object_in_path(const mm_guid& object, uint32_t index,
                                          const mm_guid& iid, void** result) = 0;
};

// The parameter object of one running effect: it stores the record it is
// given and hands it back.
template <class Record>
class mm_ds_fx_parameters : public mm_ds_unknown {
public:
    virtual mm_hresult set_all_parameters(const Record* record) = 0;
    virtual mm_hresult get_all_parameters(Record* record) = 0;
};

using mm_ds_fx_chorus_object = mm_ds_fx_parameters<mm_ds_fx_chorus>;
using mm_ds_fx_compressor_object = mm_ds_fx_parameters<mm_ds_fx_compressor>;
using mm_ds_fx_distortion_object = mm_ds_fx_parameters<mm_ds_fx_distortion>;
using mm_ds_fx_echo_object = mm_ds_fx_parameters<mm_ds_fx_echo>;
using mm_ds_fx_flanger_object = mm_ds_fx_parameters<mm_ds_fx_flanger>;
using mm_ds_fx_gargle_object = mm_ds_fx_parameters<mm_ds_fx_gargle>;
using mm_ds_fx_i3dl2_reverb_object = mm_ds_fx_parameters<mm_ds_fx_i3dl2_reverb>;
using mm_ds_fx_param_eq_object = mm_ds_fx_parameters<mm_ds_fx_param_eq>;
using mm_ds_fx_waves_reverb_object = mm_ds_fx_parameters<mm_ds_fx_waves_reverb>;

// A 3D buffer's settings: positions in the listener's units. Getters give the
// values in force (deferred ones count after the listener's commit).
class mm_ds_buffer_3d : public mm_ds_unknown {
public:
    virtual mm_hresult set_min_distance(float distance, uint32_t apply) = 0;
    virtual mm_hresult set_max_distance(float distance, uint32_t apply) = 0;
    virtual mm_hresult set_position(float x, float y, float z, uint32_t apply) = 0;
    virtual mm_hresult set_velocity(float x, float y, float z, uint32_t apply) = 0;
    virtual mm_hresult get_min_distance(float* distance) = 0;
    virtual mm_hresult get_max_distance(float* distance) = 0;
    virtual mm_hresult get_position(mm_ds_vector* position) = 0;
    virtual mm_hresult get_velocity(mm_ds_vector* velocity) = 0;
};

// The device's 3D listener, reached through a primary buffer made with
// MM_DSBCAPS_CTRL3D. Roll-off and Doppler factors 0..10, distance factor > 0.
class mm_ds_listener_3d : public mm_ds_unknown {
public:
    virtual mm_hresult set_position(float x, float y, float z, uint32_t apply) = 0;
    virtual mm_hresult set_orientation(float front_x, float front_y, float front_z, float top_x,
                                       float top_y, float top_z, uint32_t apply) = 0;
    virtual mm_hresult set_velocity(float x, float y, float z, uint32_t apply) = 0;
    virtual mm_hresult set_rolloff_factor(float factor, uint32_t apply) = 0;
    virtual mm_hresult set_doppler_factor(float factor, uint32_t apply) = 0;
    virtual mm_hresult set_distance_factor(float factor, uint32_t apply) = 0;
    // Applies every deferred setting of the listener and of the device's 3D buffers.
    virtual mm_hresult commit_deferred_settings() = 0;
    virtual mm_hresult get_position(mm_ds_vector* position) = 0;
    virtual mm_hresult get_orientation(mm_ds_vector* front, mm_ds_vector* top) = 0;
    virtual mm_hresult get_velocity(mm_ds_vector* velocity) = 0;
    virtual mm_hresult get_rolloff_factor(float* factor) = 0;
    virtual mm_hresult get_doppler_factor(float* factor) = 0;
    virtual mm_hresult get_distance_factor(float* factor) = 0;
};

struct mm_ds_window_record;
using mm_ds_window = mm_ds_window_record*;

class mm_ds_device : public mm_ds_unknown {
public:
    // outer must be null. Refused before initialize(). A 3D buffer must be
    // mono and cannot have pan control; effect control needs a DirectSound8
    // device.
    virtual mm_hresult create_sound_buffer(const mm_ds_buffer_desc* desc, mm_ds_buffer** buffer,
                                           mm_ds_unknown* outer) = 0;
    // A new buffer over the same audio memory with its own cursor, state,
    // volume, pan and frequency (copied from the original), stopped at 0.
    // Buffers with effect control cannot be duplicated.
    virtual mm_hresult duplicate_sound_buffer(mm_ds_buffer* original,
                                              mm_ds_buffer** duplicate) = 0;
    // device: null or the all-zero GUID for the default device, else a GUID
    // that the enumeration reports. MM_DS_E_NO_DRIVER when the device cannot
    // be opened.
    virtual mm_hresult initialize(const mm_guid* device) = 0;
    // window: a live hidden window; level MM_DSSCL_NORMAL.
    virtual mm_hresult set_cooperative_level(mm_ds_window window, uint32_t level) = 0;
};

// ---- Library, enumeration, window and COM ----

// One call per output device. guid is null for the primary driver entry,
// which comes first; the program's device list then holds ALSA's default PCM
// (a test sets its own list). Return true for more.
using mm_ds_enum_callback = bool (*)(const mm_guid* guid, const char* description,
                                     const char* module, void* context);
// The library's "DirectSoundEnumerateA" entry has this type.
using mm_ds_enumerate_function = mm_hresult (*)(mm_ds_enum_callback callback, void* context);

// "dsound.dll" (any letter case) gives the library; any other name null. The
// library stays loaded.
void* mm_ds_load_library(const char* name);
// "DirectSoundEnumerateA" gives an mm_ds_enumerate_function; other names null.
void* mm_ds_get_proc_address(void* library, const char* name);

// False when the class is registered already.
bool mm_ds_register_window_class(const char* class_name);
// An invisible window of a registered class, or null.
mm_ds_window mm_ds_create_hidden_window(const char* class_name, const char* title);
bool mm_ds_destroy_window(mm_ds_window window);

// Per thread, counted: MM_DS_OK the first time, MM_DS_S_FALSE after.
mm_hresult mm_ds_co_initialize();
void mm_ds_co_uninitialize();
// MM_CLSID_DIRECTSOUND8 answers MM_IID_DIRECTSOUND8 and MM_IID_DIRECTSOUND;
// MM_CLSID_DIRECTSOUND only MM_IID_DIRECTSOUND. The device made is not
// initialised. Refused on a thread without mm_ds_co_initialize.
mm_hresult mm_ds_co_create_instance(const mm_guid& clsid, mm_ds_unknown* outer,
                                    const mm_guid& iid, void** object);
