/*
 * Loads one language's key and text pairs from XML and answers lookups from the map texts. A
 * language index becomes a code, the code a file name, and load_file replaces the whole table
 * through bind. Both lookups print a missing key; get_text then falls back to the key, copy_text
 * to what the caller already had.
 */
#include "game/records/c_local_table.h"

#include <cstdio>

// The position is the language index stored in c_save_data::lang, so reordering would change the
// language of existing saves: 0 is "ar", 2 is "en", 12 is "tr".
static const char* const g_language_codes[] = {"ar", "br", "en", "fr", "de", "it", "ja",
                                               "kr", "ru", "cn", "tw", "es", "tr"};
static const uint32_t g_language_count = sizeof g_language_codes / sizeof g_language_codes[0];
static_assert(g_language_count == c_local_table::LANGUAGE_COUNT, "c_local_table: one code per language index");

mm_string c_local_table::get_language_code(uint32_t index)
{
    return mm_string(index < g_language_count ? g_language_codes[index] : "");
}

void c_local_table::load(mm_file_system* file_system, uint32_t language)
{
    char file_name[256];
    // The temporary code string lives until snprintf returns; index 2 gives "script/loc_en.xml".
    snprintf(file_name, sizeof file_name, "script/loc_%s.xml", get_language_code(language).data());
    load_file(file_system, mm_string(file_name));
}

mm_string c_local_table::get_text(const char* key) const
{
    const mm_map<mm_string, mm_string>::entry* e = texts.find(key);
    if (!e) {
        printf("c_local_table: LOC string not found: %s\n", key);
        return mm_string(key);
    }
    return e->value;
}

void c_local_table::copy_text(const char* key, mm_string& out) const
{
    const mm_map<mm_string, mm_string>::entry* e = texts.find(key);
    if (!e) {
        printf("c_local_table: LOC string not found: %s\n", key);
        return;
    }
    out = e->value;
}

void c_local_table::load_file(mm_file_system* file_system, const mm_string& file_name)
{
    // Emptied first, so no text of the previous language survives under a key the new file lacks.
    texts.clear();
    mm_xml_load(file_system, mm_file_system::ROOT_CONTENT, file_name, this, "loc");
}

void c_local_table::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    mm_xml_archive::node* rows = archive.bind_element(element, "rows");
    if (!rows)
        return;
    if (archive.is_writing()) {
        for (mm_map<mm_string, mm_string>::entry* e = texts.first(); e; e = texts.next(e)) {
            // A copy, because bind_string takes a writable pointer and the key orders the map.
            mm_string index = e->key;
            mm_xml_archive::node* row = archive.bind_element(rows, "row");
            archive.bind_string(row, "index", &index);
            archive.bind_string(row, "value", &e->value);
        }
        return;
    }
    for (mm_xml_archive::node* row = mm_xml_archive::find_child(rows, "row"); row;
         row = mm_xml_archive::find_next(row, "row")) {
        mm_string index;
        mm_string value;
        archive.bind_string(row, "index", &index);
        archive.bind_string(row, "value", &value);
        texts.insert(index, value);
    }
}
