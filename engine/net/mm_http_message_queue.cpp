#include "engine/net/mm_http_message_queue.h"

#include "platform/system/mm_clock.h"

#include <chrono>
#include <thread>

mm_http_message_queue::mm_http_message_queue() : sent_at(0)
{
}

mm_http_message_queue::~mm_http_message_queue()
{
    request.reset();
    pending.delete_all();
    in_flight.reset();
}

mm_http_message* mm_http_message_queue::post(const mm_string& host, const mm_string& address)
{
    mm_http_message* message = new mm_http_message(host, address);
    pending.add(message);
    return message;
}

void mm_http_message_queue::flush()
{
    const uint32_t start = mm_clock_ms();
    for (;;) {
        if (!in_flight.get() && !pending.count())
            return;
        if (mm_clock_ms() - start > FLUSH_LIMIT_MS)
            break;
        if (!in_flight.get()) {
            sent_at = mm_clock_ms();
            in_flight.reset(pending.head()->payload);
            pending.remove_at(pending.head());
            in_flight->send(request);
        }
        if (mm_clock_ms() - sent_at > FLUSH_LIMIT_MS) {
            pending.add_head(in_flight.release());
            continue;
        }
        if (in_flight->poll(request)) {
            in_flight.reset();
            continue;
        }
        // A refused or broken connection will not deliver the messages behind
        // it either: the flush ends now instead of waiting out its limit.
        if (in_flight->get_status(request) == mm_http_request::STATUS_FAILED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(FLUSH_POLL_WAIT_MS));
    }
    // Undelivered: back at the head, so that data.xml keeps it in its order.
    if (in_flight.get())
        pending.add_head(in_flight.release());
}

void mm_http_message_queue::step()
{
    if (!in_flight.get()) {
        if (!pending.count())
            return;
        sent_at = mm_clock_ms();
        in_flight.reset(pending.head()->payload);
        pending.remove_at(pending.head());
        in_flight->send(request);
    }
    if (mm_clock_ms() - sent_at > STEP_LIMIT_MS) {
        pending.add_head(in_flight.release());
        return;
    }
    // A failed request never polls as done: its message waits out the limit.
    if (in_flight->poll(request))
        in_flight.reset();
}
