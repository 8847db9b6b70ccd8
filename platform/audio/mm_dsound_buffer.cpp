// Buffers of the DirectSound stand-in: secondary buffers and duplicates over
// shared audio memory, the primary buffer with the 3D listener, the 3D
// buffer interface, and the effect list with its parameter objects.
#include "platform/audio/mm_dsound_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

using namespace mm_ds_local;

namespace {

// ---- Effects ----

template <class Record>
class fx_object : public mm_ds_fx_parameters<Record>, public fx_object_base {
public:
    // Starts with a count of one, the reference that set_fx() places in the buffer's effect list.
    // The name is kept as a bare pointer, so it has to outlive the object; the effect table passes
    // string literals.
    fx_object(const mm_guid& iid, const char* name) : iid(iid), name(name)
    {
        ++global().live_objects;
    }

    mm_hresult query_interface(const mm_guid& asked, void** object) override
    {
        std::lock_guard<std::mutex> lock(global().mutex);
        ds_call call(mm_ds_call::query_interface, this);
        return answer_query(call, this, asked, object);
    }

    uint32_t add_ref() override { return ++refs; }

    // Takes no lock on purpose: set_fx() gets here through release_fx() while it holds the global
    // mutex, and a std::mutex locked twice by one thread would hang. The atomic count alone
    // decides which caller deletes the object.
    uint32_t release() override
    {
        // Work with the local copy from here on, because after the delete the member no longer
        // exists.
        uint32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    mm_hresult set_all_parameters(const Record* given) override
    {
        std::lock_guard<std::mutex> lock(global().mutex);
        ds_call call(mm_ds_call::fx_set_all_parameters, this, "%s", name);
        // An injected result is returned before the arguments are looked at and before anything is
        // stored, the order the buffer methods follow too.
        if (call.injected())
            return call.end(call.injected_result());
        if (!given)
            return call.end(MM_DS_E_INVALID_PARAM);
        record = *given;
        return call.end(MM_DS_OK);
    }

    // Makes no ds_call, unlike the setter, so no injected result can reach it. Before the first
    // set it returns the value-initialised record, with all fields zero.
    mm_hresult get_all_parameters(Record* out) override
    {
        std::lock_guard<std::mutex> lock(global().mutex);
        if (!out)
            return MM_DS_E_INVALID_PARAM;
        *out = record;
        return MM_DS_OK;
    }

    // Lets code that knows only fx_object_base, such as the effect list, count references without
    // naming the Record type.
    mm_ds_unknown* unknown() override { return this; }

    // The cast matters because the object has two bases: a void* must hold the address of the very
    // interface the caller will cast it back to, not that of the whole object or of
    // fx_object_base. No reference is added here; get_object_in_path() does that itself.
    void* interface_for(const mm_guid& asked) override
    {
        return asked == iid ? static_cast<mm_ds_fx_parameters<Record>*>(this) : nullptr;
    }

private:
    // Private, so outside code cannot delete the object or put one on the stack; release() is the
    // way out.
    ~fx_object() override { --global().live_objects; }

    std::atomic<uint32_t> refs{1};
    const mm_guid iid;
    const char* const name;
    Record record{};
};

// One row of the effect table: the class a caller names in set_fx(), the parameter interface its
// object answers to, the name used in call records, and the function that builds the object.
struct effect_kind {
    const mm_guid* effect_class;
    const mm_guid* iid;
    const char* name;
    fx_object_base* (*create)(const mm_guid& iid, const char* name);
};

// Gives every Record type a function of the same signature, so that the table can hold plain
// function pointers. Returns null when memory runs out, which set_fx() turns into
// MM_DS_E_OUT_OF_MEMORY.
template <class Record>
fx_object_base* create_fx(const mm_guid& iid, const char* name)
{
    return new (std::nothrow) fx_object<Record>(iid, name);
}

const effect_kind effect_kinds[] = {
    {&MM_GUID_DSFX_CHORUS, &MM_IID_DSFX_CHORUS, "chorus", create_fx<mm_ds_fx_chorus>},
    {&MM_GUID_DSFX_COMPRESSOR, &MM_IID_DSFX_COMPRESSOR, "compressor",
     create_fx<mm_ds_fx_compressor>},
    {&MM_GUID_DSFX_DISTORTION, &MM_IID_DSFX_DISTORTION, "distortion",
     create_fx<mm_ds_fx_distortion>},
    {&MM_GUID_DSFX_ECHO, &MM_IID_DSFX_ECHO, "echo", create_fx<mm_ds_fx_echo>},
    {&MM_GUID_DSFX_FLANGER, &MM_IID_DSFX_FLANGER, "flanger", create_fx<mm_ds_fx_flanger>},
    {&MM_GUID_DSFX_GARGLE, &MM_IID_DSFX_GARGLE, "gargle", create_fx<mm_ds_fx_gargle>},
    {&MM_GUID_DSFX_I3DL2_REVERB, &MM_IID_DSFX_I3DL2_REVERB, "i3dl2_reverb",
     create_fx<mm_ds_fx_i3dl2_reverb>},
    {&MM_GUID_DSFX_PARAM_EQ, &MM_IID_DSFX_PARAM_EQ, "param_eq", create_fx<mm_ds_fx_param_eq>},
    {&MM_GUID_DSFX_WAVES_REVERB, &MM_IID_DSFX_WAVES_REVERB, "waves_reverb",
     create_fx<mm_ds_fx_waves_reverb>},
};
// Checks the number of rows only. That class, interface, name and record type belong together
// within a row has to be kept right by hand, since a mismatched row would still compile.
static_assert(sizeof effect_kinds / sizeof effect_kinds[0] == 9, "the nine standard effects");

// Null for a class that is not in the table. The pointer returned aims into the static table, so
// it stays valid and nobody frees it.
const effect_kind* find_effect(const mm_guid& effect_class)
{
    for (const effect_kind& kind : effect_kinds)
        if (*kind.effect_class == effect_class)
            return &kind;
    return nullptr;
}

// Needs a word for bad values as well, because set_3d_value() records the call before it checks
// apply.
const char* apply_name(uint32_t apply)
{
    return apply == MM_DS3D_IMMEDIATE  ? "immediate"
           : apply == MM_DS3D_DEFERRED ? "deferred"
                                       : "invalid";
}

// Keeps NaN and infinity out of the stored vectors, where they would carry on into any distance
// worked out from them.
bool finite3(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// One 3D setting of a listener or a buffer: checked, then stored in the
// pending values, and in the values in force unless deferred.
template <class Values, class Setter, class... Args>
mm_hresult set_3d_value(mm_ds_call which, const void* object, Values& in_force, Values& pending,
                        bool valid, uint32_t apply, Setter setter, const char* format,
                        Args... args)
{
    // The caller has already worked out `valid`, but it is acted on only after the call is
    // recorded and an injected result has had its turn.
    std::lock_guard<std::mutex> lock(global().mutex);
    // The apply name is added behind the caller's arguments, so each format string must end in an
    // extra %s. For example "%g %s" with one distance of 2 and apply 0 gives "2 immediate".
    ds_call call(which, object, format, args..., apply_name(apply));
    if (call.injected())
        return call.end(call.injected_result());
    if (!valid || apply > MM_DS3D_DEFERRED)
        return call.end(MM_DS_E_INVALID_PARAM);
    // Pending is written even for an immediate setting; otherwise a later commit would bring back
    // an older value. Say min distance 5 is deferred and then 2 is set at once: both copies hold
    // 2, and the commit leaves it at 2. Other fields still waiting in pending are not put in force
    // by this.
    setter(pending);
    if (apply == MM_DS3D_IMMEDIATE)
        setter(in_force);
    return call.end(MM_DS_OK);
}

// Takes the value by reference so that it is read under the mutex. Passed by value, it would be
// copied before the lock is taken and could be half of another thread's update.
template <class Value>
mm_hresult get_3d_value(Value* out, const Value& value)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    if (!out)
        return MM_DS_E_INVALID_PARAM;
    *out = value;
    return MM_DS_OK;
}

} // namespace

// ---- Buffers ----

buffer_impl::buffer_impl(std::shared_ptr<device_state> device, uint32_t flags,
                         const mm_wave_format* format, std::shared_ptr<std::vector<uint8_t>> audio)
    : device(std::move(device)), primary(flags & MM_DSBCAPS_PRIMARYBUFFER), flags(flags),
      audio(std::move(audio))
{
    // In this body `format` is the pointer parameter, which hides the member, hence this->format.
    // Without a format the members keep their defaults. The constructor does not enter the buffer
    // in device->buffers; that is left to whoever creates it.
    if (format) {
        this->format = *format;
        frequency = format->samples_per_second;
    }
    ++global().live_objects;
}

// Reached from release() once the mutex has been let go. Drops only the list's own references, so
// a parameter object that a caller still holds lives on after the buffer.
buffer_impl::~buffer_impl()
{
    release_fx();
    --global().live_objects;
}

// Does not lock, as set_fx() calls it with the mutex held and the destructor without it.
void buffer_impl::release_fx()
{
    for (fx_entry& entry : effects)
        entry.object->unknown()->release();
    effects.clear();
}

// Whole frames only: 1001 bytes at 4 bytes a frame give 250. A block alignment of 0 gives 0
// without touching the audio, which avoids a division by zero.
uint32_t buffer_impl::frame_count() const
{
    return format.block_align ? uint32_t(audio->size() / format.block_align) : 0;
}

// Decides what this buffer can be asked for: the plain interface on any buffer, buffer8 on
// secondary buffers of a version 8 device, and the 3D buffer or the listener only with
// MM_DSBCAPS_CTRL3D, depending on whether it is a secondary or a primary buffer. Each cast yields
// the address of that exact interface. Adds no reference.
void* buffer_impl::interface_for(const mm_guid& iid)
{
    if (iid == MM_IID_DS_BUFFER)
        return static_cast<mm_ds_buffer*>(this);
    if (iid == MM_IID_DS_BUFFER8 && !primary && device->version8)
        return static_cast<mm_ds_buffer8*>(this);
    if (iid == MM_IID_DS_3D_BUFFER && !primary && (flags & MM_DSBCAPS_CTRL3D))
        return static_cast<mm_ds_buffer_3d*>(&interface_3d);
    if (iid == MM_IID_DS_3D_LISTENER && primary && (flags & MM_DSBCAPS_CTRL3D))
        return static_cast<mm_ds_listener_3d*>(&interface_listener);
    return nullptr;
}

// Shares the audio through the shared_ptr, so a write through a lock on either buffer is heard in
// both, and the memory lasts until the last of them goes. The constructor sets the frequency to
// the format's rate, which is why the current one is copied afterwards. Null when memory runs out.
// The copy is not entered in device->buffers here.
buffer_impl* buffer_impl::duplicate() const
{
    buffer_impl* copy = new (std::nothrow) buffer_impl(device, flags, &format, audio);
    if (!copy)
        return nullptr;
    copy->frequency = frequency;
    copy->volume = volume;
    copy->pan = pan;
    return copy;
}

mm_hresult buffer_impl::query_interface(const mm_guid& iid, void** object)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    // Serves the call record only; whether the interface is granted is settled separately, so a
    // refused request is recorded by name too.
    const char* name = iid == MM_IID_DS_BUFFER       ? "buffer"
                       : iid == MM_IID_DS_BUFFER8    ? "buffer8"
                       : iid == MM_IID_DS_3D_BUFFER  ? "3d_buffer"
                       : iid == MM_IID_DS_3D_LISTENER ? "3d_listener"
                                                      : "unknown";
    ds_call call(mm_ds_call::query_interface, this, "%s", name);
    return answer_query(call, this, iid, object);
}

// Atomic and without a lock, so it can be called while the global mutex is held, as it is during a
// query.
uint32_t buffer_impl::add_ref()
{
    return ++refs;
}

// Unlike add_ref(), this takes the global mutex when the count reaches 0, so the last reference
// must not be given back by code that already holds it.
uint32_t buffer_impl::release()
{
    uint32_t left = --refs;
    if (left != 0)
        return left;
    {
        // The buffer has to leave the device's list, under the mutex, before it is deleted:
        // commit_deferred_settings() follows every pointer in that list. The list itself is still
        // there even if the device object was released, because the buffer holds a shared_ptr to
        // the device state. A buffer that is not in the list is no problem, as the erase then
        // removes nothing.
        std::lock_guard<std::mutex> lock(global().mutex);
        std::vector<buffer_impl*>& list = device->buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Outside the block above, so the mutex is free again while the destructor runs.
    delete this;
    return 0;
}

// The position is 32.32 fixed point: the upper half is the frame, the lower half the fraction
// between two frames. The cursor drops the fraction and counts bytes, so frame 100 of a 16-bit
// stereo buffer (4 bytes a frame) reads as 400.
mm_hresult buffer_impl::get_current_position(uint32_t* play_cursor, uint32_t* write_cursor)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_get_current_position, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    // The mix reads at the play cursor, so data is safe to write right behind it.
    uint32_t cursor = uint32_t(position >> 32) * format.block_align;
    if (play_cursor)
        *play_cursor = cursor;
    if (write_cursor)
        *write_cursor = cursor;
    return call.end(MM_DS_OK);
}

// Gives the rate in force, a real number of hertz even after MM_DSBFREQUENCY_ORIGINAL was set,
// since set_frequency() stores the format's rate in its place.
mm_hresult buffer_impl::get_frequency(uint32_t* out)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_get_frequency, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (!out)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (!(flags & MM_DSBCAPS_CTRLFREQUENCY))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    *out = frequency;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::get_pan(int32_t* out)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_get_pan, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (!out)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (!(flags & MM_DSBCAPS_CTRLPAN))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    *out = pan;
    return call.end(MM_DS_OK);
}

// Looping is reported only while the buffer plays: 5 when looping, 1 when playing once, 0 when
// stopped. stop() leaves the looping member as it was, so that member alone says nothing about the
// state.
mm_hresult buffer_impl::get_status(uint32_t* status)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_get_status, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (!status)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    *status = playing ? MM_DSBSTATUS_PLAYING | (looping ? MM_DSBSTATUS_LOOPING : 0) : 0;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::get_volume(int32_t* out)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_get_volume, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (!out)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (!(flags & MM_DSBCAPS_CTRLVOLUME))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    *out = volume;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                             void** region2, uint32_t* bytes2)
{
    std::lock_guard<std::mutex> guard(global().mutex);
    ds_call call(mm_ds_call::buffer_lock, this, "%u %u", offset, bytes);
    // Outputs are cleared before any check so that each failing path leaves them null and zero.
    if (region1)
        *region1 = nullptr;
    if (bytes1)
        *bytes1 = 0;
    // A second region counts as asked for only when both its pointers are given; with just one of
    // them, that one is left untouched.
    bool second_asked = region2 && bytes2;
    if (second_asked) {
        *region2 = nullptr;
        *bytes2 = 0;
    }
    if (call.injected())
        return call.end(call.injected_result());
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    uint32_t size = uint32_t(audio->size());
    // With bytes at most size and offset below size, the sums below cannot wrap around and the
    // second region never runs into the first.
    if (!region1 || !bytes1 || bytes == 0 || bytes > size || offset >= size)
        return call.end(MM_DS_E_INVALID_PARAM);
    // Example: 500 bytes from offset 800 of a 1000-byte buffer give 200 bytes at 800 and 300 bytes
    // at the start. Without a second region the caller gets the 200 bytes only, and the record
    // says the same, so unlock() will accept no more than that.
    lock_record record{};
    record.region1 = audio->data() + offset;
    record.bytes1 = std::min(bytes, size - offset);
    if (second_asked && record.bytes1 < bytes) {
        record.region2 = audio->data();
        record.bytes2 = bytes - record.bytes1;
    }
    // The record holds raw pointers into the audio vector, as does the caller from now on, so the
    // vector must not be resized while a lock is open.
    locks.push_back(record);
    *region1 = record.region1;
    *bytes1 = record.bytes1;
    if (second_asked) {
        *region2 = record.region2;
        *bytes2 = record.bytes2;
    }
    return call.end(MM_DS_OK);
}

// Finds the lock by its first pointer, then checks the rest. Smaller sizes than were locked are
// accepted, and the second pointer is compared only when bytes2 is not 0. A refused unlock keeps
// its record, so the caller can try again with the right values.
mm_hresult buffer_impl::unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2)
{
    std::lock_guard<std::mutex> guard(global().mutex);
    ds_call call(mm_ds_call::buffer_unlock, this, "%u %u", bytes1, bytes2);
    if (call.injected())
        return call.end(call.injected_result());
    for (size_t i = 0; i < locks.size(); ++i) {
        const lock_record& record = locks[i];
        // A null first region matches nothing, so the call ends in MM_DS_E_INVALID_PARAM below.
        if (!region1 || region1 != record.region1)
            continue;
        if (bytes1 > record.bytes1 || bytes2 > record.bytes2 ||
            (bytes2 > 0 && region2 != record.region2))
            return call.end(MM_DS_E_INVALID_PARAM);
        locks.erase(locks.begin() + long(i));
        return call.end(MM_DS_OK);
    }
    return call.end(MM_DS_E_INVALID_PARAM);
}

mm_hresult buffer_impl::play(uint32_t play_flags)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_play, this, "%s",
                 play_flags == MM_DSBPLAY_LOOPING ? "looping"
                 : play_flags == 0                ? "once"
                                                  : "invalid");
    if (call.injected())
        return call.end(call.injected_result());
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    if (play_flags & ~MM_DSBPLAY_LOOPING)
        return call.end(MM_DS_E_INVALID_PARAM);
    // The position is left alone, so a stopped buffer resumes where it was. On a buffer that is
    // already playing, the call only changes whether it loops.
    playing = true;
    looping = play_flags & MM_DSBPLAY_LOOPING;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::set_current_position(uint32_t new_position)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_set_current_position, this, "%u", new_position);
    if (call.injected())
        return call.end(call.injected_result());
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    if (new_position >= audio->size())
        return call.end(MM_DS_E_INVALID_PARAM);
    // The integer division rounds down to a frame and the shift clears the fraction: byte 10 at 4
    // bytes a frame becomes frame 2, which reads back as byte 8.
    position = uint64_t(new_position / format.block_align) << 32;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::set_frequency(uint32_t new_frequency)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_set_frequency, this, "%u", new_frequency);
    if (call.injected())
        return call.end(call.injected_result());
    if (!(flags & MM_DSBCAPS_CTRLFREQUENCY))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    // Has to come before the range check, because MM_DSBFREQUENCY_ORIGINAL is 0 and would be
    // refused as too low.
    if (new_frequency == MM_DSBFREQUENCY_ORIGINAL)
        new_frequency = format.samples_per_second;
    if (new_frequency < MM_DSBFREQUENCY_MIN || new_frequency > MM_DSBFREQUENCY_MAX)
        return call.end(MM_DS_E_INVALID_PARAM);
    frequency = new_frequency;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::set_pan(int32_t new_pan)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_set_pan, this, "%d", new_pan);
    if (call.injected())
        return call.end(call.injected_result());
    if (!(flags & MM_DSBCAPS_CTRLPAN))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    // Both ends are allowed; the value is stored in hundredths of a decibel as given and turned
    // into gains elsewhere.
    if (new_pan < MM_DSBPAN_LEFT || new_pan > MM_DSBPAN_RIGHT)
        return call.end(MM_DS_E_INVALID_PARAM);
    pan = new_pan;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::set_volume(int32_t new_volume)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_set_volume, this, "%d", new_volume);
    if (call.injected())
        return call.end(call.injected_result());
    if (!(flags & MM_DSBCAPS_CTRLVOLUME))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    if (new_volume < MM_DSBVOLUME_MIN || new_volume > MM_DSBVOLUME_MAX)
        return call.end(MM_DS_E_INVALID_PARAM);
    volume = new_volume;
    return call.end(MM_DS_OK);
}

mm_hresult buffer_impl::stop()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::buffer_stop, this);
    if (call.injected())
        return call.end(call.injected_result());
    if (primary)
        return call.end(MM_DS_E_INVALID_CALL);
    // Only the playing flag changes. The position stays, so play() continues from here; a caller
    // that wants the start sets the position to 0 itself. Stopping a stopped buffer succeeds.
    playing = false;
    return call.end(MM_DS_OK);
}

// Works in stages: check everything, build all the new objects, and only then replace the old
// list. Any failure therefore leaves the buffer with the effects it had.
mm_hresult buffer_impl::set_fx(uint32_t count, const mm_ds_effect_desc* descs, uint32_t* results)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    std::string names;
    // Collects names for the call record, at most 16 of them so that a huge count cannot make the
    // text endless. It runs before the checks, so it has to cope with null descs itself.
    for (uint32_t i = 0; descs && i < count && i < 16; ++i) {
        const effect_kind* kind = find_effect(descs[i].effect_class);
        names += std::string(i ? "," : "") + (kind ? kind->name : "unknown");
    }
    ds_call call(mm_ds_call::buffer_set_fx, this, "%u %s", count, names.c_str());
    if (call.injected())
        return call.end(call.injected_result());
    if (!(flags & MM_DSBCAPS_CTRLFX))
        return call.end(MM_DS_E_CONTROL_UNAVAILABLE);
    if (playing)
        return call.end(MM_DS_E_INVALID_CALL);
    if (count > 0 && !descs)
        return call.end(MM_DS_E_INVALID_PARAM);
    // A failure here returns before results is written; the codes are filled in only once every
    // description has passed.
    for (uint32_t i = 0; i < count; ++i)
        if (descs[i].size != sizeof(mm_ds_effect_desc) || descs[i].flags != 0)
            return call.end(MM_DS_E_INVALID_PARAM);

    // Goes through the whole list even after an unknown class, so that results tells the caller
    // about each effect and not just the first bad one.
    bool all_known = true;
    for (uint32_t i = 0; i < count; ++i) {
        bool known = find_effect(descs[i].effect_class) != nullptr;
        all_known = all_known && known;
        if (results)
            results[i] = known ? MM_DSFXR_PRESENT : MM_DSFXR_UNKNOWN;
    }
    if (!all_known)
        return call.end(MM_DS_E_FX_UNAVAILABLE);

    // Holds the new objects apart from the live list until all of them exist. If the third of
    // three cannot be made, the first two are released and the old effects remain.
    std::vector<fx_entry> made;
    for (uint32_t i = 0; i < count; ++i) {
        const effect_kind* kind = find_effect(descs[i].effect_class);
        fx_object_base* object = kind->create(*kind->iid, kind->name);
        if (!object) {
            for (fx_entry& entry : made)
                entry.object->unknown()->release();
            return call.end(MM_DS_E_OUT_OF_MEMORY);
        }
        made.push_back({descs[i].effect_class, object});
    }
    // From here nothing can fail. Parameter objects of the old list that a caller still holds stay
    // valid, but they no longer belong to this buffer. With count 0 the new list is empty, which
    // removes all effects.
    release_fx();
    effects = std::move(made);
    return call.end(MM_DS_OK);
}

// The index counts only effects of the class asked for, not places in the list. In echo, chorus,
// echo, the echo with index 1 is the third entry.
mm_hresult buffer_impl::get_object_in_path(const mm_guid& object, uint32_t index,
                                           const mm_guid& iid, void** result)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    const effect_kind* kind = find_effect(object);
    ds_call call(mm_ds_call::buffer_get_object_in_path, this, "%s %u",
                 kind ? kind->name : "unknown", index);
    if (result)
        *result = nullptr;
    if (call.injected())
        return call.end(call.injected_result());
    if (!result)
        return call.end(MM_DS_E_INVALID_PARAM);
    uint32_t seen = 0;
    for (fx_entry& entry : effects) {
        // The order of the two tests matters: `seen` goes up only when the class matches, because
        // || skips its right side for other classes.
        if (entry.effect_class != object || seen++ != index)
            continue;
        // The effect was found but does not have this interface, which is a different result from
        // finding no such effect.
        void* answer = entry.object->interface_for(iid);
        if (!answer)
            return call.end(MM_DS_E_NO_INTERFACE);
        // This reference belongs to the caller, next to the one the list holds, so the object
        // outlasts a later set_fx() or the buffer itself.
        entry.object->unknown()->add_ref();
        *result = answer;
        return call.end(MM_DS_OK);
    }
    return call.end(MM_DS_E_OBJECT_NOT_FOUND);
}

// ---- The 3D buffer interface ----

mm_hresult buffer_3d_impl::query_interface(const mm_guid& iid, void** object)
{
    // The 3D interface is a member of its buffer and has no count of its own, so identity and
    // references all go to the owner. A query here can also lead back to the plain buffer
    // interface.
    return owner->query_interface(iid, object);
}

uint32_t buffer_3d_impl::add_ref()
{
    return owner->add_ref();
}

uint32_t buffer_3d_impl::release()
{
    // May delete the owner and this object with it, so nothing may use a member after the call.
    return owner->release();
}

// Zero is refused along with negative values: with a min of 0 the distance gain min / (min +
// rolloff x (d - min)) would be 0, or 0/0 when d is 0 as well.
mm_hresult buffer_3d_impl::set_min_distance(float distance, uint32_t apply)
{
    return set_3d_value(
        mm_ds_call::buffer_3d_set_min_distance, this, owner->values_3d, owner->pending_3d,
        std::isfinite(distance) && distance > 0, apply,
        [&](buffer_3d_values& v) { v.min_distance = distance; }, "%g %s", double(distance));
}

mm_hresult buffer_3d_impl::set_max_distance(float distance, uint32_t apply)
{
    return set_3d_value(
        mm_ds_call::buffer_3d_set_max_distance, this, owner->values_3d, owner->pending_3d,
        std::isfinite(distance) && distance > 0, apply,
        [&](buffer_3d_values& v) { v.max_distance = distance; }, "%g %s", double(distance));
}

mm_hresult buffer_3d_impl::set_position(float x, float y, float z, uint32_t apply)
{
    return set_3d_value(
        mm_ds_call::buffer_3d_set_position, this, owner->values_3d, owner->pending_3d,
        finite3(x, y, z), apply, [&](buffer_3d_values& v) { v.position = {x, y, z}; },
        "%g %g %g %s", double(x), double(y), double(z));
}

mm_hresult buffer_3d_impl::set_velocity(float x, float y, float z, uint32_t apply)
{
    return set_3d_value(
        mm_ds_call::buffer_3d_set_velocity, this, owner->values_3d, owner->pending_3d,
        finite3(x, y, z), apply, [&](buffer_3d_values& v) { v.velocity = {x, y, z}; },
        "%g %g %g %s", double(x), double(y), double(z));
}

mm_hresult buffer_3d_impl::get_min_distance(float* distance)
{
    return get_3d_value(distance, owner->values_3d.min_distance);
}

// Reads the values in force, so a deferred setting does not show here until the listener commits.
mm_hresult buffer_3d_impl::get_max_distance(float* distance)
{
    return get_3d_value(distance, owner->values_3d.max_distance);
}

mm_hresult buffer_3d_impl::get_position(mm_ds_vector* position)
{
    return get_3d_value(position, owner->values_3d.position);
}

mm_hresult buffer_3d_impl::get_velocity(mm_ds_vector* velocity)
{
    return get_3d_value(velocity, owner->values_3d.velocity);
}

// ---- The listener ----

mm_hresult listener_impl::query_interface(const mm_guid& iid, void** object)
{
    return owner->query_interface(iid, object);
}

uint32_t listener_impl::add_ref()
{
    // As with the 3D buffer, the count is that of the primary buffer, so holding just the listener
    // keeps that buffer alive.
    return owner->add_ref();
}

uint32_t listener_impl::release()
{
    return owner->release();
}

mm_hresult listener_impl::set_position(float x, float y, float z, uint32_t apply)
{
    // Listener settings live in the device state and not in the primary buffer, so they outlast
    // this buffer and are shared by every primary buffer of the same device.
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_position, this, d.listener, d.listener_pending, finite3(x, y, z),
        apply, [&](listener_values& v) { v.position = {x, y, z}; }, "%g %g %g %s", double(x),
        double(y), double(z));
}

mm_hresult listener_impl::set_orientation(float front_x, float front_y, float front_z,
                                          float top_x, float top_y, float top_z, uint32_t apply)
{
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_orientation, this, d.listener, d.listener_pending,
        finite3(front_x, front_y, front_z) && finite3(top_x, top_y, top_z), apply,
        [&](listener_values& v) {
            // One setter writes both vectors, so front and top always change together. They are
            // stored as given, without being normalised.
            v.front = {front_x, front_y, front_z};
            v.top = {top_x, top_y, top_z};
        },
        "%g %g %g %g %g %g %s", double(front_x), double(front_y), double(front_z), double(top_x),
        double(top_y), double(top_z));
}

mm_hresult listener_impl::set_velocity(float x, float y, float z, uint32_t apply)
{
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_velocity, this, d.listener, d.listener_pending, finite3(x, y, z),
        apply, [&](listener_values& v) { v.velocity = {x, y, z}; }, "%g %g %g %s", double(x),
        double(y), double(z));
}

// The two comparisons are enough without isfinite: NaN fails both of them and infinity fails the
// upper one.
mm_hresult listener_impl::set_rolloff_factor(float factor, uint32_t apply)
{
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_rolloff_factor, this, d.listener, d.listener_pending,
        factor >= 0 && factor <= 10, apply, [&](listener_values& v) { v.rolloff_factor = factor; },
        "%g %s", double(factor));
}

mm_hresult listener_impl::set_doppler_factor(float factor, uint32_t apply)
{
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_doppler_factor, this, d.listener, d.listener_pending,
        factor >= 0 && factor <= 10, apply, [&](listener_values& v) { v.doppler_factor = factor; },
        "%g %s", double(factor));
}

// There is no upper limit here, so infinity needs the explicit isfinite test.
mm_hresult listener_impl::set_distance_factor(float factor, uint32_t apply)
{
    device_state& d = *owner->device;
    return set_3d_value(
        mm_ds_call::listener_set_distance_factor, this, d.listener, d.listener_pending,
        std::isfinite(factor) && factor > 0, apply,
        [&](listener_values& v) { v.distance_factor = factor; }, "%g %s", double(factor));
}

mm_hresult listener_impl::commit_deferred_settings()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::listener_commit_deferred_settings, this);
    if (call.injected())
        return call.end(call.injected_result());
    device_state& d = *owner->device;
    // Copying the whole pending set is right only because immediate settings were written there
    // too. All copies happen under one lock, so no other holder of the mutex sees the listener
    // moved and the buffers not yet.
    d.listener = d.listener_pending;
    for (buffer_impl* buffer : d.buffers)
        buffer->values_3d = buffer->pending_3d;
    return call.end(MM_DS_OK);
}

mm_hresult listener_impl::get_position(mm_ds_vector* position)
{
    return get_3d_value(position, owner->device->listener.position);
}

// Does not go through get_3d_value() because it has two outputs: both are checked before either is
// written, and both are read under one lock, so they belong to the same orientation.
mm_hresult listener_impl::get_orientation(mm_ds_vector* front, mm_ds_vector* top)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    if (!front || !top)
        return MM_DS_E_INVALID_PARAM;
    *front = owner->device->listener.front;
    *top = owner->device->listener.top;
    return MM_DS_OK;
}

mm_hresult listener_impl::get_velocity(mm_ds_vector* velocity)
{
    return get_3d_value(velocity, owner->device->listener.velocity);
}

mm_hresult listener_impl::get_rolloff_factor(float* factor)
{
    return get_3d_value(factor, owner->device->listener.rolloff_factor);
}

mm_hresult listener_impl::get_doppler_factor(float* factor)
{
    return get_3d_value(factor, owner->device->listener.doppler_factor);
}

mm_hresult listener_impl::get_distance_factor(float* factor)
{
    return get_3d_value(factor, owner->device->listener.distance_factor);
}
