// c_scene_light_spot: a spot light: its perspective camera (the file's
// "transform" and "fov"; the light shines along the camera's +z), ranges,
// colour, intensity and light-volume flag, with its own 256 x 256 shadow map
// and the pyramid it lights.
//
// Owned by c_scene_light. The light reaches min(range, max_range). The shadow
// target, frame buffer and pyramid buffer are queued in the context when the
// light is built and belong to its resource queue; c_scene_light::remove_spot
// gives them back. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;
class mm_frame_buffer;
class mm_render_buffer;
class mm_render_target;

class c_scene_light_spot {
public:
    static const int SHADOW_SIZE = 256;
    static const uint32_t FRUSTUM_VERTICES = 5;
    static const uint32_t FRUSTUM_INDICES = 18;

    // range and max_range both range, colour white, intensity 8, volume on.
    c_scene_light_spot(mm_context* context, float range, float fov);
    // Colour black, volume on and fov 1 before reading.
    c_scene_light_spot(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_light_spot(const c_scene_light_spot&) = delete;
    c_scene_light_spot& operator=(const c_scene_light_spot&) = delete;

    // "fov", "range", "max_range", "color", "intensity", "transform", "volume".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // A max_range below 1 becomes range; the camera's near and far planes;
    // the shadow target, frame buffer and pyramid buffer queued in context.
    void create_shadow_resources(mm_context* context);
    // The pyramid's vertices from fov and reach, in the light's frame. The
    // caller queues the buffer's upload once it is loaded.
    void update_frustum();
    // False when one of the planes has the apex and the four far corners all
    // on or behind it.
    bool is_visible(const mm_array<mm_plane>& planes) const;
    // Pyramid edges in the light's colour, far rectangle in pink.
    void draw_editor(mm_context* context) const;

    float reach() const { return range < max_range ? range : max_range; }

    float range = 0.0f;
    float max_range = 0.0f;
    mm_vec3 color;
    float intensity = 0.0f;
    bool volume = true;
    mm_camera_perspective camera;
    mm_render_target* shadow_target = nullptr;
    mm_frame_buffer* shadow_frame_buffer = nullptr;
    mm_render_buffer* frustum_buffer = nullptr;

private:
    // The apex, then the far corners (-t, t), (t, t), (t, -t), (-t, -t) x reach
    // in the light's frame.
    void corners(mm_vec3 out[FRUSTUM_VERTICES]) const;
};
