// c_dialogue_script: a chapter's dialogue: its sequences in file order.
//
// The chapter script file has the root "script" holding the list
// "sequences" of "sequence" (c_dialogue_sequence). The script owns its
// sequences; reading appends, so a script is loaded once, fresh. The script
// is not changed after loading, so pointers to its sequences stay valid for
// its life. Main thread only.
#pragma once

#include "game/records/c_dialogue_sequence.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;

struct c_dialogue_script {
    mm_array<c_dialogue_sequence> sequences;

    // Appends the sequences of file_name, read from the content root (the
    // archive, then the folder). A missing or broken file adds nothing.
    void load(mm_context* context, const mm_string& file_name);

    // The first sequence named name, byte for byte; null, with a printed
    // line, when there is none.
    c_dialogue_sequence* find_sequence(const char* name);

    // Both directions, into the "script" root element.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);
};
