/*
 * Runs the HTTP client against a small server on the loopback address, over real sockets. Each
 * test gives the server a function that handles one accepted client, has port 80 redirected to it
 * before the first request, then sends and pumps the connection until no response is outstanding.
 * The callbacks gather body bytes and count completions. Failures come as httpc::Error, thrown
 * either while sending or while pumping, and the pumping helper turns its share into text that can
 * be compared.
 */
#include "http/httpc.h"
#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Names and values alternate, and a null ends the list. There is no length among them, so the
// connection adds one from the body size.
const char* const form_headers[] = {"Connection", "close", "Content-type", "application/x-www-form-urlencoded",
                                    "Accept",     "text/plain", nullptr};

// The connection hands its user pointer back to static functions, which cast it to this type. The
// body is never reset, so the answers to several requests run together in the order they arrive.
struct recorder {
    int completes = 0;
    std::string body;

    static void on_data(const httpc::HttpResponse*, void* user, const unsigned char* data, int count)
    {
        // Data may come in several calls and has no terminating zero, so the count decides how
        // much to append.
        static_cast<recorder*>(user)->body.append(reinterpret_cast<const char*>(data), size_t(count));
    }
    static void on_complete(const httpc::HttpResponse*, void* user) { ++static_cast<recorder*>(user)->completes; }
};

// Pumps until no response is outstanding; the error text, "" when none, or
// "deadline" when the response never finished.
std::string pump_until_done(httpc::HttpConnection& connection)
{
    // A steady clock, so that setting the system time can't shorten or stretch the deadline.
    // Without a deadline, an answer that never completes would hang the test run.
    const clock_type::time_point start = clock_type::now();
    try {
        while (connection.outstanding()) {
            if (clock_type::now() - start > std::chrono::seconds(3))
                return "deadline";
            connection.pump();
            // Gives the server time to work between pumps instead of spinning.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    } catch (const httpc::Error& e) {
        return e.what();
    }
    return "";
}

void post(httpc::HttpConnection& connection, const std::string& body)
{
    connection.request("/analytics/push.php", form_headers,
                       reinterpret_cast<const unsigned char*>(body.data()), int(body.size()));
}

// Writes the bytes in pieces cut at the given offsets, pausing between.
void write_in_pieces(mm_loopback_server& server, int client, const std::string& bytes, const std::vector<size_t>& cuts)
{
    // The cuts must ascend. Cuts 3 and 5 in 10 bytes give the pieces 0-2, 3-4 and 5-9, the last
    // one written after the loop. The pause makes it likely, though not certain, that the pieces
    // are received separately.
    size_t from = 0;
    for (size_t cut : cuts) {
        server.write(client, bytes.substr(from, cut - from));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        from = cut;
    }
    server.write(client, bytes.substr(from));
}

TEST(HttpConnection, posts_the_request_lines_in_order_and_reads_the_answer)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    // Must come before the first request, since the client goes to port 80 and only the redirect
    // leads it to this server.
    server.redirect_port_80();
    httpc::HttpConnection connection("127.0.0.1", 8080); // the port argument is not used
    recorder seen;
    connection.setcallbacks(nullptr, recorder::on_data, recorder::on_complete, &seen);

    post(connection, "a=1&b=3");
    EXPECT_EQ("", pump_until_done(connection));
    EXPECT_EQ(1, seen.completes);
    EXPECT_EQ("ok", seen.body);

    // A caller's own length header replaces the generated one.
    httpc::HttpConnection second("127.0.0.1", 80);
    // Written in lower case: the name is matched without regard to case, otherwise the request
    // would carry two length headers.
    const char* own_length[] = {"content-length", "3", nullptr};
    second.request("/x", own_length, reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ("", pump_until_done(second));

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    // The connection's own headers come first and the caller's follow in their given order. The
    // length 7 is the size of a=1&b=3.
    EXPECT_EQ("POST /analytics/push.php HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "Accept-Encoding: identity\r\n"
              "Content-Length: 7\r\n"
              "Connection: close\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "Accept: text/plain\r\n"
              "\r\n"
              "a=1&b=3",
              requests[0]);
    EXPECT_EQ("POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: identity\r\ncontent-length: 3\r\n\r\nabc",
              requests[1]);
    // Each HttpConnection opened one connection of its own.
    EXPECT_EQ(2, server.connections());
}

TEST(HttpConnection, the_header_block_leaves_whole_before_the_body)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        // One read must deliver the complete header block, as each read is recorded as a separate
        // entry. The second read then takes the body.
        s.record(s.read_some(client, 2000));
        s.record(s.read_some(client, 2000));
        s.write(client, MM_HTTP_OK_RESPONSE);
    });
    server.redirect_port_80();
    httpc::HttpConnection connection("localhost", 80); // through the name lookup
    connection.startrequest("/p");
    connection.putheader("Content-Length", 4);
    connection.sendheaders();
    const clock_type::time_point start = clock_type::now();
    // The body is held back until the server has recorded the headers. Sent earlier, it could
    // arrive in the same read, and the two records would merge.
    while (server.requests().empty() && clock_type::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    connection.send(reinterpret_cast<const unsigned char*>("body"), 4);
    EXPECT_EQ("", pump_until_done(connection));

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST /p HTTP/1.1\r\nHost: localhost\r\nAccept-Encoding: identity\r\nContent-Length: 4\r\n\r\n",
              requests[0]);
    EXPECT_EQ("body", requests[1]);
}

// Both answers leave in a single write, so the client has to stop the first body after its 3 bytes
// and hand the rest to the second response.
TEST(HttpConnection, answers_to_two_requests_in_one_receive_go_to_their_own_responses)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.read_some(client, 2000);
        s.write(client, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"
                        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo");
        // Keeps the connection open, so both responses have to finish by their lengths and not by
        // the close.
        s.hold_until_closed(client);
    });
    server.redirect_port_80();
    httpc::HttpConnection connection("127.0.0.1", 80);
    recorder seen;
    connection.setcallbacks(nullptr, recorder::on_data, recorder::on_complete, &seen);
    // The second request starts while the first is still unanswered, so two responses are
    // outstanding at once.
    for (int i = 0; i < 2; ++i) {
        connection.startrequest("/");
        connection.sendheaders();
    }
    EXPECT_EQ("", pump_until_done(connection));
    EXPECT_EQ(2, seen.completes);
    EXPECT_EQ("onetwo", seen.body);
}

// Each answer arrives in two writes cut at every offset, and once a byte per
// write: the body arrives whole and the response completes once.
TEST(HttpConnection, answers_cut_anywhere_arrive_whole)
{
    const std::string answers[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n",
    };
    for (const std::string& answer : answers) {
        // One plan per connection. The first answer is 43 bytes long, which gives 42 plans with a
        // single cut and one cut at every byte. Cuts start at 1, so no piece is empty.
        std::vector<std::vector<size_t>> plans;
        for (size_t cut = 1; cut < answer.size(); ++cut)
            plans.push_back({cut});
        std::vector<size_t> every_byte;
        for (size_t cut = 1; cut < answer.size(); ++cut)
            every_byte.push_back(cut);
        plans.push_back(every_byte);

        // The function refers to answer and plans, which are declared before the server and so
        // outlive it.
        mm_loopback_server server([&](mm_loopback_server& s, int client) {
            s.read_request(client);
            // The connections are made one after another and the count includes the current one,
            // so connection n gets plan n - 1, the same index as in the loop below.
            write_in_pieces(s, client, answer, plans[size_t(s.connections() - 1)]);
        });
        server.redirect_port_80();
        for (size_t i = 0; i < plans.size(); ++i) {
            SCOPED_TRACE(answer.substr(0, 30) + " plan " + std::to_string(i));
            httpc::HttpConnection connection("127.0.0.1", 80);
            recorder seen;
            connection.setcallbacks(nullptr, recorder::on_data, recorder::on_complete, &seen);
            post(connection, "a=1");
            EXPECT_EQ("", pump_until_done(connection));
            // The same text for both answers: the chunk sizes and line ends of the second must not
            // reach the body.
            EXPECT_EQ("hello", seen.body);
            EXPECT_EQ(1, seen.completes);
        }
    }
}

// The close comes when the handler returns after its write. It is an error before the headers are
// complete or while a stated length is unmet. With neither a length nor chunks, the close itself
// marks the end of the body, so the last case succeeds.
TEST(HttpConnection, a_server_closing_early_fails_the_request_unless_the_body_runs_to_the_close)
{
    const struct {
        const char* sent;
        const char* error;
    } cases[] = {
        {"", "Connection closed unexpectedly"},
        {"HTTP/1.1 200 OK\r\nContent-", "Connection closed unexpectedly"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "Connection closed unexpectedly"},
        {"HTTP/1.1 200 OK\r\n\r\nabc", ""},
    };
    mm_loopback_server server([&](mm_loopback_server& s, int client) {
        s.read_request(client);
        s.write(client, cases[s.connections() - 1].sent);
    });
    server.redirect_port_80();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        httpc::HttpConnection connection("127.0.0.1", 80);
        post(connection, "a=1");
        EXPECT_EQ(c.error, pump_until_done(connection));
    }
}

TEST(HttpConnection, connect_failures_throw_with_the_call_and_the_system_text)
{
    mm_loopback_server server([](mm_loopback_server&, int) {});
    mm_socket_set_redirect(0x7F000001u, 80, mm_loopback_server::unused_port());
    httpc::HttpConnection refused("127.0.0.1", 80);
    try {
        // Connecting happens inside the request, so the error leaves post and not a later pump.
        post(refused, "a=1");
        FAIL() << "no listener, yet the post went out";
    } catch (const httpc::Error& e) {
        EXPECT_STREQ("connect(): Connection refused", e.what());
    }
    // The failed attempt leaves no socket behind: pumping finds nothing.
    EXPECT_NO_THROW(refused.pump());

    // An empty name fails before any connection is tried, so the text has no call name in front.
    httpc::HttpConnection nameless("", 80);
    try {
        nameless.connect();
        FAIL() << "an empty host name connected";
    } catch (const httpc::Error& e) {
        EXPECT_STREQ("Invalid network address", e.what());
    }
}

TEST(HttpConnection, a_server_closing_during_a_large_body_gives_an_error_and_no_signal)
{
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        // Closing with unread bytes resets the connection.
        s.read_some(client, 200);
    });
    server.redirect_port_80();
    httpc::HttpConnection connection("127.0.0.1", 80);
    // One megabyte, 1048576 bytes, of which the server reads at most 200, so much of it is still
    // unread or unsent when the server closes.
    const std::string body(1 << 20, 'x');
    std::string error;
    try {
        // The failure may show while sending or only later while pumping, depending on timing.
        // Both ways end in the same string.
        post(connection, body);
        error = pump_until_done(connection);
    } catch (const httpc::Error& e) {
        error = e.what();
    }
    // Searching backwards from position 0 tests for a prefix, as the system's text after it can
    // differ. Getting here at all shows that no broken-pipe signal ended the process.
    EXPECT_TRUE(error.rfind("send(): ", 0) == 0 || error.rfind("recv(): ", 0) == 0 ||
                error == "Connection closed unexpectedly")
        << error;
}

} // namespace
