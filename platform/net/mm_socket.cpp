/*
 * Wraps the POSIX calls for one TCP connection: open gives a descriptor, connect attaches it to a
 * peer, and send, wait and receive move bytes until close. When one of these steps fails, apart
 * from close, it stores the system's code in one global, and success leaves the old code there, so
 * read it only right after a failure. The redirect is global too, and connect consults it on each
 * call.
 */
#include "platform/net/mm_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static int g_socket_error = 0;

// Host byte order, like the addresses callers pass. A g_redirect_port of 0 means no redirect.
static uint32_t g_redirect_address = 0;
static uint16_t g_redirect_port = 0;
static uint16_t g_redirect_to_port = 0;

static void mm_socket_record_error(int code)
{
    g_socket_error = code;
}

// Monotonic, so setting the calendar clock cannot stretch or cut a connect deadline. 5 s and
// 250000000 ns give 5250.
static uint64_t mm_socket_now_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

bool mm_socket_parse_ipv4(const char* text, uint32_t* address)
{
    in_addr parsed;
    // inet_pton gives 1 only for a valid address; otherwise *address is left as it was.
    if (inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

bool mm_socket_lookup_ipv4(const char* host, uint32_t* address)
{
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int result;
    // EAI_SYSTEM means the real cause is in errno, so only an interrupted lookup is repeated.
    do {
        result = getaddrinfo(host, nullptr, &hints, &found);
    } while (result == EAI_SYSTEM && errno == EINTR);
    if (result != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            *address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            ok = true;
            break;
        }
    }
    // The list belongs to this function once the lookup succeeds, so it is freed whether or not an
    // address was found.
    freeaddrinfo(found);
    return ok;
}

int mm_socket_open()
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started with exec.
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        mm_socket_record_error(errno);
    return sock;
}

// Waits until the non-blocking connect on sock has an answer or the limit
// passes; returns 0 or the error code.
static int mm_socket_finish_connect(int sock)
{
    // Set once, so interruptions do not extend the limit: after one at 500 ms, the next poll waits
    // at most 1500 of the 2000 ms.
    const uint64_t deadline = mm_socket_now_ms() + MM_SOCKET_CONNECT_LIMIT_MS;
    for (;;) {
        uint64_t now = mm_socket_now_ms();
        if (now >= deadline)
            return ETIMEDOUT;
        pollfd p = {sock, POLLOUT, 0};
        int ready = poll(&p, 1, int(deadline - now));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (ready == 0)
            return ETIMEDOUT;
        // A failed connect also makes the socket ready, so readiness alone proves nothing;
        // SO_ERROR holds 0 or the reason, such as ECONNREFUSED.
        int code = 0;
        socklen_t size = sizeof(code);
        if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &code, &size) < 0)
            return errno;
        return code;
    }
}

bool mm_socket_connect(int sock, uint32_t address, uint16_t port)
{
    if (g_redirect_port && address == g_redirect_address && port == g_redirect_port) {
        // INADDR_LOOPBACK is in host order and is converted below like any other address.
        address = INADDR_LOOPBACK;
        port = g_redirect_to_port;
    }
    sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);

    // Non-blocking while connecting, so an unreachable peer costs at most the
    // limit; blocking again afterwards for the sends.
    int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) {
        mm_socket_record_error(errno);
        return false;
    }
    int code = 0;
    if (connect(sock, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) < 0) {
        code = errno;
        // After EINTR the connect goes on in the background, so it is waited for, not called
        // again.
        if (code == EINPROGRESS || code == EINTR)
            code = mm_socket_finish_connect(sock);
    }
    if (!code && fcntl(sock, F_SETFL, flags) < 0)
        code = errno;
    if (code) {
        mm_socket_record_error(code);
        return false;
    }
    return true;
}

int mm_socket_send(int sock, const void* bytes, size_t size)
{
    for (;;) {
        // May take fewer bytes than asked; the caller must send the rest itself.
        ssize_t sent = send(sock, bytes, size, MSG_NOSIGNAL);
        // Clamped so that a huge count cannot turn negative as an int and look like an error.
        if (sent >= 0)
            return sent > 0x7FFFFFFF ? 0x7FFFFFFF : int(sent);
        if (errno != EINTR) {
            mm_socket_record_error(errno);
            return -1;
        }
    }
}

int mm_socket_wait_readable(int sock)
{
    for (;;) {
        pollfd p = {sock, POLLIN, 0};
        // A timeout of 0 makes poll return at once. An error on the socket counts as ready too.
        int ready = poll(&p, 1, 0);
        if (ready >= 0)
            return ready > 0 ? 1 : 0;
        if (errno != EINTR) {
            mm_socket_record_error(errno);
            return -1;
        }
    }
}

int mm_socket_receive(int sock, void* bytes, size_t size)
{
    for (;;) {
        ssize_t received = recv(sock, bytes, size, 0);
        if (received >= 0)
            return received > 0x7FFFFFFF ? 0x7FFFFFFF : int(received);
        if (errno != EINTR) {
            mm_socket_record_error(errno);
            return -1;
        }
    }
}

void mm_socket_close(int sock)
{
    // Not retried on EINTR: the descriptor is released either way on Linux.
    if (sock >= 0)
        close(sock);
}

int mm_socket_last_error()
{
    return g_socket_error;
}

// The text belongs to the C library and a later strerror call may overwrite it, so copy it to keep
// it.
const char* mm_socket_error_text(int code)
{
    return strerror(code);
}

void mm_socket_set_redirect(uint32_t address, uint16_t port, uint16_t to_port)
{
    g_redirect_address = address;
    g_redirect_port = port;
    g_redirect_to_port = to_port;
}
