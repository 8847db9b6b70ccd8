// A small HTTP-ish server on 127.0.0.1 for tests of the client side.
//
// The server listens on an ephemeral port and runs one thread that accepts
// connections one after another and hands each to the test's handler (on the
// server thread). Every wait has a deadline and watches the stop flag, so a
// fault fails the test instead of hanging it. The destructor stops the
// thread, joins it and removes the port-80 redirect.
//
// redirect_port_80 sends the client's connects to 127.0.0.1 port 80 here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class mm_loopback_server {
public:
    using handler = std::function<void(mm_loopback_server& server, int client)>;

    explicit mm_loopback_server(handler on_connection);
    ~mm_loopback_server();
    mm_loopback_server(const mm_loopback_server&) = delete;
    mm_loopback_server& operator=(const mm_loopback_server&) = delete;

    uint16_t port() const { return m_port; }
    void redirect_port_80();
    // A loopback port with no listener: connects to it are refused.
    static uint16_t unused_port();

    // For handlers. read_request reads the header block and the body that
    // its Content-Length announces, records the whole request and returns it
    // ("" when the deadline passes or the peer closes first).
    std::string read_request(int client);
    // Reads what arrives until ms milliseconds pass, or 50 ms pass without
    // more once something came, or the peer closes (*closed is then true).
    std::string read_some(int client, int ms, bool* closed = nullptr);
    void record(const std::string& bytes);
    bool write(int client, const std::string& bytes);
    // Waits until the peer closes or the server stops (deadline 20 s).
    void hold_until_closed(int client);
    bool stopping() const { return m_stop; }

    std::vector<std::string> requests();
    int connections() const { return m_connections; }

private:
    void run();

    handler m_handler;
    int m_listener;
    uint16_t m_port;
    std::atomic<bool> m_stop;
    std::atomic<int> m_connections;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// The canned answers of the tests.
extern const char* const MM_HTTP_OK_RESPONSE; // 200 with Content-Length 2, body "ok"
