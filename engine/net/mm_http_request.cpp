/*
 * Posts one url-encoded form over an httpc connection and collects the reply as text. send encodes
 * the fields and starts the exchange; repeated poll calls then pump the connection, whose
 * callbacks append the reply and set the status. Status moves from new to sent and ends as done or
 * failed. Library errors are caught here and become a failed status with the error text in
 * response_text.
 */
#include "engine/net/mm_http_request.h"

#include "platform/system/mm_clock.h"

mm_http_request::mm_http_request(const mm_string& host, const mm_string& path)
    : status(STATUS_NEW), path(path), start_time(mm_clock_ms()), connection(host.data(), 80)
{
}

mm_http_request::~mm_http_request()
{
    connection.close();
}

void mm_http_request::add_param(const mm_string& name, const mm_string& value)
{
    params.insert(name, value);
}

// Form encoding: unreserved bytes stay, a space becomes "+", every other
// byte %XX, so an "&" or "=" inside a text cannot split the fields.
static void mm_http_request_append_encoded(mm_string& out, const mm_string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < text.length(); ++i) {
        // The byte must be unsigned: where char is signed, a byte of 0x80 or more would be
        // negative and c >> 4 would index before hex.
        unsigned char c = static_cast<unsigned char>(text.data()[i]);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(char(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            // The high half of the byte gives the first digit, the low half the second: "&" is
            // 0x26 and becomes "%26".
            const char escaped[3] = {'%', hex[c >> 4], hex[c & 15]};
            out.append(escaped, 3);
        }
    }
}

mm_string mm_http_request::make_body() const
{
    mm_string body;
    for (const auto* e = params.first(); e; e = params.next(e)) {
        // The separator goes in front of each field but the first: a = "1" followed by b = "x y"
        // gives "a=1&b=x+y".
        if (body.length())
            body.push_back('&');
        mm_http_request_append_encoded(body, e->key);
        body.push_back('=');
        mm_http_request_append_encoded(body, e->value);
    }
    return body;
}

// Called with the reply in pieces, hence the append. user is the pointer that send registered, so
// the request must stay at its address while the connection is being pumped.
void mm_http_request::on_data(const httpc::HttpResponse*, void* user, const unsigned char* bytes, int count)
{
    mm_http_request* request = static_cast<mm_http_request*>(user);
    request->response_text.append(reinterpret_cast<const char*>(bytes), uint32_t(count));
}

void mm_http_request::on_complete(const httpc::HttpResponse*, void* user)
{
    static_cast<mm_http_request*>(user)->status = STATUS_DONE;
}

void mm_http_request::send()
{
    // Restarted here so that time spent between construction and sending does not count against
    // the limit.
    start_time = mm_clock_ms();
    mm_string body = make_body();
    // Registered before the request goes out, so that no part of the reply can arrive without a
    // receiver.
    connection.setcallbacks(nullptr, on_data, on_complete, this);
    const char* headers[] = {"Connection", "close", "Content-type", "application/x-www-form-urlencoded",
                             "Accept",     "text/plain", nullptr};
    try {
        connection.request(path.data(), headers, reinterpret_cast<const unsigned char*>(body.data()),
                           int(body.length()));
        status = STATUS_SENT;
    } catch (const httpc::Error& error) {
        status = STATUS_FAILED;
        response_text.assign(error.what());
    }
}

// True means finished, whether done or failed; the caller reads status to tell which. Call it
// after send: with nothing outstanding, a request still new would be marked done.
bool mm_http_request::poll()
{
    if (status == STATUS_DONE || status == STATUS_FAILED)
        return true;
    // Measured from send, not from the last data received, so a slow reply still arriving is cut
    // off too. Text received so far stays in response_text.
    if (mm_clock_ms() - start_time > TIME_LIMIT_MS) {
        status = STATUS_FAILED;
        return true;
    }
    if (connection.outstanding()) {
        try {
            connection.pump();
        } catch (const httpc::Error& error) {
            status = STATUS_FAILED;
            response_text.assign(error.what());
        }
    } else {
        status = STATUS_DONE;
    }
    // Tested afresh because pump may have run on_complete, which changes the status during the
    // call.
    return status == STATUS_DONE || status == STATUS_FAILED;
}
