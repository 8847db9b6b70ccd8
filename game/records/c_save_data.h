// c_save_data: the one persistent record of the program (data.xml): progress
// through the chapters, the last checkpoint's world state, coins and
// upgrades, the language and display switches, play statistics, the install
// identifier with its times, the analytics event counter and the stored
// messages not yet delivered.
//
// The record owns its message queue (deleted with it) and its checkpoint arrays.
// The file has the root "data": every scalar as an attribute in binding
// order, then the four lists "messages" (holding a second "messages"),
// "checkpoint_shroud_data", "checkpoint_character_data" and
// "checkpoint_lift_data". Times are seconds since 1970-01-01 UTC, kept in all
// 64 bits. Upgrade levels read from a file are never below 0. The file lies
// in the user folder (mm_user_folder_path) as "data.xml", reached through the
// file system's absolute root; without a user folder load keeps the
// new-install values and save writes nothing.
//
// A data.xml that is there but cannot be used (not a document, no "data"
// element, another format_version) is never lost: the first save after such
// a load first copies it, byte for byte, to "data.xml.bad" beside it (one
// copy, the latest), and leaves it in place when the copy cannot be written.
// Main thread only.
#pragma once

#include "game/records/c_checkpoint_character.h"
#include "engine/core/mm_array.h"
#include "engine/net/mm_http_message_queue.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;

class c_save_data {
public:
    // Empty identifier, messages and checkpoint lists, both times 0 and
    // every other value 0 or false until reset or a load sets them.
    c_save_data();
    ~c_save_data();
    c_save_data(const c_save_data&) = delete;
    c_save_data& operator=(const c_save_data&) = delete;

    // The new-install values: version 1, a new identifier, install time now,
    // 10 unspent coins, level 1, language 2 and zero for the rest. The save
    // time, the messages and the checkpoint lists are left as they are.
    void reset();

    // reset, then data.xml. A file of another format_version gives the
    // new-install values again (what its lists held stays); otherwise
    // current_level is brought into 1..7, compared as unsigned (a negative
    // level becomes 7). A lang that is no language index reads as no
    // language chosen: lang 2 and is_lang_set false, so the flags come
    // first. right_to_left follows lang == 0 in every case.
    void load(mm_context* context);
    // Stamps save_time with now, creates the user folder when needed, keeps
    // an unusable data.xml the last load met (above) and writes data.xml; a
    // failed write keeps the previous file.
    void save(mm_context* context);
    // Back to the chapter start: checkpoint 0, the three lists emptied.
    void clear_checkpoint();
    // Root 4 and the path of data.xml: in the user folder, or beside the
    // executable where the program's user folder is empty; false when
    // there is no user folder.
    static bool get_file_path(uint8_t* root, mm_string* path);

    // Both directions, into the "data" root element.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);

    int32_t format_version;
    mm_string uuid;
    int64_t install_time;
    int64_t save_time;
    // The maker messages: data.xml stores the waiting ones, oldest first.
    mm_http_message_queue messages;
    int32_t event_index;
    // One bit per collected coin of a chapter.
    int32_t coins_ch1;
    int32_t coins_ch2;
    int32_t coins_ch3;
    int32_t coins_ch4;
    int32_t coins_ch5;
    int32_t coins_ch6;
    int32_t coins_ch7;
    int32_t coins_unspent;
    int32_t upg_speed_0;
    int32_t upg_speed_1;
    int32_t upg_speed_2;
    int32_t upg_sneak_0;
    int32_t upg_sneak_1;
    int32_t upg_sneak_2;
    int32_t completed_levels;
    int32_t current_level;
    int32_t current_checkpoint;
    int32_t lang;
    bool is_lang_set;
    bool force_forward_render;
    bool jump_to_game;
    int32_t jump_level;
    int32_t jump_checkpoint;
    int32_t stats_guards_choked;
    int32_t stats_doors_peeked;
    int32_t stats_doors_lockpicked;
    mm_array<bool> checkpoint_shroud_data;
    mm_array<c_checkpoint_character> checkpoint_character_data;
    mm_array<int32_t> checkpoint_lift_data;

private:
    // Copies the file at path to path + ".bad"; false, with a log line, when
    // the copy cannot be written. A file gone since the load needs no copy.
    static bool keep_unused_file(mm_file_system* file_system, uint8_t root, const mm_string& path);

    // The last load met a data.xml it could not use, and no save has kept it yet.
    bool m_unused_file_on_disk = false;
};
