#include "game/records/c_dialogue_script.h"

void c_dialogue_script::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_list(element, "sequences", "sequence", &sequences,
                      [](mm_xml_archive& a, mm_xml_archive::node* e, c_dialogue_sequence& sequence) {
                          sequence.bind(a, e);
                      });
}
