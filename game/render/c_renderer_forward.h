// c_renderer_forward: the renderer for slow machines. Shadow maps for the
// main light and each visible spot, then one lit pass per object straight
// into the window, each object shaded by the main light and the up to 8
// omni and 4 spot lights chosen for it; then water, additive items and
// particles, light cones, rain and puddle reflections.
//
// Built with every pointer null and its materials empty; init once with the
// engine context. It owns no GPU object: targets, frame buffers, programs,
// quads and textures belong to the context's resource queues. update only
// scrolls the rain; nothing depends on the window size, so a resize needs no
// rebuild. render draws group 8 whatever draw_shroud says, keeps no
// statistics and has no debug views. Geometry of another vertex format than
// its pass takes, and lit items whose textures have not loaded yet, are
// skipped, so objects appear once their resources are in.
//
// The background is the clear colour render sets (the fog, darkened): the
// next frame's begin clears the window with it, so it follows the fog one
// frame late. Nothing else in the frame sets the clear colour. Every frame
// ends with blending on (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), depth writes on,
// face culling on and polygon offset off. Main thread only, with the GL
// context current.
#pragma once

#include "game/render/c_material_deferred_flat.h"
#include "game/render/c_material_deferred_reflection.h"
#include "game/render/c_material_forward_scene.h"
#include "game/render/c_material_forward_scene_add.h"
#include "game/render/c_material_forward_scene_alpha.h"
#include "game/render/c_material_forward_scene_cone.h"
#include "game/render/c_material_forward_scene_rain.h"
#include "game/render/c_material_forward_scene_water.h"
#include "game/render/c_renderer_base_forward.h"
#include "engine/gpu/mm_material_shadow.h"
#include "engine/gpu/mm_material_shadow_alpha.h"

class mm_frame_buffer;

class c_renderer_forward : public c_renderer_base_forward {
public:
    enum : int {
        SHADOW_SIZE = 512,
    };
    enum : uint32_t {
        LIT_MASK = 117, // position, coordinate 0, normal, tangent, bitangent
        CUT_MASK = 1, // position
        TEXTURED_MASK = 5, // position, coordinate 0
        CUT_COLOR = 0xFF0F0C0C,
    };
    static constexpr float PUDDLE_BLEND_SCALE = 128.0f;
    static constexpr float PUDDLE_OFFSET_UNITS = -2.0f;

    void init(mm_context* context) override;
    void update(mm_context* context) override;
    void render(mm_context* context, c_scene* scene, mm_camera* camera, bool draw_shroud) override;
    // Empty: the forward path keeps no statistics.
    mm_string get_stats() override;
    void next_debug_view() override;
    int32_t get_debug_view() override;

    void place_main_light(mm_context* context, c_scene* scene, mm_camera* camera);
    void draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera);
    // Each element with a graphic and a material, in order, through
    // scene_alpha (bound, its frame values set) with lights.
    void draw_model_list(mm_context* context, const mm_model_draw_list& list,
                         const c_renderer_forward_light_set& lights);

    mm_material_shadow shadow;
    mm_material_shadow_alpha shadow_alpha;
    c_material_deferred_flat flat;
    c_material_forward_scene scene;
    c_material_forward_scene_alpha scene_alpha;
    c_material_forward_scene_add scene_add;
    c_material_forward_scene_rain scene_rain;
    c_material_forward_scene_cone scene_cone;
    c_material_forward_scene_water scene_water;
    c_material_deferred_reflection reflection;
    mm_render_target* shadow_target = nullptr;
    mm_frame_buffer* shadow_frame = nullptr;

    // Steps of render: one spot's casters and shadow map; cut geometry, lit
    // items and models into the window; water, additive items, particles,
    // cones, rain and puddles.
    void draw_spot_shadow(mm_context* context, c_scene* scene, c_renderer_forward_draw_lists& spot);
    void draw_lit(mm_context* context, c_scene* scene, mm_camera* camera, const c_renderer_forward_frame& frame);
    void draw_effects(mm_context* context, c_scene* scene, mm_camera* camera, const c_renderer_forward_frame& frame);
};
