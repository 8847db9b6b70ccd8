/*
 * Follows one HTTP POST from its form fields to its final status, over real loopback connections
 * but with a fake clock for the timeout. A message holds the fields and, on send, puts a request
 * into the caller's slot; polling that request moves it on, collecting response_text as it goes.
 * Its status is 1 while it runs, 2 when done and 3 when failed, and the last two are final. For a
 * failure in the client, response_text holds the error message instead of a body.
 */
#include "engine/net/mm_http_message.h"
#include "engine/net/mm_http_request.h"
#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "platform/system/mm_clock.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The time the request sees, in milliseconds; it changes only where a test assigns it.
uint32_t g_now_ms = 0;

// Installs the fake clock around each test, so timeouts happen exactly when a test asks for them
// while the socket traffic runs in real time.
class mm_http_request_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now_ms = 5000;
        mm_clock_set_source([] { return g_now_ms; });
    }
    void TearDown() override { mm_clock_set_source(nullptr); }

    // Polls (the fake clock standing still) until the request finishes, its
    // text reaches text_length bytes or max_ms pass; the last poll's answer.
    static bool poll_until(mm_http_request& request, uint32_t text_length = UINT32_MAX, int max_ms = 3000)
    {
        // Real time has to bound this loop, since the fake clock never moves by itself and a stuck
        // request would keep it going for good.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(max_ms)) {
            bool finished = request.poll();
            // The default text_length of UINT32_MAX is out of reach in practice, so without that
            // argument only a finished request or the time limit ends the wait.
            if (finished || request.response_text.length() >= text_length)
                return finished;
            // A short sleep gives the server time to answer instead of burning the processor
            // between polls.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return request.poll();
    }

    static mm_http_message* make_message(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        // The caller owns the message; the tests put it into an mm_scoped_ptr at once.
        mm_http_message* message = new mm_http_message(mm_string("127.0.0.1"), mm_string("/analytics/push.php"));
        for (const auto& f : fields)
            message->add_param(mm_string(f.first), mm_string(f.second));
        return message;
    }
};

TEST_F(mm_http_request_test, the_body_orders_fields_by_name_keeps_the_last_value_and_encodes_every_text)
{
    // Names sort by unsigned byte value, so "B" comes before "a", and "\xc3\xa9" after "z", where
    // a signed compare would put it first. A repeated name gives one field with its last value, as
    // "b" with 2 and then 3 gives "b=3". Letters, digits and "-_.~" stay as they are, a space
    // becomes "+", and other bytes become "%" with two upper-case hex digits, so a real "+" reads
    // "%2B".
    const struct {
        std::vector<std::pair<const char*, const char*>> fields;
        const char* body;
    } cases[] = {
        {{{"b", "2"}, {"a", "1"}, {"b", "3"}}, "a=1&b=3"},
        {{{"el", "a b&c"}}, "el=a+b%26c"},
        {{{"n=m", "x&y=z"}, {"plain", "AZaz09-_.~"}}, "n%3Dm=x%26y%3Dz&plain=AZaz09-_.~"},
        {{{"name", "caf\xc3\xa9 100%+/"}}, "name=caf%C3%A9+100%25%2B%2F"},
        {{{"a", "\x01\r\n\x7f"}, {"B", ""}}, "B=&a=%01%0D%0A%7F"},
        {{{"\xc3\xa9", "x"}, {"z", "y"}}, "z=y&%C3%A9=x"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        mm_http_request request(mm_string("127.0.0.1"), mm_string("/"));
        for (const auto& f : c.fields)
            request.add_param(mm_string(f.first), mm_string(f.second));
        EXPECT_STREQ(c.body, request.make_body().data());
    }
}

TEST_F(mm_http_request_test, a_sent_message_completes_with_its_body_and_stays_done)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    server.redirect_port_80();
    mm_scoped_ptr<mm_http_message> message(make_message({{"b", "2"}, {"a", "1"}, {"b", "3"}}));
    // A number is sent as its decimal text, sign included, and "-" needs no encoding.
    message->add_param_int(mm_string("n"), -5);
    mm_scoped_ptr<mm_http_request> slot;
    message->send(slot);
    ASSERT_TRUE(slot.get());
    // Sending only starts the exchange; the answer is collected by the polls that follow.
    EXPECT_EQ(1, message->get_status(slot));

    EXPECT_TRUE(poll_until(*slot));
    EXPECT_EQ(2, message->get_status(slot));
    EXPECT_STREQ("ok", slot->response_text.data());
    // Done is final, however late the next poll comes.
    g_now_ms += 20000;
    // The message's poll answers true here because the request is done, and 20000 ms of extra time
    // must not turn that into a timeout.
    EXPECT_TRUE(message->poll(slot));
    EXPECT_EQ(2, slot->status);

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(1u, requests.size());
    const std::string& r = requests[0];
    EXPECT_EQ("a=1&b=3&n=-5", r.substr(r.find("\r\n\r\n") + 4));
    // The length counts the bytes of the encoded body: "a=1&b=3&n=-5" has 12.
    EXPECT_NE(std::string::npos, r.find("\r\nContent-Length: 12\r\n"));

    // A second send replaces the request in the slot.
    mm_http_request* first = slot.get();
    message->send(slot);
    EXPECT_NE(first, slot.get());
}

// A server that never answers, and one that stops inside the body: the
// request waits 10000 ms, then fails keeping what it received.
TEST_F(mm_http_request_test, an_unfinished_answer_fails_after_10000_ms_and_keeps_its_partial_body)
{
    // The second answer promises 10 bytes and delivers 3, so the request can neither finish nor
    // report the body as complete.
    const char* const partial[] = {"", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\npar"};
    for (const char* sent : partial) {
        SCOPED_TRACE(sent);
        mm_loopback_server server([sent](mm_loopback_server& s, int client) {
            s.read_request(client);
            s.write(client, sent);
            s.hold_until_closed(client);
        });
        server.redirect_port_80();
        mm_http_request request(mm_string("127.0.0.1"), mm_string("/"));
        // The clock is set before send, because the 10000 ms count from there.
        g_now_ms = 100;
        request.send();
        ASSERT_EQ(1, request.status);
        const std::string expected = std::string(sent).empty() ? "" : "par";
        // Exactly at the limit the request must still be running; only 10001 ms after the send may
        // it fail.
        g_now_ms = 100 + 10000;
        // Silence is watched for a while; the partial body until it is in.
        EXPECT_FALSE(expected.empty() ? poll_until(request, 1, 100) : poll_until(request, 3));
        EXPECT_EQ(expected, request.response_text.data());
        // Polling at 10100 has taken in the bytes that arrived but left the status alone.
        EXPECT_EQ(1, request.status);
        g_now_ms += 1;
        EXPECT_TRUE(request.poll());
        EXPECT_EQ(3, request.status);
        // A timeout leaves the partial body in place and does not put an error text over it.
        EXPECT_EQ(expected, request.response_text.data());
    }
}

TEST_F(mm_http_request_test, client_errors_fail_the_request_with_their_message)
{
    mm_socket_set_redirect(0x7F000001u, 80, mm_loopback_server::unused_port());
    mm_scoped_ptr<mm_http_message> message(make_message({{"a", "1"}}));
    mm_scoped_ptr<mm_http_request> slot;
    message->send(slot);
    // The redirect is needed only while send connects, so it can go before the outcome is read.
    mm_socket_set_redirect(0, 0, 0);
    EXPECT_EQ(3, message->get_status(slot));
    EXPECT_STREQ("connect(): Connection refused", slot->response_text.data());
    // Failed is final, but only a done request polls as delivered.
    EXPECT_FALSE(message->poll(slot));
    EXPECT_TRUE(slot->poll());

    // A protocol error while receiving fails it the same way.
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_request(client);
        // The status line is well formed except for its version, so the error comes from reading
        // the answer, not from the connection.
        s.write(client, "HTTP/2.0 200 OK\r\n\r\n");
    });
    server.redirect_port_80();
    mm_http_request request(mm_string("127.0.0.1"), mm_string("/"));
    request.send();
    EXPECT_TRUE(poll_until(request));
    EXPECT_EQ(3, request.status);
    EXPECT_STREQ("UnknownProtocol (HTTP/2.0)", request.response_text.data());
}

} // namespace
