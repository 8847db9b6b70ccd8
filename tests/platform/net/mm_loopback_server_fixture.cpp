/*
 * Runs a TCP server on a loopback port chosen by the system, for tests that need a real peer. The
 * constructor binds, listens and then starts a thread, which accepts one client at a time, gives
 * it to the handler and closes it. Handlers talk to the client through the reading and writing
 * helpers, and requests they record are kept under a mutex because the test thread fetches them.
 * Accepting and reading poll in short steps and look at the stop flag between them, which lets the
 * destructor join the thread soon after setting it.
 */
#include "tests/platform/net/mm_loopback_server_fixture.h"

#include "platform/net/mm_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

const char* const MM_HTTP_OK_RESPONSE = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Also the longest a single poll can delay noticing the stop flag.
static const int POLL_STEP_MS = 10;
static const int READ_DEADLINE_MS = 5000;
static const int HOLD_DEADLINE_MS = 20000;

using clock_type = std::chrono::steady_clock;

static int elapsed_ms(clock_type::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// Binds to port 0, left so by the memset, which makes the system pick a free port; getsockname
// then tells which. On failure it returns -1 and leaves *port alone, so callers set it to 0
// beforehand.
static int open_bound_socket(uint16_t* port)
{
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -1;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) < 0) {
        close(sock);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return sock;
}

mm_loopback_server::mm_loopback_server(handler on_connection)
    : m_handler(std::move(on_connection)), m_listener(-1), m_port(0), m_stop(false), m_connections(0)
{
    m_listener = open_bound_socket(&m_port);
    // After a failure no thread is started, and the destructor copes with that by testing both the
    // thread and the listener.
    if (m_listener < 0 || listen(m_listener, 8) < 0) {
        ADD_FAILURE() << "mm_loopback_server: cannot listen on 127.0.0.1";
        return;
    }
    // Started last, because run uses the listener at once.
    m_thread = std::thread([this] { run(); });
}

mm_loopback_server::~mm_loopback_server()
{
    // The order matters: the thread still polls the listener until it is joined, so the descriptor
    // may be closed only after that.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    mm_socket_set_redirect(0, 0, 0);
}

void mm_loopback_server::redirect_port_80()
{
    // The address is passed in host byte order, unlike the one given to bind.
    mm_socket_set_redirect(INADDR_LOOPBACK, 80, m_port);
}

uint16_t mm_loopback_server::unused_port()
{
    uint16_t port = 0;
    int sock = open_bound_socket(&port);
    // Bound and released without listening: a connect finds no one there.
    if (sock >= 0)
        close(sock);
    return port;
}

void mm_loopback_server::run()
{
    while (!m_stop) {
        pollfd p = {m_listener, POLLIN, 0};
        // A timeout and an error both lead back to the stop flag.
        if (poll(&p, 1, POLL_STEP_MS) <= 0)
            continue;
        int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        int one = 1;
        // Sends small writes at once instead of holding them back to be joined with later ones.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        // Counted before the handler runs, so a handler already sees its own connection in the
        // total.
        ++m_connections;
        // The client is closed right after the handler returns, so a handler must neither close it
        // nor keep it. The next client waits until then.
        m_handler(*this, client);
        close(client);
    }
}

std::string mm_loopback_server::read_request(int client)
{
    std::string request;
    // npos means that the end of the header is not yet known. With the blank line found at 40 and
    // a Content-Length of 5, need becomes 40 + 4 + 5 = 49.
    size_t need = std::string::npos;
    const clock_type::time_point start = clock_type::now();
    while (!m_stop && elapsed_ms(start) < READ_DEADLINE_MS) {
        size_t end = request.find("\r\n\r\n");
        if (need == std::string::npos && end != std::string::npos) {
            need = end + 4;
            // Beginning the search with the line break matches the name only at the start of a
            // line. The 18 skipped below is 2 for the break and 16 for "Content-Length: ".
            const char* length = strcasestr(request.c_str(), "\r\nContent-Length: ");
            // A match behind the header's end belongs to the body and is ignored.
            if (length && size_t(length - request.c_str()) < end)
                need += size_t(strtoul(length + 18, nullptr, 10));
        }
        if (need != std::string::npos && request.size() >= need) {
            record(request);
            return request;
        }
        pollfd p = {client, POLLIN, 0};
        if (poll(&p, 1, POLL_STEP_MS) <= 0)
            continue;
        char buffer[4096];
        ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        request.append(buffer, size_t(got));
    }
    return std::string();
}

std::string mm_loopback_server::read_some(int client, int ms, bool* closed)
{
    static const int QUIET_MS = 50;
    std::string got;
    if (closed)
        *closed = false;
    const clock_type::time_point start = clock_type::now();
    clock_type::time_point last = start;
    // The quiet limit counts only once something has arrived; until then the full ms applies.
    while (!m_stop && elapsed_ms(start) < ms && (got.empty() || elapsed_ms(last) < QUIET_MS)) {
        pollfd p = {client, POLLIN, 0};
        if (poll(&p, 1, POLL_STEP_MS) <= 0)
            continue;
        char buffer[4096];
        ssize_t count = recv(client, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            if (closed)
                *closed = true;
            break;
        }
        got.append(buffer, size_t(count));
        last = clock_type::now();
    }
    return got;
}

void mm_loopback_server::record(const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(bytes);
}

bool mm_loopback_server::write(int client, const std::string& bytes)
{
    // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
    // closed peer into a false result instead of a signal that ends the program.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}

void mm_loopback_server::hold_until_closed(int client)
{
    const clock_type::time_point start = clock_type::now();
    while (!m_stop && elapsed_ms(start) < HOLD_DEADLINE_MS) {
        pollfd p = {client, POLLIN, 0};
        if (poll(&p, 1, POLL_STEP_MS) <= 0)
            continue;
        // Arriving bytes are read and dropped, since a close shows up only after them.
        char buffer[4096];
        if (recv(client, buffer, sizeof(buffer), 0) <= 0)
            return;
    }
}

std::vector<std::string> mm_loopback_server::requests()
{
    // The copy is made under the lock, so the caller can read it while the server goes on
    // recording.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}
