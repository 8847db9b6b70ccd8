/*
 * Turns held controls and the pull on the rope into carriage velocity and rope length, then makes
 * the models, rope quad and light follow the physics bodies. set_control stores flags that update
 * reads on each call, together with the hinge force left by the last physics step. The bodies,
 * upper hinge and feedback must be set, and init_rope called, before the first update.
 */
#include "game/world/machinery/c_scene_crane.h"

#include "game/world/audio/c_scene_audio.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/noise/c_scene_noise.h"
#include "game/world/c_scene_physics.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"

#include <btBulletDynamicsCommon.h>

namespace {

const float PULL_FORCE = 400.0f; // the hinge's force that winds or pays out by itself
const float ROPE_STEP = 0.005f; // half length per step
const float ROPE_HALF_WIDTH = 0.025f;
const float ROPE_HALF_DEPTH = 0.05f; // the rope body's half extent in x and z
const float ROPE_TEXTURE_LENGTH = 0.1f; // one texture height along the rope
const float TRAVEL_SPEED = 1.0f; // units per second
const mm_vec3 NOISE_OFFSET = {0.0f, -2.0f, 0.0f};
const float NOISE_RADIUS = 8.0f;
const float NOISE_STRENGTH = 0.1f;

void follow_body(c_scene_mesh_model_instance* model, const c_scene_physics_box* box)
{
    model->transform = c_scene_physics_transform_from_bullet(box->body->getWorldTransform());
    model->centre = model->transform.position;
}

} // namespace

c_scene_crane::c_scene_crane() = default;

c_scene_crane::~c_scene_crane()
{
    if (world) {
        // The world keeps raw pointers to its constraints, so they leave it before the deletes
        // below; a crane without a load has a null load_hinge here.
        for (btTypedConstraint* constraint : {static_cast<btTypedConstraint*>(slider),
                                              static_cast<btTypedConstraint*>(upper_hinge),
                                              static_cast<btTypedConstraint*>(lower_hinge),
                                              static_cast<btTypedConstraint*>(load_hinge)}) {
            if (constraint)
                world->removeConstraint(constraint);
        }
    }
    delete feedback;
    delete slider;
    delete upper_hinge;
    delete lower_hinge;
    delete load_hinge;
}

void c_scene_crane::init_rope(mm_context* context, mm_texture* colour, mm_texture* normal)
{
    rope_colour = colour;
    rope_normal = normal;
    rope.count = 1;
    rope.buffer = context->queue_load(new mm_render_buffer(ROPE_VERTEX_MASK, 4, 6));
    rope.fill_indices();
    rope.set_tangent_frame({0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
}

void c_scene_crane::update_rope()
{
    rope_body->transform = c_scene_physics_transform_from_bullet(rope_body->body->getWorldTransform());
    rope.set_quad_positions(0, -ROPE_HALF_WIDTH, ROPE_HALF_WIDTH, -rope_length, rope_length);
    rope.set_quad_uvs(0, 0.0f, 1.0f, rope_length / ROPE_TEXTURE_LENGTH, 0.0f);
}

void c_scene_crane::set_control(mm_context* context, int code, c_scene_audio* audio)
{
    bool* const controls[4] = {&move_left, &move_right, &raise, &lower};
    if (code < CONTROL_MOVE_LEFT || code > CONTROL_LOWER + CONTROL_RELEASE)
        return;
    const bool setting = code <= CONTROL_LOWER;
    *controls[(code - 1) % 4] = setting;
    c_sound_positional* sound = nullptr;
    // Releasing raise or lower, codes 7 and 8, leaves sound null and is silent.
    if (setting)
        sound = &audio->winch_start;
    else if (code <= CONTROL_MOVE_RIGHT + CONTROL_RELEASE)
        sound = &audio->elevator_end;
    if (sound)
        sound->play_at(context, audio->listener_position.x, audio->listener_position.y,
                       &crane_model->transform.position);
}

void c_scene_crane::update(mm_context* context, c_scene_noise* noise)
{
    // The force the upper hinge put on the carriage in the last physics step.
    const float f = feedback->m_appliedForceBodyA.y();
    const bool pulled_up = f > PULL_FORCE;
    const bool pulled_down = f < -PULL_FORCE;

    btRigidBody* carriage = crane_body->body;
    if (move_left || move_right) {
        // With both directions held, left wins.
        carriage->setLinearVelocity(btVector3(move_left ? -TRAVEL_SPEED : TRAVEL_SPEED, 0.0f, 0.0f));
        carriage->activate();
        ambient->muted = false;
        push_noise(noise);
    } else {
        // Set on every idle step, so the carriage neither coasts nor is dragged along by a
        // swinging load.
        carriage->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        ambient->muted = true;
    }

    // A hard pull beats the controls: at a force of -450 the rope pays out even while raise is
    // held. With no such pull, raise wins over lower.
    if ((raise || pulled_up) && !pulled_down) {
        if (rope_length > MIN_ROPE_LENGTH)
            change_rope_length(-ROPE_STEP);
    } else if ((lower || pulled_down) && rope_length < MAX_ROPE_LENGTH) {
        change_rope_length(ROPE_STEP);
    }
    // At a limit too: the winch is heard turning.
    if (raise || lower) {
        // Must follow the travel branch above, which mutes the loop whenever the carriage stands
        // still.
        ambient->muted = false;
        push_noise(noise);
    }

    // Bullet puts resting bodies to sleep; waking the carriage each step keeps it responsive.
    carriage->activate();
    follow_body(crane_model, crane_body);
    follow_body(hook_model, hook_body);
    update_rope();
    context->queue_update(rope.buffer);
    if (light)
        light->camera.position = crane_model->transform.position + light_offset;
}

void c_scene_crane::change_rope_length(float delta)
{
    rope_length += delta;
    // The frames are returned by reference, so the pivots are edited in place. From a half length
    // of 1, a delta of 0.005 moves them to 1.005 and -1.005, still at the rope's ends, and the
    // whole rope grows by 0.01.
    btVector3& upper_pivot = upper_hinge->getBFrame().getOrigin();
    upper_pivot.setY(upper_pivot.y() + delta);
    btVector3& lower_pivot = lower_hinge->getAFrame().getOrigin();
    lower_pivot.setY(lower_pivot.y() - delta);

    // The old shape goes first; nothing reads it before the body takes the new one.
    delete rope_body->shape;
    rope_body->shape = new btBoxShape(btVector3(ROPE_HALF_DEPTH, rope_length, ROPE_HALF_DEPTH));
    rope_body->half_size.y = rope_length;
    rope_body->body->setCollisionShape(rope_body->shape);
    // A sleeping rope would not react to its moved pivots.
    rope_body->body->activate();
}

void c_scene_crane::push_noise(c_scene_noise* noise) const
{
    const mm_vec3 at = crane_model->transform.position + NOISE_OFFSET;
    noise->add_noise(at.x, at.y, at.z, NOISE_RADIUS, c_scene_faction::party, NOISE_STRENGTH);
}
