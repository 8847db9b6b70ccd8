// c_local_table: the texts of one language, keyed by their localisation key.
//
// texts maps a key ("index" of a row) to its text ("value"); keys compare
// bytewise. The table file "script/loc_<code>.xml" has the root "loc" holding
// the list "rows" of "row". One table lives in the application data and is
// reloaded when the language may have changed. A key without a text prints
// "c_local_table: LOC string not found: <key>" at each lookup. Main thread
// only.
#pragma once

#include "engine/files/mm_file_system.h"
#include "engine/core/mm_map.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_local_table {
public:
    // Language indices run from 0 to LANGUAGE_COUNT - 1.
    static const uint32_t LANGUAGE_COUNT = 13;

    // The two-letter code of a language index 0..12; any other index gives
    // the empty string.
    static mm_string get_language_code(uint32_t index);

    // load_file of "script/loc_<code>.xml" for the language index.
    void load(mm_file_system* file_system, uint32_t language);

    // Empties the table, then reads the file from the content root. A
    // missing or broken file leaves the table empty.
    void load_file(mm_file_system* file_system, const mm_string& file_name);

    // The text of key, or the key itself when the table has none.
    mm_string get_text(const char* key) const;
    // out becomes the text of key; it keeps its value when the table has none.
    void copy_text(const char* key, mm_string& out) const;

    // Both directions, into the "loc" root element: reading inserts each row
    // (a repeated key keeps the later text); writing gives one row per entry
    // in key order.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_map<mm_string, mm_string> texts;
};
