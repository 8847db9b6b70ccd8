// The lit test scene with lit geometry the forward path draws: the kit's
// floor, boxes, alpha walls and door written again as cubes of vertex format
// 117 (position, coordinate 0, normal, tangent, bitangent) over the kit's
// position-only ones, same nodes, bounds and materials. The room's cut
// outline and shroud stay position-only, as the cut pass takes them.
#pragma once

#include "engine/math/mm_vec3.h"

// c_renderer_write_lit_scene_files, then the format-117 meshes over it.
void c_renderer_write_forward_lit_scene_files();
// A mesh file of one format-117 box from lo to hi, with one material ("" for
// no alpha texture) and one node whose bounds are the box.
void c_renderer_write_forward_box(const char* path, const char* diffuse, const char* normal, const char* alpha,
                                  const mm_vec3& lo, const mm_vec3& hi);
