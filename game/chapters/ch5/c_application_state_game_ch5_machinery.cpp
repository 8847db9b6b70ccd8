// Chapter 5's crane hall: the gantry crane that carries the machinery away,
// the cart that rolls into the molten zinc and the crucible that tips: their
// set-up, the talks and buttons of the stage and its per-tick watches.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/c_scene_mesh_model.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_mesh_object.h"
#include "game/world/c_scene_physics_box.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"
#include "engine/app/mm_context.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Runs the hall as a chain of stages, each armed by flags the one before it sets. The end of the
// first talk frees the crane's arrows; the cargo steps then hang the load at the pick point,
// release it at the drop point and offer the roller button. That button drives the cart's physics
// box, which the model, wheels and sound follow, until the cart passes the zinc line and the
// crucible's button appears. Pressing it tips the crucible over a tick count, which ends by
// opening the cooling room and saving checkpoint 3. The stage steps return at once while their
// flag is down; step_cart_follow runs regardless.
const char* const CRUCIBLE_MESH = "props/crucible.mmm";
const char* const CART_MESH = "props/ftypuzzlemachine.mmm";
const char* const CART_WHEEL_MESH = "props/ftypuzzlemachinewheel.mmm";
const char* const SABOTAGE = "LOC_INSTRUCTION_CH5_SABOTAGE";
const char* const INVESTIGATE = "LOC_INSTRUCTION_CH2_INVESTIGATE";

const float CART_MASS = 8.0f;
const float CART_BOX_SHRINK_Y = 0.3f; // off the box's half height, so the cart rides low on its rails
const float CART_BOX_DROP = 0.1f;     // the box's centre below the model bounds' centre
const mm_vec3 CART_DRIVE = {1.0f, 0.0f, 0.0f};
// The zinc line stands this far short of the crucible's x, where the cart's
// front meets the crucible; without a crucible, at this x.
const float ZINC_LINE_BEFORE_CRUCIBLE = 2.0f;
const float ZINC_LINE_X = 34.0f;
const mm_vec3 CART_SOUND_INNER = {15.0f, 15.0f, 0.0f};
const mm_vec3 CART_SOUND_OUTER = {30.0f, 30.0f, 0.0f};
// These limits are squares, compared with squared lengths so no root is taken: 0.3 is a distance
// of about 0.55, 1.0 a distance of 1, and the speed limit of 0.25 is 0.5 units a second.
const float PICK_DISTANCE_SQ = 0.3f;
const float DROP_DISTANCE_SQ = 1.0f;
const float DROP_SPEED_SQ = 0.25f;
const unsigned int CRUCIBLE_TIP_TICKS = 240; // tipped by -t / 240 radians below this tick
const unsigned int CRUCIBLE_DONE_TICKS = 300; // the cooling room offered after this tick
const mm_vec3 ROLLER_TRIGGER_CENTRE = {0.0f, -10.0f, 0.0f};
const mm_vec3 CRUCIBLE_TRIGGER_CENTRE = {0.0f, -100.0f, 0.0f};

// The crane's arrows, left to right on the bar: turn one way, raise, lower,
// turn the other way.
struct crane_arrow {
    int control;
    int icon;
};
const crane_arrow CRANE_ARROWS[] = {
    {c_scene_crane::CONTROL_MOVE_LEFT, c_scene_ui_resources::ICON_ARROW_LEFT},
    {c_scene_crane::CONTROL_RAISE, c_scene_ui_resources::ICON_ARROW_UP},
    {c_scene_crane::CONTROL_LOWER, c_scene_ui_resources::ICON_ARROW_DOWN},
    {c_scene_crane::CONTROL_MOVE_RIGHT, c_scene_ui_resources::ICON_ARROW_RIGHT},
};

float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

c_scene_ui_element_button_bar* bar_of(c_scene_entity_object* entity)
{
    // The cast below is unchecked, so the entity passed in must carry a multibox as its element.
    if (!entity || !entity->element)
        return nullptr;
    return &static_cast<c_scene_ui_element_multibox*>(entity->element)->button_bar;
}

// The first mesh object placing file_name made a model instance at its
// transform, the object removed: a second call finds the next one.
c_scene_mesh_model_instance* turn_into_instance(c_scene_mesh& meshes, const char* file_name)
{
    c_scene_mesh_object* mesh = meshes.find_next(mm_string(file_name), nullptr);
    if (!mesh) {
        printf("c_scene_mesh: unable to find mesh %s\n", file_name);
        return nullptr;
    }
    // The instance takes its model and transform from the mesh object, so it has to be made before
    // the object is removed.
    c_scene_mesh_model_instance* instance = meshes.add_model_instance(mesh->model, mesh->transform);
    meshes.remove_mesh(mesh);
    return instance;
}

} // namespace

// ---- Set-up ----

void c_application_state_game_ch5::setup_cart(mm_context*)
{
    crucible = turn_into_instance(scene.meshes, CRUCIBLE_MESH);
    zinc_line_x = ZINC_LINE_X;
    if (crucible) {
        crucible_base = crucible->transform;
        zinc_line_x = crucible_base.position.x - ZINC_LINE_BEFORE_CRUCIBLE;
    }

    mm_vec3 half = {0.0f, 0.0f, 0.0f}, centre = {0.0f, 0.0f, 0.0f};
    // The bounds are read before the cart is turned into an instance, because that removes the
    // mesh object this lookup finds.
    if (c_scene_mesh_object* mesh = scene.meshes.find_next(mm_string(CART_MESH), nullptr)) {
        if (mesh->model) {
            half = (mesh->model->bounds_max - mesh->model->bounds_min) * 0.5f;
            centre = (mesh->model->bounds_max + mesh->model->bounds_min) * 0.5f;
        }
    }
    cart = turn_into_instance(scene.meshes, CART_MESH);
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        // Each pass finds another wheel because the one before it has left the mesh list. If the
        // level places fewer than four, the remaining slots stay null and the later steps pass
        // over them.
        cart_wheels[i] = turn_into_instance(scene.meshes, CART_WHEEL_MESH);
        cart_wheel_offsets[i] = {0.0f, 0.0f, 0.0f};
        // A plain difference of positions, which step_cart_follow later turns by the box's
        // rotation; it therefore describes the cart as standing unturned.
        if (cart_wheels[i] && cart)
            cart_wheel_offsets[i] = cart_wheels[i]->transform.position - cart->transform.position;
    }
    cart_box_offset = {centre.x, centre.y - CART_BOX_DROP, centre.z};
    cart_box = nullptr;
    if (!cart)
        return;
    // The offset is added unturned here, as the cart stands at set-up.
    mm_transform at = cart->transform;
    at.position = cart->transform.position + cart_box_offset;
    // Shrinking the half height by 0.3 and lowering the centre by 0.1 leaves the model's underside
    // 0.2 below the box's, whatever the model's size. With a half height of 1, the model reaches 1
    // below its centre and the box 0.1 + 0.7 = 0.8.
    cart_box = scene.physics.add_box(CART_MASS, {half.x, half.y - CART_BOX_SHRINK_Y, half.z}, at);
}

void c_application_state_game_ch5::setup_crane(mm_context* context)
{
    crane = add_winch(context, mm_string("props/gantrycrane.mmm"), mm_string("props/cranehook.mmm"), true);
    cargo = add_physics_prop(context, mm_string("props/machinery.mmm"));
    cargo_pick_point = get_position(mm_string("cargo_connect"));
    cargo_drop_point = get_position(mm_string("cargo_disconnect"));
    c_scene_entity_object* control = points[POI_CRANE_CONTROL];
    c_scene_ui_element_button_bar* bar = bar_of(control);
    // Without a crane or a button bar no arrows are made, but the crane and cargo found above are
    // kept.
    if (!bar || !crane)
        return;
    c_scene_ui_resources& icons = scene_ui.resources;
    for (const crane_arrow& arrow : CRANE_ARROWS) {
        auto* button = new c_scene_ui_button_crane_control(context, icons.material(arrow.icon));
        button->crane = crane;
        button->control = arrow.control;
        button->position = control->position;
        button->is_hold = true;
        button->is_bound = true;
        button->character_type = TOBEL_TYPE;
        bar->add_button(button);
    }
    // Offered once the stage begins.
    bar->is_suppressed = true;
}

// ---- Talks and buttons ----

void c_application_state_game_ch5::end_machinerydestruct1(mm_context*, c_app_data*)
{
    // Lifts the suppression set in setup_crane. The objective and the pick watch start even when
    // the point has no bar.
    if (c_scene_ui_element_button_bar* bar = bar_of(points[POI_CRANE_CONTROL]))
        bar->is_suppressed = false;
    show_sabotage_objective = true;
    awaiting_cargo_pick = true;
}

void c_application_state_game_ch5::end_moltenzinc(mm_context* context)
{
    if (!cart)
        return;
    const mm_vec3 ear = scene.audio.listener_position;
    chalice_sound.play_at(context, ear.x, ear.y, &cart->transform.position);
}

void c_application_state_game_ch5::press_roller(mm_context* context, c_app_data* app_data)
{
    c_chapter_helpers::clear_buttons(points[POI_ROLLER_CONTROL]);
    trigger_roller = nullptr;
    // The cart is set rolling before the talk is looked at, so a missing dialogue does not hold up
    // the stage.
    cart_rolling = true;
    if (cart_loop)
        cart_loop->muted = false;
    if (dialogues[PUZZLE1TROLLEY])
        start_dialogue(context, app_data, dialogues[PUZZLE1TROLLEY]);
}

void c_application_state_game_ch5::press_crucible(mm_context* context, c_app_data* app_data)
{
    c_chapter_helpers::clear_buttons(points[POI_CRUCIBLE_CONTROL]);
    trigger_crucible = nullptr;
    crucible_tipping = true;
    if (dialogues[PUZZLE1MOLTENZINC])
        start_dialogue(context, app_data, dialogues[PUZZLE1MOLTENZINC]);
}

// ---- Per-tick steps ----

void c_application_state_game_ch5::step_sabotage_objective(mm_context* context, c_app_data* app_data)
{
    c_scene_ui_element_multibox* control = nullptr;
    if (points[POI_CRANE_CONTROL] && points[POI_CRANE_CONTROL]->element)
        control = static_cast<c_scene_ui_element_multibox*>(points[POI_CRANE_CONTROL]->element);
    // It follows the cargo as the crane carries it.
    const bool carrying = show_sabotage_objective && cargo && cargo->target;
    // Written on every call, so the marking also goes off once the crucible stage drops
    // show_sabotage_objective.
    if (control)
        control->is_marking = carrying;
    if (!carrying)
        return;
    c_chapter_helpers::show_objective(this, context, app_data, cargo->target->transform.position, OBJECTIVE_RAISE,
                                      SABOTAGE);
    // Neither the label nor the crane's arrows may hide the hook and its
    // load while they move.
    const c_scene_ui_rect load = carried_area();
    if (objective) {
        objective->marked = load;
        objective->is_marking = true;
    }
    if (control)
        control->marked = load;
}

c_scene_ui_rect c_application_state_game_ch5::carried_area() const
{
    // Builds the smallest rectangle holding both the load and the hook, with the lower of their
    // two z values. Whichever of them is missing is left out.
    c_scene_ui_rect area;
    bool first = true;
    // A body with half sizes 3 and 4 has a reach of 5, so centred at x 10 it covers 5 to 15
    // however it is turned in the plane. With no body the area shrinks to the centre point.
    auto take = [&](const mm_vec3& centre, const c_scene_physics_box* body) {
        // The box may turn as it swings: its half diagonal bounds it.
        const float reach = body ? sqrtf(body->half_size.x * body->half_size.x + body->half_size.y * body->half_size.y)
                                 : 0.0f;
        const c_scene_ui_rect r = {centre.x - reach, centre.x + reach, centre.y - reach, centre.y + reach, centre.z};
        // The first rectangle replaces the area outright; merging it would let the starting values
        // of area stretch the result.
        if (first) {
            area = r;
            first = false;
            return;
        }
        area.left = std::min(area.left, r.left);
        area.right = std::max(area.right, r.right);
        area.bottom = std::min(area.bottom, r.bottom);
        area.top = std::max(area.top, r.top);
        area.z = std::min(area.z, r.z);
    };
    if (cargo && cargo->target)
        take(cargo->target->centre, cargo->body);
    if (crane && crane->hook_model)
        take(crane->hook_model->centre, crane->hook_body);
    return area;
}

void c_application_state_game_ch5::step_crane_raise()
{
    // The flag stands from the release of the cargo until the cart passes the zinc line, and the
    // raise is requested afresh on each call between the two.
    if (holding_crane_raise && crane)
        crane->raise = true;
}

void c_application_state_game_ch5::step_cart_drive()
{
    if (!cart_rolling || !cart_box || !cart_box->body)
        return;
    // Overwriting the velocity on each call holds the cart at 1 unit a second along x, whatever
    // friction or contact took off since the last one. It also zeroes y and z, discarding any fall
    // gathered in between.
    cart_box->body->setLinearVelocity(btVector3(CART_DRIVE.x, CART_DRIVE.y, CART_DRIVE.z));
    // Bullet does not simulate a sleeping body, and setting its velocity does not wake it, so a
    // cart that has come to rest would otherwise stay put.
    cart_box->body->activate();
}

void c_application_state_game_ch5::step_cart_follow()
{
    if (!cart || !cart_box || !cart_box->body)
        return;
    const mm_transform box = c_scene_physics_transform_from_bullet(cart_box->body->getWorldTransform());
    cart->transform.rotation = box.rotation;
    // Undoes the offset added at set-up, now turned with the box. For an unturned box at (5, 2, 0)
    // and an offset of (0, 0.9, 0), the cart stands at (5, 1.1, 0).
    cart->transform.position = box.position - cart_box_offset * box.rotation;
    cart->centre = cart->transform.position;
    const mm_vec3 at = cart->transform.position;
    if (cart_loop) {
        // The sound's two zones are carried along with the cart: at x 20 the inner one spans 5 to
        // 35 and the outer one -10 to 50.
        cart_loop->inner_min = at - CART_SOUND_INNER;
        cart_loop->inner_max = at + CART_SOUND_INNER;
        cart_loop->outer_min = at - CART_SOUND_OUTER;
        cart_loop->outer_max = at + CART_SOUND_OUTER;
    }
    // The wheels roll one radian for every unit the cart travels along x.
    const float c = cosf(at.x), s = sinf(at.x);
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        c_scene_mesh_model_instance* wheel = cart_wheels[i];
        if (!wheel)
            continue;
        wheel->transform.position = at + cart_wheel_offsets[i] * box.rotation;
        for (int row = 0; row < 3; ++row) {
            const mm_vec3 r = box.rotation.rows[row];
            // Takes the box's rotation and turns it about z by the rolling angle. The wheel's
            // previous rotation is not used, so nothing builds up from tick to tick.
            wheel->transform.rotation.rows[row] = {r.x * c - r.y * s, r.x * s + r.y * c, r.z};
        }
        wheel->centre = wheel->transform.position;
    }
}

void c_application_state_game_ch5::step_zinc_line(mm_context* context)
{
    // The cart's origin is what is tested, not its front: with the crucible at x 36 the line is at
    // 34, and the stage moves on at the first position beyond that.
    if (!cart_rolling || !cart || !(cart->transform.position.x > zinc_line_x))
        return;
    // Ends the drive in step_cart_drive and also keeps this step from running again, so the hit
    // sound and the button come once.
    cart_rolling = false;
    holding_crane_raise = false;
    if (cart_loop)
        cart_loop->muted = true;
    const mm_vec3 ear = scene.audio.listener_position;
    cart_hit_sound.play_at(context, ear.x, ear.y, &cart->transform.position);
    // The record is made first because the button below carries it as its id.
    trigger_crucible = add_dummy_trigger(CRUCIBLE_TRIGGER_CENTRE);
    if (c_scene_entity_object* control = points[POI_CRUCIBLE_CONTROL])
        c_chapter_helpers::add_bound_trigger_button(
            context, control->element, scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE),
            trigger_crucible, control->position, BUTTON_REACH, TOBEL_TYPE);
}

void c_application_state_game_ch5::step_crucible(mm_context* context, c_app_data* app_data)
{
    if (!crucible_tipping)
        return;
    const unsigned int t = ++crucible_ticks;
    // At tick 120 the tilt is -0.5 radians and at tick 239 just short of -1, where it stays. Each
    // tick starts again from crucible_base, so rounding does not add up. The count runs on even
    // without a crucible, so the stage still ends.
    if (t < CRUCIBLE_TIP_TICKS && crucible) {
        // The base rotation followed by a turn about x; the position stays.
        const float a = -float(t) / float(CRUCIBLE_TIP_TICKS), c = cosf(a), s = sinf(a);
        for (int row = 0; row < 3; ++row) {
            const mm_vec3 b = crucible_base.rotation.rows[row];
            crucible->transform.rotation.rows[row] = {b.x, b.y * c - b.z * s, b.y * s + b.z * c};
        }
    }
    if (t <= CRUCIBLE_DONE_TICKS)
        return;
    examine_button(context, POI_COOLING_CONTROLROOM, MACHINERYDESTRUCT3);
    crucible_tipping = false;
    // Dropped before the new objective is shown; left standing, step_sabotage_objective would put
    // the label back on the cargo at its next call.
    show_sabotage_objective = false;
    c_chapter_helpers::show_objective(this, context, app_data, points[POI_COOLING_CONTROLROOM], INVESTIGATE);
    save_checkpoint(context, app_data, 3);
}

void c_application_state_game_ch5::step_cargo_pick(mm_context* context)
{
    if (!awaiting_cargo_pick || !crane || !crane->hook_model || !cargo || !cargo->body)
        return;
    // The hook is measured against the level's fixed pick point, not against the cargo itself, so
    // the machinery has to be standing where that point expects it.
    if (!(distance_sq(crane->hook_model->transform.position, cargo_pick_point) < PICK_DISTANCE_SQ))
        return;
    // A hinge still in the slot leaves the world before it is deleted.
    c_chapter_helpers::hang_load(scene.physics.world, crane, cargo);
    awaiting_cargo_pick = false;
    awaiting_cargo_drop = true;
    if (cargo->target) {
        const mm_vec3 ear = scene.audio.listener_position;
        scene.audio.winch_pickup.play_at(context, ear.x, ear.y, &cargo->target->transform.position);
    }
}

void c_application_state_game_ch5::step_cargo_drop(mm_context* context)
{
    if (!awaiting_cargo_drop || !crane || !crane->hook_model || !cargo || !cargo->body || !cargo->body->body)
        return;
    // The load must be near the drop point and almost still: a velocity of (0.4, 0.2, 0) squares
    // to 0.20 and lets go, while (0.4, 0.4, 0) gives 0.32 and keeps it hanging. Here too it is the
    // hook's position that counts.
    if (!(distance_sq(crane->hook_model->transform.position, cargo_drop_point) < DROP_DISTANCE_SQ) ||
        !(cargo->body->body->getLinearVelocity().length2() < DROP_SPEED_SQ))
        return;
    c_chapter_helpers::release_load(scene.physics.world, crane);
    // The pick flag was cleared when the load was hung, so with this one down as well the cargo
    // cannot be picked up again.
    awaiting_cargo_drop = false;
    holding_crane_raise = true;
    if (cargo->target) {
        const mm_vec3 ear = scene.audio.listener_position;
        scene.audio.winch_putdown.play_at(context, ear.x, ear.y, &cargo->target->transform.position);
    }
    trigger_roller = add_dummy_trigger(ROLLER_TRIGGER_CENTRE);
    if (c_scene_entity_object* control = points[POI_ROLLER_CONTROL])
        c_chapter_helpers::add_bound_trigger_button(
            context, control->element, scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE),
            trigger_roller, control->position, BUTTON_REACH, TOBEL_TYPE);
}
