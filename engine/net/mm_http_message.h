// mm_http_message: one form post waiting to be delivered: the host to connect
// to, the request target and the form fields.
//
// Polymorphic: queues own messages through base pointers and delete them
// through the virtual destructor. The fields are plain and public; params
// keep insertion order and a name may occur twice. Main thread only.
#pragma once

#include "mm_array.h"
#include "mm_string.h"
#include "mm_string_pair.h"
#include "mm_xml_archive.h"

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

    mm_string host;
    mm_string address;
    mm_array<mm_string_pair> params;
};
