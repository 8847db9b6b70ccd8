// A stand-in for the analytics collectors: an HTTP server on an ephemeral
// loopback port, in a thread of its own, for tests that send usage events.
// Every request it receives is kept whole (request line, headers, body) and
// answered 200; every wait is bounded, and the thread ends with the object.
// Tests send the program's connects to 127.0.0.1:80 here with
// mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, port).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

const uint32_t C_COLLECTOR_LOOPBACK = 0x7F000001;

class c_collector {
public:
    c_collector();
    ~c_collector();
    c_collector(const c_collector&) = delete;
    c_collector& operator=(const c_collector&) = delete;

    // The requests received so far, oldest first.
    std::vector<std::string> requests();

    uint16_t port = 0;

private:
    void serve();

    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A loopback port with nothing listening on it.
uint16_t c_collector_closed_port();
