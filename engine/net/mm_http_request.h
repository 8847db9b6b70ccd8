// mm_http_request: one form post in progress, with its status and a time
// limit.
//
// The request owns its connection; send issues the post, poll advances it
// without waiting. status: 0 new, 1 sent, 2 done (a complete response came,
// or no response is outstanding), 3 failed (a client error, whose message
// then stands in response_text, or 10000 ms passed since the send). 2 and 3
// are final. The fields are ordered by name in the body, which carries each
// name and value percent-encoded ("a b&c" goes out as a+b%26c). Times are
// mm_clock_ms readings compared by unsigned difference. Main thread only.
#pragma once

#include "http/httpc.h"
#include "engine/core/mm_map.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_http_request {
public:
    static constexpr int16_t STATUS_NEW = 0;
    static constexpr int16_t STATUS_SENT = 1;
    static constexpr int16_t STATUS_DONE = 2;
    static constexpr int16_t STATUS_FAILED = 3;
    static constexpr uint32_t TIME_LIMIT_MS = 10000;

    // The connection goes to host at port 80.
    mm_http_request(const mm_string& host, const mm_string& path);
    ~mm_http_request();
    mm_http_request(const mm_http_request&) = delete;
    mm_http_request& operator=(const mm_http_request&) = delete;

    // A name added again takes the new value.
    void add_param(const mm_string& name, const mm_string& value);
    void send();
    // true once the request is finished (status 2 or 3).
    bool poll();

    // The form body of the fields, as send writes it.
    mm_string make_body() const;

    static void on_data(const httpc::HttpResponse* response, void* user, const unsigned char* bytes, int count);
    static void on_complete(const httpc::HttpResponse* response, void* user);

    int16_t status;
    mm_string response_text;
    mm_map<mm_string, mm_string> params;
    mm_string path;
    uint32_t start_time;
    httpc::HttpConnection connection;
};
