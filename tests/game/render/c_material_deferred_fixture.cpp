#include "tests/game/render/c_material_deferred_fixture.h"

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

#include <sstream>

namespace {

template <typename T> std::unique_ptr<mm_material_slots> make()
{
    return std::make_unique<T>();
}

const mm_material_layout::bind_kind view_proj = mm_material_layout::BIND_VIEW_PROJ;
const mm_material_layout::bind_kind with_view = mm_material_layout::BIND_WITH_VIEW;

} // namespace

std::vector<std::string> c_material_case::uniform_names() const
{
    std::vector<std::string> names;
    std::istringstream in(uniforms);
    std::string name;
    while (in >> name)
        names.push_back(name == "_" ? "" : name);
    return names;
}

const std::vector<c_material_case>& c_material_cases()
{
    static const std::vector<c_material_case> cases = {
        {make<c_material_deferred_pass_a>, "deferred/pass_a", {1, 4},
            "mat_view_proj mat_world texture texture_depth texture_normal screen_size mat_proj_inv", view_proj, 1},
        {make<c_material_deferred_pass_a_alpha>, "deferred/pass_a_alpha", {1, 4},
            "mat_view_proj mat_world texture_diffuse texture_alpha texture_depth texture_normal screen_size "
            "mat_proj_inv",
            view_proj, 1},
        {make<c_material_deferred_pass_a_lightmap>, "deferred/pass_a_lightmap", {1, 4, 8},
            "mat_view_proj mat_world texture_diffuse texture_lightmap", view_proj, 1},
        {make<c_material_deferred_pass_a_lightmap_alpha>, "deferred/pass_a_lightmap_alpha", {1, 4, 8},
            "mat_view_proj mat_world texture_diffuse texture_lightmap texture_alpha", view_proj, 1},
        {make<c_material_deferred_pass_b>, "deferred/pass_b", {1, 4, 16, 32, 64},
            "mat_view_proj mat_world texture mat_view", with_view, 1},
        {make<c_material_deferred_pass_b_alpha>, "deferred/pass_b_alpha", {1, 4, 16, 32, 64},
            "mat_view_proj mat_world texture_normal mat_view texture_alpha", with_view, 1},
        {make<c_material_deferred_main_light>, "deferred/main_light", {1, 4},
            "mat_view_proj texture_depth mat_proj_inv texture_color texture_normal view_light_dir texture_shadow "
            "mat_view_to_light light_color ambient_color fog_color",
            view_proj, -1},
        {make<c_material_deferred_omni_light>, "deferred/omni_light", {1},
            "mat_view_proj texture_depth texture_color texture_normal light_view_pos light_range light_color "
            "mat_proj_inv light_view_normal screen_size rand_offset is_volume",
            view_proj, -1},
        {make<c_material_deferred_spot_light>, "deferred/spot_light", {1},
            "mat_view_proj texture_depth texture_color texture_normal light_view_pos light_range light_color "
            "mat_proj_inv light_view_normal texture_shadow mat_view_to_light light_view_dir mat_world screen_size",
            view_proj, 12},
        {make<c_material_deferred_spot_volume>, "deferred/spot_volume", {1},
            "mat_view_proj texture_depth back_plane front_plane light_view_pos light_range light_color mat_proj_inv "
            "light_view_normal texture_shadow mat_view_to_light light_view_dir mat_world screen_size rand_offset",
            view_proj, 12},
        {make<c_material_deferred_particle>, "deferred/particle_volume", {1, 4},
            "mat_view_proj mat_world texture_depth texture_diffuse screen_size blend_scale", view_proj, 1},
        {make<c_material_deferred_water>, "deferred/water", {1},
            "mat_view_proj mat_world texture_depth _ screen_size blend_scale camera_pos fog_color is_surface",
            view_proj, 1},
        {make<c_material_deferred_reflection>, "deferred/reflection", {1, 4},
            "mat_view_proj mat_world texture_reflect texture_diffuse screen_size blend_scale", view_proj, 1},
        {make<c_material_deferred_rain>, "deferred/rain", {1},
            "mat_view_proj mat_world texture_depth texture_diffuse screen_size height_offset", view_proj, 1},
        {make<c_material_deferred_post>, "deferred/post", {1, 4},
            "mat_view_proj texture_color texture_depth inv_screen_size texture_normal rand_offset blur_amount "
            "noise_amount",
            view_proj, -1},
        {make<c_material_deferred_flat>, "deferred/flat", {1}, "mat_view_proj mat_world flat_color", view_proj, 1},
        {make<c_material_deferred>, "deferred/composite", {1, 4},
            "mat_view_proj texture_depth mat_proj_inv texture_color", view_proj, -1},
        {make<c_material_deferred_texture>, "deferred/texture", {1, 0, 4}, "mat_view_proj texture mode", view_proj, -1},
        {make<c_material_deferred_depth>, "deferred/depth", {1}, "mat_view_proj mat_world", view_proj, 1},
        {make<c_material_deferred_depth_alpha>, "deferred/depth_alpha", {1, 4}, "mat_view_proj mat_world textureAlpha",
            view_proj, 1},
        {make<mm_material_shadow>, "shaders/shader_depth", {1}, "mat_view_proj mat_world", view_proj, 1},
        {make<mm_material_shadow_alpha>, "shaders/shader_depth_alpha", {1, 4}, "mat_view_proj mat_world textureAlpha",
            view_proj, 1},
    };
    return cases;
}
