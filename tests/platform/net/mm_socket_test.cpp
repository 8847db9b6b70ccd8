#include "tests/platform/net/mm_loopback_server_fixture.h"
#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

TEST(mm_socket, only_dotted_ipv4_addresses_parse)
{
    const struct {
        const char* text;
        bool ok;
        uint32_t address;
    } cases[] = {
        {"10.0.0.1", true, 0x0A000001u},         {"127.0.0.1", true, 0x7F000001u},
        {"255.255.255.255", true, 0xFFFFFFFFu}, {"0.0.0.0", true, 0u},
        {"localhost", false, 0},                 {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},                     {"1.2.3.4 ", false, 0},
        {"", false, 0},                          {"::1", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at 0, the value the refused texts expect, so a failed parse must not leave a
        // partly read address behind.
        uint32_t address = 0;
        EXPECT_EQ(c.ok, mm_socket_parse_ipv4(c.text, &address)) << c.text;
        EXPECT_EQ(c.address, address) << c.text;
    }
}

TEST(mm_socket, names_resolve_to_their_first_ipv4_address)
{
    uint32_t address = 0;
    ASSERT_TRUE(mm_socket_lookup_ipv4("localhost", &address));
    EXPECT_EQ(0x7F000001u, address);
    // An empty name is a failure, not a name for the local machine.
    EXPECT_FALSE(mm_socket_lookup_ipv4("", &address));
}

TEST(mm_socket, a_refused_connect_reports_the_system_text)
{
    int sock = mm_socket_open();
    ASSERT_GE(sock, 0);
    EXPECT_FALSE(mm_socket_connect(sock, 0x7F000001u, mm_loopback_server::unused_port()));
    EXPECT_STREQ("Connection refused", mm_socket_error_text(mm_socket_last_error()));
    mm_socket_close(sock);
}

// A listener whose accept queue is full drops further connection attempts
// without an answer, like a collector that cannot be reached.
TEST(mm_socket, connect_gives_up_after_its_limit)
{
    uint16_t port = 0;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    port = ntohs(address.sin_port);
    // Even a backlog of 0 lets some connects through, and how many is up to the system. The loop
    // below therefore tries up to eight times until one stalls.
    ASSERT_EQ(0, listen(listener, 0));

    // Fill the queue until a connect stalls.
    int sockets[8];
    int opened = 0;
    bool stalled = false;
    int took_ms = 0;
    while (opened < 8 && !stalled) {
        int sock = mm_socket_open();
        ASSERT_GE(sock, 0);
        // Kept before the connect is tried, so the stalled socket is closed at the end along with
        // the others.
        sockets[opened++] = sock;
        // Timed anew for each attempt, so took_ms ends up holding the stalled one alone.
        const clock_type::time_point start = clock_type::now();
        bool ok = mm_socket_connect(sock, 0x7F000001u, port);
        took_ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count());
        if (!ok) {
            stalled = true;
            EXPECT_STREQ("Connection timed out", mm_socket_error_text(mm_socket_last_error()));
        }
    }
    EXPECT_TRUE(stalled);
    // The 10 ms below the limit allow for rounding, the 500 ms above it for a busy machine.
    EXPECT_GE(took_ms, int(MM_SOCKET_CONNECT_LIMIT_MS) - 10);
    EXPECT_LT(took_ms, int(MM_SOCKET_CONNECT_LIMIT_MS) + 500);
    for (int i = 0; i < opened; ++i)
        mm_socket_close(sockets[i]);
    close(listener);
}

TEST(mm_socket, waiting_bytes_are_seen_without_waiting_and_a_closed_peer_gives_errors_not_signals)
{
    // The handler runs on the server's thread. Its read ends after 200 ms at the latest, and the
    // server closes the client as soon as it returns.
    mm_loopback_server server([](mm_loopback_server& s, int client) {
        s.write(client, "hi");
        // Closing with the client's bytes unread resets the connection.
        s.read_some(client, 200);
    });
    int sock = mm_socket_open();
    ASSERT_GE(sock, 0);
    ASSERT_TRUE(mm_socket_connect(sock, 0x7F000001u, server.port()));
    const clock_type::time_point start = clock_type::now();
    // The wait answers 0 at once when nothing has arrived, so the loop sleeps between tries and
    // gives up after two seconds.
    while (mm_socket_wait_readable(sock) == 0 && clock_type::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Zeroed, so the two received bytes are followed by a terminator for the string comparison.
    char got[8] = {};
    ASSERT_EQ(2, mm_socket_receive(sock, got, sizeof(got)));
    EXPECT_STREQ("hi", got);

    const char block[4096] = {};
    int result = 0;
    // The close reaches this side some time after it happens, so sending goes on until an error.
    // With at least 100 microseconds after each send, 4096 rounds take over 400 ms, longer than
    // the handler's 200 ms.
    for (int i = 0; i < 4096 && result >= 0; ++i) {
        result = mm_socket_send(sock, block, sizeof(block));
        if (result >= 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(-1, result);
    int code = mm_socket_last_error();
    // Timing decides which of the two codes comes first. A SIGPIPE would have ended the program
    // before this line.
    EXPECT_TRUE(code == EPIPE || code == ECONNRESET) << mm_socket_error_text(code);
    mm_socket_close(sock);
}

} // namespace
