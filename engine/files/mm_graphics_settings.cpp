/*
 * Keeps the display choices in an XML file. load and save both ask get_location for the file and
 * do nothing when there is no user folder, so the settings then keep their values in memory.
 */
#include "engine/files/mm_graphics_settings.h"

#include "platform/system/mm_platform_program.h"

bool aniso = false;

bool mm_graphics_settings::get_location(uint8_t* root, mm_string* path)
{
    char folder[4096];
    if (!mm_platform_user_folder(folder, sizeof folder))
        return false;
    *root = mm_file_system::ROOT_ABSOLUTE;
    // The file name is appended without a separator, so the folder text must already end in a
    // slash.
    path->assign(folder);
    path->append("graphics.xml");
    return true;
}

void mm_graphics_settings::load(mm_graphics_settings* settings, mm_file_system* file_system)
{
    uint8_t root = 0;
    mm_string path;
    if (get_location(&root, &path))
        mm_xml_load(file_system, root, path, settings, "data");
}

void mm_graphics_settings::save(mm_graphics_settings* settings, mm_file_system* file_system)
{
    uint8_t root = 0;
    mm_string path;
    if (!get_location(&root, &path))
        return;
    file_system->create_directories(root, path);
    mm_xml_save(file_system, root, path, settings, "data");
}

void mm_graphics_settings::bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_bool(element, "fullscreen", &fullscreen);
    // Goes to the global, not to the record, so loading any record changes it for the whole
    // process.
    archive.bind_bool(element, "aniso", &aniso);
}
