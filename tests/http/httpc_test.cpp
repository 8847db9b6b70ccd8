/*
 * Exercises the HTTP client's response parser and the order rules of its request calls without any
 * network traffic. Bytes enter through HttpResponse::pump, and the callbacks registered on the
 * connection report to a recorder, which counts them and gathers the body. One table of responses
 * runs through a fresh fixture for every split point, with close events simulated by calling
 * on_connection_closed. The remaining tests look at callback timing, leftover bytes, header
 * lookup, error texts and request steps called too early or twice.
 */
#include "http/httpc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the callbacks of one response saw.
struct recorder {
    int begins = 0;
    int data_calls = 0;
    int completes = 0;
    std::string body;

    static void on_begin(const httpc::HttpResponse*, void* user) { ++static_cast<recorder*>(user)->begins; }
    static void on_data(const httpc::HttpResponse*, void* user, const unsigned char* data, int count)
    {
        recorder* r = static_cast<recorder*>(user);
        ++r->data_calls;
        // The body is appended by count because the data is raw bytes with no terminator.
        r->body.append(reinterpret_cast<const char*>(data), size_t(count));
    }
    static void on_complete(const httpc::HttpResponse*, void* user) { ++static_cast<recorder*>(user)->completes; }
};

// A response parsed off-line: no socket is ever opened.
struct parse_fixture {
    // Declaration order matters here: the response is built from the connection, so the connection
    // has to come first. The connection also keeps a pointer to seen, so a fixture must stay where
    // it was built.
    recorder seen;
    httpc::HttpConnection connection{"127.0.0.1", 80};
    httpc::HttpResponse response{"POST", connection};

    parse_fixture() { connection.setcallbacks(recorder::on_begin, recorder::on_data, recorder::on_complete, &seen); }

    // Returns how many bytes the parser consumed, which is fewer than were given when the response
    // ends inside them.
    int feed(const std::string& bytes)
    {
        return response.pump(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    }
};

struct parse_case {
    const char* name;
    std::string bytes;
    bool close_after; // the peer closes once every byte is in
    const char* error; // the message thrown, or null
    // Stays 0 when the failure comes before a valid status code is read. The http_2 and not_http
    // cases expect 200 next to an error, because the code is stored before the protocol is
    // rejected.
    int status;
    // For a failing case this is what was delivered before the error, such as "short" from a body
    // announced as ten bytes.
    const char* body;
};

// Chunk sizes are hexadecimal: "a" announces ten bytes, and 80000000 is 2147483648, one more than
// a 32-bit int holds, just like the decimal value in length_above_int. A 100 response is skipped
// in favour of the one after it, while 101 is final. The 304 case completes without waiting for
// its announced 40 bytes.
const parse_case parse_cases[] = {
    {"content_length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, nullptr, 200, "hello"},
    {"chunked_in_any_case",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nabcd\r\n5;ext=1\r\nefghi\r\n0\r\n\r\n", false,
     nullptr, 200, "abcdefghi"},
    {"chunked_with_trailers", "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\nX: y\r\n\r\n",
     false, nullptr, 200, "0123456789"},
    {"interim_100_then_200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
     nullptr, 200, "ok"},
    {"lf_only_lines", "HTTP/1.0 201 Created\nContent-Length: 3\n\nabc", false, nullptr, 201, "abc"},
    {"body_runs_to_the_close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nuntil close", true, nullptr, 200, "until close"},
    {"content_length_0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, nullptr, 200, ""},
    {"no_content_204", "HTTP/1.1 204 No Content\r\n\r\n", false, nullptr, 204, ""},
    {"not_modified_304_ignores_length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 40\r\n\r\n", false, nullptr, 304,
     ""},
    {"switching_101", "HTTP/1.1 101 Switching\r\n\r\n", false, nullptr, 101, ""},
    {"status_99", "HTTP/1.1 99 Too low\r\n\r\n", false, "BadStatusLine (HTTP/1.1 99 Too low)", 0, ""},
    {"status_1000", "HTTP/1.1 1000 Too high\r\n\r\n", false, "BadStatusLine (HTTP/1.1 1000 Too high)", 0, ""},
    {"status_missing", "HTTP/1.1\r\n\r\n", false, "BadStatusLine (HTTP/1.1)", 0, ""},
    {"http_2", "HTTP/2.0 200 OK\r\n\r\n", false, "UnknownProtocol (HTTP/2.0)", 200, ""},
    {"not_http", "ICY 200 OK\r\n\r\n", false, "UnknownProtocol (ICY)", 200, ""},
    {"length_cut_by_the_close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true,
     "Connection closed unexpectedly", 200, "short"},
    {"close_before_the_status_line", "HTTP/1.1 20", true, "Connection closed unexpectedly", 0, ""},
    {"close_inside_the_headers", "HTTP/1.1 200 OK\r\nContent-Le", true, "Connection closed unexpectedly", 200, ""},
    {"close_inside_a_chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", true,
     "Connection closed unexpectedly", 200, "abc"},
    {"negative_length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", false, "Bad Content-Length (-5)", 200, ""},
    {"letters_for_length", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", false, "Bad Content-Length (abc)", 200,
     ""},
    {"length_above_int", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", false,
     "Bad Content-Length (2147483648)", 200, ""},
    {"length_with_fraction", "HTTP/1.1 200 OK\r\nContent-Length: 5.5\r\n\r\n", false, "Bad Content-Length (5.5)", 200,
     ""},
    {"negative_chunk_size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-4\r\nabcd\r\n0\r\n\r\n", false,
     "Bad chunk size (-4)", 200, ""},
    {"chunk_size_above_int", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n80000000\r\n", false,
     "Bad chunk size (80000000)", 200, ""},
};

// Each response in one piece and split in two at every byte offset, so no
// state depends on where a receive ends.
TEST(HttpResponse, parses_every_case_whole_and_split_at_every_offset)
{
    for (const parse_case& c : parse_cases) {
        // Both ends are included, so the whole response is also fed in one piece before or after
        // an empty feed, which must consume 0 bytes.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + " split at " + std::to_string(split));
            parse_fixture f;
            std::string error;
            try {
                // No successful case has bytes beyond its response, so each feed must use up
                // everything it gets. In a failing case the throw leaves the block and skips the
                // remaining steps.
                EXPECT_EQ(int(split), f.feed(c.bytes.substr(0, split)));
                EXPECT_EQ(int(c.bytes.size() - split), f.feed(c.bytes.substr(split)));
                if (c.close_after)
                    f.response.on_connection_closed();
            } catch (const httpc::Error& e) {
                error = e.what();
            }
            EXPECT_EQ(c.error ? c.error : "", error);
            EXPECT_EQ(c.status, f.response.getstatus());
            EXPECT_EQ(c.body, f.seen.body);
            // Only body bytes count here, not headers or chunk framing: chunked_in_any_case must
            // give 9.
            EXPECT_EQ(int(f.seen.body.size()), f.response.bytesread());
            EXPECT_EQ(c.error ? 0 : 1, f.seen.completes);
            EXPECT_EQ(c.error ? false : true, f.response.completed());
            // Failures can strike before or after the headers are done, so the number of begins is
            // fixed only for success. It is one even for interim_100_then_200, so the interim
            // response triggers no begin of its own.
            if (!c.error) {
                EXPECT_EQ(1, f.seen.begins);
            }
        }
    }
}

TEST(HttpResponse, a_body_in_two_pieces_gives_two_data_callbacks_and_one_complete)
{
    parse_fixture f;
    f.feed("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel");
    // Data is passed on as it arrives: the three bytes "hel" are reported at once, not held until
    // all five are in.
    EXPECT_EQ(1, f.seen.data_calls);
    EXPECT_EQ(0, f.seen.completes);
    f.feed("lo");
    EXPECT_EQ(2, f.seen.data_calls);
    EXPECT_EQ(1, f.seen.completes);
    EXPECT_EQ("hello", f.seen.body);
}

TEST(HttpResponse, chunked_body_completes_only_at_the_empty_line_after_the_last_chunk)
{
    parse_fixture f;
    f.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nabcd\r\n5\r\nefghi\r\n0\r\n");
    EXPECT_EQ(2, f.seen.data_calls);
    EXPECT_EQ("abcdefghi", f.seen.body);
    EXPECT_FALSE(f.response.completed());
    // The peer closing here is a cut response, not the end of it.
    EXPECT_THROW(f.response.on_connection_closed(), httpc::Error);
    // The exception left the parser's state intact, so the missing empty line can still finish the
    // response.
    f.feed("\r\n");
    EXPECT_EQ(1, f.seen.completes);
}

TEST(HttpResponse, stops_at_its_end_and_leaves_the_next_response_its_bytes)
{
    const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none";
    const std::string second = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\ntwo";
    const std::string both = first + second;
    parse_fixture a;
    // The first response takes 17 + 19 + 2 bytes of header and 3 of body, so 41 bytes are used and
    // the parser stops there.
    int used = a.feed(both);
    EXPECT_EQ(int(first.size()), used);
    EXPECT_EQ("one", a.seen.body);
    parse_fixture b;
    // Starting at the first unused byte, the second parser must see a complete status line.
    EXPECT_EQ(int(second.size()), b.feed(both.substr(size_t(used))));
    EXPECT_EQ(404, b.response.getstatus());
    EXPECT_STREQ("Not Found", b.response.getreason());
    EXPECT_EQ("two", b.seen.body);
}

TEST(HttpResponse, headers_join_continuation_lines_and_are_found_in_any_case)
{
    parse_fixture f;
    f.feed("HTTP/1.1 200 OK\r\n"
           "X-Long: first\r\n"
           " \t second\r\n"
           "\tthird\r\n"
           "Server:\tunit\r\n"
           "X-Twice: 1\r\n"
           "x-twice: 2\r\n"
           "NoColon\r\n"
           "Content-Length: 0\r\n"
           "\r\n");
    // The line break and leading blanks of each continuation line shrink to a single space.
    EXPECT_STREQ("first second third", f.response.find_header("x-long"));
    EXPECT_STREQ("unit", f.response.find_header("SERVER"));
    // With a repeated name the later value wins, even when the letter case differs.
    EXPECT_STREQ("2", f.response.find_header("X-Twice"));
    // A line without a colon is stored as a name with an empty value, which differs from the null
    // returned for an absent header.
    EXPECT_STREQ("", f.response.find_header("nocolon"));
    EXPECT_EQ(nullptr, f.response.find_header("missing"));
    EXPECT_STREQ("HTTP/1.1", f.response.getversion());
    EXPECT_STREQ("OK", f.response.getreason());
}

TEST(httpc, socket_error_texts_follow_the_table_and_unknown_codes_say_so)
{
    // 10072 lies between known codes but has no text, so the lookup must match exact codes rather
    // than a range.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "No error"},
        {10004, "Interrupted system call"},
        {10054, "Connection reset by peer"},
        {10061, "Connection refused"},
        {10101, "Graceful shutdown in progress"},
        {11004, "No host data of that type was found"},
        {10072, "unknown"},
        {-1, "unknown"},
        {111, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, httpc::get_winsock_error_text(c.code)) << c.code;
}

TEST(httpc, error_messages_are_formatted_and_cut_to_255_characters)
{
    EXPECT_STREQ("send(): Broken pipe", httpc::Error("%s: %s", "send()", "Broken pipe").what());
    const std::string line(400, 'x');
    httpc::Error long_error("BadStatusLine (%s)", line.c_str());
    // Untrimmed, the message would be 15 + 400 + 1 = 416 characters. The cut drops its end, so the
    // prefix checked next survives.
    EXPECT_EQ(255u, strlen(long_error.what()));
    EXPECT_EQ(0, strncmp("BadStatusLine (xxx", long_error.what(), 18));
}

TEST(HttpConnection, request_steps_out_of_order_throw_without_touching_the_network)
{
    httpc::HttpConnection connection("127.0.0.1", 8080);
    EXPECT_THROW(connection.putheader("A", "b"), httpc::Error);
    try {
        connection.sendheaders();
        FAIL() << "sendheaders without a request line";
    } catch (const httpc::Error& e) {
        EXPECT_STREQ("Cannot send header", e.what());
    }
    // The failed sendheaders did not open a request, so putheader is still refused.
    try {
        connection.putheader("A", "b");
        FAIL() << "a header without a request line";
    } catch (const httpc::Error& e) {
        EXPECT_STREQ("putheader() failed", e.what());
    }
    // Succeeds with no server behind the address; the request only becomes outstanding.
    connection.startrequest("/a");
    try {
        connection.startrequest("/b");
        FAIL() << "second request line";
    } catch (const httpc::Error& e) {
        EXPECT_STREQ("Request already issued", e.what());
    }
    // The refused second request leaves the first one outstanding, and close() is what clears it.
    EXPECT_TRUE(connection.outstanding());
    connection.close();
    EXPECT_FALSE(connection.outstanding());
}

} // namespace
