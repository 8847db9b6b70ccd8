// c_scene_character_visual: how a character is drawn. A flat, layered
// figure seen from the side (walking, running, stairs), from the back
// (ladders) or three-quarter from the front (everything else), each view its
// own model with its own clips.
//
// The character's animation step sets anim_state, the phases, the held item
// and the aim; before each draw prepare_draw picks the view, poses it with
// the base clip, lays the upper-body clip and the wind sway over it, builds
// draw_list and places beam_transform for the torch lights and beam.
//
// Clip, node and graphic pointers are looked up once by bind_animations and
// stay null for what a model lacks; a null clip or node is skipped, so a
// figure missing parts still draws what it has. The three models belong to
// the caller and must outlive the visual; the instances own their node
// states and draw_list points into the current view's instance. Held by
// value in the character. Main thread only.
#pragma once

#include "game/world/c_scene_character_anim.h"
#include "engine/model/mm_model_instance.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_anim;
class mm_context;
class mm_model;
class mm_model_graphic;
class mm_model_node_instance;

class c_scene_character_visual {
public:
    enum : uint16_t {
        DRAW_PHASE_DONE = 0xFFFF, // the held item is fully out
        AIM_LEVEL = 0x7FFF,
        AIM_HOLSTERED = 45000,
    };

    c_scene_character_visual();
    c_scene_character_visual(const c_scene_character_visual&) = delete;
    c_scene_character_visual& operator=(const c_scene_character_visual&) = delete;

    // Binds the three instances to the models and looks up every clip,
    // attachment node and pistol part (each missing clip prints the model's
    // missing-animation line); the pistol hand and holster nodes start
    // showing the "blank" graphic.
    void bind_animations(mm_model* side_model, mm_model* quarter_model, mm_model* back_model);
    // Poses the current view and rebuilds draw_list at position, mirrored
    // when facing -x (facing false); then pose_attachments. A view without
    // nodes leaves draw_list empty.
    void prepare_draw(mm_context* context, bool facing, const mm_vec3& position);
    // The muzzle's world transform of the side or quarter view into
    // transform (left as passed when the view has no muzzle); facing -x
    // negates rotation elements (1, 1) and (2, 2).
    void get_muzzle_transform(mm_transform* transform, bool facing) const;
    // beam_transform from the current view's beam or torch node, turned a
    // quarter about y; unchanged without that node.
    void pose_attachments();

    c_scene_character_view view() const { return c_scene_character_view_of(anim_state); }
    // The instance of the current view, whose draw_list_ operations draw
    // draw_list.
    mm_model_instance& view_instance();

    mm_model_instance side;
    mm_model_instance quarter;
    mm_model_instance back;
    mm_model_draw_list draw_list;
    mm_transform beam_transform;

    // Base clips.
    mm_anim* idle_clips[3] = {};
    mm_anim* cover_idle_wall_clip = nullptr;
    mm_anim* cover_idle_low_clip = nullptr;
    mm_anim* walk_clip = nullptr;
    mm_anim* stairs_up_clip = nullptr;
    mm_anim* stairs_down_clip = nullptr;
    mm_anim* quick_stairs_up_clip = nullptr;
    mm_anim* quick_stairs_down_clip = nullptr;
    mm_anim* run_clip = nullptr;
    mm_anim* walk_crouched_clip = nullptr;
    mm_anim* run_crouched_clip = nullptr;
    mm_anim* ladder_clip = nullptr;
    mm_anim* ladder_top_clip = nullptr;
    mm_anim* death_clip = nullptr;
    mm_anim* choke_clip = nullptr;
    mm_anim* struggle_clip = nullptr;
    // Wind sway, on only when all four exist.
    mm_anim* quarter_wind_left = nullptr;
    mm_anim* quarter_wind_right = nullptr;
    mm_anim* side_wind_left = nullptr;
    mm_anim* side_wind_right = nullptr;

    // Attachment nodes.
    mm_model_node_instance* side_beam = nullptr;
    mm_model_node_instance* quarter_beam = nullptr;
    mm_model_node_instance* back_torch = nullptr;
    mm_model_node_instance* side_muzzle = nullptr;
    mm_model_node_instance* quarter_muzzle = nullptr;

    // Upper-body clips.
    mm_anim* side_draw = nullptr;
    mm_anim* side_aim = nullptr;
    mm_anim* side_torch_aim = nullptr;
    mm_anim* quarter_pistol_draw = nullptr;
    mm_anim* quarter_pistol_aim = nullptr;
    mm_anim* quarter_torch_aim = nullptr;

    // Pistol parts.
    mm_model_node_instance* side_pistol_hand = nullptr;
    mm_model_node_instance* side_pistol_holstered = nullptr;
    mm_model_graphic* side_blank = nullptr;
    mm_model_graphic* side_pistol = nullptr;
    mm_model_node_instance* quarter_pistol_hand = nullptr;
    mm_model_node_instance* quarter_pistol_holster = nullptr;
    mm_model_graphic* quarter_blank = nullptr;
    mm_model_graphic* quarter_pistol = nullptr;

    int32_t anim_state = C_SCENE_CHARACTER_ANIM_IDLE; // c_scene_character_anim
    uint16_t phase = 0; // time of the base clip
    uint16_t previous_phase = 0; // phase at the end of the last animation step
    int32_t idle_variant = 0; // 0 to 2
    float wind_weight = 0.0f; // switches the sway on above 0.01
    uint16_t wind_phase = 0;
    int32_t held_item = 0; // 0 empty hand (torch arm), 1 pistol
    uint16_t draw_phase = 0;
    bool draw_done = false;
    uint16_t aim = AIM_LEVEL;

private:
    const mm_anim* base_clip() const;
};
