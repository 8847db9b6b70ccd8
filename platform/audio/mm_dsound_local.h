// Inside the DirectSound stand-in (mm_dsound.h): the one mutex, the call log
// and failure injection, the device state shared by a device and its
// buffers, and the object classes. Only platform/mm_dsound*.cpp include it.
//
// Locking: every public operation takes global().mutex once and never calls
// another public operation while holding it. Reference counts are atomic;
// the object that drops to zero unregisters itself under the mutex and is
// deleted outside it. A device's mixing thread is joined before its state is
// deactivated.
#pragma once

#include "platform/audio/mm_alsa_output.h"
#include "platform/audio/mm_dsound.h"
#include "platform/audio/mm_dsound_test_mode.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mm_ds_local {

class buffer_impl;

struct failure {
    mm_ds_call call;
    mm_hresult result;
    uint32_t skip;
    uint32_t times;
};

struct listener_values {
    mm_ds_vector position{0, 0, 0};
    mm_ds_vector velocity{0, 0, 0};
    mm_ds_vector front{0, 0, 1};
    mm_ds_vector top{0, 1, 0};
    float rolloff_factor = 1;
    float doppler_factor = 1;
    float distance_factor = 1;
};

struct buffer_3d_values {
    mm_ds_vector position{0, 0, 0};
    mm_ds_vector velocity{0, 0, 0};
    float min_distance = 1;
    float max_distance = 1e9f;
};

// What a device and its buffers share; outlives the device object while a
// buffer still holds it.
struct device_state {
    bool version8 = false;
    bool initialized = false;
    bool manual = false;      // runs on the test clock
    bool active = false;      // initialised and its device object alive: it is mixed
    uint32_t cooperative_level = 0;
    listener_values listener; // in force
    listener_values listener_pending;
    std::vector<buffer_impl*> buffers; // live secondary buffers, oldest first
};

struct global_state {
    std::mutex mutex;
    bool test_mode = false;
    std::vector<mm_ds_log_entry> log;
    std::vector<failure> failures;
    std::vector<int16_t> capture;
    uint64_t manual_ms = 0;
    std::vector<mm_ds_test_device> test_devices;
    std::vector<std::string> window_classes;
    std::vector<mm_ds_window> windows;
    std::vector<device_state*> devices; // active ones, oldest first
    std::atomic<int> live_objects{0};
};

global_state& global();

// One logged call, made with the mutex held: it takes an injected failure at
// construction and writes the log entry in end().
class ds_call {
public:
    ds_call(mm_ds_call call, const void* object, const char* format = nullptr, ...)
        __attribute__((format(printf, 4, 5)));
    bool injected() const { return has_injected; }
    mm_hresult injected_result() const { return injected_value; }
    mm_hresult end(mm_hresult result);

private:
    mm_ds_call call;
    const void* object;
    std::string args;
    bool has_injected = false;
    mm_hresult injected_value = MM_DS_OK;
};

// The common answer of every object's query_interface, inside its logged
// call: the injected result, a null out pointer, the interface the object
// gives for iid (counted once more) or no interface.
template <typename Object>
mm_hresult answer_query(ds_call& call, Object* self, const mm_guid& iid, void** object)
{
    if (object)
        *object = nullptr;
    if (call.injected())
        return call.end(call.injected_result());
    if (!object)
        return call.end(MM_DS_E_INVALID_PARAM);
    void* answer = self->interface_for(iid);
    if (!answer)
        return call.end(MM_DS_E_NO_INTERFACE);
    self->add_ref();
    *object = answer;
    return call.end(MM_DS_OK);
}

// The device's mix: adds every playing buffer of an active device into
// accum (frames x 2 floats at MM_DS_MIX_RATE) and moves their cursors.
void mix_device(device_state& device, float* accum, uint32_t frames);
void accum_to_pcm(const float* accum, int16_t* out, size_t samples);
// Gain of an attenuation in hundredths of a decibel: 1 at 0, 0 at -10000 or below.
float attenuation_gain(int32_t hundredths_db);

class device_impl : public mm_ds_device {
public:
    explicit device_impl(bool version8);

    mm_hresult query_interface(const mm_guid& iid, void** object) override;
    uint32_t add_ref() override;
    uint32_t release() override;
    mm_hresult create_sound_buffer(const mm_ds_buffer_desc* desc, mm_ds_buffer** buffer,
                                   mm_ds_unknown* outer) override;
    mm_hresult duplicate_sound_buffer(mm_ds_buffer* original, mm_ds_buffer** duplicate) override;
    mm_hresult initialize(const mm_guid* device) override;
    mm_hresult set_cooperative_level(mm_ds_window window, uint32_t level) override;

    // Without the mutex and without logging.
    void* interface_for(const mm_guid& iid);

private:
    ~device_impl() override;
    void run_mixing_thread();

    std::atomic<uint32_t> refs{1};
    std::shared_ptr<device_state> state;
    mm_alsa_output output;
    std::thread thread;
    std::atomic<bool> stop_thread{false};
};

// The parameter object of one effect in a buffer's list.
class fx_object_base {
public:
    virtual ~fx_object_base() = default;
    virtual mm_ds_unknown* unknown() = 0;
    // The parameter interface when iid is this effect's, else null.
    virtual void* interface_for(const mm_guid& iid) = 0;
};

class buffer_3d_impl : public mm_ds_buffer_3d {
public:
    explicit buffer_3d_impl(buffer_impl* owner) : owner(owner) {}

    mm_hresult query_interface(const mm_guid& iid, void** object) override;
    uint32_t add_ref() override;
    uint32_t release() override;
    mm_hresult set_min_distance(float distance, uint32_t apply) override;
    mm_hresult set_max_distance(float distance, uint32_t apply) override;
    mm_hresult set_position(float x, float y, float z, uint32_t apply) override;
    mm_hresult set_velocity(float x, float y, float z, uint32_t apply) override;
    mm_hresult get_min_distance(float* distance) override;
    mm_hresult get_max_distance(float* distance) override;
    mm_hresult get_position(mm_ds_vector* position) override;
    mm_hresult get_velocity(mm_ds_vector* velocity) override;

private:
    buffer_impl* owner;
};

class listener_impl : public mm_ds_listener_3d {
public:
    explicit listener_impl(buffer_impl* owner) : owner(owner) {}

    mm_hresult query_interface(const mm_guid& iid, void** object) override;
    uint32_t add_ref() override;
    uint32_t release() override;
    mm_hresult set_position(float x, float y, float z, uint32_t apply) override;
    mm_hresult set_orientation(float front_x, float front_y, float front_z, float top_x,
                               float top_y, float top_z, uint32_t apply) override;
    mm_hresult set_velocity(float x, float y, float z, uint32_t apply) override;
    mm_hresult set_rolloff_factor(float factor, uint32_t apply) override;
    mm_hresult set_doppler_factor(float factor, uint32_t apply) override;
    mm_hresult set_distance_factor(float factor, uint32_t apply) override;
    mm_hresult commit_deferred_settings() override;
    mm_hresult get_position(mm_ds_vector* position) override;
    mm_hresult get_orientation(mm_ds_vector* front, mm_ds_vector* top) override;
    mm_hresult get_velocity(mm_ds_vector* velocity) override;
    mm_hresult get_rolloff_factor(float* factor) override;
    mm_hresult get_doppler_factor(float* factor) override;
    mm_hresult get_distance_factor(float* factor) override;

private:
    buffer_impl* owner;
};

class buffer_impl : public mm_ds_buffer8 {
public:
    // A primary buffer (no audio) or a secondary buffer over `audio`.
    buffer_impl(std::shared_ptr<device_state> device, uint32_t flags, const mm_wave_format* format,
                std::shared_ptr<std::vector<uint8_t>> audio);

    mm_hresult query_interface(const mm_guid& iid, void** object) override;
    uint32_t add_ref() override;
    uint32_t release() override;
    mm_hresult get_current_position(uint32_t* play_cursor, uint32_t* write_cursor) override;
    mm_hresult get_frequency(uint32_t* frequency) override;
    mm_hresult get_pan(int32_t* pan) override;
    mm_hresult get_status(uint32_t* status) override;
    mm_hresult get_volume(int32_t* volume) override;
    mm_hresult lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                    void** region2, uint32_t* bytes2) override;
    mm_hresult play(uint32_t flags) override;
    mm_hresult set_current_position(uint32_t position) override;
    mm_hresult set_frequency(uint32_t frequency) override;
    mm_hresult set_pan(int32_t pan) override;
    mm_hresult set_volume(int32_t volume) override;
    mm_hresult stop() override;
    mm_hresult unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override;
    mm_hresult set_fx(uint32_t count, const mm_ds_effect_desc* effects,
                      uint32_t* results) override;
    mm_hresult get_object_in_path(const mm_guid& object, uint32_t index, const mm_guid& iid,
                                  void** result) override;

    // Without the mutex and without logging: the interface asked for, with
    // no reference added, or null.
    void* interface_for(const mm_guid& iid);
    // A stopped copy over the same audio, with one reference (mutex held).
    buffer_impl* duplicate() const;
    // Adds `frames` output frames to accum and moves the cursor (mutex held).
    void mix_into(float* accum, uint32_t frames, const listener_values& listener);

    std::shared_ptr<device_state> device;
    const bool primary;
    const uint32_t flags;
    buffer_3d_values values_3d; // in force
    buffer_3d_values pending_3d;

private:
    friend class buffer_3d_impl;
    friend class listener_impl;

    struct lock_record {
        uint8_t* region1;
        uint32_t bytes1;
        uint8_t* region2;
        uint32_t bytes2;
    };
    struct fx_entry {
        mm_guid effect_class;
        fx_object_base* object;
    };

    ~buffer_impl() override;
    uint32_t frame_count() const;
    void release_fx();

    std::atomic<uint32_t> refs{1};
    mm_wave_format format{};
    std::shared_ptr<std::vector<uint8_t>> audio;
    uint64_t position = 0; // frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    uint32_t frequency = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    std::vector<lock_record> locks;
    std::vector<fx_entry> effects;
    buffer_3d_impl interface_3d{this};
    listener_impl interface_listener{this};
};

} // namespace mm_ds_local
