// mm_graphics_settings: the display choices kept between runs in
// graphics.xml in the user folder: whether the window opens fullscreen, and
// whether textures use anisotropic filtering (the process-wide aniso).
//
// The record lives in the engine context; fullscreen is true until the file
// says otherwise. The file has the root "data" with the attributes
// "fullscreen" and "aniso" ("true" or "false"; a missing one reads false).
// load runs once before the window opens, save whenever the menu changes a
// choice. Without a user folder both are skipped (the folder lookup prints
// the line). Main thread only.
#pragma once

#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

// Read by the texture loader; false at start.
extern bool aniso;

class mm_graphics_settings {
public:
    // The absolute root and the path of graphics.xml; false when there is no
    // user folder.
    static bool get_location(uint8_t* root, mm_string* path);

    // A missing file, or one without the root "data", keeps the values.
    static void load(mm_graphics_settings* settings, mm_file_system* file_system);
    // Creates the user folder when needed; a failed write prints a line.
    static void save(mm_graphics_settings* settings, mm_file_system* file_system);

    // Both directions, into the "data" root element.
    void bind(mm_xml_archive& archive, mm_xml_archive::node* element);

    bool fullscreen = true;
};
