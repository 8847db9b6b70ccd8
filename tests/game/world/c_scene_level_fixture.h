// Level files for the world's tests: one that holds every section with a
// few records each, and helpers to load, save and read back a scene in the
// content folder of an mm_unit_context.
#pragma once

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"

#include <string>
#include <utility>
#include <vector>

// Every section; 3 path nodes with paired links (0<->1 twice over, 1<->2),
// 2 routes, stubs naming route 1, route 2 (= the route count) and route 0,
// doors between nodes 0 and 1, and a smoke sheet with a negative speed.
extern const char* const c_scene_full_level;

// Writes text as data/rom/<path>, loads it into scene and returns nothing;
// the scene must be empty.
void c_scene_load_text(mm_context* context, c_scene* scene, const std::string& path, const std::string& text);
// Saves scene as data/rom/<path> (making its folders) and returns the file's bytes ("<missing>"
// when no file was written).
std::string c_scene_save_text(mm_context* context, c_scene* scene, const std::string& path);

// Broken level files, each named: empty, not XML, another root, a section
// twice, indices negative, past 32 bits or not numbers, values that are not
// finite, and the full level cut short at a dozen places.
std::vector<std::pair<std::string, std::string>> c_scene_corrupt_levels();
