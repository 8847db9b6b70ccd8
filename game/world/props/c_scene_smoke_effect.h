// c_scene_smoke_effect: a smoke sheet: a flat textured rectangle spanning
// x +- width and y +- height about its position (at the position's z) whose
// texture scrolls sideways by scroll_speed every world step.
//
// Owned by c_scene_smoke. The quad's render buffer (position and texture
// coordinate 0) belongs to the context's resource queue and the texture to
// its texture cache. scroll_speed is always held as its absolute value.
// Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/gpu/mm_vertex_format.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;
class mm_texture;

class c_scene_smoke_effect {
public:
    enum : uint32_t {
        VERTEX_MASK = mm_vertex_format::POSITION | mm_vertex_format::COORD0,
    };

    c_scene_smoke_effect() = default;
    c_scene_smoke_effect(const c_scene_smoke_effect&) = delete;
    c_scene_smoke_effect& operator=(const c_scene_smoke_effect&) = delete;

    // "filename", "position", "width", "height", "texture_aspect",
    // "scroll_speed"; scroll_speed is made positive in both directions.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Builds the sheet's quad and takes its texture (root 1) from filename.
    void load(mm_context* context);
    // The quad's buffer alone, queued for loading, with the sheet's corners
    // and texture coordinates.
    void create_quad(mm_context* context);
    // Corners again from width and height, then the texture coordinates.
    void resize();
    // u from scroll_offset to scroll_offset + width / height / texture_aspect
    // (the offset alone when that is not a finite number), v 1 at the top.
    void update_uvs();
    // One step of the scroll; the buffer is queued for re-upload.
    void update(mm_context* context);

    mm_string filename;
    mm_vec3 position;
    float width = 0.0f;
    float height = 0.0f;
    float texture_aspect = 0.0f;
    float scroll_speed = 0.0f;
    // 0 to below 1.
    float scroll_offset = 0.0f;
    mm_quad quad;
    mm_texture* texture = nullptr;
};
