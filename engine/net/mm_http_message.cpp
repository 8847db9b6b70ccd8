#include "mm_http_message.h"

mm_http_message::mm_http_message(const mm_string& host, const mm_string& address)
    : host(host), address(address)
{
}

mm_http_message::~mm_http_message() = default;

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
