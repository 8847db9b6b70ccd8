/*
 * Keeps the game's persistent record and moves it between memory and data.xml. load starts from
 * the reset values, lets bind overwrite them, then checks version, level and language; save stamps
 * the time and writes through the same bind, so both directions share one list of names. The two
 * are tied by m_unused_file_on_disk: a load that meets an unusable file sets it, and the next save
 * copies that file aside before replacing it. load must therefore run before the first save.
 */
#include "game/records/c_save_data.h"

#include "game/records/c_local_table.h"

#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_globals.h"
#include "engine/files/mm_file_system.h"
#include "platform/system/mm_platform_program.h"
#include "platform/system/mm_random.h"

#include <cstdio>

// format_version 0 is not one load accepts, so call reset or load before saving; a record written
// straight from here would be refused at the next load.
c_save_data::c_save_data()
    : format_version(0), install_time(0), save_time(0), event_index(0), coins_ch1(0), coins_ch2(0), coins_ch3(0),
      coins_ch4(0), coins_ch5(0), coins_ch6(0), coins_ch7(0), coins_unspent(0), upg_speed_0(0), upg_speed_1(0),
      upg_speed_2(0), upg_sneak_0(0), upg_sneak_1(0), upg_sneak_2(0), completed_levels(0), current_level(0),
      current_checkpoint(0), lang(0), is_lang_set(false), force_forward_render(false), jump_to_game(false),
      jump_level(0), jump_checkpoint(0), stats_guards_choked(0), stats_doors_peeked(0), stats_doors_lockpicked(0)
{
}

c_save_data::~c_save_data() = default;

// 16 random bytes as upper-case hexadecimal pairs grouped 8-4-4-4-12.
static mm_string c_save_data_new_uuid()
{
    uint8_t b[16];
    if (!mm_random_bytes(b))
        printf("c_save_data: no random bytes for the install identifier\n");
    // 32 hex digits, 4 dashes and the terminator take 37 of the 40 bytes.
    char text[40];
    snprintf(text, sizeof text,
             "%02hhX%02hhX%02hhX%02hhX-%02hhX%02hhX-%02hhX%02hhX-%02hhX%02hhX-%02hhX%02hhX%02hhX%02hhX%02hhX%02hhX",
             b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return mm_string(text);
}

// load runs this before reading, so a new identifier is drawn even when the file's own uuid then
// replaces it.
void c_save_data::reset()
{
    format_version = 1;
    uuid = c_save_data_new_uuid();
    install_time = mm_time_s();
    event_index = 0;
    coins_ch1 = coins_ch2 = coins_ch3 = coins_ch4 = coins_ch5 = coins_ch6 = coins_ch7 = 0;
    coins_unspent = 10;
    upg_speed_0 = upg_speed_1 = upg_speed_2 = 0;
    upg_sneak_0 = upg_sneak_1 = upg_sneak_2 = 0;
    completed_levels = 0;
    current_level = 1;
    current_checkpoint = 0;
    // Index 2 is "en" in c_local_table's list; load falls back to the same value.
    lang = 2;
    is_lang_set = false;
    force_forward_render = false;
    jump_to_game = false;
    jump_level = 0;
    jump_checkpoint = 0;
    stats_guards_choked = 0;
    stats_doors_peeked = 0;
    stats_doors_lockpicked = 0;
}

// Must equal the number reset writes. If only this one rose to 2, an install without a file would
// fail the check in load, and each save would write a version the next load refuses.
static const int32_t c_save_data_format_version = 1;
static const uint32_t c_save_data_level_first = 1;
static const uint32_t c_save_data_level_last = 7;
// The name an unusable data.xml is kept under, beside it.
static const char* const c_save_data_kept_suffix = ".bad";

void c_save_data::load(mm_context* context)
{
    reset();
    // Describes this load alone; a flag left from an earlier one would make the next save copy a
    // usable file aside.
    m_unused_file_on_disk = false;
    uint8_t root = 0;
    mm_string path;
    bool file_read = false;
    bool has_data = false;
    if (get_file_path(&root, &path)) {
        // Read once as bytes first: a file that is there but unusable is
        // told apart from no file at all.
        mm_byte_buffer bytes;
        file_read = context->file_system.read(root, path, bytes);
        mm_xml_archive archive(false);
        archive.load(&context->file_system, root, path);
        if (mm_xml_archive::node* element = archive.bind_root("data")) {
            bind(archive, element);
            has_data = true;
        }
    }
    // Bytes were read but no "data" root came out of them. A missing file leaves file_read false
    // and passes silently as a new install.
    if (file_read && !has_data) {
        printf("c_save_data: %s cannot be read; starting from the new-install values\n", path.data());
        m_unused_file_on_disk = true;
    }
    // Checked after bind has already overwritten the fields, hence the second reset. With no file
    // or folder the version is still the 1 from reset, so the check passes.
    if (format_version != c_save_data_format_version) {
        printf("c_save_data: %s has format version %d, not %d; starting from the new-install values\n", path.data(),
               format_version, c_save_data_format_version);
        m_unused_file_on_disk = true;
        reset();
    } else {
        // As unsigned, so that a negative level ends up at the last chapter.
        uint32_t level = uint32_t(current_level);
        // -1 becomes 4294967295 and ends at 7, 0 becomes 1, 9 becomes 7, and 3 stays.
        if (level < c_save_data_level_first)
            level = c_save_data_level_first;
        if (level > c_save_data_level_last)
            level = c_save_data_level_last;
        current_level = int32_t(level);
    }
    // The language indexes the text and font tables: one outside them would
    // leave every label empty with no way back to the flags.
    if (uint32_t(lang) >= c_local_table::LANGUAGE_COUNT) {
        printf("c_save_data: lang %d is not a language; the language is chosen again\n", lang);
        lang = 2;
        is_lang_set = false;
    }
    // Set after the correction above, so a rejected lang counts as 2 and gives false; index 0 is
    // "ar".
    right_to_left = lang == 0;
}

// True tells save that it may replace the file. The original is copied, not moved, so a failed
// write leaves it where it was.
bool c_save_data::keep_unused_file(mm_file_system* file_system, uint8_t root, const mm_string& path)
{
    mm_byte_buffer bytes;
    if (!file_system->read(root, path, bytes))
        return true;
    mm_string kept = path;
    kept.append(c_save_data_kept_suffix);
    if (!file_system->write(root, kept, bytes)) {
        printf("c_save_data: cannot keep %s as %s; it is not replaced\n", path.data(), kept.data());
        return false;
    }
    printf("c_save_data: kept the old %s as %s before replacing it\n", path.data(), kept.data());
    return true;
}

void c_save_data::save(mm_context* context)
{
    save_time = mm_time_s();
    uint8_t root = 0;
    mm_string path;
    if (!get_file_path(&root, &path))
        return;
    context->file_system.create_directories(root, path);
    // The flag drops only once the copy is made: after a failure save gives up and the next call
    // tries again. Dropping it also keeps a later save from overwriting the kept copy with a good
    // file.
    if (m_unused_file_on_disk) {
        if (!keep_unused_file(&context->file_system, root, path))
            return;
        m_unused_file_on_disk = false;
    }
    mm_xml_save(&context->file_system, root, path, this, "data");
}

void c_save_data::clear_checkpoint()
{
    current_checkpoint = 0;
    checkpoint_shroud_data.clear();
    checkpoint_character_data.clear();
    checkpoint_lift_data.clear();
}

bool c_save_data::get_file_path(uint8_t* root, mm_string* path)
{
    char folder[4096];
    if (!mm_platform_user_folder(folder, sizeof folder))
        return false;
    *root = mm_file_system::ROOT_ABSOLUTE;
    // No separator is added, so a folder that is not empty must already end with one.
    path->assign(folder);
    path->append("data.xml");
    return true;
}

// bool has no bind method of its own, so a free function gives bind_list the shape of one element:
// a single "value" attribute.
static void c_save_data_bind_shroud(mm_xml_archive& archive, mm_xml_archive::node* element, bool& visible)
{
    archive.bind_bool(element, "value", &visible);
}

static void c_save_data_bind_character(mm_xml_archive& archive, mm_xml_archive::node* element,
                                       c_checkpoint_character& character)
{
    archive.bind_bool(element, "is_dead", &character.is_dead);
    archive.bind_vec3(element, "position", &character.position);
    archive.bind_int(element, "waypoint", &character.waypoint);
    archive.bind_bool(element, "is_torch", &character.is_torch);
}

static void c_save_data_bind_lift(mm_xml_archive& archive, mm_xml_archive::node* element, int32_t& floor)
{
    archive.bind_int(element, "value", &floor);
}

void c_save_data::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Nothing here stops on a foreign version; load judges it once everything is read.
    archive.bind_int(element, "format_version", &format_version);
    archive.bind_string(element, "uuid", &uuid);
    archive.bind_int64(element, "install_time", &install_time);
    archive.bind_int64(element, "save_time", &save_time);
    archive.bind_int(element, "event_index", &event_index);
    archive.bind_int(element, "coins_ch1", &coins_ch1);
    archive.bind_int(element, "coins_ch2", &coins_ch2);
    archive.bind_int(element, "coins_ch3", &coins_ch3);
    archive.bind_int(element, "coins_ch4", &coins_ch4);
    archive.bind_int(element, "coins_ch5", &coins_ch5);
    archive.bind_int(element, "coins_ch6", &coins_ch6);
    archive.bind_int(element, "coins_ch7", &coins_ch7);
    archive.bind_int(element, "completed_levels", &completed_levels);
    archive.bind_int(element, "current_level", &current_level);
    archive.bind_int(element, "current_checkpoint", &current_checkpoint);
    archive.bind_message_queue(element, &messages.pending);
    archive.bind_list(element, "checkpoint_shroud_data", "shroud", &checkpoint_shroud_data, c_save_data_bind_shroud);
    archive.bind_list(element, "checkpoint_character_data", "character", &checkpoint_character_data,
                      c_save_data_bind_character);
    archive.bind_list(element, "checkpoint_lift_data", "lift", &checkpoint_lift_data, c_save_data_bind_lift);
    archive.bind_int(element, "coins_unspent", &coins_unspent);
    // The two arrays pair by position and must be reordered together, or a level would be stored
    // under another upgrade's name.
    int32_t* const upgrades[6] = {&upg_speed_0, &upg_sneak_0, &upg_speed_1, &upg_sneak_1, &upg_speed_2, &upg_sneak_2};
    static const char* const upgrade_names[6] = {"upg_speed_0", "upg_sneak_0", "upg_speed_1",
                                                 "upg_sneak_1", "upg_speed_2", "upg_sneak_2"};
    for (int i = 0; i < 6; ++i) {
        archive.bind_int(element, upgrade_names[i], upgrades[i]);
        // A negative level would turn a bought upgrade into a handicap.
        if (!archive.is_writing() && *upgrades[i] < 0)
            *upgrades[i] = 0;
    }
    // Taken as read; load does the range check afterwards.
    archive.bind_int(element, "lang", &lang);
    archive.bind_bool(element, "is_lang_set", &is_lang_set);
    archive.bind_bool(element, "force_forward_render", &force_forward_render);
    archive.bind_bool(element, "jump_to_game", &jump_to_game);
    archive.bind_int(element, "jump_level", &jump_level);
    archive.bind_int(element, "jump_checkpoint", &jump_checkpoint);
    archive.bind_int(element, "stats_guards_choked", &stats_guards_choked);
    archive.bind_int(element, "stats_doors_peeked", &stats_doors_peeked);
    archive.bind_int(element, "stats_doors_lockpicked", &stats_doors_lockpicked);
}
