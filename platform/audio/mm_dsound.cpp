// The DirectSound stand-in's process-wide parts: the call log and failure
// injection, the library and its enumeration, hidden windows, COM creation,
// the device object and the test mode. Buffers are in mm_dsound_buffer.cpp,
// the mixer in mm_dsound_mix.cpp.
#include "platform/audio/mm_dsound_local.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

using namespace mm_ds_local;

namespace {

// Indexed by the numeric value of mm_ds_call, so the strings must stand in the enum's order. The
// static_assert below compares only the counts: two swapped names would still compile and mislabel
// calls.
const char* const call_names[] = {
    "load_library",
    "get_proc_address",
    "enumerate",
    "register_window_class",
    "create_hidden_window",
    "destroy_window",
    "co_initialize",
    "co_uninitialize",
    "co_create_instance",
    "query_interface",
    "device_initialize",
    "device_set_cooperative_level",
    "device_create_sound_buffer",
    "device_duplicate_sound_buffer",
    "buffer_get_current_position",
    "buffer_get_frequency",
    "buffer_get_pan",
    "buffer_get_status",
    "buffer_get_volume",
    "buffer_lock",
    "buffer_play",
    "buffer_set_current_position",
    "buffer_set_frequency",
    "buffer_set_pan",
    "buffer_set_volume",
    "buffer_stop",
    "buffer_unlock",
    "buffer_set_fx",
    "buffer_get_object_in_path",
    "buffer_3d_set_min_distance",
    "buffer_3d_set_max_distance",
    "buffer_3d_set_position",
    "buffer_3d_set_velocity",
    "listener_set_position",
    "listener_set_orientation",
    "listener_set_velocity",
    "listener_set_rolloff_factor",
    "listener_set_doppler_factor",
    "listener_set_distance_factor",
    "listener_commit_deferred_settings",
    "fx_set_all_parameters",
};
static_assert(sizeof call_names / sizeof call_names[0] == size_t(mm_ds_call::count),
              "one name per mm_ds_call");

// The output device the program's enumeration reports besides the primary
// driver entry: ALSA's default PCM.
constexpr mm_guid ALSA_DEVICE_GUID = mm_ds_guid(60);
const char* const ALSA_DEVICE_DESCRIPTION = "ALSA default output";
const char* const PRIMARY_DRIVER_DESCRIPTION = "Primary Sound Driver";

// Ten milliseconds of mix per round of the device thread.
constexpr uint32_t THREAD_PERIOD_FRAMES = MM_DS_MIX_RATE / 100;

// Only its address matters: mm_ds_load_library hands it out as the library handle and
// mm_ds_get_proc_address compares against it.
char dsound_library_token;

// Initialize calls not yet undone on this thread. Being thread-local, a count raised on one thread
// does not let another thread pass the check in mm_ds_co_create_instance.
thread_local int com_depth = 0;

bool is_zero_guid(const mm_guid& guid)
{
    return guid == mm_guid{};
}

// Reached through the pointer from mm_ds_get_proc_address. It copies the device list under the
// lock, then calls back from the copy. An injected failure or a null callback returns before the
// first callback.
mm_hresult ds_enumerate(mm_ds_enum_callback callback, void* context)
{
    // Owns its strings and guid, so test_devices may change once the lock is gone. The pointers
    // given to the callback point into these entries and die when ds_enumerate returns.
    struct entry {
        bool has_guid;
        mm_guid guid;
        std::string description;
        std::string module;
    };
    std::vector<entry> entries;
    {
        std::lock_guard<std::mutex> lock(global().mutex);
        ds_call call(mm_ds_call::enumerate, nullptr);
        if (call.injected())
            return call.end(call.injected_result());
        if (!callback)
            return call.end(MM_DS_E_INVALID_PARAM);
        // The entry without a guid reaches the callback as a null pointer, the same value that
        // initialize takes to mean the default device.
        entries.push_back({false, mm_guid{}, PRIMARY_DRIVER_DESCRIPTION, ""});
        if (global().test_mode) {
            for (const mm_ds_test_device& device : global().test_devices)
                entries.push_back({true, device.guid, device.description, ""});
        } else {
            entries.push_back({true, ALSA_DEVICE_GUID, ALSA_DEVICE_DESCRIPTION, "default"});
        }
        // Logged before the callbacks run, so calls they make appear after this entry. A callback
        // that returns false ends the walk, but the result stays MM_DS_OK.
        call.end(MM_DS_OK);
    }
    // Outside the lock: the callback is the caller's code and may call in.
    for (const entry& e : entries)
        if (!callback(e.has_guid ? &e.guid : nullptr, e.description.c_str(), e.module.c_str(),
                      context))
            break;
    return MM_DS_OK;
}

// The caller holds the global lock. The primary entry has no guid to match here; initialize lets
// null and all-zero guids through before asking.
bool device_listed(const mm_guid& guid)
{
    if (global().test_mode) {
        for (const mm_ds_test_device& device : global().test_devices)
            if (device.guid == guid)
                return true;
        return false;
    }
    return guid == ALSA_DEVICE_GUID;
}

// Text for the call log. It runs before create_sound_buffer has checked its arguments, so it must
// cope with a null desc and a null format. For 16-bit stereo at 44100 Hz with no extra bytes, the
// part after the format tag reads 2/44100/176400/4/16/0.
std::string format_desc(const mm_ds_buffer_desc* desc)
{
    if (!desc)
        return "desc=null";
    char text[160];
    const mm_wave_format* f = desc->format;
    if (f)
        snprintf(text, sizeof text, "flags=0x%x bytes=%u format=%u/%u/%u/%u/%u/%u/%u", desc->flags,
                 desc->buffer_bytes, f->format_tag, f->channels, f->samples_per_second,
                 f->average_bytes_per_second, f->block_align, f->bits_per_sample, f->extra_size);
    else
        snprintf(text, sizeof text, "flags=0x%x bytes=%u format=null", desc->flags,
                 desc->buffer_bytes);
    return text;
}

// A flag outside this set makes create_sound_buffer fail rather than be ignored, so a newly
// supported flag has to be added here too.
constexpr uint32_t KNOWN_BUFFER_FLAGS = MM_DSBCAPS_PRIMARYBUFFER | MM_DSBCAPS_STATIC |
                                        MM_DSBCAPS_CTRL3D | MM_DSBCAPS_CTRLFREQUENCY |
                                        MM_DSBCAPS_CTRLPAN | MM_DSBCAPS_CTRLVOLUME |
                                        MM_DSBCAPS_CTRLFX | MM_DSBCAPS_GLOBALFOCUS |
                                        MM_DSBCAPS_GETCURRENTPOSITION2;

// The PCM formats a secondary buffer can play.
bool format_playable(const mm_wave_format& f)
{
    if (f.format_tag != MM_WAVE_FORMAT_PCM)
        return false;
    if (f.channels < 1 || f.channels > 2)
        return false;
    if (f.bits_per_sample != 8 && f.bits_per_sample != 16)
        return false;
    if (f.samples_per_second < MM_DSBFREQUENCY_MIN || f.samples_per_second > MM_DSBFREQUENCY_MAX)
        return false;
    // The derived fields must agree with the basic ones. Stereo 16-bit gives 2 * 16 / 8 = 4 bytes
    // per frame, and at 44100 Hz the average must then be exactly 176400 bytes per second.
    if (f.block_align != f.channels * f.bits_per_sample / 8)
        return false;
    return f.average_bytes_per_second == f.samples_per_second * f.block_align;
}

} // namespace

// ---- The shared parts ----

global_state& mm_ds_local::global()
{
    // Built on first use, which the language makes thread-safe, so the mutex inside it exists
    // before a caller can lock it.
    static global_state state;
    return state;
}

// Create it with the global lock held, since it reads and edits the failure list. Outside test
// mode it returns at once: nothing is formatted and no failure is injected.
ds_call::ds_call(mm_ds_call call, const void* object, const char* format, ...)
    : call(call), object(object)
{
    global_state& g = global();
    if (!g.test_mode)
        return;
    if (format) {
        char text[256];
        va_list list;
        va_start(list, format);
        vsnprintf(text, sizeof text, format, list);
        va_end(list);
        args = text;
    }
    // The first rule for this call decides alone, and later rules for the same call wait until it
    // is used up. With skip 1 and times 2, the first call passes, the next two fail and the rule
    // is erased.
    for (size_t i = 0; i < g.failures.size(); ++i) {
        failure& f = g.failures[i];
        if (f.call != call)
            continue;
        if (f.skip > 0) {
            --f.skip;
            return;
        }
        has_injected = true;
        injected_value = f.result;
        // The erase invalidates f, so the result is copied out beforehand and the loop is left
        // straight after.
        if (--f.times == 0)
            g.failures.erase(g.failures.begin() + long(i));
        return;
    }
}

// Appends the log entry in test mode and passes the result through, so a method can write "return
// call.end(...)". Needs the global lock. An exit path that skips it leaves no trace in the log.
mm_hresult ds_call::end(mm_hresult result)
{
    global_state& g = global();
    if (g.test_mode)
        g.log.push_back({call, object, args, result});
    return result;
}

const char* mm_ds_call_name(mm_ds_call call)
{
    // A negative value turns into a huge size_t, so this one comparison guards both ends of the
    // table.
    size_t index = size_t(call);
    return index < size_t(mm_ds_call::count) ? call_names[index] : "unknown";
}

// ---- Library and enumeration ----

void* mm_ds_load_library(const char* name)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::load_library, nullptr, "%s", name ? name : "null");
    if (call.injected()) {
        call.end(call.injected_result());
        return nullptr;
    }
    // The library name matches in any letter case, as file names do on Windows, while the function
    // name in mm_ds_get_proc_address must match exactly.
    bool known = name && strcasecmp(name, "dsound.dll") == 0;
    call.end(known ? MM_DS_OK : MM_DS_E_FAIL);
    return known ? &dsound_library_token : nullptr;
}

void* mm_ds_get_proc_address(void* library, const char* name)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::get_proc_address, library, "%s", name ? name : "null");
    if (call.injected()) {
        call.end(call.injected_result());
        return nullptr;
    }
    bool known = library == &dsound_library_token && name &&
                 strcmp(name, "DirectSoundEnumerateA") == 0;
    call.end(known ? MM_DS_OK : MM_DS_E_FAIL);
    // The caller must cast the pointer back to the exact signature of ds_enumerate before calling
    // it.
    return known ? reinterpret_cast<void*>(&ds_enumerate) : nullptr;
}

// ---- Hidden windows ----

struct mm_ds_window_record {
    std::string class_name;
    std::string title;
};

bool mm_ds_register_window_class(const char* class_name)
{
    global_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    ds_call call(mm_ds_call::register_window_class, nullptr, "%s", class_name ? class_name : "null");
    if (call.injected()) {
        call.end(call.injected_result());
        return false;
    }
    // A name can be registered once; a repeat fails until reset_test_state empties the list. Null
    // and empty names fail as well.
    if (!class_name || !class_name[0] ||
        std::find(g.window_classes.begin(), g.window_classes.end(), class_name) !=
            g.window_classes.end()) {
        call.end(MM_DS_E_FAIL);
        return false;
    }
    g.window_classes.push_back(class_name);
    call.end(MM_DS_OK);
    return true;
}

mm_ds_window mm_ds_create_hidden_window(const char* class_name, const char* title)
{
    global_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    ds_call call(mm_ds_call::create_hidden_window, nullptr, "%s \"%s\"",
                 class_name ? class_name : "null", title ? title : "");
    if (call.injected()) {
        call.end(call.injected_result());
        return nullptr;
    }
    // The class has to be registered first; a null title is accepted and stored as an empty
    // string.
    if (!class_name || std::find(g.window_classes.begin(), g.window_classes.end(), class_name) ==
                           g.window_classes.end()) {
        call.end(MM_DS_E_FAIL);
        return nullptr;
    }
    mm_ds_window window = new mm_ds_window_record{class_name, title ? title : ""};
    // The list is what makes a handle valid: mm_ds_destroy_window and set_cooperative_level look
    // the pointer up here without dereferencing it. The caller gives the window back through
    // mm_ds_destroy_window, which also lowers the live count.
    g.windows.push_back(window);
    ++g.live_objects;
    call.end(MM_DS_OK);
    return window;
}

bool mm_ds_destroy_window(mm_ds_window window)
{
    global_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    ds_call call(mm_ds_call::destroy_window, window);
    if (call.injected()) {
        call.end(call.injected_result());
        return false;
    }
    // Looked up before the delete, so a null or already destroyed handle gives false instead of a
    // second delete.
    auto found = std::find(g.windows.begin(), g.windows.end(), window);
    if (found == g.windows.end()) {
        call.end(MM_DS_E_INVALID_PARAM);
        return false;
    }
    g.windows.erase(found);
    delete window;
    --g.live_objects;
    call.end(MM_DS_OK);
    return true;
}

// ---- COM ----

mm_hresult mm_ds_co_initialize()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::co_initialize, nullptr);
    if (call.injected())
        return call.end(call.injected_result());
    // The first call on a thread yields MM_DS_OK and nested ones MM_DS_S_FALSE. Both raise the
    // depth and need their own uninitialize; an injected failure returns earlier and needs none.
    return call.end(com_depth++ == 0 ? MM_DS_OK : MM_DS_S_FALSE);
}

void mm_ds_co_uninitialize()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::co_uninitialize, nullptr);
    // A surplus uninitialize is logged as an invalid call and leaves the depth at zero, so the
    // next initialize still counts as the first.
    if (com_depth > 0) {
        --com_depth;
        call.end(MM_DS_OK);
    } else {
        call.end(MM_DS_E_INVALID_CALL);
    }
}

mm_hresult mm_ds_co_create_instance(const mm_guid& clsid, mm_ds_unknown* outer, const mm_guid& iid,
                                    void** object)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::co_create_instance, nullptr, "%s %s",
                 clsid == MM_CLSID_DIRECTSOUND8  ? "directsound8"
                 : clsid == MM_CLSID_DIRECTSOUND ? "directsound"
                                                 : "unknown",
                 iid == MM_IID_DIRECTSOUND8  ? "directsound8"
                 : iid == MM_IID_DIRECTSOUND ? "directsound"
                                             : "unknown");
    // Cleared ahead of the checks, so the caller sees null after a failure, injected ones
    // included.
    if (object)
        *object = nullptr;
    if (call.injected())
        return call.end(call.injected_result());
    if (!object)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (com_depth == 0)
        return call.end(MM_DS_E_COM_NOT_INITIALIZED);
    if (outer)
        return call.end(MM_DS_E_NO_AGGREGATION);
    if (clsid != MM_CLSID_DIRECTSOUND && clsid != MM_CLSID_DIRECTSOUND8)
        return call.end(MM_DS_E_CLASS_NOT_REGISTERED);
    bool version8 = clsid == MM_CLSID_DIRECTSOUND8;
    // The version 8 class serves both interfaces, the older class only the older one.
    // interface_for applies the same rule, so it cannot return null below; change the two
    // together.
    if (iid != MM_IID_DIRECTSOUND && !(iid == MM_IID_DIRECTSOUND8 && version8))
        return call.end(MM_DS_E_NO_INTERFACE);
    device_impl* device = new (std::nothrow) device_impl(version8);
    if (!device)
        return call.end(MM_DS_E_OUT_OF_MEMORY);
    *object = device->interface_for(iid);
    return call.end(MM_DS_OK);
}

// ---- The device ----

device_impl::device_impl(bool version8) : state(std::make_shared<device_state>())
{
    // The state sits behind a shared pointer that is also handed to the buffers, so it can outlive
    // this object when buffers are released after the device.
    state->version8 = version8;
    ++global().live_objects;
}

device_impl::~device_impl()
{
    --global().live_objects;
}

void* device_impl::interface_for(const mm_guid& iid)
{
    // The cast picks the mm_ds_device part before the pointer becomes void*, because callers cast
    // it straight back to an interface. Both interface ids get the same pointer.
    if (iid == MM_IID_DIRECTSOUND || (iid == MM_IID_DIRECTSOUND8 && state->version8))
        return static_cast<mm_ds_device*>(this);
    return nullptr;
}

mm_hresult device_impl::query_interface(const mm_guid& iid, void** object)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::query_interface, this);
    return answer_query(call, this, iid, object);
}

uint32_t device_impl::add_ref()
{
    return ++refs;
}

uint32_t device_impl::release()
{
    uint32_t left = --refs;
    if (left != 0)
        return left;
    // The join must come before the lock below: the mixing thread takes that mutex each round, so
    // joining while holding it would deadlock. The output is closed only once the thread can no
    // longer write to it.
    if (thread.joinable()) {
        stop_thread = true;
        thread.join();
    }
    output.close();
    {
        std::lock_guard<std::mutex> lock(global().mutex);
        std::vector<device_state*>& devices = global().devices;
        // The global list holds raw pointers, so the state has to leave it before this object
        // drops its share. For a device that was never initialized there is nothing to remove.
        devices.erase(std::remove(devices.begin(), devices.end(), state.get()), devices.end());
        state->active = false;
    }
    delete this;
    return 0;
}

// A null or all-zero guid selects the default device. On failure the device stays uninitialized,
// so the caller may try again.
mm_hresult device_impl::initialize(const mm_guid* device)
{
    std::unique_lock<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::device_initialize, this, "%s",
                 !device || is_zero_guid(*device) ? "default" : "guid");
    if (call.injected())
        return call.end(call.injected_result());
    if (state->initialized)
        return call.end(MM_DS_E_ALREADY_INITIALIZED);
    if (device && !is_zero_guid(*device) && !device_listed(*device))
        return call.end(MM_DS_E_NO_DRIVER);
    if (global().test_mode) {
        // A manual device opens no card and starts no thread; its sound moves only when
        // mm_ds_test_advance_ms runs.
        state->manual = true;
    } else {
        // Opening the card may take a moment; nothing else needs the lock
        // for it, and this device is not mixed until it is active.
        lock.unlock();
        bool opened = output.open();
        lock.lock();
        if (!opened)
            return call.end(MM_DS_E_NO_DRIVER);
    }
    // The lock is held from here to the return, so the new thread's first mix waits until the
    // device is fully set up. stop_thread must be cleared before the thread starts, or its loop
    // could end at once.
    state->initialized = true;
    state->active = true;
    global().devices.push_back(state.get());
    if (!state->manual) {
        stop_thread = false;
        thread = std::thread(&device_impl::run_mixing_thread, this);
    }
    return call.end(MM_DS_OK);
}

// Each round mixes one period under the lock, then converts and writes without it. write blocks at
// the card's pace, and holding the lock there would stall the other calls.
void device_impl::run_mixing_thread()
{
    std::vector<float> accum(THREAD_PERIOD_FRAMES * 2);
    std::vector<int16_t> pcm(THREAD_PERIOD_FRAMES * 2);
    while (!stop_thread.load()) {
        std::fill(accum.begin(), accum.end(), 0.0f);
        {
            std::lock_guard<std::mutex> lock(global().mutex);
            mix_device(*state, accum.data(), THREAD_PERIOD_FRAMES);
        }
        // This count is in samples, two per frame, whereas output.write takes frames. A period of
        // 441 frames would be 882 here and 441 there.
        accum_to_pcm(accum.data(), pcm.data(), pcm.size());
        if (!output.write(pcm.data(), THREAD_PERIOD_FRAMES, stop_thread))
            break; // the card is gone: the buffers stay, silent and still
    }
}

mm_hresult device_impl::set_cooperative_level(mm_ds_window window, uint32_t level)
{
    global_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    ds_call call(mm_ds_call::device_set_cooperative_level, this, "%u", level);
    if (call.injected())
        return call.end(call.injected_result());
    if (!state->initialized)
        return call.end(MM_DS_E_UNINITIALIZED);
    // The window must be one that is still alive, and normal is the only level accepted.
    if (!window || std::find(g.windows.begin(), g.windows.end(), window) == g.windows.end() ||
        level != MM_DSSCL_NORMAL)
        return call.end(MM_DS_E_INVALID_PARAM);
    state->cooperative_level = level;
    return call.end(MM_DS_OK);
}

mm_hresult device_impl::create_sound_buffer(const mm_ds_buffer_desc* desc, mm_ds_buffer** buffer,
                                            mm_ds_unknown* outer)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::device_create_sound_buffer, this, "%s", format_desc(desc).c_str());
    if (buffer)
        *buffer = nullptr;
    if (call.injected())
        return call.end(call.injected_result());
    // The size must match exactly, so callers have to fill it in before the call.
    if (!desc || !buffer || desc->size != sizeof(mm_ds_buffer_desc))
        return call.end(MM_DS_E_INVALID_PARAM);
    if (outer)
        return call.end(MM_DS_E_NO_AGGREGATION);
    if (!state->initialized)
        return call.end(MM_DS_E_UNINITIALIZED);
    uint32_t flags = desc->flags;
    if (flags & ~KNOWN_BUFFER_FLAGS)
        return call.end(MM_DS_E_INVALID_PARAM);

    // A primary buffer takes neither a size nor a format. It gets no audio memory and is not added
    // to state->buffers.
    if (flags & MM_DSBCAPS_PRIMARYBUFFER) {
        if (desc->buffer_bytes != 0 || desc->format ||
            (flags & (MM_DSBCAPS_STATIC | MM_DSBCAPS_CTRLFREQUENCY | MM_DSBCAPS_CTRLFX)))
            return call.end(MM_DS_E_INVALID_PARAM);
        buffer_impl* primary = new (std::nothrow) buffer_impl(state, flags, nullptr, nullptr);
        if (!primary)
            return call.end(MM_DS_E_OUT_OF_MEMORY);
        *buffer = primary;
        return call.end(MM_DS_OK);
    }

    if (!desc->format)
        return call.end(MM_DS_E_INVALID_PARAM);
    const mm_wave_format& format = *desc->format;
    if (!format_playable(format))
        return call.end(MM_DS_E_BAD_FORMAT);
    if (desc->buffer_bytes < MM_DSBSIZE_MIN || desc->buffer_bytes > MM_DSBSIZE_MAX)
        return call.end(MM_DS_E_INVALID_PARAM);
    // A 3D buffer must be mono and cannot have pan control as well.
    if ((flags & MM_DSBCAPS_CTRL3D) && (format.channels != 1 || (flags & MM_DSBCAPS_CTRLPAN)))
        return call.end(MM_DS_E_INVALID_PARAM);
    if ((flags & MM_DSBCAPS_CTRLFX) && !state->version8)
        return call.end(MM_DS_E_INVALID_PARAM);

    std::shared_ptr<std::vector<uint8_t>> audio;
    // An allocation failure becomes a result code instead of an exception crossing the interface.
    // Eight-bit samples are unsigned with their midpoint at 0x80, while 16-bit ones are signed and
    // centred on 0.
    try {
        // Silence, in the format's own sense of it.
        audio = std::make_shared<std::vector<uint8_t>>(desc->buffer_bytes,
                                                       format.bits_per_sample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return call.end(MM_DS_E_OUT_OF_MEMORY);
    }
    buffer_impl* made = new (std::nothrow) buffer_impl(state, flags, &format, audio);
    if (!made)
        return call.end(MM_DS_E_OUT_OF_MEMORY);
    state->buffers.push_back(made);
    *buffer = made;
    return call.end(MM_DS_OK);
}

mm_hresult device_impl::duplicate_sound_buffer(mm_ds_buffer* original, mm_ds_buffer** duplicate)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    ds_call call(mm_ds_call::device_duplicate_sound_buffer, this);
    if (duplicate)
        *duplicate = nullptr;
    if (call.injected())
        return call.end(call.injected_result());
    if (!original || !duplicate)
        return call.end(MM_DS_E_INVALID_PARAM);
    if (!state->initialized)
        return call.end(MM_DS_E_UNINITIALIZED);
    // Every mm_ds_buffer the stand-in hands out is a buffer_impl.
    buffer_impl* source = static_cast<buffer_impl*>(original);
    // The source must belong to this same device. Primary buffers and those created with effects
    // control are refused.
    if (source->device != state || source->primary || (source->flags & MM_DSBCAPS_CTRLFX))
        return call.end(MM_DS_E_INVALID_CALL);
    buffer_impl* made = source->duplicate();
    if (!made)
        return call.end(MM_DS_E_OUT_OF_MEMORY);
    state->buffers.push_back(made);
    *duplicate = made;
    return call.end(MM_DS_OK);
}

// ---- Test mode ----

namespace {

// The caller holds the lock. Windows, devices and the live count are left alone, because they
// describe objects that callers may still hold.
void reset_test_state(bool test_mode)
{
    global_state& g = global();
    g.test_mode = test_mode;
    g.log.clear();
    g.failures.clear();
    g.capture.clear();
    g.manual_ms = 0;
    g.test_devices.clear();
    g.window_classes.clear();
}

} // namespace

void mm_ds_test_begin()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    reset_test_state(true);
}

// Discards the log and the capture too, so read them before calling this.
void mm_ds_test_end()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    reset_test_state(false);
}

bool mm_ds_test_active()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    return global().test_mode;
}

// Replaces the earlier list. Enumeration still reports the primary entry first, and initialize
// then rejects a guid not listed here with MM_DS_E_NO_DRIVER.
void mm_ds_test_set_devices(const std::vector<mm_ds_test_device>& devices)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    assert(global().test_mode && "call mm_ds_test_begin before mm_ds_test_set_devices");
    global().test_devices = devices;
}

// Mixes on the calling thread; the sound is in the capture on return.
void mm_ds_test_advance_ms(uint32_t ms)
{
    global_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    assert(g.test_mode && "call mm_ds_test_begin before mm_ds_test_advance_ms");
    // Frames come from the difference of running totals, so fractions are not lost between calls.
    // At a rate of 44100, ten steps of 1 ms give 441 frames, while rounding each step alone would
    // give 440.
    uint64_t before = g.manual_ms * MM_DS_MIX_RATE / 1000;
    g.manual_ms += ms;
    uint64_t frames = g.manual_ms * MM_DS_MIX_RATE / 1000 - before;
    constexpr uint32_t CHUNK = 1024;
    float accum[CHUNK * 2];
    // Works through a fixed stack buffer: 4410 frames take four chunks of 1024 and one of 314. The
    // buffer is cleared once per chunk, not per device, so the devices add up.
    while (frames > 0) {
        uint32_t n = frames < CHUNK ? uint32_t(frames) : CHUNK;
        std::fill(accum, accum + n * 2, 0.0f);
        // A device with its own thread is skipped, as that thread already mixes it.
        for (device_state* device : g.devices)
            if (device->manual)
                mix_device(*device, accum, n);
        // The resize may move the storage, so the write position is kept as an index and data() is
        // taken afterwards. The capture grows even when there is no device.
        size_t at = g.capture.size();
        g.capture.resize(at + n * 2);
        accum_to_pcm(accum, g.capture.data() + at, n * 2);
        frames -= n;
    }
}

// Returns a copy taken under the lock: interleaved stereo, two values per frame, which later steps
// do not change.
std::vector<int16_t> mm_ds_test_capture()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    return global().capture;
}

void mm_ds_test_clear_capture()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    global().capture.clear();
}

std::vector<mm_ds_log_entry> mm_ds_test_log()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    return global().log;
}

// Pending failure rules and their skip counts stay in force.
void mm_ds_test_clear_log()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    global().log.clear();
}

// The rule lets skip calls of this kind pass, then fails the next times calls. With skip 2 and
// times 1, only the third call gets the result.
void mm_ds_test_fail(mm_ds_call call, mm_hresult result, uint32_t skip, uint32_t times)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    assert(global().test_mode && "call mm_ds_test_begin before mm_ds_test_fail");
    // Zero must not be queued: ds_call decrements before comparing with zero, so the unsigned
    // count would wrap round and the rule would go on failing calls.
    if (times > 0)
        global().failures.push_back({call, result, skip, times});
}

int mm_ds_test_live_objects()
{
    // Read without the lock because the counter is atomic. Starting or ending test mode does not
    // reset it, so compare it with a value taken earlier.
    return global().live_objects.load();
}
