// c_dialogue_script: a chapter's dialogue: its sequences in file order.
//
// The chapter script file has the root "script" holding the list
// "sequences" of "sequence" (c_dialogue_sequence). The script owns its
// sequences; reading appends, so a script is loaded once, fresh. Main thread
// only.
#pragma once

#include "game/records/c_dialogue_sequence.h"
#include "engine/core/mm_array.h"
#include "engine/files/mm_xml_archive.h"

struct c_dialogue_script {
    mm_array<c_dialogue_sequence> sequences;

    // Both directions, into the "script" root element.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);
};
