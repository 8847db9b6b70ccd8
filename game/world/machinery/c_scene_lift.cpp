/*
 * Moves a cabin and its counterweight by equal and opposite steps, and keeps the path links,
 * buttons, cables and sounds in line with that. A journey begins in call, which parts the doorways
 * and sets target; update then steers velocity from the height difference until it dies away, and
 * restores links and buttons. set_floor does the whole change in one go. All movement goes through
 * move_by, and the cable quads are rebuilt from the pulley positions afterwards. The models, the
 * three cabin nodes and ambient must be set before a journey or placement; light and cabin_element
 * may be null.
 */
#include "game/world/machinery/c_scene_lift.h"

#include "game/world/audio/c_scene_audio.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path.h"
#include "game/play/c_scene_ui_button_call_lift.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_mat3.h"
#include "engine/gpu/mm_render_buffer.h"

#include <cmath>

namespace {

// Together with ACCELERATION this limits the speed: v = 0.95 v + 0.0012 settles at 0.0012 / 0.05 =
// 0.024 units per step.
const float DAMPING = 0.95f;
const float ACCELERATION = 0.0012f; // units per step per step
const float ARRIVAL_SPEED = 0.0001f;
const float PULLEY_TURN = 3.0f; // radians per unit travelled
const float CABLE_OFFSET_X = 0.43f;
const float CABLE_HALF_WIDTH = 0.025f;
const float CABLE_DEPTH = 0.1f; // in front of the pulleys
// Half extents about the cabin: the inner box is 10 by 10, the outer 20 by 20, and the zero z
// leaves both without depth.
const mm_vec3 AMBIENT_INNER = {5.0f, 5.0f, 0.0f};
const mm_vec3 AMBIENT_OUTER = {10.0f, 10.0f, 0.0f};

// The centre's height is set from the new position, not shifted by dy, so any earlier offset
// between the two in y is lost; x and z stay.
void raise_model(c_scene_mesh_model_instance* model, float dy)
{
    model->transform.position.y += dy;
    model->centre.y = model->transform.position.y;
}

} // namespace

// The three pulleys must be assigned first, since update_cables reads their positions. Each cable
// is one quad, so the four need 16 vertices and 24 indices.
void c_scene_lift::init_cables(mm_context* context, mm_texture* colour, mm_texture* normal, mm_material* call)
{
    cable_colour = colour;
    cable_normal = normal;
    call_material = call;
    cables.count = CABLE_COUNT;
    cables.buffer = context->queue_load(new mm_render_buffer(CABLE_VERTEX_MASK, 4 * CABLE_COUNT, 6 * CABLE_COUNT));
    cables.fill_indices();
    cables.set_tangent_frame({0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    update_cables();
}

void c_scene_lift::update_cables()
{
    const float top = top_pulley->transform.position.y;
    const float h = cabin_pulley->transform.position.y - top;
    for (uint32_t i = 0; i < CABLE_COUNT; ++i) {
        // Quads 0 and 1 hang to the cabin pulley, 2 and 3 to the counterweight's; even ones lie
        // left, odd ones right. Quad 2 thus spans x from p.x - 0.455 to p.x - 0.405 at the
        // counterweight pulley.
        const mm_vec3& p = (i < 2 ? cabin_pulley : counterweight_pulley)->transform.position;
        const float x = p.x + (i % 2 ? CABLE_OFFSET_X : -CABLE_OFFSET_X);
        const float z = p.z + CABLE_DEPTH;
        const mm_vec3 corners[4] = {{x - CABLE_HALF_WIDTH, top, z},
                                    {x + CABLE_HALF_WIDTH, top, z},
                                    {x + CABLE_HALF_WIDTH, p.y, z},
                                    {x - CABLE_HALF_WIDTH, p.y, z}};
        cables.set_quad_corners(i, corners);
        cables.set_quad_uvs(i, 0.0f, 1.0f, h, 0.0f);
    }
}

c_scene_path_node* c_scene_lift::cabin_node_for(const c_scene_lift_floor& floor) const
{
    return floor.uses_node_a ? cabin_node_a : cabin_node_b;
}

c_scene_path_node* c_scene_lift::far_cabin_node_for(const c_scene_lift_floor& floor) const
{
    return floor.uses_node_a ? cabin_node_b : cabin_node_a;
}

c_scene_path_node* c_scene_lift::door_node_for(const c_scene_lift_floor& floor)
{
    return floor.door_node ? floor.door_node : floor.node;
}

namespace {

// Joins the cabin to floor's doorways (on the floor's side and past the
// cabin's other side) or parts it from them; a cabin that leaves a floor
// keeps no way to it.
void join_floor(c_scene_lift& lift, c_scene_path* paths, const c_scene_lift_floor& floor, bool joined)
{
    c_scene_path_node* ends[2][2] = {{lift.cabin_node_for(floor), c_scene_lift::door_node_for(floor)},
                                     {lift.far_cabin_node_for(floor), floor.far_node}};
    for (auto& end : ends) {
        // A floor without far_node has only one doorway, so its second pair is passed over.
        if (!end[0] || !end[1])
            continue;
        if (joined)
            c_scene_path::link_nodes(end[0], end[1]);
        else
            paths->unlink_nodes(end[0], end[1]);
    }
}

} // namespace

void c_scene_lift::call(mm_context* context, uint32_t floor, c_scene_path* paths, c_scene_audio* audio)
{
    // A call made during a journey is dropped, not queued.
    if (target || floor >= floors.count())
        return;
    // current_floor keeps naming the floor left behind until the arrival in update.
    if (current_floor < floors.count())
        join_floor(*this, paths, floors[current_floor], false);
    target_floor = floor;
    // Points into floors, so that array must not be resized before the arrival.
    target = &floors[floor];
    clear_buttons();
    ambient->muted = false;
    play_at_cabin(context, audio, false);
}

void c_scene_lift::set_floor(mm_context* context, c_scene_path* paths, uint32_t floor)
{
    // Must come first: with no floors, count() - 1 below would wrap round to a huge index.
    if (floors.count() == 0)
        return;
    if (current_floor < floors.count())
        join_floor(*this, paths, floors[current_floor], false);
    const uint32_t n = floor < floors.count() ? floor : floors.count() - 1;
    // Measured from reference_node, so the move is relative: a floor at height 12 with the node at
    // 4 gives 8, cabin up and counterweight down.
    const float a = floors[n].node->position.y - reference_node->position.y;
    velocity = 0.0f;
    current_floor = n;
    target = nullptr;
    call_waiting = false;
    centre_ambient();
    move_by(a);
    // Joined after move_by, when the cabin's nodes already stand at the floor's height.
    join_floor(*this, paths, floors[n], true);
    update_cables();
    context->queue_update(cables.buffer);
    // A standing lift may still show buttons, and create_buttons only adds, so the old ones go
    // first.
    clear_buttons();
    create_buttons(context);
}

// With three floors and current_floor 1, the cabin's marker gets buttons for 0 and 2, and the
// markers at floors 0 and 2 get one each. Nothing is removed here, so the bars must be empty on
// entry.
void c_scene_lift::create_buttons(mm_context* context)
{
    for (uint32_t i = 0; i < floors.count(); ++i) {
        if (i == current_floor)
            continue;
        if (cabin_element) {
            c_scene_ui_button_call_lift* button = new c_scene_ui_button_call_lift(context, floors[i].button_material);
            button->lift = this;
            button->floor = int(i);
            button->position = reference_node->position;
            cabin_element->button_bar.add_button(button);
        }
        if (floors[i].element) {
            c_scene_ui_button_call_lift* button = new c_scene_ui_button_call_lift(context, call_material);
            button->lift = this;
            button->floor = int(i);
            button->position = floors[i].node->position;
            floors[i].element->button_bar.add_button(button);
        }
    }
}

void c_scene_lift::clear_buttons()
{
    if (cabin_element)
        cabin_element->button_bar.buttons.delete_all();
    for (uint32_t i = 0; i < floors.count(); ++i) {
        if (floors[i].element)
            floors[i].element->button_bar.buttons.delete_all();
    }
}

void c_scene_lift::update(mm_context* context, c_scene_audio* audio)
{
    velocity *= DAMPING;
    if (target) {
        const float d = target->node->position.y - reference_node->position.y;
        // Within one unit the pull shrinks with the distance, so the lift slows as it nears the
        // floor; further off it is constant.
        if (fabsf(d) < 1.0f)
            velocity += d * ACCELERATION;
        else
            velocity += d > 0.0f ? ACCELERATION : -ACCELERATION;
        // Tested after the pull is added, so a lift starting from rest is not taken for arrived:
        // its first step gives 0.0012. Only when it starts within about 0.083 units does d *
        // 0.0012 stay under the limit and the journey end at once, as when the current floor is
        // called.
        if (fabsf(velocity) < ARRIVAL_SPEED) {
            velocity = 0.0f;
            current_floor = target_floor;
            // Needs the new current_floor, which it leaves out.
            create_buttons(context);
            // Linking does not use paths, only unlinking does, so null will do here.
            join_floor(*this, nullptr, *target, true);
            target = nullptr;
            ambient->muted = true;
            play_at_cabin(context, audio, true);
        }
    }
    // The exact comparison holds because arrival and set_floor assign zero; a standing lift leaves
    // here without touching its models.
    if (velocity == 0.0f)
        return;
    const float v = velocity;
    pulley_angle += PULLEY_TURN * v;
    centre_ambient();
    move_by(v);
    cabin_pulley->transform.rotation = mm_mat3_rotation_z(pulley_angle);
    // Turns against the other two pulleys, as the counterweight travels the other way.
    counterweight_pulley->transform.rotation = mm_mat3_rotation_z(-pulley_angle);
    top_pulley->transform.rotation = mm_mat3_rotation_z(pulley_angle);
    update_cables();
    context->queue_update(cables.buffer);
}

// The top pulley stays put. The three nodes must be different objects: one held by two of the
// pointers would move twice.
void c_scene_lift::move_by(float dy)
{
    raise_model(cabin, dy);
    raise_model(cabin_pulley, dy);
    raise_model(counterweight, -dy);
    raise_model(counterweight_pulley, -dy);
    cabin_node_a->position.y += dy;
    reference_node->position.y += dy;
    cabin_node_b->position.y += dy;
    if (cabin_element) {
        const mm_vec3& anchor = cabin_element->transform.position;
        cabin_element->set_position(anchor.x, anchor.y + dy, anchor.z);
    }
    if (light)
        light->camera.position.y += dy;
}

void c_scene_lift::centre_ambient()
{
    const mm_vec3& p = cabin->transform.position;
    ambient->inner_min = p - AMBIENT_INNER;
    ambient->inner_max = p + AMBIENT_INNER;
    ambient->outer_min = p - AMBIENT_OUTER;
    ambient->outer_max = p + AMBIENT_OUTER;
}

void c_scene_lift::play_at_cabin(mm_context* context, c_scene_audio* audio, bool arriving)
{
    c_sound_positional& sound = arriving ? audio->elevator_end : audio->elevator_start;
    sound.play_at(context, audio->listener_position.x, audio->listener_position.y, &cabin->transform.position);
}
