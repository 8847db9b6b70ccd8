/*
 * Exercises a DirectSound-style sound device, from COM creation through mixing to release, mostly
 * on a manual clock. Samples go into a buffer through lock and unlock, play() starts it, and
 * mm_ds_test_advance_ms mixes the elapsed time into a capture of interleaved 16-bit stereo at
 * 44100 Hz that the tests compare with computed values. A device has to be initialised before it
 * makes buffers. The fixture opens test mode before COM and, after each test, demands that no
 * object is left alive, so references are held in releasing pointers. The last two tests leave
 * test mode and go through ALSA.
 */
#include "platform/audio/mm_alsa_output.h"
#include "platform/audio/mm_dsound.h"
#include "platform/audio/mm_dsound_test_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives up one reference instead of deleting, since the object may still be held through another
// interface. A ds_ptr adopts the reference that a creating call hands out and adds none of its
// own.
struct ds_release {
    void operator()(mm_ds_unknown* object) const
    {
        if (object)
            object->release();
    }
};
template <class T>
using ds_ptr = std::unique_ptr<T, ds_release>;

// Pan and 3D control cannot be combined on one buffer, so there are two sets that otherwise agree.
constexpr uint32_t FLAGS_2D = MM_DSBCAPS_GETCURRENTPOSITION2 | MM_DSBCAPS_CTRLFREQUENCY |
                              MM_DSBCAPS_CTRLVOLUME | MM_DSBCAPS_CTRLPAN; // 0x100E0
constexpr uint32_t FLAGS_3D = MM_DSBCAPS_GETCURRENTPOSITION2 | MM_DSBCAPS_CTRLFREQUENCY |
                              MM_DSBCAPS_CTRLVOLUME | MM_DSBCAPS_CTRL3D; // 0x100B0

// Derives the dependent fields so that they always agree: stereo at 16 bits and 44100 Hz gives an
// alignment of 2 * 16 / 8 = 4 and 176400 bytes per second. Tests for refused formats start from a
// consistent record and spoil one thing.
mm_wave_format pcm_format(uint16_t channels, uint32_t rate, uint16_t bits)
{
    uint16_t align = uint16_t(channels * bits / 8);
    // The drivers fill the extra size with 18 for PCM; the device ignores it.
    return {MM_WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 18};
}

// COM on the test thread, a fresh test mode, and a check that every object a
// test made was released.
class mm_dsound : public ::testing::Test {
protected:
    // Test mode comes first so that devices made by the test run on the manual clock rather than
    // on ALSA. COM must be initialised on this thread before make_device can succeed.
    void SetUp() override
    {
        mm_ds_test_begin();
        ASSERT_TRUE(mm_ds_succeeded(mm_ds_co_initialize()));
    }

    // Local pointers of the test body are already gone when this runs, so anything still counted
    // is a leaked reference. Objects held in fixture members have to be released before this is
    // called.
    void TearDown() override
    {
        mm_ds_co_uninitialize();
        EXPECT_EQ(0, mm_ds_test_live_objects());
        mm_ds_test_end();
    }

    // The device comes back uninitialised, for tests that check what is refused in that state.
    ds_ptr<mm_ds_device> make_device(const mm_guid& clsid = MM_CLSID_DIRECTSOUND8)
    {
        void* made = nullptr;
        EXPECT_EQ(MM_DS_OK, mm_ds_co_create_instance(clsid, nullptr, MM_IID_DIRECTSOUND, &made));
        return ds_ptr<mm_ds_device>(static_cast<mm_ds_device*>(made));
    }

    ds_ptr<mm_ds_device> make_initialised_device(const mm_guid& clsid = MM_CLSID_DIRECTSOUND8)
    {
        ds_ptr<mm_ds_device> device = make_device(clsid);
        // A null GUID selects the default device.
        EXPECT_EQ(MM_DS_OK, device->initialize(nullptr));
        return device;
    }

    // Returns the result instead of checking it, so that refusals can be tested. The out pointer
    // is reset even when creation fails: an earlier buffer is released and the caller sees null.
    mm_hresult create(mm_ds_device* device, uint32_t flags, uint32_t bytes,
                      const mm_wave_format& format, ds_ptr<mm_ds_buffer>& out)
    {
        mm_ds_buffer_desc desc{sizeof(mm_ds_buffer_desc), flags, bytes, &format};
        mm_ds_buffer* buffer = nullptr;
        mm_hresult result = device->create_sound_buffer(&desc, &buffer, nullptr);
        out.reset(buffer);
        return result;
    }

    ds_ptr<mm_ds_buffer> make_buffer(mm_ds_device* device, uint32_t flags, uint32_t bytes,
                                     const mm_wave_format& format)
    {
        ds_ptr<mm_ds_buffer> buffer;
        EXPECT_EQ(MM_DS_OK, create(device, flags, bytes, format, buffer));
        return buffer;
    }

    // The answer carries its own reference, independent of the one on the object asked. T must be
    // the interface that iid names, because the cast from void* cannot check it.
    template <class T>
    ds_ptr<T> query(mm_ds_unknown* object, const mm_guid& iid)
    {
        void* answer = nullptr;
        EXPECT_EQ(MM_DS_OK, object->query_interface(iid, &answer));
        return ds_ptr<T>(static_cast<T*>(answer));
    }

    // The offset is in bytes while the samples are 16-bit values. An ASSERT in here only leaves
    // this helper; the calling test carries on with the failure recorded.
    static void write_samples(mm_ds_buffer* buffer, uint32_t offset,
                              const std::vector<int16_t>& samples)
    {
        void *r1, *r2;
        uint32_t n1, n2;
        uint32_t bytes = uint32_t(samples.size() * 2);
        ASSERT_EQ(MM_DS_OK, buffer->lock(offset, bytes, &r1, &n1, &r2, &n2));
        memcpy(r1, samples.data(), n1);
        // The second region exists only when the range wraps. Writing 20 samples at offset 80 of a
        // 100-byte buffer puts 20 bytes at the end and the other 20 at the start.
        if (r2)
            memcpy(r2, reinterpret_cast<const char*>(samples.data()) + n1, n2);
        ASSERT_EQ(MM_DS_OK, buffer->unlock(r1, n1, r2, n2));
    }

    // Gives the play position in bytes, not frames. The start value is no possible position, so a
    // call that succeeds without writing its output is noticed.
    static uint32_t play_cursor(mm_ds_buffer* buffer)
    {
        uint32_t play = 0xFFFFFFFF;
        EXPECT_EQ(MM_DS_OK, buffer->get_current_position(&play, nullptr));
        return play;
    }

    static uint32_t status(mm_ds_buffer* buffer)
    {
        uint32_t value = 0xFFFFFFFF;
        EXPECT_EQ(MM_DS_OK, buffer->get_status(&value));
        return value;
    }
};

// ---- Library, enumeration, windows and COM ----

struct enumerated {
    bool has_guid;
    mm_guid guid;
    std::string description;
};

// The primary entry arrives with a null GUID, so its presence is recorded apart from the value.
// Returning true asks for the next device.
bool collect_devices(const mm_guid* guid, const char* description, const char*, void* context)
{
    auto* list = static_cast<std::vector<enumerated>*>(context);
    list->push_back({guid != nullptr, guid ? *guid : mm_guid{}, description});
    return true;
}

TEST_F(mm_dsound, library_is_found_by_name_and_enumerates_the_primary_entry_then_the_devices)
{
    // The library name is matched without regard to letter case, but it must be the right name.
    EXPECT_EQ(nullptr, mm_ds_load_library("dsound8.dll"));
    void* library = mm_ds_load_library("DSound.DLL");
    ASSERT_NE(nullptr, library);
    // Only the narrow-character enumeration function is offered.
    EXPECT_EQ(nullptr, mm_ds_get_proc_address(library, "DirectSoundEnumerateW"));
    auto enumerate = reinterpret_cast<mm_ds_enumerate_function>(
        mm_ds_get_proc_address(library, "DirectSoundEnumerateA"));
    ASSERT_NE(nullptr, enumerate);

    const mm_guid card{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    mm_ds_test_set_devices({{card, "Test card"}});
    std::vector<enumerated> found;
    EXPECT_EQ(MM_DS_OK, enumerate(collect_devices, &found));
    ASSERT_EQ(2u, found.size());
    EXPECT_FALSE(found[0].has_guid);
    EXPECT_TRUE(found[1].has_guid);
    EXPECT_EQ(card, found[1].guid);
    EXPECT_EQ("Test card", found[1].description);

    // A device can be initialised with an enumerated GUID, not with another.
    ds_ptr<mm_ds_device> unknown = make_device();
    const mm_guid other{1, 2, 3, {4}};
    // The failed attempt leaves the device uninitialised, so the next call with the listed GUID
    // can still succeed. After that a further initialise is refused.
    EXPECT_EQ(MM_DS_E_NO_DRIVER, unknown->initialize(&other));
    EXPECT_EQ(MM_DS_OK, unknown->initialize(&card));
    EXPECT_EQ(MM_DS_E_ALREADY_INITIALIZED, unknown->initialize(nullptr));
    const mm_guid zero{};
    EXPECT_EQ(MM_DS_OK, make_device()->initialize(&zero));

    // Without further arguments the injected failure hits one call only, so the second load works
    // again.
    mm_ds_test_fail(mm_ds_call::load_library, MM_DS_E_FAIL);
    EXPECT_EQ(nullptr, mm_ds_load_library("dsound.dll"));
    EXPECT_NE(nullptr, mm_ds_load_library("dsound.dll"));
}

TEST_F(mm_dsound, com_creation_gives_the_interfaces_each_class_has)
{
    // The older class lacks the newer interface, while the newer class offers both. An interface
    // id used as a class, or a buffer interface asked of a device class, fails with an error of
    // its own.
    struct creation_case {
        const mm_guid* clsid;
        const mm_guid* iid;
        mm_hresult expected;
    } cases[] = {
        {&MM_CLSID_DIRECTSOUND8, &MM_IID_DIRECTSOUND8, MM_DS_OK},
        {&MM_CLSID_DIRECTSOUND8, &MM_IID_DIRECTSOUND, MM_DS_OK},
        {&MM_CLSID_DIRECTSOUND, &MM_IID_DIRECTSOUND, MM_DS_OK},
        {&MM_CLSID_DIRECTSOUND, &MM_IID_DIRECTSOUND8, MM_DS_E_NO_INTERFACE},
        {&MM_IID_DS_BUFFER, &MM_IID_DIRECTSOUND, MM_DS_E_CLASS_NOT_REGISTERED},
        {&MM_CLSID_DIRECTSOUND8, &MM_IID_DS_BUFFER, MM_DS_E_NO_INTERFACE},
    };
    for (const creation_case& c : cases) {
        // Starts as a non-null value so that the check below proves a failed creation writes null.
        void* made = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, mm_ds_co_create_instance(*c.clsid, nullptr, *c.iid, &made));
        EXPECT_EQ(c.expected == MM_DS_OK, made != nullptr);
        if (made)
            static_cast<mm_ds_device*>(made)->release();
    }

    ds_ptr<mm_ds_device> device = make_device();
    void* made = nullptr;
    // Passing an outer object asks for COM aggregation, which is refused.
    EXPECT_EQ(MM_DS_E_NO_AGGREGATION, mm_ds_co_create_instance(MM_CLSID_DIRECTSOUND8, device.get(),
                                                               MM_IID_DIRECTSOUND8, &made));
    // COM is counted per thread: a thread that never initialised it is refused.
    mm_hresult other_thread = MM_DS_OK;
    // Joining at once makes the result safe to read below and keeps the captured locals alive for
    // the thread.
    std::thread([&] {
        other_thread = mm_ds_co_create_instance(MM_CLSID_DIRECTSOUND8, nullptr,
                                                MM_IID_DIRECTSOUND8, &made);
    }).join();
    EXPECT_EQ(MM_DS_E_COM_NOT_INITIALIZED, other_thread);
    // A repeated initialise on the same thread reports S_FALSE, which still counts as success and
    // needs its own uninitialise. The fixture's count is then back at one.
    EXPECT_EQ(MM_DS_S_FALSE, mm_ds_co_initialize());
    mm_ds_co_uninitialize();
}

TEST_F(mm_dsound, cooperative_level_needs_an_initialised_device_and_a_live_hidden_window)
{
    ds_ptr<mm_ds_device> device = make_device();
    // No window can be made until its class is registered, and a class name can be registered only
    // once.
    EXPECT_EQ(nullptr, mm_ds_create_hidden_window("SoundEngineWindow", ""));
    EXPECT_TRUE(mm_ds_register_window_class("SoundEngineWindow"));
    EXPECT_FALSE(mm_ds_register_window_class("SoundEngineWindow"));
    mm_ds_window window = mm_ds_create_hidden_window("SoundEngineWindow", "");
    ASSERT_NE(nullptr, window);

    // The window is valid here, so the missing initialisation is the only reason for the refusal.
    EXPECT_EQ(MM_DS_E_UNINITIALIZED, device->set_cooperative_level(window, MM_DSSCL_NORMAL));
    ASSERT_EQ(MM_DS_OK, device->initialize(nullptr));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, device->set_cooperative_level(nullptr, MM_DSSCL_NORMAL));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, device->set_cooperative_level(window, 2));
    EXPECT_EQ(MM_DS_OK, device->set_cooperative_level(window, MM_DSSCL_NORMAL));
    EXPECT_TRUE(mm_ds_destroy_window(window));
    EXPECT_FALSE(mm_ds_destroy_window(window));
    // The handle is the same one that was accepted before the window was destroyed, so the device
    // must check that the window still exists.
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, device->set_cooperative_level(window, MM_DSSCL_NORMAL));
}

// ---- Buffer creation ----

TEST_F(mm_dsound, buffer_creation_refuses_what_the_device_cannot_play)
{
    ds_ptr<mm_ds_device> device = make_device();
    ds_ptr<mm_ds_buffer> buffer;
    // The same arguments are valid on an initialised device; only its state is at fault.
    EXPECT_EQ(MM_DS_E_UNINITIALIZED, create(device.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16), buffer));
    ASSERT_EQ(MM_DS_OK, device->initialize(nullptr));

    // Each of these records breaks one field. For 16-bit stereo the alignment should be 4, not 2,
    // and the byte rate 176400, not 88200.
    mm_wave_format bad_tag = pcm_format(2, 44100, 16);
    bad_tag.format_tag = 3;
    mm_wave_format bad_align = pcm_format(2, 44100, 16);
    bad_align.block_align = 2;
    mm_wave_format bad_rate_bytes = pcm_format(2, 44100, 16);
    bad_rate_bytes.average_bytes_per_second = 88200;
    // Every row is wrong in one respect, so the expected code points at one rule. The 3-byte row
    // uses 8-bit mono, whose frames are one byte, so the size itself is refused and not a broken
    // frame.
    struct refusal {
        const char* what;
        uint32_t flags;
        uint32_t bytes;
        mm_wave_format format;
        mm_hresult expected;
    } cases[] = {
        {"float samples", FLAGS_2D, 400, bad_tag, MM_DS_E_BAD_FORMAT},
        {"three channels", FLAGS_2D, 400, pcm_format(3, 44100, 16), MM_DS_E_BAD_FORMAT},
        {"24 bits", FLAGS_2D, 400, pcm_format(2, 44100, 24), MM_DS_E_BAD_FORMAT},
        {"rate below 100 Hz", FLAGS_2D, 400, pcm_format(2, 99, 16), MM_DS_E_BAD_FORMAT},
        {"block alignment", FLAGS_2D, 400, bad_align, MM_DS_E_BAD_FORMAT},
        {"bytes per second", FLAGS_2D, 400, bad_rate_bytes, MM_DS_E_BAD_FORMAT},
        {"3 bytes", FLAGS_2D, 3, pcm_format(1, 44100, 8), MM_DS_E_INVALID_PARAM},
        {"past the size limit", FLAGS_2D, MM_DSBSIZE_MAX + 1, pcm_format(2, 44100, 16),
         MM_DS_E_INVALID_PARAM},
        {"3D stereo", FLAGS_3D, 400, pcm_format(2, 44100, 16), MM_DS_E_INVALID_PARAM},
        {"3D with pan", FLAGS_3D | MM_DSBCAPS_CTRLPAN, 400, pcm_format(1, 44100, 16),
         MM_DS_E_INVALID_PARAM},
        {"an unknown flag", FLAGS_2D | 0x4, 400, pcm_format(2, 44100, 16), MM_DS_E_INVALID_PARAM},
    };
    for (const refusal& c : cases) {
        EXPECT_EQ(c.expected, create(device.get(), c.flags, c.bytes, c.format, buffer)) << c.what;
        // Checks that a refusal hands out no object; the helper has already replaced whatever the
        // pointer held.
        EXPECT_EQ(nullptr, buffer) << c.what;
    }

    mm_wave_format format = pcm_format(2, 44100, 16);
    // The size field identifies the layout of the record, so even one byte less is refused.
    mm_ds_buffer_desc old_size{sizeof(mm_ds_buffer_desc) - 1, FLAGS_2D, 400, &format};
    mm_ds_buffer* raw = nullptr;
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, device->create_sound_buffer(&old_size, &raw, nullptr));
    // A primary buffer must be described without a format. The same flags with a null format are
    // accepted in the listener tests.
    mm_ds_buffer_desc primary_with_format{sizeof(mm_ds_buffer_desc),
                                          MM_DSBCAPS_PRIMARYBUFFER | MM_DSBCAPS_CTRL3D, 0, &format};
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, device->create_sound_buffer(&primary_with_format, &raw, nullptr));
    EXPECT_EQ(nullptr, raw);

    // The drivers' flag sets are all accepted.
    for (uint32_t flags : {FLAGS_2D | MM_DSBCAPS_STATIC, FLAGS_2D | MM_DSBCAPS_GLOBALFOCUS,
                           FLAGS_2D | MM_DSBCAPS_CTRLFX, FLAGS_3D | MM_DSBCAPS_STATIC})
        EXPECT_EQ(MM_DS_OK, create(device.get(), flags, 400, pcm_format(1, 22050, 8), buffer))
            << std::hex << flags;
}

TEST_F(mm_dsound, only_directsound8_buffers_offer_effects)
{
    // Made from the older class, whose buffers have neither the effect flag nor the newer buffer
    // interface, although plain buffers work.
    ds_ptr<mm_ds_device> plain = make_initialised_device(MM_CLSID_DIRECTSOUND);
    ds_ptr<mm_ds_buffer> buffer;
    EXPECT_EQ(MM_DS_E_INVALID_PARAM,
              create(plain.get(), FLAGS_2D | MM_DSBCAPS_CTRLFX, 400, pcm_format(2, 44100, 16), buffer));
    buffer = make_buffer(plain.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16));
    void* answer = nullptr;
    EXPECT_EQ(MM_DS_E_NO_INTERFACE, buffer->query_interface(MM_IID_DS_BUFFER8, &answer));
    EXPECT_EQ(nullptr, answer);
}

// ---- Lock and unlock ----

TEST_F(mm_dsound, a_lock_past_the_end_wraps_into_a_second_region_at_the_start)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 100, pcm_format(1, 44100, 16));
    void *whole, *none;
    uint32_t whole_bytes, none_bytes;
    // Locks the whole buffer to learn its base address, which the region checks below compare
    // against.
    ASSERT_EQ(MM_DS_OK, buffer->lock(0, 100, &whole, &whole_bytes, &none, &none_bytes));
    EXPECT_EQ(100u, whole_bytes);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0u, none_bytes);
    char* start = static_cast<char*>(whole);
    ASSERT_EQ(MM_DS_OK, buffer->unlock(whole, whole_bytes, none, none_bytes));

    void *r1, *r2;
    uint32_t n1, n2;
    // 80 + 40 reaches 20 bytes past the end of 100, so the lock splits into 20 bytes at offset 80
    // and 20 bytes at offset 0.
    ASSERT_EQ(MM_DS_OK, buffer->lock(80, 40, &r1, &n1, &r2, &n2));
    EXPECT_EQ(start + 80, r1);
    EXPECT_EQ(20u, n1);
    EXPECT_EQ(start, r2);
    EXPECT_EQ(20u, n2);
    // The unlock must name the regions the lock gave and no more bytes.
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->unlock(start, n1, r2, n2));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->unlock(r1, n1 + 1, r2, n2));
    // The refused attempts left the lock in place. Unlocking fewer bytes than were locked is
    // allowed and ends it, so the repeat on the next line finds nothing to unlock.
    EXPECT_EQ(MM_DS_OK, buffer->unlock(r1, n1, r2, 10));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->unlock(r1, n1, r2, n2));

    // Without a second region the lock stops at the end.
    ASSERT_EQ(MM_DS_OK, buffer->lock(80, 40, &r1, &n1, nullptr, nullptr));
    EXPECT_EQ(20u, n1);
    EXPECT_EQ(MM_DS_OK, buffer->unlock(r1, n1, nullptr, 0));

    // Offsets run from 0 to 99, so 100 is already outside. A length must be at least 1 and at most
    // the buffer's size.
    struct { uint32_t offset, bytes; } refused[] = {{100, 4}, {0, 0}, {0, 101}, {200, 10}};
    for (auto c : refused) {
        EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->lock(c.offset, c.bytes, &r1, &n1, &r2, &n2))
            << c.offset << " " << c.bytes;
        // A refused lock clears its outputs, which keeps a caller from writing through the pointer
        // of an earlier lock.
        EXPECT_EQ(nullptr, r1);
        EXPECT_EQ(0u, n1);
    }
}

// ---- Playing on the manual clock ----

TEST_F(mm_dsound, a_looping_buffer_at_the_mix_rate_is_captured_sample_for_sample)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    // 0.1 s of stereo: left rises, right falls.
    const uint32_t frames = 4410;
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The left channel climbs from -15000 to 15863 in steps of 7 and the right falls from
        // 15000 to -7045. Both stay within 16 bits and never repeat a value within the channel, so
        // a skipped, doubled or swapped sample shows.
        samples[i * 2] = int16_t(i * 7 - 15000);
        samples[i * 2 + 1] = int16_t(15000 - int(i) * 5);
    }
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, frames * 4, pcm_format(2, 44100, 16));
    write_samples(buffer.get(), 0, samples);

    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
    EXPECT_EQ(MM_DSBSTATUS_PLAYING | MM_DSBSTATUS_LOOPING, status(buffer.get()));
    // Each step mixes 1323 frames, so the loop end at frame 4410 falls inside the fourth step and
    // not on a boundary between steps.
    for (int step = 0; step < 5; ++step)
        mm_ds_test_advance_ms(30);
    // 150 ms: one and a half loops.
    std::vector<int16_t> capture = mm_ds_test_capture();
    // 150 ms at 44100 Hz is 6615 frames of two samples each.
    ASSERT_EQ(6615u * 2, capture.size());
    for (uint32_t i = 0; i < 6615 * 2; ++i)
        ASSERT_EQ(samples[i % (frames * 2)], capture[i]) << "sample " << i;
    // One full loop is subtracted: 6615 - 4410 = 2205 frames, or 8820 bytes into the second pass.
    EXPECT_EQ((6615 - frames) * 4, play_cursor(buffer.get()));

    ASSERT_EQ(MM_DS_OK, buffer->stop());
    // Time goes on after stop(), but the cursor stays where it was: stopping neither rewinds nor
    // lets it drift.
    mm_ds_test_advance_ms(10);
    EXPECT_EQ((6615 - frames) * 4, play_cursor(buffer.get()));
    EXPECT_EQ(0u, status(buffer.get()));
}

TEST_F(mm_dsound, a_buffer_played_once_stops_at_its_end_with_its_cursor_at_the_start)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    std::vector<int16_t> samples(441, 1000);
    // 441 mono frames last exactly 10 ms, so the buffer is still playing after 9 ms and has ended
    // by 20 ms.
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 441 * 2, pcm_format(1, 44100, 16));
    write_samples(buffer.get(), 0, samples);
    ASSERT_EQ(MM_DS_OK, buffer->play(0));
    EXPECT_EQ(MM_DSBSTATUS_PLAYING, status(buffer.get()));
    mm_ds_test_advance_ms(9);
    EXPECT_EQ(MM_DSBSTATUS_PLAYING, status(buffer.get()));
    mm_ds_test_advance_ms(11);
    EXPECT_EQ(0u, status(buffer.get()));
    EXPECT_EQ(0u, play_cursor(buffer.get()));

    std::vector<int16_t> capture = mm_ds_test_capture();
    // The capture covers all 20 ms, 882 frames, because the mix goes on in silence after the
    // buffer ends.
    ASSERT_EQ(882u * 2, capture.size());
    // Frame 440 is the last with sound and 441 the first without. The mono sample reaches both
    // channels at full level.
    EXPECT_EQ(1000, capture[440 * 2]);
    EXPECT_EQ(1000, capture[440 * 2 + 1]);
    EXPECT_EQ(0, capture[441 * 2]);
    EXPECT_EQ(0, capture.back());
}

TEST_F(mm_dsound, frequency_sets_the_cursor_speed_and_resamples_linearly)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    // 8-bit mono at 22050 Hz: a 16-bit sample of (byte - 128) * 256.
    const uint32_t frames = 22050;
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, frames, pcm_format(1, 22050, 8));
    void *r1, *r2;
    uint32_t n1, n2;
    ASSERT_EQ(MM_DS_OK, buffer->lock(0, frames, &r1, &n1, &r2, &n2));
    // The bytes alternate between 128 and 130, which become 0 and 512, so an interpolated midpoint
    // of 256 is easy to recognise.
    for (uint32_t i = 0; i < n1; ++i)
        static_cast<uint8_t*>(r1)[i] = uint8_t(128 + (i % 2 ? 2 : 0));
    ASSERT_EQ(MM_DS_OK, buffer->unlock(r1, n1, r2, n2));

    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
    mm_ds_test_advance_ms(100);
    // 100 ms at 22050 Hz is 2205 frames of one byte each; the cursor follows the buffer's own
    // rate, not the mix rate.
    EXPECT_EQ(2205u, play_cursor(buffer.get()));
    std::vector<int16_t> capture = mm_ds_test_capture();
    // Output frames fall on 0, 0.5, 1, 1.5 ... source frames of 0, 512, 0, 512 ...
    EXPECT_EQ(0, capture[0]);
    // Even indexes of the capture are the left channel, so index 2 is the second output frame,
    // halfway between the source values 0 and 512.
    EXPECT_EQ(256, capture[2]);
    EXPECT_EQ(512, capture[4]);
    EXPECT_EQ(256, capture[6]);
    EXPECT_EQ(0, capture[8]);

    uint32_t frequency = 0;
    // Takes effect while playing and continues from the current position: the next 100 ms add 4410
    // bytes at the new rate.
    ASSERT_EQ(MM_DS_OK, buffer->set_frequency(44100));
    mm_ds_test_advance_ms(100);
    EXPECT_EQ(2205u + 4410u, play_cursor(buffer.get()));
    ASSERT_EQ(MM_DS_OK, buffer->set_frequency(MM_DSBFREQUENCY_ORIGINAL));
    ASSERT_EQ(MM_DS_OK, buffer->get_frequency(&frequency));
    // The special value is resolved to the rate of the format, so the getter reports 22050.
    EXPECT_EQ(22050u, frequency);
}

// ---- Volume and pan in the capture ----

TEST_F(mm_dsound, volume_and_pan_attenuate_in_hundredths_of_a_decibel)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 400, pcm_format(1, 44100, 16));
    write_samples(buffer.get(), 0, std::vector<int16_t>(200, 20000));
    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));

    // The gain is 10 to the power of value / 2000, so -600 gives 0.501187. Pan lowers just the
    // channel it moves away from, and its loss adds to that of the volume: -600 with pan 600
    // leaves the left at -1200, which is 0.251189.
    struct gain_case {
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.501187, 0.501187}, // -6 dB
        {-693, 0, 0.450298, 0.450298},
        {-2000, 0, 0.1, 0.1},
        {MM_DSBVOLUME_MIN, 0, 0.0, 0.0},
        {0, 1000, 0.316228, 1.0},     // positive pan: the left channel goes down
        {0, -2000, 1.0, 0.1},
        {-600, 600, 0.251189, 0.501187},
        {0, MM_DSBPAN_RIGHT, 0.0, 1.0},
        {0, MM_DSBPAN_LEFT, 1.0, 0.0},
    };
    for (const gain_case& c : cases) {
        ASSERT_EQ(MM_DS_OK, buffer->set_volume(c.volume));
        ASSERT_EQ(MM_DS_OK, buffer->set_pan(c.pan));
        // Clearing first makes sample 0 the first one mixed with the new settings. The source is
        // constant, so the cursor position does not matter.
        mm_ds_test_clear_capture();
        mm_ds_test_advance_ms(1);
        std::vector<int16_t> capture = mm_ds_test_capture();
        ASSERT_GE(capture.size(), 2u);
        // One unit of tolerance leaves room for rounding the product to an integer.
        EXPECT_NEAR(20000 * c.left, capture[0], 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(20000 * c.right, capture[1], 1.0) << c.volume << " " << c.pan;
    }
}

TEST_F(mm_dsound, the_mix_of_several_buffers_is_clamped_to_sixteen_bits)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> a = make_buffer(device.get(), FLAGS_2D, 40, pcm_format(1, 44100, 16));
    ds_ptr<mm_ds_buffer> b = make_buffer(device.get(), FLAGS_2D, 40, pcm_format(2, 44100, 16));
    write_samples(a.get(), 0, std::vector<int16_t>(20, 30000));
    write_samples(b.get(), 0, {30000, -30000, 30000, -30000, 30000, -30000, 30000, -30000, 30000, -30000});
    ASSERT_EQ(MM_DS_OK, a->play(MM_DSBPLAY_LOOPING));
    ASSERT_EQ(MM_DS_OK, b->play(MM_DSBPLAY_LOOPING));
    mm_ds_test_advance_ms(1);
    std::vector<int16_t> capture = mm_ds_test_capture();
    // The left samples add up to 60000 and are held at the 16-bit maximum. On the right, 30000 and
    // -30000 cancel, so the sum must be formed before clamping.
    EXPECT_EQ(32767, capture[0]);
    EXPECT_EQ(0, capture[1]);
    ASSERT_EQ(MM_DS_OK, a->set_volume(MM_DSBVOLUME_MIN));
    // Muting one buffer and panning the other fully right leaves only the right channel of b.
    ASSERT_EQ(MM_DS_OK, b->set_pan(MM_DSBPAN_RIGHT));
    mm_ds_test_clear_capture();
    mm_ds_test_advance_ms(1);
    capture = mm_ds_test_capture();
    EXPECT_EQ(0, capture[0]);
    // After 1 ms, 44 frames have played, which puts b at frame 4 of its ten, still one of the five
    // frames written above.
    EXPECT_EQ(-30000, capture[1]);
}

TEST_F(mm_dsound, out_of_range_and_missing_controls_are_refused_and_change_nothing)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16));
    // Made without control flags, so values that are in range must still be refused for want of
    // the control.
    ds_ptr<mm_ds_buffer> bare = make_buffer(device.get(), MM_DSBCAPS_STATIC, 400, pcm_format(2, 44100, 16));

    // Each value lies just outside its permitted range, and position 400 is the first byte past
    // the end.
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_volume(1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_volume(MM_DSBVOLUME_MIN - 1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_pan(MM_DSBPAN_RIGHT + 1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_pan(MM_DSBPAN_LEFT - 1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_frequency(MM_DSBFREQUENCY_MIN - 1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_frequency(MM_DSBFREQUENCY_MAX + 1));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_current_position(400));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->play(0x2));
    // Preset to 1 so that the zeroes below show that the getters wrote and that no refused value
    // was stored.
    int32_t volume = 1, pan = 1;
    uint32_t frequency = 0;
    EXPECT_EQ(MM_DS_OK, buffer->get_volume(&volume));
    EXPECT_EQ(MM_DS_OK, buffer->get_pan(&pan));
    EXPECT_EQ(MM_DS_OK, buffer->get_frequency(&frequency));
    EXPECT_EQ(0, volume);
    EXPECT_EQ(0, pan);
    EXPECT_EQ(44100u, frequency);

    EXPECT_EQ(MM_DS_E_CONTROL_UNAVAILABLE, bare->set_volume(-100));
    EXPECT_EQ(MM_DS_E_CONTROL_UNAVAILABLE, bare->set_pan(100));
    EXPECT_EQ(MM_DS_E_CONTROL_UNAVAILABLE, bare->set_frequency(22050));

    // A position falls back to the start of its frame.
    ASSERT_EQ(MM_DS_OK, buffer->set_current_position(399));
    // Frames are 4 bytes long, so 399 rounds down to 99 * 4 = 396.
    EXPECT_EQ(396u, play_cursor(buffer.get()));
}

// ---- Duplicates ----

TEST_F(mm_dsound, a_duplicate_shares_the_audio_but_has_its_own_cursor_and_settings)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> original = make_buffer(device.get(), FLAGS_2D | MM_DSBCAPS_STATIC, 400,
                                                 pcm_format(1, 44100, 16));
    write_samples(original.get(), 0, std::vector<int16_t>(200, 1000));
    // Set before duplicating, to show that the copy starts with the settings the original has at
    // that moment.
    ASSERT_EQ(MM_DS_OK, original->set_volume(-2000));

    mm_ds_buffer* raw = nullptr;
    ASSERT_EQ(MM_DS_OK, device->duplicate_sound_buffer(original.get(), &raw));
    ds_ptr<mm_ds_buffer> copy(raw);
    int32_t volume = 0;
    ASSERT_EQ(MM_DS_OK, copy->get_volume(&volume));
    EXPECT_EQ(-2000, volume);
    ASSERT_EQ(MM_DS_OK, copy->set_volume(0));

    // Only the copy plays: its cursor moves, the original's does not.
    ASSERT_EQ(MM_DS_OK, copy->play(MM_DSBPLAY_LOOPING));
    mm_ds_test_advance_ms(1);
    EXPECT_EQ(0u, play_cursor(original.get()));
    // 1 ms is 44.1 frames, and the cursor reports the 44 whole ones at 2 bytes each.
    EXPECT_EQ(44u * 2, play_cursor(copy.get()));
    // Full level is heard although the original is still at -2000, so the volume is kept per
    // buffer.
    EXPECT_EQ(1000, mm_ds_test_capture()[0]);

    // Writing through the original changes what the copy plays, also after
    // the original is gone.
    write_samples(original.get(), 0, std::vector<int16_t>(200, -500));
    // The audio memory is shared, so it has to live until the last buffer that uses it is
    // released.
    original.reset();
    mm_ds_test_clear_capture();
    mm_ds_test_advance_ms(1);
    EXPECT_EQ(-500, mm_ds_test_capture()[0]);

    ds_ptr<mm_ds_buffer> effects = make_buffer(device.get(), FLAGS_2D | MM_DSBCAPS_CTRLFX, 400,
                                               pcm_format(1, 44100, 16));
    EXPECT_EQ(MM_DS_E_INVALID_CALL, device->duplicate_sound_buffer(effects.get(), &raw));
    // The variable still held the address of the copy, so a null here proves that the failed call
    // clears its output.
    EXPECT_EQ(nullptr, raw);
}

// ---- 3D buffers and the listener ----

TEST_F(mm_dsound, the_primary_buffer_gives_the_listener_which_keeps_it_alive)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    mm_ds_buffer_desc desc{sizeof(mm_ds_buffer_desc), MM_DSBCAPS_PRIMARYBUFFER | MM_DSBCAPS_CTRL3D, 0,
                           nullptr};
    mm_ds_buffer* primary = nullptr;
    ASSERT_EQ(MM_DS_OK, device->create_sound_buffer(&desc, &primary, nullptr));
    void* answer = nullptr;
    EXPECT_EQ(MM_DS_E_NO_INTERFACE, primary->query_interface(MM_IID_DS_3D_BUFFER, &answer));
    EXPECT_EQ(MM_DS_E_NO_INTERFACE, primary->query_interface(MM_IID_DS_BUFFER8, &answer));
    ASSERT_EQ(MM_DS_OK, primary->query_interface(MM_IID_DS_3D_LISTENER, &answer));
    // One reference remains after the buffer's own is given up: the listener interface counts on
    // the same object.
    EXPECT_EQ(1u, primary->release());
    ds_ptr<mm_ds_listener_3d> listener(static_cast<mm_ds_listener_3d*>(answer));
    // Works with only the listener left, so that one reference keeps the primary buffer usable.
    EXPECT_EQ(MM_DS_OK, listener->set_rolloff_factor(2, MM_DS3D_IMMEDIATE));

    // Without the 3D flag the primary buffer can be made but has no listener to offer.
    desc.flags = MM_DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(MM_DS_OK, device->create_sound_buffer(&desc, &primary, nullptr));
    EXPECT_EQ(MM_DS_E_NO_INTERFACE, primary->query_interface(MM_IID_DS_3D_LISTENER, &answer));
    primary->release();
}

// Sets up a listener and one looping mono 3D buffer, both at the origin. The sound is a constant
// 20000, so any sample heard, divided by 20000, is the gain in force.
class mm_dsound_3d : public mm_dsound {
protected:
    void SetUp() override
    {
        mm_dsound::SetUp();
        device = make_initialised_device();
        mm_ds_buffer_desc desc{sizeof(mm_ds_buffer_desc),
                               MM_DSBCAPS_PRIMARYBUFFER | MM_DSBCAPS_CTRL3D, 0, nullptr};
        mm_ds_buffer* primary = nullptr;
        ASSERT_EQ(MM_DS_OK, device->create_sound_buffer(&desc, &primary, nullptr));
        listener = query<mm_ds_listener_3d>(primary, MM_IID_DS_3D_LISTENER);
        // The listener holds its own reference, so the primary buffer pointer is not needed any
        // longer.
        primary->release();
        buffer = make_buffer(device.get(), FLAGS_3D, 400, pcm_format(1, 44100, 16));
        write_samples(buffer.get(), 0, std::vector<int16_t>(200, 20000));
        ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
        buffer_3d = query<mm_ds_buffer_3d>(buffer.get(), MM_IID_DS_3D_BUFFER);
    }

    // Members outlive this function, so they are released by hand before the base class counts
    // live objects; otherwise its leak check would fail.
    void TearDown() override
    {
        buffer_3d.reset();
        buffer.reset();
        listener.reset();
        device.reset();
        mm_dsound::TearDown();
    }

    // Plays a fresh millisecond and returns its first left sample, so the value reflects just the
    // settings made before the call.
    int16_t heard_left()
    {
        mm_ds_test_clear_capture();
        mm_ds_test_advance_ms(1);
        return mm_ds_test_capture()[0];
    }

    ds_ptr<mm_ds_device> device;
    ds_ptr<mm_ds_listener_3d> listener;
    ds_ptr<mm_ds_buffer> buffer;
    ds_ptr<mm_ds_buffer_3d> buffer_3d;
};

TEST_F(mm_dsound_3d, gain_falls_with_distance_beyond_the_minimum_up_to_the_maximum)
{
    // At distance 0, inside the default minimum of 1, the gain stays at 1.
    EXPECT_EQ(20000, heard_left());
    // The distance is taken between the two positions: from 1 to 5 on the same axis is 4.
    ASSERT_EQ(MM_DS_OK, listener->set_position(1, 0, 0, MM_DS3D_IMMEDIATE));
    ASSERT_EQ(MM_DS_OK, buffer_3d->set_position(5, 0, 0, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(5000, heard_left()); // 1 / (1 + 1 x (4 - 1))
    ASSERT_EQ(MM_DS_OK, buffer_3d->set_min_distance(2, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(10000, heard_left()); // 2 / (2 + 1 x (4 - 2))
    ASSERT_EQ(MM_DS_OK, listener->set_rolloff_factor(0.5f, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(13333, heard_left()); // 2 / (2 + 0.5 x 2)
    // Puts the rolloff back to 1, so the next result depends on the maximum distance alone.
    ASSERT_EQ(MM_DS_OK, listener->set_rolloff_factor(1, MM_DS3D_IMMEDIATE));
    ASSERT_EQ(MM_DS_OK, buffer_3d->set_max_distance(3, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(13333, heard_left()); // distance held at 3: 2 / (2 + 1)
    ASSERT_EQ(MM_DS_OK, buffer->set_volume(-600));
    // The volume setting multiplies the distance gain instead of replacing it.
    EXPECT_NEAR(13333 * 0.501187, heard_left(), 1.0);
}

TEST_F(mm_dsound_3d, deferred_settings_wait_for_the_listener_commit)
{
    ASSERT_EQ(MM_DS_OK, listener->set_position(1, 2, 3, MM_DS3D_DEFERRED));
    ASSERT_EQ(MM_DS_OK, listener->set_orientation(1, 1, 0, 0, 1, 0, MM_DS3D_DEFERRED));
    ASSERT_EQ(MM_DS_OK, listener->set_velocity(4, 5, 6, MM_DS3D_DEFERRED));
    ASSERT_EQ(MM_DS_OK, buffer_3d->set_position(1, 2, 7, MM_DS3D_DEFERRED));
    // An immediate change applies at once even while other changes are waiting, and it does not
    // commit them.
    ASSERT_EQ(MM_DS_OK, buffer_3d->set_velocity(0, 0, 1, MM_DS3D_IMMEDIATE));

    mm_ds_vector position{}, front{}, top{}, velocity{};
    ASSERT_EQ(MM_DS_OK, listener->get_position(&position));
    // The getters report the values in force, not the ones pending.
    EXPECT_EQ(0.0f, position.z);
    ASSERT_EQ(MM_DS_OK, buffer_3d->get_position(&position));
    EXPECT_EQ(0.0f, position.z);
    ASSERT_EQ(MM_DS_OK, buffer_3d->get_velocity(&velocity));
    EXPECT_EQ(1.0f, velocity.z);
    // Neither pending position counts yet, so the distance is still 0.
    EXPECT_EQ(20000, heard_left());

    // One commit on the listener applies the pending values of the listener and of the 3D buffer
    // together.
    ASSERT_EQ(MM_DS_OK, listener->commit_deferred_settings());
    ASSERT_EQ(MM_DS_OK, listener->get_position(&position));
    EXPECT_EQ(3.0f, position.z);
    ASSERT_EQ(MM_DS_OK, listener->get_orientation(&front, &top));
    EXPECT_EQ(1.0f, front.y);
    EXPECT_EQ(1.0f, top.y);
    ASSERT_EQ(MM_DS_OK, listener->get_velocity(&velocity));
    EXPECT_EQ(6.0f, velocity.z);
    ASSERT_EQ(MM_DS_OK, buffer_3d->get_position(&position));
    EXPECT_EQ(7.0f, position.z);
    EXPECT_EQ(5000, heard_left()); // 4 apart
}

TEST_F(mm_dsound_3d, out_of_range_3d_values_are_refused)
{
    // Comparisons with NaN are false, so a check for values that are too small or too large would
    // let it through; it needs a test of its own.
    const float nan = std::nanf("");
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_rolloff_factor(10.5f, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_rolloff_factor(-0.1f, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_doppler_factor(11, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_distance_factor(0, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_position(nan, 0, 0, MM_DS3D_IMMEDIATE));
    // The position is valid; the apply mode 2 is neither immediate nor deferred.
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, listener->set_position(0, 0, 0, 2));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer_3d->set_min_distance(0, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer_3d->set_max_distance(-1, MM_DS3D_IMMEDIATE));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer_3d->set_velocity(0, INFINITY, 0, MM_DS3D_IMMEDIATE));
    float value = 0;
    // The values are still at their defaults of 1, so the refused calls stored nothing.
    ASSERT_EQ(MM_DS_OK, listener->get_rolloff_factor(&value));
    EXPECT_EQ(1.0f, value);
    ASSERT_EQ(MM_DS_OK, listener->get_distance_factor(&value));
    EXPECT_EQ(1.0f, value);
    ASSERT_EQ(MM_DS_OK, buffer_3d->get_min_distance(&value));
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(MM_DS_E_CONTROL_UNAVAILABLE, buffer->set_pan(100));
}

// ---- Effects ----

mm_ds_effect_desc effect(const mm_guid& effect_class)
{
    // The size field has to be right because set_fx refuses a record of any other size.
    return {sizeof(mm_ds_effect_desc), 0, effect_class, 0, 0};
}

TEST_F(mm_dsound, effects_are_set_only_while_stopped_and_only_on_effect_buffers)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    // The temporary buffer pointer is released at the end of this statement. The queried interface
    // has its own reference and keeps the buffer alive.
    ds_ptr<mm_ds_buffer8> plain = query<mm_ds_buffer8>(
        make_buffer(device.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16)).get(), MM_IID_DS_BUFFER8);
    ds_ptr<mm_ds_buffer8> buffer = query<mm_ds_buffer8>(
        make_buffer(device.get(), FLAGS_2D | MM_DSBCAPS_CTRLFX, 400, pcm_format(2, 44100, 16)).get(),
        MM_IID_DS_BUFFER8);
    mm_ds_effect_desc list[] = {effect(MM_GUID_DSFX_CHORUS), effect(MM_GUID_DSFX_ECHO)};
    uint32_t results[2] = {99, 99};

    EXPECT_EQ(MM_DS_E_CONTROL_UNAVAILABLE, plain->set_fx(2, list, results));
    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
    // The same list is accepted further down once the buffer has been stopped.
    EXPECT_EQ(MM_DS_E_INVALID_CALL, buffer->set_fx(2, list, results));
    ASSERT_EQ(MM_DS_OK, buffer->stop());

    mm_ds_effect_desc unknown[] = {effect(MM_GUID_DSFX_ECHO), effect(MM_IID_DS_BUFFER)};
    // One unknown class fails the whole list, while the results tell for each entry whether it was
    // found. The lookup below confirms that the valid echo entry was not installed either.
    EXPECT_EQ(MM_DS_E_FX_UNAVAILABLE, buffer->set_fx(2, unknown, results));
    EXPECT_EQ(MM_DSFXR_PRESENT, results[0]);
    EXPECT_EQ(MM_DSFXR_UNKNOWN, results[1]);
    mm_ds_effect_desc wrong_size[] = {effect(MM_GUID_DSFX_ECHO)};
    wrong_size[0].size = 24;
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, buffer->set_fx(1, wrong_size, results));

    void* object = nullptr;
    EXPECT_EQ(MM_DS_E_OBJECT_NOT_FOUND,
              buffer->get_object_in_path(MM_GUID_DSFX_ECHO, 0, MM_IID_DSFX_ECHO, &object));
    ASSERT_EQ(MM_DS_OK, buffer->set_fx(2, list, results));
    EXPECT_EQ(MM_DS_OK, buffer->get_object_in_path(MM_GUID_DSFX_ECHO, 0, MM_IID_DSFX_ECHO, &object));
    // Each successful lookup hands out a reference that the caller must release.
    static_cast<mm_ds_fx_echo_object*>(object)->release();
    // The effect exists here, but it is asked for the interface of a different effect, so the
    // error differs from a missing object.
    EXPECT_EQ(MM_DS_E_NO_INTERFACE,
              buffer->get_object_in_path(MM_GUID_DSFX_ECHO, 0, MM_IID_DSFX_CHORUS, &object));
    // The index counts effects of the given class, not places in the list: the echo stands second
    // in the list but is found under index 0.
    EXPECT_EQ(MM_DS_E_OBJECT_NOT_FOUND,
              buffer->get_object_in_path(MM_GUID_DSFX_ECHO, 1, MM_IID_DSFX_ECHO, &object));

    // An empty list removes the effects that were set.
    ASSERT_EQ(MM_DS_OK, buffer->set_fx(0, nullptr, nullptr));
    EXPECT_EQ(MM_DS_E_OBJECT_NOT_FOUND,
              buffer->get_object_in_path(MM_GUID_DSFX_CHORUS, 0, MM_IID_DSFX_CHORUS, &object));
}

TEST_F(mm_dsound, effect_parameter_objects_store_their_records_until_the_list_is_set_again)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer8> buffer = query<mm_ds_buffer8>(
        make_buffer(device.get(), FLAGS_2D | MM_DSBCAPS_CTRLFX, 400, pcm_format(2, 44100, 16)).get(),
        MM_IID_DS_BUFFER8);
    mm_ds_effect_desc list[] = {effect(MM_GUID_DSFX_CHORUS), effect(MM_GUID_DSFX_I3DL2_REVERB)};
    // The results array is optional, so null is accepted.
    ASSERT_EQ(MM_DS_OK, buffer->set_fx(2, list, nullptr));

    void* object = nullptr;
    ASSERT_EQ(MM_DS_OK,
              buffer->get_object_in_path(MM_GUID_DSFX_CHORUS, 0, MM_IID_DSFX_CHORUS, &object));
    ds_ptr<mm_ds_fx_chorus_object> chorus(static_cast<mm_ds_fx_chorus_object*>(object));
    const mm_ds_fx_chorus given{50, 10, 25, 1.1f, 1, 16, 3};
    ASSERT_EQ(MM_DS_OK, chorus->set_all_parameters(&given));
    EXPECT_EQ(MM_DS_E_INVALID_PARAM, chorus->set_all_parameters(nullptr));

    ASSERT_EQ(MM_DS_OK, buffer->get_object_in_path(MM_GUID_DSFX_I3DL2_REVERB, 0,
                                                   MM_IID_DSFX_I3DL2_REVERB, &object));
    ds_ptr<mm_ds_fx_i3dl2_reverb_object> reverb(static_cast<mm_ds_fx_i3dl2_reverb_object*>(object));
    const mm_ds_fx_i3dl2_reverb room{-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000};
    ASSERT_EQ(MM_DS_OK, reverb->set_all_parameters(&room));

    // A second look-up reaches the same stored record.
    ASSERT_EQ(MM_DS_OK,
              buffer->get_object_in_path(MM_GUID_DSFX_CHORUS, 0, MM_IID_DSFX_CHORUS, &object));
    ds_ptr<mm_ds_fx_chorus_object> again(static_cast<mm_ds_fx_chorus_object*>(object));
    mm_ds_fx_chorus stored{};
    ASSERT_EQ(MM_DS_OK, again->get_all_parameters(&stored));
    // A byte comparison covers all the fields of the record at once.
    EXPECT_EQ(0, memcmp(&given, &stored, sizeof stored));
    mm_ds_fx_i3dl2_reverb stored_room{};
    ASSERT_EQ(MM_DS_OK, reverb->get_all_parameters(&stored_room));
    EXPECT_EQ(-2602, stored_room.reflections);
    EXPECT_EQ(5000.0f, stored_room.hf_reference);

    // Setting the list again makes fresh effects; objects still held keep
    // their old record but are no longer the buffer's.
    ASSERT_EQ(MM_DS_OK, buffer->set_fx(2, list, nullptr));
    ASSERT_EQ(MM_DS_OK,
              buffer->get_object_in_path(MM_GUID_DSFX_CHORUS, 0, MM_IID_DSFX_CHORUS, &object));
    ds_ptr<mm_ds_fx_chorus_object> fresh(static_cast<mm_ds_fx_chorus_object*>(object));
    // The old object is still held, so its address cannot have been reused and a different pointer
    // really means a different object.
    EXPECT_NE(chorus.get(), fresh.get());
    ASSERT_EQ(MM_DS_OK, fresh->get_all_parameters(&stored));
    // The record still held 50 from the earlier read, so 0 shows that the new effect starts from
    // its own blank parameters.
    EXPECT_EQ(0.0f, stored.wet_dry_mix);
    ASSERT_EQ(MM_DS_OK, chorus->get_all_parameters(&stored));
    EXPECT_EQ(50.0f, stored.wet_dry_mix);
}

// ---- Call log, failure injection and lifetime ----

TEST_F(mm_dsound, injected_failures_hit_the_chosen_call_and_change_nothing)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16));
    // Drops the entries of the set-up calls, so that index 0 below is the first set_volume.
    mm_ds_test_clear_log();

    // The last two arguments let one call pass and then fail two: -100 succeeds, -200 and -300
    // fail, and -400 succeeds again.
    mm_ds_test_fail(mm_ds_call::buffer_set_volume, MM_DS_E_OUT_OF_MEMORY, 1, 2);
    EXPECT_EQ(MM_DS_OK, buffer->set_volume(-100));
    EXPECT_EQ(MM_DS_E_OUT_OF_MEMORY, buffer->set_volume(-200));
    EXPECT_EQ(MM_DS_E_OUT_OF_MEMORY, buffer->set_volume(-300));
    EXPECT_EQ(MM_DS_OK, buffer->set_volume(-400));
    mm_ds_test_fail(mm_ds_call::buffer_set_volume, MM_DS_E_FAIL);
    EXPECT_EQ(MM_DS_E_FAIL, buffer->set_volume(-500));
    int32_t volume = 0;
    ASSERT_EQ(MM_DS_OK, buffer->get_volume(&volume));
    // -400 was the last value accepted; the refused -500 left it alone.
    EXPECT_EQ(-400, volume);

    mm_ds_test_fail(mm_ds_call::buffer_lock, MM_DS_E_INVALID_CALL);
    // Start as non-null values so that the checks below prove an injected failure clears the
    // outputs as well.
    void *r1 = reinterpret_cast<void*>(1), *r2 = reinterpret_cast<void*>(1);
    uint32_t n1 = 1, n2 = 1;
    EXPECT_EQ(MM_DS_E_INVALID_CALL, buffer->lock(0, 4, &r1, &n1, &r2, &n2));
    EXPECT_EQ(nullptr, r1);
    EXPECT_EQ(nullptr, r2);

    mm_ds_test_fail(mm_ds_call::device_create_sound_buffer, MM_DS_E_OUT_OF_MEMORY);
    ds_ptr<mm_ds_buffer> refused;
    EXPECT_EQ(MM_DS_E_OUT_OF_MEMORY, create(device.get(), FLAGS_2D, 400, pcm_format(2, 44100, 16), refused));
    EXPECT_EQ(nullptr, refused);

    std::vector<mm_ds_log_entry> log = mm_ds_test_log();
    // Five set_volume calls, one get_volume, one lock and one buffer creation. Failed calls are
    // logged too, with the result they returned.
    ASSERT_EQ(8u, log.size());
    EXPECT_STREQ("buffer_set_volume", mm_ds_call_name(log[0].call));
    EXPECT_EQ(buffer.get(), log[0].object);
    EXPECT_EQ("-100", log[0].args);
    EXPECT_EQ(MM_DS_OK, log[0].result);
    EXPECT_EQ("-200", log[1].args);
    EXPECT_EQ(MM_DS_E_OUT_OF_MEMORY, log[1].result);
    EXPECT_EQ(mm_ds_call::buffer_get_volume, log[5].call);
    EXPECT_EQ(mm_ds_call::buffer_lock, log[6].call);
    EXPECT_EQ("0 4", log[6].args);
    EXPECT_EQ(mm_ds_call::device_create_sound_buffer, log[7].call);
    // The format is logged as tag, channels, rate, bytes per second, alignment, bits and extra
    // size, in that order.
    EXPECT_EQ("flags=0x100e0 bytes=400 format=1/2/44100/176400/4/16/18", log[7].args);
}

TEST_F(mm_dsound, buffers_outliving_their_device_stay_valid_but_are_no_longer_heard)
{
    ds_ptr<mm_ds_device> device = make_initialised_device();
    ds_ptr<mm_ds_buffer> buffer = make_buffer(device.get(), FLAGS_2D, 400, pcm_format(1, 44100, 16));
    write_samples(buffer.get(), 0, std::vector<int16_t>(200, 1000));
    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
    // Both calls return the count after the change, so taking and dropping a reference gives 2 and
    // then 1.
    EXPECT_EQ(2u, buffer->add_ref());
    EXPECT_EQ(1u, buffer->release());
    // Releases the device while its buffer is still playing.
    device.reset();

    mm_ds_test_advance_ms(1);
    std::vector<int16_t> capture = mm_ds_test_capture();
    // The manual clock goes on producing capture without a device, but the buffer no longer
    // contributes to it.
    ASSERT_FALSE(capture.empty());
    EXPECT_EQ(0, capture[0]);
    EXPECT_EQ(MM_DS_OK, buffer->set_volume(-100));
    // Only the buffer is left, so it does not keep its device alive.
    EXPECT_EQ(1, mm_ds_test_live_objects());
}

// ---- The program's mode ----

// Not in test mode: initialising opens ALSA's "default" PCM. On a machine
// without sound hardware that fails at once; with a card it plays.
TEST(mm_dsound_device, initialise_without_sound_hardware_fails_promptly)
{
    // This test does not use the fixture, so nothing has switched test mode on, and the check
    // makes sure of it.
    ASSERT_FALSE(mm_ds_test_active());
    ASSERT_TRUE(mm_ds_succeeded(mm_ds_co_initialize()));
    void* made = nullptr;
    ASSERT_EQ(MM_DS_OK, mm_ds_co_create_instance(MM_CLSID_DIRECTSOUND8, nullptr, MM_IID_DIRECTSOUND8, &made));
    mm_ds_device* device = static_cast<mm_ds_device*>(made);
    auto start = std::chrono::steady_clock::now();
    mm_hresult result = device->initialize(nullptr);
    auto took = std::chrono::steady_clock::now() - start;
    // Both results are accepted because the outcome depends on the machine; what counts is that
    // the call returns within a second.
    EXPECT_TRUE(result == MM_DS_E_NO_DRIVER || result == MM_DS_OK) << std::hex << result;
    EXPECT_LT(took, std::chrono::seconds(1));
    // The device must be fully released even if its initialisation failed.
    EXPECT_EQ(0u, device->release());
    mm_ds_co_uninitialize();
    EXPECT_EQ(0, mm_ds_test_live_objects());
}

// The device thread, on ALSA's discarding "null" PCM: cursors move with the
// wall clock and releasing the device joins the thread.
TEST(mm_dsound_device, the_device_thread_moves_cursors_in_real_time_and_is_joined)
{
    // The name has to be set before initialise, which opens the output. It is reset right
    // afterwards so that later devices use the default again.
    mm_alsa_output::set_device_name("null");
    ASSERT_TRUE(mm_ds_succeeded(mm_ds_co_initialize()));
    void* made = nullptr;
    ASSERT_EQ(MM_DS_OK, mm_ds_co_create_instance(MM_CLSID_DIRECTSOUND8, nullptr, MM_IID_DIRECTSOUND8, &made));
    mm_ds_device* device = static_cast<mm_ds_device*>(made);
    ASSERT_EQ(MM_DS_OK, device->initialize(nullptr));
    mm_alsa_output::set_device_name(nullptr);

    mm_wave_format format = pcm_format(2, 44100, 16);
    // 44100 frames of 4 bytes make a loop of one second.
    mm_ds_buffer_desc desc{sizeof(mm_ds_buffer_desc), FLAGS_2D, 44100 * 4, &format};
    mm_ds_buffer* buffer = nullptr;
    ASSERT_EQ(MM_DS_OK, device->create_sound_buffer(&desc, &buffer, nullptr));
    ASSERT_EQ(MM_DS_OK, buffer->play(MM_DSBPLAY_LOOPING));
    auto start = std::chrono::steady_clock::now();
    uint32_t cursor = 0;
    // Polls instead of sleeping for a fixed time, since the thread may need a moment to start. The
    // two-second limit keeps a stuck thread from hanging the test.
    while (cursor == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(MM_DS_OK, buffer->get_current_position(&cursor, nullptr));
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GT(cursor, 0u);
    // The thread runs at most its lead of 100 ms ahead of the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reads the cursor again after the pause, then the clock, so that both belong to nearly the
    // same moment.
    ASSERT_EQ(MM_DS_OK, buffer->get_current_position(&cursor, nullptr));
    elapsed = std::chrono::steady_clock::now() - start;
    // Turns the cursor into milliseconds, with 4 bytes per frame and 44.1 frames per millisecond.
    // A cursor of 26460 is 6615 frames or 150 ms; with 60 ms elapsed the thread would be 90 ms
    // ahead.
    double ahead_ms = cursor / 4 / 44.1 -
                      std::chrono::duration<double, std::milli>(elapsed).count();
    // Allows 50 ms beyond the lead of 100 ms for scheduling and mixing in blocks.
    EXPECT_LT(ahead_ms, 150.0);

    EXPECT_EQ(0u, buffer->release());
    // A count of 0 means this was the last reference, so the device is destroyed here and its
    // thread ends before the live object check.
    EXPECT_EQ(0u, device->release());
    mm_ds_co_uninitialize();
    EXPECT_EQ(0, mm_ds_test_live_objects());
}

} // namespace
