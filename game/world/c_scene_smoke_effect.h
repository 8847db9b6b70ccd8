// c_scene_smoke_effect: a scrolling smoke sheet spanning x +- width and
// y +- height about its position. Owned by c_scene_smoke. scroll_speed is
// always held as its absolute value.
#pragma once

#include "mm_string.h"
#include "mm_vec3.h"
#include "mm_xml_archive.h"

class mm_context;

class c_scene_smoke_effect {
public:
    c_scene_smoke_effect() = default;
    c_scene_smoke_effect(const c_scene_smoke_effect&) = delete;
    c_scene_smoke_effect& operator=(const c_scene_smoke_effect&) = delete;

    // "filename", "position", "width", "height", "texture_aspect",
    // "scroll_speed"; scroll_speed is made positive in both directions.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Builds the sheet's quad and loads its texture.
    void load(mm_context* context);

    mm_string filename;
    mm_vec3 position;
    float width = 0.0f;
    float height = 0.0f;
    float texture_aspect = 0.0f;
    float scroll_speed = 0.0f;
    // 0 to below 1.
    float scroll_offset = 0.0f;
};
