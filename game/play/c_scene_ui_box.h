// c_scene_ui_box: the speech-bubble box behind in-world markers: a
// translucent black rectangle from y = 0 to height, centred on x = 0, with a
// small triangle under it pointing down to (0, -0.15).
//
// alpha (0..255) is its owner's fade: nothing is drawn at 0, and the box is
// drawn scaled by alpha / 255 about its anchor, so it grows as it fades in.
// shape holds the colour material (the layer's, not owned) and a render
// buffer of 7 vertices and 9 indices in format 7 that the context's
// resource queue owns. init and set_size make no GL call. Main thread only.
#pragma once

#include "game/play/c_scene_ui_rect.h"
#include "engine/gpu/mm_quad.h"

#include <cstdint>

class mm_context;
class mm_material;
struct mm_transform;
struct mm_vec3;

class c_scene_ui_box {
public:
    enum : uint32_t {
        VERTEX_COUNT = 7,
        INDEX_COUNT = 9,
        COLOR = 0xa0000000u, // black, alpha 160
    };

    c_scene_ui_box() = default;
    virtual ~c_scene_ui_box() = default;
    c_scene_ui_box(const c_scene_ui_box&) = delete;
    c_scene_ui_box& operator=(const c_scene_ui_box&) = delete;

    // Queues a new buffer laid out at the current size.
    void init(mm_context* context, mm_material* material);
    // Lays the box out at the new size and queues the buffer for upload.
    void set_size(mm_context* context, float new_width, float new_height);
    // Writes the vertices for width and height into the buffer's CPU copy.
    void layout();

    virtual void draw(mm_context* context, const mm_transform& transform);
    // What the box covers fully shown at anchor: the rectangle and its tip.
    c_scene_ui_rect area(const mm_vec3& anchor) const;

    static constexpr float TIP_DEPTH = 0.15f; // how far the tip reaches below the anchor

    float width = 1.0f;
    float height = 1.0f;
    uint8_t alpha = 0;
    mm_quad shape;
};
