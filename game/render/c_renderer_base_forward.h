// c_renderer_base_forward: what the forward renderer needs besides its
// materials: a few fixed textures and quads, and the collection of a frame
// into flat lists of copied draw records (c_renderer_forward_frame).
//
// Each lit record carries its own choice of at most 8 omni and 4 spot lights
// from those the frame found visible: static geometry chooses by its mesh
// part's box, doors, props, characters and model instances by a sphere. A
// spot slot that holds no spot binds dummy_shadow_target as its shadow map.
// Each visible spot also gets its own shadow casters, culled with the spot's
// frustum.
//
// prepare_frame changes scene state on the way: the characters' torch lights
// and poses, every prop's pose and draw list, the splash particles and the
// visible spot cameras (updated at aspect 1). The fields below are null until
// init_resources, which hands every one of them to the context's queues; the
// renderer owns none of them. The props' draw lists are the renderer's own
// and stay valid until the next prepare_frame. Main thread only, with the GL
// context current.
#pragma once

#include "game/render/c_renderer_base.h"
#include "game/render/c_renderer_forward_frame.h"
#include "game/render/c_renderer_forward_light_set.h"
#include "engine/math/mm_aabb.h"
#include "engine/core/mm_array.h"
#include "engine/model/mm_model_instance.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene;
class c_scene_light_omni;
class c_scene_mesh_instance;
class mm_camera;
class mm_context;
class mm_render_buffer;
class mm_render_target;
class mm_texture;

class c_renderer_base_forward : public c_renderer_base {
public:
    static const uint32_t SPLASH_FRAMES = 16; // cells of the 4 x 4 splash atlas
    static const uint32_t QUAD_VERTEX_MASK = 5; // position, texture coordinate 0

    using spot_list = mm_array<c_renderer_forward_draw_lists>;
    using omni_list = mm_array<c_scene_light_omni*>;
    using lit_list = mm_array<c_renderer_forward_lit_item>;
    using textured_list = mm_array<c_renderer_forward_textured_item>;
    using model_list = mm_array<c_renderer_forward_model_entry>;

    // The shadow target, the quads and the five textures, each handed to
    // context's queues.
    void init_resources(mm_context* context);
    // Every per-frame change to the scene's drawable state, then the whole
    // collection into frame (which starts empty) with camera's frustum at
    // the context's aspect.
    void prepare_frame(mm_context* context, c_scene* scene, mm_camera* camera, c_renderer_forward_frame& frame);
    // The casters that spot's own planes see: group 0, doors, props and
    // characters.
    void collect_casters(c_scene* scene, c_renderer_forward_draw_lists& spot);

    // Light choice. out is freshly cleared by the caller. A box ranks a light
    // at (100 - range^2 / d^2) x intensity, d the distance to its centre, and
    // takes spots only below height 8; a sphere ranks spots at
    // (100 - d^2 / range^2) x intensity.
    void choose_lights_for_box(const mm_aabb& box, c_renderer_forward_light_set& out, const spot_list& spots,
                               const omni_list& omnis) const;
    void choose_lights_for_sphere(const mm_vec3& centre, float radius, c_renderer_forward_light_set& out,
                                  const spot_list& spots, const omni_list& omnis) const;
    // False when one of the spot's planes has the whole box behind it; true
    // for an empty plane list.
    static bool spot_touches_box(const c_renderer_forward_draw_lists& spot, const mm_aabb& box);

    mm_render_target* dummy_shadow_target = nullptr;
    mm_render_buffer* cone_quad = nullptr;
    mm_texture* torchlight_texture = nullptr;
    mm_texture* rain_texture = nullptr;
    mm_texture* coin_texture = nullptr;
    mm_render_buffer* coin_quad = nullptr;
    mm_texture* splash_texture = nullptr;
    mm_render_buffer* splash_quads[SPLASH_FRAMES] = {};
    mm_texture* puddle_texture = nullptr;

protected:
    void collect_lights(c_scene* scene, const mm_array<mm_plane>& planes, spot_list& spots, omni_list& omnis);
    void collect_lit_geometry(c_scene* scene, const mm_array<mm_plane>& planes, lit_list& opaque, lit_list& alpha,
                              const spot_list& spots, const omni_list& omnis);
    // Appends one lit item per instance, ordered by the raw bits of its part's
    // bounds_min.z (stable), lit by the part's own box.
    void add_lit_items(const c_scene_mesh_instance* const* instances, uint32_t count, lit_list& out,
                       const spot_list& spots, const omni_list& omnis);
    void collect_props(c_scene* scene, const mm_array<mm_plane>& planes, model_list& models, const spot_list& spots,
                       const omni_list& omnis);
    void collect_effects(c_scene* scene, const mm_array<mm_plane>& planes, textured_list& additive,
                         textured_list& particles);
    void collect_model_instances(c_scene* scene, const mm_array<mm_plane>& planes, lit_list& opaque,
                                 lit_list& alpha, textured_list& additive, const spot_list& spots,
                                 const omni_list& omnis);

private:
    struct sort_entry {
        uint32_t key;
        const c_scene_mesh_instance* instance;
    };

    // Scratch of the collection. Each only grows, so that a steady scene
    // allocates nothing here after its first frames; counts are kept apart.
    mm_array<mm_model_draw_list> m_prop_draw_lists;
    mm_array<const c_scene_mesh_instance*> m_opaque_instances;
    mm_array<const c_scene_mesh_instance*> m_alpha_instances;
    mm_array<sort_entry> m_sort_keys;
    mm_array<sort_entry> m_sort_spare;
};
