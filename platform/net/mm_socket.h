// TCP stream sockets over IPv4: the calls the HTTP client makes.
//
// A socket is a plain int; -1 means none. Every call that can fail returns a
// failure value (false, or -1) and records the system's error code, which
// mm_socket_last_error gives until the next failing call; mm_socket_error_text
// turns a code into the system's text ("Connection refused").
//
// Calls block the calling thread except mm_socket_wait_readable, which only
// looks. mm_socket_connect gives up after MM_SOCKET_CONNECT_LIMIT_MS (error
// "Connection timed out"). mm_socket_send never raises SIGPIPE: a peer that
// has closed gives an error instead. Interrupted calls are retried.
//
// Addresses are IPv4 in host byte order (127.0.0.1 is 0x7F000001).
//
// Tests send connects for one address and port to another port with
// mm_socket_set_redirect, so the code under test keeps its own port while a
// server inside the test answers; the redirect is process-wide, set it before
// any socket is used. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MM_SOCKET_CONNECT_LIMIT_MS = 2000;

// true when text is a dotted IPv4 address such as "10.0.0.1".
bool mm_socket_parse_ipv4(const char* text, uint32_t* address);
// The first IPv4 address of a host name; false when the lookup fails or gives
// none.
bool mm_socket_lookup_ipv4(const char* host, uint32_t* address);

// A new stream socket, or -1.
int mm_socket_open();
bool mm_socket_connect(int sock, uint32_t address, uint16_t port);
// The count of bytes sent (at most size), or -1.
int mm_socket_send(int sock, const void* bytes, size_t size);
// 1 when bytes (or the peer's close) wait to be received, 0 when nothing
// waits, -1 on error. Never waits.
int mm_socket_wait_readable(int sock);
// The count of bytes received (0 when the peer has closed), or -1.
int mm_socket_receive(int sock, void* bytes, size_t size);
// Ignores -1.
void mm_socket_close(int sock);

int mm_socket_last_error();
const char* mm_socket_error_text(int code);

// Connects to address at port go to 127.0.0.1 at to_port instead; a port of
// 0 removes the redirect.
void mm_socket_set_redirect(uint32_t address, uint16_t port, uint16_t to_port);
