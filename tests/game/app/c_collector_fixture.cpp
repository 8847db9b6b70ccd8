/*
 * A thread of the collector's own polls a loopback listener, takes one connection at a time, reads
 * a request from it, answers and closes it. The text then goes into a list that requests() copies
 * under the same mutex. The constructor has the port known before the thread starts, and the
 * destructor joins the thread before it closes the listener.
 */
#include "tests/game/app/c_collector_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// Headers, then as many body bytes as Content-Length says; 2 s at most.
std::string receive_request(int peer)
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t end = bytes.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t length_at = bytes.find("Content-Length: ");
            // The 16 skips "Content-Length: " itself, and atoi stops at the line's end. With the
            // blank line found at 40 and a length of 5, the request is whole at 40 + 4 + 5 = 49
            // bytes; with no such header it ends at the blank line.
            const size_t length = length_at == std::string::npos ? 0 : size_t(atoi(bytes.c_str() + length_at + 16));
            if (bytes.size() >= end + 4 + length)
                break;
        }
        pollfd wait = {peer, POLLIN, 0};
        // Short waits, so that the deadline is checked again even when the peer sends nothing.
        if (poll(&wait, 1, 20) <= 0)
            continue;
        char block[4096];
        const ssize_t n = recv(peer, block, sizeof block, 0);
        if (n <= 0)
            break;
        bytes.append(block, size_t(n));
    }
    return bytes;
}

sockaddr_in loopback_address()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(C_COLLECTOR_LOOPBACK);
    return address;
}

} // namespace

c_collector::c_collector()
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback_address();
    socklen_t size = sizeof address;
    // The port is still 0 here, which lets the system pick a free one; getsockname then tells
    // which.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "c_collector: no loopback listener";
        return;
    }
    port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

c_collector::~c_collector()
{
    m_stop = true;
    // The thread sees m_stop after its current 20 ms wait or connection. It was never started if
    // the listener failed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

std::vector<std::string> c_collector::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void c_collector::serve()
{
    while (!m_stop) {
        pollfd wait = {m_listener, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0)
            continue;
        const int peer = accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            continue;
        const std::string request = receive_request(peer);
        static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        // The answer goes without its closing zero byte. MSG_NOSIGNAL turns a peer that has
        // already gone into an error instead of a SIGPIPE that would end the test process.
        send(peer, answer, sizeof answer - 1, MSG_NOSIGNAL);
        close(peer);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
}

uint16_t c_collector_closed_port()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback_address();
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        close(s);
    return port;
}
