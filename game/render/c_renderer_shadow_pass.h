// What both renderers do alike before their own passes: making a camera
// current, placing the main light over the ground the view looks at, and
// drawing the main light's shadow casters.
//
// The casters are chosen with the view camera's frustum: group 0 (alpha-
// tested ones through shadow_alpha), groups 1 and 2, and door leaves, into
// whatever frame buffer is bound. Main thread only, with the GL context
// current.
#pragma once

class c_scene;
class mm_camera;
class mm_context;
class mm_material_shadow;
class mm_material_shadow_alpha;

// When camera is not the context's current one: it becomes current, updated
// at the window's aspect, and the bound material is unbound so that the next
// bind uploads this camera's matrices.
void c_renderer_make_camera_current(mm_context* context, mm_camera* camera);
// Moves the main light's camera over the ground the view looks at, snapped to
// the texels of its shadow map (shadow_size on a side) so that its shadows
// hold still.
void c_renderer_place_main_light(mm_context* context, c_scene* scene, mm_camera* camera, int shadow_size);
void c_renderer_draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera,
                                    mm_material_shadow& shadow, mm_material_shadow_alpha& shadow_alpha);
