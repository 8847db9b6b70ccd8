// mm_http_message: one form post waiting to be delivered: the host to connect
// to, the request target and the form fields.
//
// Polymorphic: queues own messages through base pointers and delete them
// through the virtual destructor. The fields are plain and public; params
// keep insertion order and a name may occur twice (the request sends the
// last value of a name). A message is delivered through a request slot that
// its queue owns: send replaces the request in the slot. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/net/mm_http_request.h"
#include "engine/core/mm_scoped_ptr.h"
#include "engine/core/mm_string.h"
#include "engine/core/mm_string_pair.h"
#include "engine/files/mm_xml_archive.h"

class mm_http_message {
public:
    mm_http_message(const mm_string& host, const mm_string& address);
    virtual ~mm_http_message();
    mm_http_message(const mm_http_message&) = delete;
    mm_http_message& operator=(const mm_http_message&) = delete;

    // A new message read from a stored "message" element: "host", "address"
    // and the "params" list; missing values read as empty.
    static mm_http_message* construct_from_xml(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Both directions: "host", "address", then the "params" list.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);

    void add_param(const mm_string& name, const mm_string& value);
    // The value as "%d" text.
    void add_param_int(const mm_string& name, int value);

    // A new request to host and address with every field, sent at once; it
    // replaces (and deletes) the request held in the slot.
    virtual void send(mm_scoped_ptr<mm_http_request>& request);
    // Advances the slot's request; true only once it is done (status 2): a
    // failed request polls false, so its queue waits out the send's limit.
    virtual bool poll(mm_scoped_ptr<mm_http_request>& request);
    virtual int16_t get_status(mm_scoped_ptr<mm_http_request>& request);

    mm_string host;
    mm_string address;
    mm_array<mm_string_pair> params;
};
