#include "game/records/c_dialogue_line.h"

void c_dialogue_line::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "character_name", &character_name);
    archive.bind_string(element, "dialogue", &dialogue);
    archive.bind_string(element, "audio", &audio);
    archive.bind_int(element, "portrait", &portrait);
    archive.bind_int(element, "r1", &r1);
    archive.bind_int(element, "r2", &r2);
    archive.bind_int(element, "r3", &r3);
    archive.bind_int(element, "jump", &jump);
}

int32_t c_dialogue_line::reply_count() const
{
    // r3 without r2 would block the next line behind buttons that are never
    // shown; it counts as no choice.
    if (r2 == -1)
        return 0;
    return r3 == -1 ? 2 : 3;
}
