// c_dialogue_line: one line of a dialogue sequence: who speaks, the text key,
// the voice file and the links to the replies and the following line.
//
// A plain record held by value in its sequence's array; a new line has three
// empty strings and zero integers. Indices r1, r2, r3 and jump count lines of
// the same sequence, -1 meaning none (jump: the next line). A line offers a
// choice only through r2: two replies (r1, r2) or three (r1, r2, r3); r1
// alone, or r1 and r3 without r2, offer none and the line continues by jump.
// Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

struct c_dialogue_line {
    mm_string character_name;
    mm_string dialogue;
    mm_string audio;
    int32_t portrait = 0;
    int32_t r1 = 0;
    int32_t r2 = 0;
    int32_t r3 = 0;
    int32_t jump = 0;

    // The number of replies offered: 0, 2 or 3.
    int32_t reply_count() const;

    // Both directions, into one "message" element.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);
};
