/*
 * Moves the opera's counterweighted platforms between a lower and an upper stop, two at a time,
 * along with their wheels, sandbags, path nodes and button points. Setting up a platform claims
 * its meshes from the level and joins its nodes to the landings beside it. Toggling a pair cuts
 * those links, picks the opposite stops and starts the sound; each update then advances both
 * platforms until they arrive and link themselves again. The at_upper flag ties this together: it
 * names the stop a platform is at or, during a ride, the one it is heading for.
 */
#include "game/chapters/ch6/c_stage_lift.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_mat3.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

const float c_stage_lift::VELOCITY_DAMPING = 0.999f;
// A step is at most SPEED_LIMIT, 0.02, which is just the width of the stopping zone of 0.01 either
// side of the target. A faster limit or a smaller tolerance could let a platform step over the
// zone and swing back.
const float c_stage_lift::STOP_TOLERANCE = 0.01f;
// The share of the remaining distance added to the velocity at each update: from rest, 5 units
// away, the first step is 0.00005.
const float c_stage_lift::ACCELERATION = 0.00001f;
const float c_stage_lift::SPEED_LIMIT = 0.02f;
const float c_stage_lift::WHEEL_RATIO = 3.0f;

const char* const c_stage_lift_pair::START_SOUND = "audio/misc/jh_06_pulley_start.wav";
const char* const c_stage_lift_pair::LOOP_SOUND = "audio/misc/jh_06_pulley_lp.wav";
const char* const c_stage_lift_pair::END_SOUND = "audio/misc/jh_06_pulley_end.wav";
const float c_stage_lift_pair::SOUND_RANGE = 20.0f;
const float c_stage_lift_pair::LOOP_RADIUS = 15.0f;

namespace {

const char* const PLATFORM_MESH = "props/stagelift01.mmm";
const char* const WHEEL_MESH = "props/stageliftwheel.mmm";
const char* const SANDBAG_MESH = "props/ophsandbag.mmm";

// The level's mesh of that file nearest to x = 0, made a movable model
// instance and taken out of the level; null (reported) when none is left.
c_scene_mesh_model_instance* take_nearest_mesh(c_scene* scene, const char* file)
{
    // Each call removes the mesh it finds, so the next call for the same file gets the next
    // nearest. The order in which lifts are initialised thus decides which meshes they own.
    c_scene_mesh_object* mesh = scene->meshes.find_nearest_x(mm_string(file), 0.0f);
    if (!mesh)
        return nullptr;
    // The instance is built from the mesh's model and transform, so this has to come before the
    // mesh is removed.
    c_scene_mesh_model_instance* instance = scene->meshes.add_model_instance(mesh->model, mesh->transform);
    scene->meshes.remove_mesh(mesh);
    return instance;
}

c_scene_path_node* find_node(c_scene* scene, const char* format, int number)
{
    char name[32];
    // The format must hold exactly one integer: "lpa%du1" with 2 gives "lpa2u1". Names longer than
    // 31 characters would be cut.
    snprintf(name, sizeof name, format, number);
    return scene->paths.find_node(mm_string(name));
}

void link_pair(c_scene_path_node* platform, c_scene_path_node* landing)
{
    if (platform && landing)
        c_scene_path::link_nodes(platform, landing);
}

void unlink_pair(c_scene_path* paths, c_scene_path_node* platform, c_scene_path_node* landing)
{
    if (platform && landing)
        paths->unlink_nodes(platform, landing);
}

// Position and centre move by the same amount so that they stay in step.
void raise(c_scene_mesh_model_instance* model, float dy)
{
    if (!model)
        return;
    model->transform.position.y += dy;
    model->centre.y += dy;
}

} // namespace

void c_stage_lift::init(c_scene* scene, int number)
{
    platform_model = take_nearest_mesh(scene, PLATFORM_MESH);
    platform_node_1 = find_node(scene, "lpp%d1", number);
    platform_node_2 = find_node(scene, "lpp%d2", number);
    lower_landing_1 = find_node(scene, "lpa%dl1", number);
    lower_landing_2 = find_node(scene, "lpa%dl2", number);
    upper_landing_1 = find_node(scene, "lpa%du1", number);
    upper_landing_2 = find_node(scene, "lpa%du2", number);

    // Both platforms of a pair take their stop heights from one lift's landings, 2 for platforms 1
    // and 2, and 3 for platforms 3 and 4, so partners share the same two stops.
    const int reference = number == 3 || number == 4 ? 3 : 2;
    const c_scene_path_node* lower = find_node(scene, "lpa%dl2", reference);
    const c_scene_path_node* upper = find_node(scene, "lpa%du2", reference);
    lower_height = lower ? lower->position.y : 0.0f;
    upper_height = upper ? upper->position.y : 0.0f;

    height = platform_node_1 ? platform_node_1->position.y : 0.0f;
    target_height = height;
    // The nearer stop wins and a tie goes to the upper: with stops at 0 and 6, a platform at 5
    // counts as up. link() below depends on this.
    at_upper = fabsf(upper_height - height) <= fabsf(lower_height - height) ? 1 : 0;
    velocity = 0.0f;
    moving = false;
    link();

    wheel_model = take_nearest_mesh(scene, WHEEL_MESH);
    sandbag_model = take_nearest_mesh(scene, SANDBAG_MESH);
    // Platforms start unloaded; the model is shown when a character drops a sandbag here.
    if (sandbag_model)
        sandbag_model->visible = false;
    wheel_angle = 0.0f;
}

void c_stage_lift::link()
{
    link_pair(platform_node_1, at_upper ? upper_landing_1 : lower_landing_1);
    link_pair(platform_node_2, at_upper ? upper_landing_2 : lower_landing_2);
}

// It must run before at_upper is flipped, or it would look for links at the stop the platform has
// yet to reach and leave the old ones in place.
void c_stage_lift::unlink(c_scene_path* paths)
{
    unlink_pair(paths, platform_node_1, at_upper ? upper_landing_1 : lower_landing_1);
    unlink_pair(paths, platform_node_2, at_upper ? upper_landing_2 : lower_landing_2);
}

// Advances one fixed step per call, with no time scaling, so the ride's speed follows the update
// rate.
void c_stage_lift::update()
{
    if (!moving)
        return;
    velocity *= VELOCITY_DAMPING;
    // The height is not snapped to the target, so a platform may rest up to 0.01 off. This does
    // not build up, since every ride aims at the absolute stop height.
    if (fabsf(target_height - height) <= STOP_TOLERANCE) {
        moving = false;
        velocity = 0.0f;
        link();
        return;
    }
    velocity += (target_height - height) * ACCELERATION;
    velocity = velocity < -SPEED_LIMIT ? -SPEED_LIMIT : velocity > SPEED_LIMIT ? SPEED_LIMIT : velocity;

    height += velocity;
    raise(platform_model, velocity);
    raise(wheel_model, velocity);
    raise(sandbag_model, velocity);
    if (platform_node_1)
        platform_node_1->position.y += velocity;
    if (platform_node_2)
        platform_node_2->position.y += velocity;
    if (carried_point) {
        carried_point->position.y += velocity;
        // The button bubble keeps its own position, so it is shifted separately from its point.
        if (auto* bubble = static_cast<c_scene_ui_element_multibox*>(carried_point->element)) {
            const mm_vec3 anchor = bubble->transform.position;
            bubble->set_position(anchor.x, anchor.y + velocity, anchor.z);
        }
    }

    // The wheel turns 3 radians per unit of height, backwards on the way down. Its rotation is
    // rebuilt from the total angle, which replaces whatever rotation the level gave the mesh.
    wheel_angle += velocity * WHEEL_RATIO;
    if (wheel_model) {
        const float c = cosf(wheel_angle);
        const float s = sinf(wheel_angle);
        wheel_model->transform.rotation.rows[0] = {c, s, 0.0f};
        wheel_model->transform.rotation.rows[1] = {-s, c, 0.0f};
        wheel_model->transform.rotation.rows[2] = {0.0f, 0.0f, 1.0f};
    }
}

// Only the two one-shot sounds are released here; the loop was added to the scene's audio.
c_stage_lift_pair::~c_stage_lift_pair()
{
    start_sound.instance.release();
    end_sound.instance.release();
}

void c_stage_lift_pair::init(mm_context* context, c_scene* scene, int first_number, int second_number)
{
    first.init(scene, first_number);
    second.init(scene, second_number);
    start_sound.load(context, mm_string(START_SOUND), SOUND_RANGE);
    end_sound.load(context, mm_string(END_SOUND), SOUND_RANGE);
    const mm_vec3 a = first.platform_model ? first.platform_model->transform.position : mm_vec3{0, 0, 0};
    const mm_vec3 b = second.platform_model ? second.platform_model->transform.position : mm_vec3{0, 0, 0};
    // The sounds come from midway between the platforms; a missing model counts as standing at the
    // origin.
    pulley_point = (a + b) * 0.5f;
    loop = scene->audio.add_ambient(mm_string(LOOP_SOUND), pulley_point.x, pulley_point.y, pulley_point.z,
                                    LOOP_RADIUS);
    loop->muted = true;
    loop_on = false;
}

// Returns false and changes nothing while either platform is still moving. Each one goes to its
// own opposite stop, so partners pass each other only if they started at different stops.
bool c_stage_lift_pair::toggle(mm_context* context, c_scene* scene)
{
    if (first.moving || second.moving)
        return false;
    for (c_stage_lift* platform : {&first, &second}) {
        platform->unlink(&scene->paths);
        platform->target_height = platform->at_upper ? platform->lower_height : platform->upper_height;
        platform->at_upper = platform->at_upper ? 0 : 1;
        platform->moving = true;
    }
    const mm_vec3& listener = scene->audio.listener_position;
    start_sound.play_at(context, listener.x, listener.y, &pulley_point);
    if (loop)
        loop->muted = false;
    loop_on = true;
    return true;
}

// The platforms may arrive at different updates, and the ride ends when both have stopped.
// Clearing loop_on makes the end sound play once per ride and not on every idle update.
void c_stage_lift_pair::update(mm_context* context, c_scene* scene)
{
    first.update();
    second.update();
    if (first.moving || second.moving || !loop_on)
        return;
    if (loop)
        loop->muted = true;
    loop_on = false;
    const mm_vec3& listener = scene->audio.listener_position;
    end_sound.play_at(context, listener.x, listener.y, &pulley_point);
}
