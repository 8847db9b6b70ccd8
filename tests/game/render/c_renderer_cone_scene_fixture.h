// A spot light's visible cone over a floor, for the tests that hold both
// renderers to a soft, translucent beam: a 20 x 20 floor slab (top at y 0,
// reaching from z 0 to 20), one white spot at (-4, 5, 9.5) aimed at
// (3, 0, 9.5) with range 12 and field of view 0.9, seen from the side.
//
// c_renderer_expect_soft_cone draws four frames through the caller's
// renderer (volume off and on, at intensity 1 and 8) and checks, over the
// pixels whose eye ray crosses the cone above the floor (the footprint):
// nothing is flat white at intensity 1, the cone brightens what lies behind
// it, and more at intensity 8 than at 1.
#pragma once

#include "engine/gpu/mm_camera_perspective.h"

#include <cstdint>
#include <functional>
#include <vector>

class c_scene;
class c_scene_light_spot;
class mm_context;

// Writes the floor (the kit's files must be written) and adds it and the
// spot to an empty scene; returns the spot.
c_scene_light_spot* c_renderer_build_cone_scene(mm_context* context, c_scene* scene);
// The side view of the cone at aspect 1.
void c_renderer_cone_view(mm_camera_perspective& camera);

// One frame of the scene as it stands, read back as size x size RGBA
// pixels, bottom row first.
typedef std::function<std::vector<uint8_t>()> c_renderer_cone_frame;

// The mean brightness (0..255, over the colour channels) of the footprint
// in each frame, for the caller's own figures.
struct c_renderer_cone_figures {
    float off_1 = 0.0f, on_1 = 0.0f, off_8 = 0.0f, on_8 = 0.0f;
    uint32_t footprint = 0;
};

c_renderer_cone_figures c_renderer_expect_soft_cone(c_scene_light_spot* spot, const mm_camera_perspective& camera,
                                                    int size, const c_renderer_cone_frame& frame);
