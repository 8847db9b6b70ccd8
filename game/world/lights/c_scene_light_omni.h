// c_scene_light_omni: a point light clipped to a horizontal rectangle
// (bounds: minimum x, maximum x, minimum y, maximum y) and lighting no lower
// than height 0, with the box render buffer of its light volume.
//
// Owned by c_scene_light. The box buffer belongs to the context's resource
// queue once made; c_scene_light::remove_omni gives it back. A default omni
// has none. Main thread only.
#pragma once

#include "engine/math/mm_aabb.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;
class mm_render_buffer;

class c_scene_light_omni {
public:
    // Range 10, colour white, intensity 1, volume on, no box buffer.
    c_scene_light_omni();
    // Colour black, volume on before reading; then the box buffer.
    c_scene_light_omni(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_light_omni(const c_scene_light_omni&) = delete;
    c_scene_light_omni& operator=(const c_scene_light_omni&) = delete;

    // "position", "bounds", "range", "color", "intensity", "volume".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Queues a new box buffer in context and fills it (update_volume).
    void create_volume_buffer(mm_context* context);
    // The box buffer refilled with volume_box(). The caller queues the
    // buffer's upload once it is loaded.
    void update_volume();
    // position +- range, clipped to the bounds in x and y and to 0 below.
    mm_aabb volume_box() const;
    // The clipped box in the light's colour (z position +- range), and the
    // bounds rectangle from height 0 to 20 in red.
    void draw_editor(mm_context* context) const;

    mm_vec3 position;
    float bounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float range = 10.0f;
    mm_vec3 color = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    bool volume = true;
    mm_render_buffer* volume_buffer = nullptr;
};
