// A lit test scene built in code for the renderer tests and the frame
// benchmark, written into the working folder of the world harness
// (mm_unit_context or mm_gpu_test): a floor, rows of boxes and alpha walls,
// a cut part under a shroud, a door, omnis, shadowed spots, props,
// characters (with lit torches when asked) and coins, sized by
// c_renderer_lit_scene_size.
//
// The level lies in the x-y plane (y up) between z 0 and 10; the view of
// c_renderer_lit_scene_view looks at all of it along +z. Spots stand in
// front of the level at z -5 shining along +z; omnis sit among the boxes at
// z 1.5. Everything is placed in a fixed order, so two builds match.
#pragma once

#include "engine/gpu/mm_camera_perspective.h"

#include <cstdint>

class c_scene;
class mm_context;

struct c_renderer_lit_scene_size {
    uint32_t boxes = 6;
    uint32_t alpha_walls = 2;
    uint32_t omnis = 2;
    uint32_t spots = 1;
    uint32_t props = 1;
    uint32_t characters = 1;
    uint32_t torches = 0; // of the characters, the first ones carry a lit torch
    uint32_t coins = 2; // every other one lit, the first one lit
};

// The mesh files and their textures under data/rom/kit/ (content root 1).
void c_renderer_write_lit_scene_files();
// Fills an empty scene; the mesh files must have been written.
void c_renderer_build_lit_scene(mm_context* context, c_scene* scene, const c_renderer_lit_scene_size& size);
// The view that sees the whole level at aspect.
void c_renderer_lit_scene_view(mm_camera_perspective& camera, float aspect);
