/*
 * Maps one named sequence to XML and hands out its lines by position.
 */
#include "game/records/c_dialogue_sequence.h"

void c_dialogue_sequence::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_list(element, "messages", "message", &messages,
                      [](mm_xml_archive& a, mm_xml_archive::node* e, c_dialogue_line& line) { line.bind(a, e); });
}

c_dialogue_line* c_dialogue_sequence::get_line(int32_t index)
{
    // The cast turns -1 into 4294967295, so one comparison rejects both ends.
    if (uint32_t(index) >= messages.count())
        return nullptr;
    return &messages[uint32_t(index)];
}
