/*
 * Fills a script's sequences from an XML file and looks them up by name; bind hands each
 * "sequence" element on to the sequence's own bind.
 */
#include "game/records/c_dialogue_script.h"

#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>
#include <cstring>

void c_dialogue_script::load(mm_context* context, const mm_string& file_name)
{
    mm_xml_load(&context->file_system, mm_file_system::ROOT_CONTENT, file_name, this, "script");
}

c_dialogue_sequence* c_dialogue_script::find_sequence(const char* name)
{
    for (uint32_t i = 0; i < sequences.count(); ++i) {
        const mm_string& candidate = sequences[i].name;
        // Comparing lengths first keeps memcmp inside both texts and rejects mere prefixes:
        // "intro" (5) does not match "intro2" (6). name must not be null, as strlen reads it.
        if (candidate.length() == strlen(name) && memcmp(candidate.data(), name, candidate.length()) == 0)
            return &sequences[i];
    }
    printf("script: unable to find sequence: %s\n", name);
    return nullptr;
}

void c_dialogue_script::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_list(element, "sequences", "sequence", &sequences,
                      [](mm_xml_archive& a, mm_xml_archive::node* e, c_dialogue_sequence& sequence) {
                          sequence.bind(a, e);
                      });
}
