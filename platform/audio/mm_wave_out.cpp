/*
 * Keeps a process-wide list of open devices, each with a queue of header pointers, and drains a
 * queue either from the device's own thread or, in test mode, from mm_wave_out_test_advance. One
 * mutex guards the list, the queues and the test state. Calls that take a handle look for an
 * injected failure first, then check the handle against the list, then the header. Whichever side
 * drains copies the samples before it marks the header done, and a reset marks headers done
 * without playing them.
 */
#include "platform/audio/mm_wave_out.h"

#include "platform/audio/mm_alsa_output.h"
#include "platform/audio/mm_wave_out_test_mode.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

struct queued_block {
    mm_wave_header* header;
    uint64_t serial; // tells a block apart from the same header written again
};

} // namespace

struct mm_wave_out_device {
    bool manual = false;
    // The front block stays here while the thread is writing it out, so a block being played still
    // counts as queued.
    std::deque<queued_block> queue;
    uint64_t next_serial = 0;
    mm_alsa_output output;
    std::thread thread;
    // Atomic because the thread hands it to output.write while it does not hold the mutex.
    std::atomic<bool> stop{false};
    std::condition_variable wake;
};

namespace {

// An injected failure: let skip calls through, then return code for the next times calls.
struct failure {
    mm_wave_out_call call;
    mm_wave_result code;
    uint32_t skip;
    uint32_t times;
};

struct wave_out_state {
    std::mutex mutex;
    bool test_mode = false;
    std::vector<mm_wave_out_device*> devices; // open ones
    std::vector<int16_t> capture;
    std::vector<failure> failures;
};

// A function-local static, so it is built on first use, and C++ guarantees that concurrent first
// calls build it once.
wave_out_state& global()
{
    static wave_out_state state;
    return state;
}

// With the mutex held.
bool take_failure(mm_wave_out_call call, mm_wave_result* code)
{
    wave_out_state& g = global();
    if (!g.test_mode)
        return false;
    // The oldest entry for this call decides. With skip 1 and times 2, the first call passes, the
    // second and third fail, and the entry is then erased.
    for (size_t i = 0; i < g.failures.size(); ++i) {
        failure& f = g.failures[i];
        if (f.call != call)
            continue;
        // The search ends here, so a later entry for the same call does not start counting until
        // this one is used up.
        if (f.skip > 0) {
            --f.skip;
            return false;
        }
        *code = f.code;
        if (--f.times == 0)
            g.failures.erase(g.failures.begin() + long(i));
        return true;
    }
    return false;
}

// With the mutex held. Compares the pointer without dereferencing it, so a handle already closed
// can be passed in and is reported as not open.
bool is_open(mm_wave_out_handle device)
{
    std::vector<mm_wave_out_device*>& devices = global().devices;
    return device && std::find(devices.begin(), devices.end(), device) != devices.end();
}

// Null data is accepted for an empty block, which read_block then does not touch.
bool header_valid(const mm_wave_header* header, uint32_t header_size)
{
    return header && header_size == sizeof(mm_wave_header) &&
           (header->data || header->buffer_length == 0);
}

// One store, after the samples were read: a caller polling "done" never sees
// it before the block is free.
void publish_done(mm_wave_header* header)
{
    // The exchange retries if the flags changed meanwhile and keeps the other bits: prepared and
    // in queue, 0x12, becomes prepared and done, 0x3.
    uint32_t old = header->flags.load();
    while (!header->flags.compare_exchange_weak(old, (old & ~MM_WHDR_INQUEUE) | MM_WHDR_DONE)) {
    }
}

// Appends to out, which lets the capture grow block by block; the device thread clears its buffer
// first. An odd last byte is dropped: 5 bytes give 2 samples.
void read_block(const mm_wave_header* header, std::vector<int16_t>& out)
{
    size_t samples = header->buffer_length / sizeof(int16_t);
    size_t at = out.size();
    out.resize(at + samples);
    if (samples)
        memcpy(out.data() + at, header->data, samples * sizeof(int16_t));
}

void run_device_thread(mm_wave_out_device* device)
{
    std::vector<int16_t> block;
    std::unique_lock<std::mutex> lock(global().mutex);
    // Stop and the queue are tested with the mutex held, and the wait releases it atomically, so a
    // notify from write or close cannot fall between test and wait.
    while (!device->stop.load()) {
        if (device->queue.empty()) {
            device->wake.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        queued_block front = device->queue.front();
        block.clear();
        read_block(front.header, block);
        // Released during the output so that other calls can proceed; from here on the thread uses
        // its own copy of the samples.
        lock.unlock();
        uint32_t frames = uint32_t(block.size() / mm_alsa_output::CHANNELS);
        if (!device->output.write(block.data(), frames, device->stop)) {
            // The card is gone: keep time so the caller's blocks still come
            // back at the pace they would have played.
            std::this_thread::sleep_for(std::chrono::microseconds(
                uint64_t(frames) * 1000000 / mm_alsa_output::RATE));
        }
        lock.lock();
        // A reset may have handed the block back already.
        if (!device->queue.empty() && device->queue.front().serial == front.serial) {
            // Removed only after the output, so until then close and unprepare answer "still
            // playing".
            device->queue.pop_front();
            publish_done(front.header);
        }
    }
}

// The sizes must agree with each other: 2 channels of 2 bytes make a block of 4, and 44100 such
// blocks make 176400 bytes per second.
bool format_supported(const mm_wave_format& f)
{
    return f.format_tag == MM_WAVE_FORMAT_PCM && f.channels == 2 &&
           f.samples_per_second == 44100 && f.bits_per_sample == 16 && f.block_align == 4 &&
           f.average_bytes_per_second == 176400;
}

} // namespace

mm_wave_result mm_wave_out_open(mm_wave_out_handle* handle, uint32_t device_id,
                                const mm_wave_format* format, uintptr_t callback,
                                uintptr_t instance, uint32_t flags)
{
    wave_out_state& g = global();
    std::unique_lock<std::mutex> lock(g.mutex);
    mm_wave_result code;
    // Checked before the arguments, so an injected failure wins over any error the arguments would
    // give.
    if (take_failure(mm_wave_out_call::open, &code))
        return code;
    if (!handle || !format)
        return MM_WAVE_ERR_INVALPARAM;
    if (device_id != MM_WAVE_MAPPER && device_id != 0)
        return MM_WAVE_ERR_BADDEVICEID;
    if (flags != MM_CALLBACK_NULL)
        return MM_WAVE_ERR_INVALFLAG;
    if (!format_supported(*format))
        return MM_WAVE_ERR_BADFORMAT;
    // Only a manual device blocks a second open; outside test mode several devices may be open at
    // once.
    if (g.test_mode &&
        std::any_of(g.devices.begin(), g.devices.end(), [](auto* d) { return d->manual; }))
        return MM_WAVE_ERR_ALLOCATED;
    mm_wave_out_device* device = new (std::nothrow) mm_wave_out_device;
    if (!device)
        return MM_WAVE_ERR_NOMEM;
    // Fixed for the device's life. A manual device gets no output and no thread, so its blocks
    // leave only through mm_wave_out_test_advance or a reset.
    device->manual = g.test_mode;
    if (!device->manual) {
        // The device is not in the list yet, so no other call can reach it while the mutex is
        // free.
        lock.unlock();
        bool opened = device->output.open();
        lock.lock();
        if (!opened) {
            delete device;
            return MM_WAVE_ERR_NODRIVER;
        }
        // The new thread blocks on the mutex until this call returns, by which time the device is
        // listed and the handle set.
        device->thread = std::thread(run_device_thread, device);
    }
    g.devices.push_back(device);
    *handle = device;
    return MM_WAVE_NOERROR;
}

mm_wave_result mm_wave_out_prepare_header(mm_wave_out_handle device, mm_wave_header* header,
                                          uint32_t header_size)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    mm_wave_result code;
    if (take_failure(mm_wave_out_call::prepare_header, &code))
        return code;
    if (!is_open(device))
        return MM_WAVE_ERR_INVALHANDLE;
    if (!header_valid(header, header_size))
        return MM_WAVE_ERR_INVALPARAM;
    header->flags.fetch_or(MM_WHDR_PREPARED);
    return MM_WAVE_NOERROR;
}

mm_wave_result mm_wave_out_unprepare_header(mm_wave_out_handle device, mm_wave_header* header,
                                            uint32_t header_size)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    mm_wave_result code;
    if (take_failure(mm_wave_out_call::unprepare_header, &code))
        return code;
    if (!is_open(device))
        return MM_WAVE_ERR_INVALHANDLE;
    if (!header_valid(header, header_size))
        return MM_WAVE_ERR_INVALPARAM;
    // The queue still points at this header, so it has to stay prepared until the device or a
    // reset gives it back.
    if (header->flags.load() & MM_WHDR_INQUEUE)
        return MM_WAVE_ERR_STILLPLAYING;
    header->flags.fetch_and(~MM_WHDR_PREPARED);
    return MM_WAVE_NOERROR;
}

mm_wave_result mm_wave_out_write(mm_wave_out_handle device, mm_wave_header* header, uint32_t header_size)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    mm_wave_result code;
    if (take_failure(mm_wave_out_call::write, &code))
        return code;
    if (!is_open(device))
        return MM_WAVE_ERR_INVALHANDLE;
    if (!header_valid(header, header_size))
        return MM_WAVE_ERR_INVALPARAM;
    uint32_t old = header->flags.load();
    if (!(old & MM_WHDR_PREPARED))
        return MM_WAVE_ERR_UNPREPARED;
    if (old & MM_WHDR_INQUEUE)
        return MM_WAVE_ERR_STILLPLAYING;
    // A plain store is enough: a header out of the queue is not touched by the device. Prepared
    // and done, 0x3, becomes prepared and in queue, 0x12.
    header->flags.store((old & ~MM_WHDR_DONE) | MM_WHDR_INQUEUE);
    // The fresh serial covers a reset during output: if a header queued as 7 is reset and written
    // again as 8, the thread finishing 7 sees 8 in front and leaves it queued.
    device->queue.push_back({header, device->next_serial++});
    device->wake.notify_one();
    return MM_WAVE_NOERROR;
}

mm_wave_result mm_wave_out_reset(mm_wave_out_handle device)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    mm_wave_result code;
    if (take_failure(mm_wave_out_call::reset, &code))
        return code;
    if (!is_open(device))
        return MM_WAVE_ERR_INVALHANDLE;
    // This includes the block the thread is writing out. Its samples were copied before the mutex
    // was released, so the caller may reuse the memory at once.
    for (queued_block& block : device->queue)
        publish_done(block.header);
    device->queue.clear();
    return MM_WAVE_NOERROR;
}

mm_wave_result mm_wave_out_close(mm_wave_out_handle device)
{
    wave_out_state& g = global();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        mm_wave_result code;
        if (take_failure(mm_wave_out_call::close, &code))
            return code;
        if (!is_open(device))
            return MM_WAVE_ERR_INVALHANDLE;
        if (!device->queue.empty())
            return MM_WAVE_ERR_STILLPLAYING;
        // Delisted before the mutex is released, so other calls refuse the handle before the
        // device is deleted.
        g.devices.erase(std::find(g.devices.begin(), g.devices.end(), device));
        device->stop = true;
        device->wake.notify_one();
    }
    // The thread takes the mutex, so it is joined outside it.
    if (device->thread.joinable())
        device->thread.join();
    delete device;
    return MM_WAVE_NOERROR;
}

// ---- Test mode ----

namespace {

// With the mutex held. Open devices are left alone: a manual one stays open and manual after test
// mode ends.
void reset_test_state(bool test_mode)
{
    wave_out_state& g = global();
    g.test_mode = test_mode;
    g.capture.clear();
    g.failures.clear();
}

// With the mutex held. There is at most one, since open refuses a second.
mm_wave_out_device* manual_device()
{
    for (mm_wave_out_device* device : global().devices)
        if (device->manual)
            return device;
    return nullptr;
}

} // namespace

void mm_wave_out_test_begin()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    reset_test_state(true);
}

void mm_wave_out_test_end()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    reset_test_state(false);
}

uint32_t mm_wave_out_test_advance(uint32_t blocks)
{
    wave_out_state& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    assert(g.test_mode && "call mm_wave_out_test_begin before mm_wave_out_test_advance");
    mm_wave_out_device* device = manual_device();
    uint32_t consumed = 0;
    // Stops early when the queue runs dry: asking for 3 with 2 queued consumes and returns 2.
    while (device && consumed < blocks && !device->queue.empty()) {
        mm_wave_header* header = device->queue.front().header;
        device->queue.pop_front();
        read_block(header, g.capture);
        publish_done(header);
        ++consumed;
    }
    return consumed;
}

uint32_t mm_wave_out_test_queued_blocks()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    mm_wave_out_device* device = manual_device();
    return device ? uint32_t(device->queue.size()) : 0;
}

// Returns a copy, so later blocks do not change what the test holds.
std::vector<int16_t> mm_wave_out_test_capture()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    return global().capture;
}

void mm_wave_out_test_clear_capture()
{
    std::lock_guard<std::mutex> lock(global().mutex);
    global().capture.clear();
}

void mm_wave_out_test_fail(mm_wave_out_call call, mm_wave_result code, uint32_t skip,
                           uint32_t times)
{
    std::lock_guard<std::mutex> lock(global().mutex);
    assert(global().test_mode && "call mm_wave_out_test_begin before mm_wave_out_test_fail");
    // An entry with times 0 would wrap to 4294967295 when take_failure counts it down, so it is
    // not stored.
    if (times > 0)
        global().failures.push_back({call, code, skip, times});
}
