// mm_http_message_queue: messages waiting to be posted, delivered one at a
// time.
//
// The queue owns every message it holds (waiting, or in flight) and the
// request of its latest send. pending keeps the oldest message at the head;
// data.xml stores the waiting messages of the queue it keeps. flush delivers
// until nothing waits, a send fails (a refused connection, a broken one:
// flush returns at once), or FLUSH_LIMIT_MS of wall-clock time have passed,
// plus the time of one blocking send; it sleeps FLUSH_POLL_WAIT_MS between
// polls of an unanswered send. An undelivered message is back at the head of
// pending, in its order, when flush returns. flush measures time with
// mm_clock_ms: under a test clock that stands still it returns only once
// every message is delivered or a send failed.
//
// step is the per-frame delivery of a program that sends while it runs: each
// call sends at most one message and never waits beyond that send. A
// delivered message is deleted; an undelivered one (failed, or unanswered)
// stays in flight, so later messages wait behind it, until STEP_LIMIT_MS have
// passed since its send, and then goes back to the head of pending. The
// message in flight is not in pending, so data.xml does not store it. The
// queue, its messages and their requests live on the main thread only.
#pragma once

#include "engine/net/mm_http_message.h"
#include "engine/net/mm_http_request.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_scoped_ptr.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_http_message_queue {
public:
    static constexpr uint32_t FLUSH_LIMIT_MS = 2000;
    static constexpr uint32_t STEP_LIMIT_MS = 10000;
    static constexpr uint32_t FLUSH_POLL_WAIT_MS = 1;

    mm_http_message_queue();
    ~mm_http_message_queue();
    mm_http_message_queue(const mm_http_message_queue&) = delete;
    mm_http_message_queue& operator=(const mm_http_message_queue&) = delete;

    // A new message at the tail of pending, still owned by the queue, for the
    // caller to add its fields.
    mm_http_message* post(const mm_string& host, const mm_string& address);
    // Blocks.
    void flush();
    void step();

    uint32_t sent_at;
    mm_scoped_ptr<mm_http_message> in_flight;
    mm_owning_list<mm_http_message> pending;
    mm_scoped_ptr<mm_http_request> request;
};
