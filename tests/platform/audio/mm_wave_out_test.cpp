/*
 * Checks a wave-output device against its result codes, header flags and the samples it plays. The
 * fixture-based cases run with the test mode begun: nothing is consumed until a case calls the
 * advance function, so flags and captured samples can be checked at exact points. A block moves
 * from prepare to write to done, and must leave the queue before it can be unprepared or the
 * device closed. The last two cases use no fixture and never begin the test mode, so they open the
 * device as the program would and depend on real time.
 */
#include "platform/audio/mm_alsa_output.h"
#include "platform/audio/mm_wave_out.h"
#include "platform/audio/mm_wave_out_test_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The one format the device plays; the drivers put 18 in the extra size.
const mm_wave_format CD_FORMAT{MM_WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};

// One block of 256 stereo frames that the test owns.
struct block {
    std::vector<int16_t> samples = std::vector<int16_t>(512);
    mm_wave_header header;

    explicit block(int16_t value)
    {
        for (int16_t& sample : samples)
            sample = value;
        header.data = reinterpret_cast<char*>(samples.data());
        header.buffer_length = 1024;
    }
};

// Holds one open device per case. A case that closes the device itself must set the handle to
// nullptr or open it again, because TearDown resets and closes whatever non-null handle it finds.
class mm_wave_out : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test mode has to begin before the open, so that the handle belongs to it.
        mm_wave_out_test_begin();
        ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_open(&device, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, MM_CALLBACK_NULL));
    }

    void TearDown() override
    {
        // The handle is also null if the open in SetUp failed, since TearDown still runs then.
        // Reset comes before close because close refuses while blocks are queued. Blocks local to
        // a case are already destroyed here, so each case must empty the queue itself.
        if (device) {
            EXPECT_EQ(MM_WAVE_NOERROR, mm_wave_out_reset(device));
            EXPECT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device));
        }
        mm_wave_out_test_end();
    }

    // A failed ASSERT here returns only from this helper; the calling case carries on with the
    // failure recorded.
    void queue(block& b)
    {
        ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_prepare_header(device, &b.header, sizeof(mm_wave_header)));
        ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    }

    mm_wave_out_handle device = nullptr;
};

TEST_F(mm_wave_out, open_takes_only_44100_hz_16_bit_stereo_pcm_on_the_default_device)
{
    // Only one open is allowed at a time, so the fixture's device has to go first, or the refusals
    // below could come from that rule instead.
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device));
    device = nullptr;
    // The mono, rate and 8-bit rows keep their derived fields consistent, such as 44100 * 2 =
    // 88200 for mono, so the refusal is due to the named property. The last two rows break just
    // one derived field each.
    struct open_case {
        const char* what;
        uint32_t device_id;
        mm_wave_format format;
        uint32_t flags;
        mm_wave_result expected;
    } cases[] = {
        {"device 1", 1, CD_FORMAT, 0, MM_WAVE_ERR_BADDEVICEID},
        {"a callback", 0, CD_FORMAT, 0x30000, MM_WAVE_ERR_INVALFLAG},
        {"float", 0, {3, 2, 44100, 352800, 8, 32, 0}, 0, MM_WAVE_ERR_BADFORMAT},
        {"mono", 0, {1, 1, 44100, 88200, 2, 16, 0}, 0, MM_WAVE_ERR_BADFORMAT},
        {"22050 Hz", 0, {1, 2, 22050, 88200, 4, 16, 0}, 0, MM_WAVE_ERR_BADFORMAT},
        {"8 bits", 0, {1, 2, 44100, 88200, 2, 8, 0}, 0, MM_WAVE_ERR_BADFORMAT},
        {"block alignment", 0, {1, 2, 44100, 176400, 2, 16, 0}, 0, MM_WAVE_ERR_BADFORMAT},
        {"bytes per second", 0, {1, 2, 44100, 44100, 4, 16, 0}, 0, MM_WAVE_ERR_BADFORMAT},
    };
    for (const open_case& c : cases) {
        mm_wave_out_handle refused = nullptr;
        EXPECT_EQ(c.expected, mm_wave_out_open(&refused, c.device_id, &c.format, 0, 0, c.flags)) << c.what;
        EXPECT_EQ(nullptr, refused) << c.what;
    }
    EXPECT_EQ(MM_WAVE_ERR_INVALPARAM, mm_wave_out_open(nullptr, 0, &CD_FORMAT, 0, 0, 0));

    // Id 0 is accepted as well as MM_WAVE_MAPPER. This handle stays open for the second attempt
    // and for TearDown.
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_open(&device, 0, &CD_FORMAT, 0, 0, 0));
    mm_wave_out_handle second = nullptr;
    EXPECT_EQ(MM_WAVE_ERR_ALLOCATED, mm_wave_out_open(&second, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, 0));
    EXPECT_EQ(nullptr, second);
}

TEST_F(mm_wave_out, a_block_goes_from_prepared_to_in_queue_to_done)
{
    block b(7);
    EXPECT_EQ(MM_WAVE_ERR_UNPREPARED, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(MM_WAVE_ERR_INVALPARAM, mm_wave_out_prepare_header(device, &b.header, sizeof(mm_wave_header) - 1));
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_prepare_header(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(MM_WHDR_PREPARED, b.header.flags.load());

    // Write must clear a leftover done flag, or a caller polling it would take the block for
    // finished before it had played.
    b.header.flags |= MM_WHDR_DONE; // as a driver's headers start out
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_INQUEUE, b.header.flags.load());
    EXPECT_EQ(MM_WAVE_ERR_STILLPLAYING, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(MM_WAVE_ERR_STILLPLAYING, mm_wave_out_unprepare_header(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(1u, mm_wave_out_test_queued_blocks());

    // Asking for 4 blocks with 1 queued plays just that one; the return value counts blocks
    // played.
    EXPECT_EQ(1u, mm_wave_out_test_advance(4));
    EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_DONE, b.header.flags.load());
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_unprepare_header(device, &b.header, sizeof(mm_wave_header)));
    // Unprepare removes only the prepared flag and leaves done set.
    EXPECT_EQ(MM_WHDR_DONE, b.header.flags.load());
}

TEST_F(mm_wave_out, blocks_play_in_the_order_written_into_the_capture)
{
    block first(1), second(2), third(3);
    queue(second);
    queue(first);
    queue(third);
    EXPECT_EQ(2u, mm_wave_out_test_advance(2));
    EXPECT_TRUE(second.header.flags & MM_WHDR_DONE);
    EXPECT_TRUE(first.header.flags & MM_WHDR_DONE);
    EXPECT_FALSE(third.header.flags & MM_WHDR_DONE);

    std::vector<int16_t> capture = mm_wave_out_test_capture();
    // Each block adds 512 samples, so the first written fills 0 to 511 and the next 512 to 1023.
    ASSERT_EQ(1024u, capture.size());
    EXPECT_EQ(2, capture[0]);
    EXPECT_EQ(2, capture[511]);
    EXPECT_EQ(1, capture[512]);
    EXPECT_EQ(1, capture[1023]);

    // A done block can be filled and written again behind the waiting one.
    second.samples.assign(512, -4);
    // The block is still prepared, so it is written directly. Assigning the same 512 elements
    // keeps the storage the header points to.
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_write(device, &second.header, sizeof(mm_wave_header)));
    EXPECT_EQ(2u, mm_wave_out_test_advance(10));
    capture = mm_wave_out_test_capture();
    // The capture keeps growing across calls: the waiting block starts at 1024 and the rewritten
    // one at 1536.
    ASSERT_EQ(2048u, capture.size());
    EXPECT_EQ(3, capture[1024]);
    EXPECT_EQ(-4, capture[1536]);
}

TEST_F(mm_wave_out, close_is_refused_until_a_reset_hands_the_queued_blocks_back)
{
    block a(1), b(2);
    queue(a);
    queue(b);
    EXPECT_EQ(MM_WAVE_ERR_STILLPLAYING, mm_wave_out_close(device));
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_reset(device));
    EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_DONE, a.header.flags.load());
    EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_DONE, b.header.flags.load());
    // Reset marks blocks done without playing them, so nothing is left to advance and no samples
    // reach the capture.
    EXPECT_EQ(0u, mm_wave_out_test_advance(1));
    EXPECT_TRUE(mm_wave_out_test_capture().empty());

    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device));
    EXPECT_EQ(MM_WAVE_ERR_INVALHANDLE, mm_wave_out_write(device, &a.header, sizeof(mm_wave_header)));
    EXPECT_EQ(MM_WAVE_ERR_INVALHANDLE, mm_wave_out_close(device));
    device = nullptr;
}

TEST_F(mm_wave_out, injected_failures_return_the_platform_code_and_change_nothing)
{
    block b(5);
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_prepare_header(device, &b.header, sizeof(mm_wave_header)));
    // The last argument lets one write through before the failure, so the first write below
    // succeeds and the second gets the code.
    mm_wave_out_test_fail(mm_wave_out_call::write, MM_WAVE_ERR_NOMEM, 1);
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    // Playing the block takes it out of the queue; otherwise the second write could be refused as
    // still playing.
    mm_wave_out_test_advance(1);
    EXPECT_EQ(MM_WAVE_ERR_NOMEM, mm_wave_out_write(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_EQ(0u, mm_wave_out_test_queued_blocks());
    EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_DONE, b.header.flags.load());

    mm_wave_out_test_fail(mm_wave_out_call::unprepare_header, MM_WAVE_ERR_INVALHANDLE);
    EXPECT_EQ(MM_WAVE_ERR_INVALHANDLE, mm_wave_out_unprepare_header(device, &b.header, sizeof(mm_wave_header)));
    EXPECT_TRUE(b.header.flags & MM_WHDR_PREPARED);

    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device));
    device = nullptr;
    for (mm_wave_result code : {MM_WAVE_ERR_ERROR, MM_WAVE_ERR_NODRIVER, MM_WAVE_ERR_BADDEVICEID}) {
        mm_wave_out_test_fail(mm_wave_out_call::open, code);
        mm_wave_out_handle refused = nullptr;
        EXPECT_EQ(code, mm_wave_out_open(&refused, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, 0));
        EXPECT_EQ(nullptr, refused);
    }
    // The injected failure was used up by the one open it hit, so this succeeds and gives TearDown
    // a device to close.
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_open(&device, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, 0));
}

// ---- The program's mode ----

TEST(mm_wave_out_device, open_without_sound_hardware_fails_promptly)
{
    mm_wave_out_handle device = nullptr;
    auto start = std::chrono::steady_clock::now();
    mm_wave_result result = mm_wave_out_open(&device, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, 0);
    // The time limit applies whether or not the machine has a card; the branches below accept
    // either outcome.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (result == MM_WAVE_NOERROR) {
        EXPECT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device)); // this machine has a card
    } else {
        EXPECT_EQ(MM_WAVE_ERR_NODRIVER, result);
        EXPECT_EQ(nullptr, device);
    }
}

// The device thread on ALSA's discarding "null" PCM: blocks come back done at
// about real-time pace while the caller polls, and close joins the thread.
TEST(mm_wave_out_device, the_device_thread_hands_blocks_back_at_real_time_pace)
{
    // The name has to be set before the open that is to use it.
    mm_alsa_output::set_device_name("null");
    mm_wave_out_handle device = nullptr;
    ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_open(&device, MM_WAVE_MAPPER, &CD_FORMAT, 0, 0, 0));
    mm_alsa_output::set_device_name(nullptr);

    // 64 blocks of 256 frames: about 372 ms, of which the first 100 ms may
    // run ahead of the clock.
    std::vector<block*> blocks;
    for (int i = 0; i < 64; ++i) {
        // Blocks live on the heap so that headers keep their addresses while the vector grows and
        // the device thread works on them.
        blocks.push_back(new block(int16_t(i)));
        ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_prepare_header(device, &blocks.back()->header, sizeof(mm_wave_header)));
        ASSERT_EQ(MM_WAVE_NOERROR, mm_wave_out_write(device, &blocks.back()->header, sizeof(mm_wave_header)));
    }
    auto start = std::chrono::steady_clock::now();
    // Blocks finish in the order written, so the last one being done means all are. The 3 second
    // limit keeps a stalled device from hanging the run.
    while (!(blocks.back()->header.flags & MM_WHDR_DONE) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(blocks.back()->header.flags & MM_WHDR_DONE);
    // 64 * 256 / 44100 is about 372 ms; less the 100 ms head start that leaves about 272 ms, so
    // 200 ms still has slack for time spent queuing before the clock started.
    EXPECT_GT(took, std::chrono::milliseconds(200));
    for (block* b : blocks) {
        EXPECT_EQ(MM_WHDR_PREPARED | MM_WHDR_DONE, b->header.flags.load());
        EXPECT_EQ(MM_WAVE_NOERROR, mm_wave_out_unprepare_header(device, &b->header, sizeof(mm_wave_header)));
        delete b;
    }
    EXPECT_EQ(MM_WAVE_NOERROR, mm_wave_out_close(device));
}

} // namespace
