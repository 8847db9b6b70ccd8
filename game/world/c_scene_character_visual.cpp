/*
 * Poses one of a character's three view models and fills the draw list from it. bind_animations
 * has to run first, since it ties the instances to their models and finds the clips, nodes and
 * graphics used afterwards. For each draw, prepare_draw derives the view from anim_state, sets the
 * base clip, lays the arm clip and the wind over it, builds the draw list and places the beam
 * last. The muzzle and the beam are read from the nodes of whichever view anim_state selects at
 * the time of the call.
 */
#include "game/world/c_scene_character_visual.h"

#include "engine/model/mm_anim_graph.h"
#include "engine/math/mm_mat3.h"
#include "engine/model/mm_model.h"
#include "engine/model/mm_model_node_instance.h"

namespace {

const float HALF_PI = 1.57079632679f;
const float WIND_THRESHOLD = 0.01f;

// A null model gives a null clip, so whoever uses a clip has to allow for null.
mm_anim* find_anim(const mm_model* model, const char* name)
{
    return model ? model->find_anim(name) : nullptr;
}

mm_model_graphic* find_graphic(const mm_model* model, const char* name)
{
    return model ? model->find_graphic(name) : nullptr;
}

// A model without a "blank" graphic leaves the node showing what it already has instead of setting
// it to null.
void show_blank(mm_model_node_instance* node, mm_model_graphic* blank)
{
    if (node && blank)
        node->graphic = blank;
}

} // namespace

c_scene_character_visual::c_scene_character_visual() = default;

void c_scene_character_visual::bind_animations(mm_model* side_model, mm_model* quarter_model, mm_model* back_model)
{
    // Nodes are looked up in the instances, so these must be bound to their models first; clips
    // and graphics come from the models directly.
    side.init(side_model);
    quarter.init(quarter_model);
    back.init(back_model);
    // The lookup order is the order of the missing-clip lines in the log.
    side_beam = side.find_node("beam");
    quarter_beam = quarter.find_node("beam");
    back_torch = back.find_node("torch");
    side_muzzle = side.find_node("pistol_muzzle");
    quarter_muzzle = quarter.find_node("pistol_muzzle");

    // The array index is the idle_variant that base_clip looks up, so variant 0 plays "idle_01".
    idle_clips[0] = find_anim(quarter_model, "idle_01");
    idle_clips[1] = find_anim(quarter_model, "idle_02");
    idle_clips[2] = find_anim(quarter_model, "idle_03");
    cover_idle_wall_clip = find_anim(quarter_model, "cover_idle01");
    cover_idle_low_clip = find_anim(quarter_model, "cover_idle02");
    walk_clip = find_anim(side_model, "walk");
    stairs_up_clip = find_anim(side_model, "stairs_up");
    stairs_down_clip = find_anim(side_model, "stairs_down");
    quick_stairs_up_clip = find_anim(side_model, "run_UpstairsQuick");
    quick_stairs_down_clip = find_anim(side_model, "run_DownStairQuick");
    run_clip = find_anim(side_model, "run");
    walk_crouched_clip = find_anim(side_model, "walk_crouched");
    run_crouched_clip = find_anim(side_model, "run_crouched");
    ladder_clip = find_anim(back_model, "ladder");
    ladder_top_clip = find_anim(back_model, "ladder_top");
    death_clip = find_anim(quarter_model, "death");
    choke_clip = find_anim(quarter_model, "choke");
    struggle_clip = find_anim(quarter_model, "struggle");
    side_draw = find_anim(side_model, "draw");
    side_aim = find_anim(side_model, "aim");
    side_torch_aim = find_anim(side_model, "torch_aim");
    quarter_pistol_draw = find_anim(quarter_model, "pistol_draw");
    quarter_pistol_aim = find_anim(quarter_model, "pistol_aim");
    quarter_torch_aim = find_anim(quarter_model, "torch_aim");

    side_pistol_hand = side.find_node("pistol_hand");
    side_pistol_holstered = side.find_node("pistol_holstered");
    side_blank = find_graphic(side_model, "blank");
    side_pistol = find_graphic(side_model, "pistol");
    quarter_wind_left = find_anim(quarter_model, "wind_left");
    quarter_wind_right = find_anim(quarter_model, "wind_right");
    side_wind_left = find_anim(side_model, "wind_left");
    side_wind_right = find_anim(side_model, "wind_right");
    show_blank(side_pistol_hand, side_blank);
    show_blank(side_pistol_holstered, side_blank);

    // The two models name the holster node differently: "pistol_holstered" in the side model,
    // "pistol_holster" in this one.
    quarter_pistol_hand = quarter.find_node("pistol_hand");
    quarter_pistol_holster = quarter.find_node("pistol_holster");
    quarter_blank = find_graphic(quarter_model, "blank");
    quarter_pistol = find_graphic(quarter_model, "pistol");
    // From here on the graphic keys of the draw and aim clips put the pistol
    // in the hand or the holster.
    show_blank(quarter_pistol_hand, quarter_blank);
    show_blank(quarter_pistol_holster, quarter_blank);
}

const mm_anim* c_scene_character_visual::base_clip() const
{
    switch (anim_state) {
    case C_SCENE_CHARACTER_ANIM_IDLE:
        // The variant indexes a three-entry array, so a value outside 0 to 2 gives null, just as
        // an unknown state does.
        return idle_variant >= 0 && idle_variant < 3 ? idle_clips[idle_variant] : nullptr;
    case C_SCENE_CHARACTER_ANIM_WALK:
        return walk_clip;
    case C_SCENE_CHARACTER_ANIM_RUN:
        return run_clip;
    case C_SCENE_CHARACTER_ANIM_WALK_CROUCHED:
        return walk_crouched_clip;
    case C_SCENE_CHARACTER_ANIM_RUN_CROUCHED:
        return run_crouched_clip;
    case C_SCENE_CHARACTER_ANIM_STAIRS_DOWN:
        return stairs_down_clip;
    case C_SCENE_CHARACTER_ANIM_STAIRS_UP:
        return stairs_up_clip;
    case C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_DOWN:
        return quick_stairs_down_clip;
    case C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP:
        return quick_stairs_up_clip;
    case C_SCENE_CHARACTER_ANIM_LADDER:
        return ladder_clip;
    case C_SCENE_CHARACTER_ANIM_LADDER_TOP:
        return ladder_top_clip;
    case C_SCENE_CHARACTER_ANIM_COVER_IDLE_WALL:
        return cover_idle_wall_clip;
    case C_SCENE_CHARACTER_ANIM_COVER_IDLE_LOW:
        return cover_idle_low_clip;
    case C_SCENE_CHARACTER_ANIM_DEATH:
        return death_clip;
    case C_SCENE_CHARACTER_ANIM_CHOKE:
        return choke_clip;
    case C_SCENE_CHARACTER_ANIM_STRUGGLE:
        return struggle_clip;
    default:
        // Unknown states keep the pose as last set.
        return nullptr;
    }
}

mm_model_instance& c_scene_character_visual::view_instance()
{
    switch (view()) {
    case C_SCENE_CHARACTER_VIEW_SIDE:
        return side;
    case C_SCENE_CHARACTER_VIEW_BACK:
        return back;
    default:
        return quarter;
    }
}

void c_scene_character_visual::prepare_draw(mm_context* context, bool facing, const mm_vec3& position)
{
    const c_scene_character_view v = view();
    mm_model_instance& instance = view_instance();
    // The base clip goes first because the arm and wind clips below work on the node states it
    // leaves; set later, it would undo them.
    instance.set_anim_frame(base_clip(), phase);

    // True while the item is still on its way out: a draw_phase of 0x8000 selects the draw clip,
    // and at 0xFFFF the aim clip takes over.
    const bool item_out = draw_phase < DRAW_PHASE_DONE;
    if (held_item == 1) {
        if (v == C_SCENE_CHARACTER_VIEW_QUARTER) {
            // Death, choke and struggle move the whole figure, so no pistol clip is laid over
            // them. The test relies on the three states being neighbours in the enum (13 to 15); a
            // state inserted between them would lose its pistol pose too.
            const bool taken_down = anim_state >= C_SCENE_CHARACTER_ANIM_DEATH &&
                                    anim_state <= C_SCENE_CHARACTER_ANIM_STRUGGLE;
            if (!taken_down) {
                if (item_out)
                    quarter.set_anim_frame(quarter_pistol_draw, draw_phase);
                else
                    quarter.set_anim_frame(quarter_pistol_aim, aim);
            }
        } else if (v == C_SCENE_CHARACTER_VIEW_SIDE) {
            // Both draw_phase and aim serve as clip times, so the arm follows the aim value
            // instead of playing the clip through.
            const mm_anim* arm = item_out ? side_draw : side_aim;
            if (arm)
                arm->apply(item_out ? draw_phase : aim, side.node_states);
        }
    } else if (held_item == 0) {
        // The torch arm is added to the base pose, not set over it. In the quarter view it applies
        // to idle alone, so cover and take-down poses keep their own arms; the side view has no
        // such limit.
        if (v == C_SCENE_CHARACTER_VIEW_QUARTER && anim_state == C_SCENE_CHARACTER_ANIM_IDLE) {
            if (quarter_torch_aim)
                quarter_torch_aim->apply_additive(aim, quarter.node_states);
        } else if (v == C_SCENE_CHARACTER_VIEW_SIDE) {
            if (side_torch_aim)
                side_torch_aim->apply_additive(aim, side.node_states);
        }
    }

    // Facing has no effect on the ladder view. A model with flip set inverts the result in every
    // view: facing true then gives mirror false, and a ladder figure is mirrored.
    bool mirror = v == C_SCENE_CHARACTER_VIEW_BACK ? false : facing;
    if (instance.model && instance.model->flip)
        mirror = !mirror;

    // The weight is only a switch and does not scale the sway: 0.02 and 1.0 move the figure
    // equally.
    const bool sways = wind_weight > WIND_THRESHOLD && quarter_wind_left && quarter_wind_right && side_wind_left &&
                       side_wind_right;
    if (sways) {
        // The clip is chosen by the final mirror value, model flip included, so mirror must be
        // settled before this point.
        if (v == C_SCENE_CHARACTER_VIEW_QUARTER)
            (mirror ? quarter_wind_right : quarter_wind_left)->apply_additive(wind_phase, quarter.node_states);
        else if (v == C_SCENE_CHARACTER_VIEW_SIDE)
            (mirror ? side_wind_right : side_wind_left)->apply_additive(wind_phase, side.node_states);
    }

    // build_draw_list leaves the list alone for a view without nodes; the
    // entries of the view drawn before must not be drawn again.
    draw_list.clear();
    instance.build_draw_list(context, mirror, position.x, position.y, position.z, draw_list);
    // Comes last because it copies a node's world transform, which has to reflect the pose and
    // position of this draw.
    pose_attachments();
}

void c_scene_character_visual::get_muzzle_transform(mm_transform* transform, bool facing) const
{
    // anim_state is read afresh here, so after a change of state the node may belong to a view
    // that prepare_draw has not posed yet.
    const c_scene_character_view v = view();
    if (v == C_SCENE_CHARACTER_VIEW_SIDE && side_muzzle)
        *transform = side_muzzle->world;
    else if (v == C_SCENE_CHARACTER_VIEW_QUARTER && quarter_muzzle)
        *transform = quarter_muzzle->world;
    // An identity rotation, for example, becomes the diagonal (1, -1, -1), which is a half turn
    // about x.
    if (!facing) {
        transform->rotation.rows[1].y = -transform->rotation.rows[1].y;
        transform->rotation.rows[2].z = -transform->rotation.rows[2].z;
    }
}

void c_scene_character_visual::pose_attachments()
{
    const mm_model_node_instance* node = nullptr;
    switch (view()) {
    case C_SCENE_CHARACTER_VIEW_SIDE:
        node = side_beam;
        break;
    case C_SCENE_CHARACTER_VIEW_QUARTER:
        node = quarter_beam;
        break;
    case C_SCENE_CHARACTER_VIEW_BACK:
        node = back_torch;
        break;
    }
    if (!node)
        return;
    // Applied to a point, the quarter turn about y acts first, then the node.
    mm_mat3_multiply(beam_transform.rotation, node->world.rotation, mm_mat3_rotation_y(HALF_PI));
    // The quarter turn is about the node's own origin, so the position is copied unchanged.
    beam_transform.position = node->world.position;
}
