/*
 * Holds the data of a form post apart from the connection that delivers it. send copies the fields
 * into a new request placed in the caller's slot, and poll and get_status then look at that same
 * slot. Because the message itself is not used up, it can be sent again after a failed attempt.
 */
#include "engine/net/mm_http_message.h"

#include <cassert>
#include <cstdio>

mm_http_message::mm_http_message(const mm_string& host, const mm_string& address)
    : host(host), address(address)
{
}

mm_http_message::~mm_http_message() = default;

// Starts with empty strings, which bind then fills. The caller owns the result.
mm_http_message* mm_http_message::construct_from_xml(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    mm_http_message* message = new mm_http_message(mm_string(), mm_string());
    message->bind(archive, element);
    return message;
}

void mm_http_message::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "host", &host);
    archive.bind_string(element, "address", &address);
    archive.bind_params(element, &params);
}

void mm_http_message::add_param(const mm_string& name, const mm_string& value)
{
    mm_string_pair* pair = params.add();
    pair->first = name;
    pair->second = value;
}

void mm_http_message::add_param_int(const mm_string& name, int value)
{
    // The longest int text, "-2147483648", takes 11 characters and a terminator, so 16 bytes
    // suffice for a 32-bit int.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    add_param(name, mm_string(text));
}

void mm_http_message::send(mm_scoped_ptr<mm_http_request>& request)
{
    request.reset(new mm_http_request(host, address));
    for (uint32_t i = 0; i < params.count(); ++i)
        request->add_param(params[i].first, params[i].second);
    request->send();
}

bool mm_http_message::poll(mm_scoped_ptr<mm_http_request>& request)
{
    assert(request.get() && "mm_http_message::poll: send the message before polling it");
    request->poll();
    // The request's own poll also returns true on failure, so its result is ignored and the status
    // is tested instead.
    return request->status == mm_http_request::STATUS_DONE;
}

int16_t mm_http_message::get_status(mm_scoped_ptr<mm_http_request>& request)
{
    assert(request.get() && "mm_http_message::get_status: send the message before asking its status");
    return request->status;
}
