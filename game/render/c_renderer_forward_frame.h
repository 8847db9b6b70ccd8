// c_renderer_forward_frame: everything one forward frame draws, as flat lists
// of copied records so that the draw loops read contiguous memory.
//
// Built empty for one render, filled by c_renderer_base_forward::prepare_frame
// (and each spot's casters by collect_casters), freed when it goes. Every list
// grows in steps of 16 with zeroed new storage. Main thread only.
#pragma once

#include "game/render/c_renderer_forward_draw_lists.h"
#include "game/render/c_renderer_forward_lit_item.h"
#include "game/render/c_renderer_forward_model_entry.h"
#include "game/render/c_renderer_forward_textured_item.h"
#include "game/world/c_scene_draw_item.h"
#include "game/world/c_scene_mesh_draw_entry.h"
#include "engine/core/mm_array.h"

class c_scene_light_omni;

class c_renderer_forward_frame {
public:
    c_renderer_forward_frame() = default;
    c_renderer_forward_frame(const c_renderer_forward_frame&) = delete;
    c_renderer_forward_frame& operator=(const c_renderer_forward_frame&) = delete;

    // One record per visible spot light, in the scene's spot order.
    mm_array<c_renderer_forward_draw_lists> spots;
    mm_array<c_scene_light_omni*> omnis;
    // Lit geometry without an alpha texture: group 0 sorted by height, doors,
    // lift cables, crane ropes, model-instance parts.
    mm_array<c_renderer_forward_lit_item> opaque;
    // Lit geometry with an alpha texture: group 0, model-instance parts.
    mm_array<c_renderer_forward_lit_item> alpha;
    mm_array<c_scene_draw_item> puddles;
    // Shrouds first, then group 1.
    mm_array<c_scene_mesh_draw_entry> cut;
    mm_array<c_scene_mesh_draw_entry> water_surfaces;
    mm_array<c_scene_mesh_draw_entry> water_volumes;
    mm_array<c_scene_mesh_draw_entry> rain;
    // Visible props, then visible characters.
    mm_array<c_renderer_forward_model_entry> models;
    // Group 3, smoke sheets, lit coins, model-instance additive parts.
    mm_array<c_renderer_forward_textured_item> additive;
    // Sprites, splashes, flipbooks.
    mm_array<c_renderer_forward_textured_item> particles;
};
