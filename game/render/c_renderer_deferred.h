// c_renderer_deferred: the default renderer. Shadow maps for the main light
// and each visible spot, four window-sized G-buffer passes (encoded depth,
// normals, colour, light), a post pass into the window, then the effects;
// seven debug views show one G-buffer image instead.
//
// Built with every pointer null, then init once with the engine context. It
// owns no GPU object: every target, frame buffer, render buffer, program
// and texture it makes belongs to the context's resource queues. The owner
// calls update in each fixed update step (a new window size rebuilds the
// G-buffer there, never in a frame; a minimised window, of width or height
// 0, keeps the old one) and render in each frame. Main thread only.
#pragma once

#include "game/render/c_renderer_base.h"
#include "game/render/c_material_deferred.h"
#include "game/render/c_material_deferred_depth.h"
#include "game/render/c_material_deferred_depth_alpha.h"
#include "game/render/c_material_deferred_flat.h"
#include "game/render/c_material_deferred_main_light.h"
#include "game/render/c_material_deferred_omni_light.h"
#include "game/render/c_material_deferred_particle.h"
#include "game/render/c_material_deferred_pass_a.h"
#include "game/render/c_material_deferred_pass_a_alpha.h"
#include "game/render/c_material_deferred_pass_a_lightmap.h"
#include "game/render/c_material_deferred_pass_a_lightmap_alpha.h"
#include "game/render/c_material_deferred_pass_b.h"
#include "game/render/c_material_deferred_pass_b_alpha.h"
#include "game/render/c_material_deferred_post.h"
#include "game/render/c_material_deferred_rain.h"
#include "game/render/c_material_deferred_reflection.h"
#include "game/render/c_material_deferred_spot_light.h"
#include "game/render/c_material_deferred_spot_volume.h"
#include "game/render/c_material_deferred_texture.h"
#include "game/render/c_material_deferred_water.h"
#include "engine/gpu/mm_material_shadow.h"
#include "engine/gpu/mm_material_shadow_alpha.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_mat4.h"
#include "engine/model/mm_model_instance.h"
#include "engine/math/mm_plane.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class c_scene;
class c_scene_anim_object;
class c_scene_door_object;
class c_scene_light_spot;
class c_scene_smoke_effect;
struct c_scene_draw_item;
struct c_scene_mesh_draw_entry;
class mm_camera;
class mm_context;
class mm_frame_buffer;
class mm_render_buffer;
class mm_render_target;
class mm_texture;

// A posed model of the frame: the instance whose draw_list_ operations draw
// list. Props give theirs, the renderer keeps the lists.
struct c_renderer_deferred_model {
    const mm_model_instance* instance;
    const mm_model_draw_list* list;
};

class c_renderer_deferred : public c_renderer_base {
public:
    enum : int {
        SHADOW_SIZE = 512,
        DEBUG_VIEW_COUNT = 8, // 0 normal output, 1 to 7 one G-buffer image
        SPLASH_QUAD_COUNT = 16,
    };
    static constexpr float BLUR_AMOUNT = 0.003f;
    static constexpr float NOISE_AMOUNT = 0.016f;
    static constexpr float RAIN_STEP = 0.04f; // per update step
    static constexpr float RAIN_PERIOD = 32.0f;

    void init(mm_context* context) override;
    void update(mm_context* context) override;
    // One frame of scene seen by camera into the window; the shroud group is
    // drawn and counted only with draw_shroud.
    void render(mm_context* context, c_scene* scene, mm_camera* camera, bool draw_shroud) override;
    // The counters of the last frame, one "name: value" line each.
    mm_string get_stats() override;
    void next_debug_view() override;
    int32_t get_debug_view() override { return debug_view; }

    // The five window-sized targets and their four frame buffers at the
    // context's window size, queued for loading.
    void create_frame_buffers(mm_context* context);
    // Moves the main light's camera over the ground the view looks at,
    // snapped to its shadow map's texels so that its shadows hold still.
    void place_main_light(mm_context* context, c_scene* scene, mm_camera* camera);

    // Characters' visuals posed and torches placed, then every prop posed
    // into prop_draw_lists, seen or not.
    void prepare_scene(mm_context* context, c_scene* scene);
    // The props that planes see, each with its list of this frame.
    void collect_props(c_scene* scene, const mm_array<mm_plane>& planes, mm_array<c_renderer_deferred_model>& out);

    // The depth pass into whatever frame buffer is bound; props, then every
    // character of scene, with their alpha textures.
    void draw_depth(mm_context* context, c_scene* scene, const mm_array<c_scene_draw_item>& items,
        const mm_array<c_scene_mesh_draw_entry>& cut, const mm_array<c_scene_mesh_draw_entry>& shroud,
        const mm_array<c_scene_door_object*>& doors, const mm_array<c_renderer_deferred_model>& props);

    // When camera is not the context's current one: it becomes current,
    // updated at the window's aspect, and the bound material is unbound so
    // that the next bind uploads this camera's matrices.
    static void make_camera_current(mm_context* context, mm_camera* camera);

    // Steps of render.
    void draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera);
    void draw_normals(mm_context* context, c_scene* scene, const mm_array<c_scene_draw_item>& items,
        const mm_array<c_scene_mesh_draw_entry>& cut, const mm_array<c_scene_mesh_draw_entry>& shroud,
        const mm_array<c_scene_door_object*>& doors, const mm_array<c_renderer_deferred_model>& props);
    void draw_color(mm_context* context, c_scene* scene, const mm_mat4& proj_inverse,
        const mm_array<c_scene_draw_item>& items, const mm_array<c_scene_mesh_draw_entry>& cut,
        const mm_array<c_scene_mesh_draw_entry>& shroud, const mm_array<c_scene_door_object*>& doors,
        const mm_array<c_renderer_deferred_model>& props, const mm_array<c_scene_draw_item>& puddles);
    void draw_effects(mm_context* context, c_scene* scene, mm_camera* camera, const mm_mat4& view_inverse,
        const mm_mat4& proj_inverse, const mm_array<c_scene_light_spot*>& spots,
        const mm_array<c_scene_smoke_effect*>& smoke, const mm_array<c_scene_draw_item>& additive, const mm_array<c_scene_mesh_draw_entry>& rain_entries,
        const mm_array<c_scene_mesh_draw_entry>& water_surfaces,
        const mm_array<c_scene_mesh_draw_entry>& water_volumes);

    mm_render_target* depth_buffer = nullptr;
    mm_render_target* depth_target = nullptr;
    mm_render_target* color_target = nullptr;
    mm_render_target* normal_target = nullptr;
    mm_render_target* light_target = nullptr;
    mm_frame_buffer* depth_frame = nullptr;
    mm_frame_buffer* color_frame = nullptr;
    mm_frame_buffer* normal_frame = nullptr;
    mm_frame_buffer* light_frame = nullptr;
    mm_render_target* shadow_target = nullptr;
    mm_frame_buffer* shadow_frame = nullptr;
    float blur_amount = 0.0f;
    float noise_amount = 0.0f;
    int32_t frame_width = 0;
    int32_t frame_height = 0;
    int32_t debug_view = 0;
    int32_t mesh_count = 0;
    int32_t spot_count = 0;
    int32_t omni_count = 0;
    int32_t anim_count = 0;
    int32_t scene_tris = 0;
    int32_t alpha_tris = 0;
    int32_t cut_tris = 0;
    int32_t shadow_tris = 0; // no pass counts its triangles
    int32_t additive_tris = 0;
    int32_t rain_tris = 0;
    int32_t shroud_tris = 0;
    mm_render_buffer* screen_quad = nullptr;

    c_material_deferred_pass_a pass_a;
    c_material_deferred_pass_a_alpha pass_a_alpha;
    c_material_deferred_pass_a_lightmap lightmap; // made, never bound
    c_material_deferred_pass_a_lightmap_alpha lightmap_alpha; // made, never bound
    c_material_deferred_pass_b pass_b;
    c_material_deferred_pass_b_alpha pass_b_alpha;
    c_material_deferred_main_light main_light;
    c_material_deferred_omni_light omni;
    c_material_deferred_spot_light spot;
    c_material_deferred_spot_volume spot_volume;
    c_material_deferred_particle particle;
    c_material_deferred_water water;
    c_material_deferred_rain rain;
    c_material_deferred_flat flat;
    c_material_deferred_post post;
    c_material_deferred composite; // made, never bound
    c_material_deferred_texture texture;
    c_material_deferred_depth depth;
    c_material_deferred_depth_alpha depth_alpha;
    mm_material_shadow shadow;
    mm_material_shadow_alpha shadow_alpha;
    c_material_deferred_reflection reflection;

    mm_texture* rain_texture = nullptr;
    mm_texture* coin_texture = nullptr;
    mm_render_buffer* coin_quad = nullptr;
    mm_texture* splash_texture = nullptr;
    mm_render_buffer* splash_quads[SPLASH_QUAD_COUNT] = {};
    mm_texture* puddle_texture = nullptr;

    // One list per prop of the scene, in its order; only grows.
    mm_array<mm_model_draw_list> prop_draw_lists;
};
