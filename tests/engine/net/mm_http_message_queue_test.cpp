/*
 * Runs the message queue against real loopback sockets and checks both ways of driving it:
 * flush(), which works until the queue is empty or it gives up, and step(), which moves it on a
 * little per call. Messages go from pending to in_flight with a request of their own, and either
 * disappear on delivery or return to the head. The flush tests measure real time, while the step
 * tests swap in a clock they move by hand, so a ten second wait costs nothing. The clock source
 * and the port 80 redirect are process-wide settings, so a test that changes them has to put them
 * back.
 */
#include "engine/net/mm_http_message_queue.h"
#include "platform/system/mm_clock.h"
#include "engine/files/mm_file_system.h"
#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "platform/net/mm_socket.h"
#include "tests/engine/files/mm_work_folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

using clock_type = std::chrono::steady_clock;

int elapsed_ms(clock_type::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// Messages 1, 2, 3 with the fields "n" and "el" each.
void post_three(mm_http_message_queue& queue)
{
    for (int n = 1; n <= 3; ++n) {
        // The queue keeps the message it returns, so the fields added below land in the object
        // already waiting at the tail.
        mm_http_message* message = queue.post(mm_string("127.0.0.1"), mm_string("/analytics/push.php"));
        EXPECT_EQ(message, queue.pending.tail()->payload);
        // "n" must stay the first field added, because waiting() and the step tests read it as
        // params[0].
        message->add_param_int(mm_string("n"), n);
        message->add_param(mm_string("el"), mm_string("a b&c"));
    }
}

// The "n" of each waiting message, in order.
std::string waiting(const mm_http_message_queue& queue)
{
    // The numbers are joined without a separator: a full queue reads "123", and one whose first
    // message is in flight reads "23".
    std::string ns;
    for (auto* node = queue.pending.head(); node; node = node->next)
        ns += node->payload->params[0].second.data();
    return ns;
}

class mm_http_message_queue_test : public mm_work_folder_test {
protected:
    mm_file_system fs;
};

TEST_F(mm_http_message_queue_test, flushing_an_empty_queue_returns_at_once)
{
    mm_http_message_queue queue;
    const clock_type::time_point start = clock_type::now();
    queue.flush();
    EXPECT_LT(elapsed_ms(start), 50);
    // A request is created only for a message to send, so the slot must still be null here.
    EXPECT_EQ(nullptr, queue.request.get());
}

TEST_F(mm_http_message_queue_test, delivers_every_message_in_order_and_ends_empty)
{
    // The handler serves one connection, reading a request and answering it, so three messages
    // call for three rounds of it.
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    server.redirect_port_80();
    mm_http_message_queue queue;
    post_three(queue);
    const clock_type::time_point start = clock_type::now();
    queue.flush();
    EXPECT_LT(elapsed_ms(start), 1000);
    EXPECT_EQ(0u, queue.pending.count());
    // An empty pending list is not proof of delivery on its own, since a message being sent has
    // already left it; in_flight has to be empty too.
    EXPECT_EQ(nullptr, queue.in_flight.get());

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(3u, requests.size());
    for (int n = 1; n <= 3; ++n) {
        const std::string& r = requests[size_t(n - 1)];
        // The body starts 4 bytes after the start of the blank line's "\r\n\r\n". "el" comes
        // before "n" although it was added second, because the body is sorted by field name; the
        // space turns into "+" and "&" into "%26".
        EXPECT_EQ("el=a+b%26c&n=" + std::to_string(n), r.substr(r.find("\r\n\r\n") + 4));
    }
}

// Processor time the calling thread has used, in milliseconds.
int thread_cpu_ms()
{
    // This clock counts the calling thread alone, so waiting costs nothing and a server working on
    // another thread does not add to it.
    timespec used;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    // Seconds and nanoseconds both become milliseconds: 1 s and 250000000 ns give 1000 + 250 =
    // 1250.
    return int(used.tv_sec * 1000 + used.tv_nsec / 1000000);
}

// A refused connect ends the flush at once; a server that never answers
// holds it for its 2000 ms, waited out without spinning. Either way every
// message waits in its order, and data.xml's binding keeps them so.
void expect_flush_gives_up_keeping_every_message(mm_file_system& fs, bool refused)
{
    std::unique_ptr<mm_loopback_server> server;
    if (refused) {
        // 0x7F000001 is 127.0.0.1. Port 80 there is led to a port nobody listens on, so the system
        // refuses the connect.
        mm_socket_set_redirect(0x7F000001u, 80, mm_loopback_server::unused_port());
    } else {
        server.reset(new mm_loopback_server([](mm_loopback_server& s, int client) {
            s.read_request(client);
            // The request is read but never answered, and the connection stays open, so the client
            // sees neither data nor an end.
            s.hold_until_closed(client);
        }));
        server->redirect_port_80();
    }
    mm_http_message_queue queue;
    post_three(queue);
    const clock_type::time_point start = clock_type::now();
    // Wall time and processor time are both taken around the flush, since only the two together
    // tell waiting from spinning.
    const int cpu_start = thread_cpu_ms();
    queue.flush();
    const int took = elapsed_ms(start);
    const int busy = thread_cpu_ms() - cpu_start;
    if (refused) {
        EXPECT_LT(took, 100);
    } else {
        // The lower bound shows the limit is really waited out, and the upper one leaves 500 ms
        // for a busy machine.
        EXPECT_GE(took, 2000);
        EXPECT_LT(took, 2500);
    }
    // A flush of 2000 ms may use under 2000 / 8 + 20 = 270 ms of processor time, where a spinning
    // one would use nearly all 2000. The 20 keeps the bound above zero when a refused flush takes
    // almost no time.
    EXPECT_LT(busy, took / 8 + 20) << "the flush spins instead of waiting";
    EXPECT_EQ(nullptr, queue.in_flight.get());
    EXPECT_EQ("123", waiting(queue));
    if (server) {
        // One request for three messages shows that the flush stops at the first failure and does
        // not try the ones behind it.
        EXPECT_EQ(1u, server->requests().size());
    }
    server.reset();
    // The refused branch set the redirect directly, with no server object behind it, so it is
    // cleared here by hand.
    mm_socket_set_redirect(0, 0, 0);

    // The same two bind calls serve both directions: an archive made with true writes the list
    // out, one made with false fills it from the loaded file.
    mm_xml_archive out(true);
    out.bind_message_queue(out.bind_root("data"), &queue.pending);
    out.save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("queue.xml"));
    mm_xml_archive in(false);
    in.load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("queue.xml"));
    mm_http_message_queue restored;
    in.bind_message_queue(in.bind_root("data"), &restored.pending);
    EXPECT_EQ("123", waiting(restored));
    // This has to stop the test on a mismatch, because the lines below follow head() without a
    // null check.
    ASSERT_EQ(3u, restored.pending.count());
    const mm_http_message* first = restored.pending.head()->payload;
    EXPECT_STREQ("127.0.0.1", first->host.data());
    EXPECT_STREQ("/analytics/push.php", first->address.data());
    // The stored value is the plain text, not the "a+b%26c" of the body, and its "&" has to
    // survive the trip through XML.
    EXPECT_STREQ("a b&c", first->params[1].second.data());
}

TEST_F(mm_http_message_queue_test, a_refused_connect_ends_the_flush_at_once_keeping_every_message_in_order)
{
    expect_flush_gives_up_keeping_every_message(fs, true);
}

TEST_F(mm_http_message_queue_test, a_silent_server_holds_the_flush_for_its_limit_without_spinning)
{
    expect_flush_gives_up_keeping_every_message(fs, false);
}

// The step's clock: stands still unless a test moves it.
uint32_t g_step_now = 0;
uint32_t step_clock()
{
    return g_step_now;
}

class mm_http_message_queue_step_test : public mm_http_message_queue_test {
protected:
    void SetUp() override
    {
        mm_http_message_queue_test::SetUp();
        // Any start value would do, as the tests work with differences; setting it here keeps one
        // test's clock from carrying over into the next.
        g_step_now = 5000;
        mm_clock_set_source(step_clock);
    }
    void TearDown() override
    {
        // Null ends the use of step_clock, which would otherwise stand still for every later test
        // in the process.
        mm_clock_set_source(nullptr);
        mm_socket_set_redirect(0, 0, 0);
        mm_http_message_queue_test::TearDown();
    }

    // Messages taken out of pending so far, out of the three posted.
    static uint32_t taken(const mm_http_message_queue& queue) { return 3 - queue.pending.count(); }
};

TEST_F(mm_http_message_queue_step_test, each_step_sends_at_most_one_message_and_deletes_what_was_delivered)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    server.redirect_port_80();
    mm_http_message_queue queue;
    queue.step();
    EXPECT_EQ(nullptr, queue.request.get()) << "an empty queue sends nothing";

    post_three(queue);
    const clock_type::time_point start = clock_type::now();
    // Both places are checked because the last message leaves pending before it is delivered. The
    // 3000 ms are real time: the queue's own clock stands still here, so its ten second limit
    // could never end the loop.
    while ((queue.in_flight.get() || queue.pending.count()) && elapsed_ms(start) < 3000) {
        const uint32_t taken_before = taken(queue);
        const size_t requests_before = server.requests().size();
        queue.step();
        // Taken can only grow by one per step, even when a single call finishes one message and
        // starts the next.
        EXPECT_LE(taken(queue), taken_before + 1);
        EXPECT_LE(server.requests().size(), requests_before + 1);
    }
    EXPECT_EQ(0u, queue.pending.count());
    EXPECT_EQ(nullptr, queue.in_flight.get());
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(3u, requests.size());
    for (int n = 1; n <= 3; ++n) {
        const std::string& r = requests[size_t(n - 1)];
        EXPECT_EQ("el=a+b%26c&n=" + std::to_string(n), r.substr(r.find("\r\n\r\n") + 4)) << n;
    }
}

// A refused connect fails at once, a silent server never answers: either
// way the message stays in flight for its 10000 ms while the others wait
// behind it, then goes back to the head and is sent again.
TEST_F(mm_http_message_queue_step_test, an_undelivered_message_holds_the_queue_for_ten_seconds_then_returns_to_the_head)
{
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "silent");
        std::unique_ptr<mm_loopback_server> server;
        if (refused) {
            mm_socket_set_redirect(0x7F000001u, 80, mm_loopback_server::unused_port());
        } else {
            server.reset(new mm_loopback_server([](mm_loopback_server& s, int client) {
                s.read_request(client);
                s.hold_until_closed(client);
            }));
            server->redirect_port_80();
        }
        mm_http_message_queue queue;
        post_three(queue);
        // The send time is the base of every limit below: 5000 in the refused round, so the
        // message is held up to and including 15000.
        const uint32_t sent = g_step_now;
        queue.step();
        ASSERT_NE(nullptr, queue.in_flight.get());
        // Kept only to compare addresses, which shows whether a step has put a new request into
        // the slot.
        const mm_http_request* first_request = queue.request.get();
        EXPECT_EQ("23", waiting(queue));
        // A save meanwhile stores what waits, not the message in flight.
        mm_xml_archive out(true);
        out.bind_message_queue(out.bind_root("data"), &queue.pending);
        out.save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("queue.xml"));
        mm_xml_archive in(false);
        in.load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("queue.xml"));
        mm_http_message_queue restored;
        in.bind_message_queue(in.bind_root("data"), &restored.pending);
        EXPECT_EQ("23", waiting(restored));

        // The limit is passed only by more than 10000 ms, so a step at exactly 10000 must still
        // leave everything as it was.
        for (uint32_t later : {0u, 1u, 9999u, 10000u}) {
            g_step_now = sent + later;
            queue.step();
            EXPECT_NE(nullptr, queue.in_flight.get()) << later;
            EXPECT_EQ(first_request, queue.request.get()) << "no second send at " << later;
            EXPECT_EQ("23", waiting(queue)) << later;
        }
        g_step_now = sent + 10001;
        queue.step();
        // The step that gives up only puts the message back; sending it again takes another step,
        // even with the clock unchanged.
        EXPECT_EQ(nullptr, queue.in_flight.get());
        EXPECT_EQ("123", waiting(queue));

        queue.step();
        ASSERT_NE(nullptr, queue.in_flight.get());
        EXPECT_STREQ("1", queue.in_flight->params[0].second.data()) << "the same message goes again first";
        EXPECT_NE(first_request, queue.request.get());
        EXPECT_EQ("23", waiting(queue));
        // The request is dropped before the server, whose handler in the silent round is still
        // sitting in hold_until_closed.
        queue.request.reset();
        server.reset();
        // Moves the clock well past the second send, so the silent round starts at 5000 + 10001 +
        // 20000 = 35001 with a fresh queue.
        g_step_now += 20000;
    }
}

} // namespace
