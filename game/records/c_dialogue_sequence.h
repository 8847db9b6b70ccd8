// c_dialogue_sequence: a named run of dialogue lines, in file order.
//
// Held by value in its script's array and owns its lines; line indices are
// positions in messages. Main thread only.
#pragma once

#include "game/records/c_dialogue_line.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

struct c_dialogue_sequence {
    mm_string name;
    mm_array<c_dialogue_line> messages;

    // The line at index; null for a negative index or one not below the
    // line count.
    c_dialogue_line* get_line(int32_t index);

    // Both directions, into one "sequence" element: "name", then the list
    // "messages" of "message". Reading appends to messages.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);
};
