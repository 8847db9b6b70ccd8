// The machinery props the chapter scripts build out of level meshes: winches,
// lifts and their floors, loose physics props and flat sprites. Each takes
// its meshes out of the static set and re-enters them as model instances the
// scene's machinery moves.
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_vertex_format.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const ROPE_COLOUR = "textures/metal/metalpole_d.bmp";
const char* const ROPE_NORMAL = "textures/metal/metalpole_n.bmp";
const char* const WINCH_LOOP = "audio/misc/jh_02_winch_lp.wav";
const char* const LIFT_LOOP = "audio/elevator/jh_elevator_lp.wav";
const float WINCH_LOOP_RADIUS = 15.0f;
const float LIFT_LOOP_RADIUS = 5.0f;
// Bubbles and the lift's light are looked for this far above a node.
const float BUBBLE_HEIGHT = 0.5f;
// Nodes closer than this in height stand on one floor.
const float SAME_HEIGHT = 0.01f;

// The winch: a carriage on the beam, a rope below it and a weighted hook.
const float CARRIAGE_MASS = 1.0f;
const mm_vec3 CARRIAGE_HALF = {0.5f, 0.25f, 0.25f};
const float ROPE_MASS = 1.0f;
const mm_vec3 ROPE_HALF = {0.05f, 0.25f, 0.05f};
const float ROPE_DROP = 0.75f;
const float HOOK_MASS = 4.0f;
const mm_vec3 HOOK_HALF = {0.1f, 0.1f, 0.1f};
const float HOOK_DROP = 1.5f;
// The hinges swing within +-1.5 radians, softly, as a rope would.
const float HINGE_LIMIT = 1.5f;
const float HINGE_SOFTNESS = 0.9f;
const float HINGE_BIAS = 0.3f;
const float HINGE_RELAXATION = 1.0f;

const float PROP_MASS = 8.0f;

const uint32_t SPRITE_MASK = mm_vertex_format::POSITION | mm_vertex_format::COORD0; // 5
const uint16_t SPRITE_INDICES[6] = {1, 0, 3, 3, 2, 1};

c_scene_mesh_object* find_first_mesh(const c_scene_mesh& meshes, const mm_string& file_name)
{
    c_scene_mesh_object* mesh = meshes.find_next(file_name, nullptr);
    if (!mesh)
        printf("c_scene_mesh: unable to find mesh %s\n", file_name.data());
    return mesh;
}

// Every mesh becomes a model instance at its transform, in the order given;
// then the meshes leave the static set. Two entries may name the same mesh:
// no mesh is read once it is removed.
void take_meshes(c_scene_mesh& meshes, c_scene_mesh_object* const* objects, c_scene_mesh_model_instance** out,
                 uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = meshes.add_model_instance(objects[i]->model, objects[i]->transform);
    for (uint32_t i = 0; i < count; ++i)
        meshes.remove_mesh(objects[i]);
}

// The same rotation as placed, at position.
mm_transform placed_at(const mm_transform& placement, const mm_vec3& position)
{
    mm_transform t = placement;
    t.position = position;
    return t;
}

// The end of a cabin's doorway toward landing, on the floor at landing's
// height: landing itself when it lies no further from the cabin's side
// node than the doorway reaches (or the way between them has a door on it
// or is closed), else a new node a doorway from the side node, joined to
// landing, which takes the place of the link between them when the cabin
// stands at that floor now.
c_scene_path_node* doorway_end(c_scene_path& paths, c_scene_path_node* side, c_scene_path_node* landing)
{
    const float doorway = c_scene_carrying_floor::CABIN_DOORWAY;
    const mm_vec3 from = {side->position.x, landing->position.y, side->position.z};
    const mm_vec3 way = landing->position - from;
    const float length = way.length();
    const c_scene_path_link* joined = side->find_link_to(landing);
    if (length <= doorway + SAME_HEIGHT || (joined && (joined->door || !joined->passable)))
        return landing;
    // The walkway's footsteps go on to the doorway's end.
    const c_scene_path_link* walkway = joined ? joined : (landing->links.count() ? landing->links[0] : nullptr);
    const int32_t surface = walkway ? walkway->surface : 0;
    const mm_vec3 at = from + way * (doorway / length);
    if (joined)
        paths.unlink_nodes(side, landing);
    c_scene_path_node* end = paths.add_node(at.x, at.y, at.z);
    for (c_scene_path_node* to : {landing, side}) {
        if (to == side && !joined)
            continue;
        c_scene_path_link* back = c_scene_path::link_nodes(end, to);
        back->surface = back->opposite->surface = surface;
    }
    return end;
}

} // namespace

c_scene_crane* c_application_state_game::add_winch(mm_context* context, const mm_string& body_file,
                                                   const mm_string& hook_file, bool with_light)
{
    c_scene_mesh_object* parts[2] = {find_first_mesh(scene.meshes, body_file), nullptr};
    if (!parts[0])
        return nullptr;
    parts[1] = scene.meshes.find_nearest_x(hook_file, parts[0]->transform.position.x);
    if (!parts[1])
        return nullptr;

    c_scene_crane* crane = scene.machinery.add_crane();
    crane->init_rope(context, context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(ROPE_COLOUR)),
                     context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(ROPE_NORMAL)));
    c_scene_mesh_model_instance* models[2];
    take_meshes(scene.meshes, parts, models, 2);
    crane->crane_model = models[0];
    crane->hook_model = models[1];
    crane->world = scene.physics.world;

    const mm_transform& body = crane->crane_model->transform;
    const mm_vec3 p = body.position;
    crane->crane_body = scene.physics.add_box(CARRIAGE_MASS, CARRIAGE_HALF, body);
    crane->rope_body = scene.physics.add_box(ROPE_MASS, ROPE_HALF, placed_at(body, p - mm_vec3{0.0f, ROPE_DROP, 0.0f}));
    crane->hook_body = scene.physics.add_box(HOOK_MASS, HOOK_HALF, placed_at(body, p - mm_vec3{0.0f, HOOK_DROP, 0.0f}));

    btRigidBody& carriage = *crane->crane_body->body;
    btRigidBody& rope = *crane->rope_body->body;
    btRigidBody& hook = *crane->hook_body->body;
    // A slider's axis is its frame's x: turned about x it stays along x, so
    // the carriage runs along the beam and keeps its orientation.
    btTransform slide_frame;
    slide_frame.setIdentity();
    slide_frame.setRotation(btQuaternion(btVector3(1, 0, 0), btScalar(M_PI / 2)));
    crane->slider = new btSliderConstraint(carriage, slide_frame, true);
    const btVector3 z_axis(0, 0, 1);
    crane->upper_hinge = new btHingeConstraint(carriage, rope, btVector3(0, -CARRIAGE_HALF.y, 0),
                                               btVector3(0, ROPE_HALF.y, 0), z_axis, z_axis);
    crane->lower_hinge = new btHingeConstraint(rope, hook, btVector3(0, -ROPE_HALF.y, 0),
                                               btVector3(0, HOOK_HALF.y, 0), z_axis, z_axis);
    for (btHingeConstraint* hinge : {crane->upper_hinge, crane->lower_hinge})
        hinge->setLimit(-HINGE_LIMIT, HINGE_LIMIT, HINGE_SOFTNESS, HINGE_BIAS, HINGE_RELAXATION);
    // The crane reads how hard the hook pulls on the carriage.
    crane->feedback = new btJointFeedback;
    crane->upper_hinge->setJointFeedback(crane->feedback);
    scene.physics.world->addConstraint(crane->slider, true);
    scene.physics.world->addConstraint(crane->upper_hinge, true);
    scene.physics.world->addConstraint(crane->lower_hinge, true);
    crane->update_rope();

    if (with_light) {
        crane->light = scene.lights.find_nearest_spot(p.x, p.y, p.z);
        if (crane->light)
            crane->light_offset = crane->light->camera.position - p;
    }
    crane->ambient = scene.audio.add_ambient(mm_string(WINCH_LOOP), p.x, p.y, p.z, WINCH_LOOP_RADIUS);
    crane->ambient->muted = true;
    return crane;
}

c_scene_lift* c_application_state_game::add_lift(mm_context* context, const mm_string& cabin_file,
                                                 const mm_string& roof_wheel_file,
                                                 const mm_string& counterweight_file,
                                                 const mm_string& pulley_wheel_file,
                                                 const mm_string& engine_wheel_file, const mm_string& node_a,
                                                 const mm_string& node_b, const mm_string& node_c, bool with_light)
{
    // Everything is looked up before anything changes.
    c_scene_mesh_object* cabin = find_first_mesh(scene.meshes, cabin_file);
    if (!cabin)
        return nullptr;
    const float x = cabin->transform.position.x;
    // In the order the lift keeps them.
    c_scene_mesh_object* parts[5] = {cabin, scene.meshes.find_nearest_x(counterweight_file, x),
                                     scene.meshes.find_nearest_x(engine_wheel_file, x),
                                     scene.meshes.find_nearest_x(roof_wheel_file, x),
                                     scene.meshes.find_nearest_x(pulley_wheel_file, x)};
    c_scene_path_node* nodes[3] = {scene.paths.find_node(node_a), scene.paths.find_node(node_b),
                                   scene.paths.find_node(node_c)};
    for (c_scene_mesh_object* part : parts)
        if (!part)
            return nullptr;
    const mm_string* node_names[3] = {&node_a, &node_b, &node_c};
    for (uint32_t i = 0; i < 3; ++i)
        if (!nodes[i]) {
            printf("c_game: unable to find lift node %s\n", node_names[i]->data());
            return nullptr;
        }

    c_scene_lift* lift = scene.machinery.add_lift();
    c_scene_mesh_model_instance* models[5];
    take_meshes(scene.meshes, parts, models, 5);
    lift->cabin = models[0];
    lift->counterweight = models[1];
    lift->top_pulley = models[2];
    lift->cabin_pulley = models[3];
    lift->counterweight_pulley = models[4];
    lift->cabin_node_a = nodes[0];
    lift->reference_node = nodes[1];
    lift->cabin_node_b = nodes[2];

    const mm_vec3 above = lift->reference_node->position + mm_vec3{0.0f, BUBBLE_HEIGHT, 0.0f};
    lift->cabin_element = scene_ui.add_multibox(context, above);
    lift->init_cables(context, context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(ROPE_COLOUR)),
                      context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(ROPE_NORMAL)),
                      &material_call_lift);
    const mm_vec3 c = lift->cabin->transform.position;
    lift->ambient = scene.audio.add_ambient(mm_string(LIFT_LOOP), c.x, c.y, c.z, LIFT_LOOP_RADIUS);
    lift->ambient->muted = true;
    if (with_light)
        lift->light = scene.lights.find_nearest_spot(above.x, above.y, above.z);
    return lift;
}

void c_application_state_game::add_lift_floor(mm_context* context, c_scene_lift* lift, const mm_string& node_name,
                                              mm_material* icon)
{
    if (!lift)
        return;
    c_scene_path_node* node = scene.paths.find_node(node_name);
    if (!node) {
        printf("c_game: unable to find lift node %s\n", node_name.data());
        return;
    }
    c_scene_lift_floor* floor = lift->floors.add();
    floor->node = node;
    floor->button_material = icon;
    floor->uses_node_a = lift->reference_node->position.x > node->position.x;
    // The cabin stands at the height it was built at: a level walkway going
    // on from its other side node at this floor's height belongs to this
    // floor, and goes with the cabin when it leaves.
    const c_scene_path_node* own[3] = {lift->cabin_node_a, lift->reference_node, lift->cabin_node_b};
    c_scene_path_node* far = lift->far_cabin_node_for(*floor);
    if (std::fabs(node->position.y - lift->reference_node->position.y) < SAME_HEIGHT)
        for (uint32_t i = 0; far && i < far->links.count() && !floor->far_node; ++i) {
            c_scene_path_node* to = far->links[i]->target;
            if (to != own[0] && to != own[1] && to != own[2] && to != node &&
                std::fabs(to->position.y - node->position.y) < SAME_HEIGHT)
                floor->far_node = to;
        }
    // Only the doorways go with the cabin: whoever stands on the walkway
    // beyond one stays where he stands.
    c_scene_path_node* door = doorway_end(scene.paths, lift->cabin_node_for(*floor), node);
    floor->door_node = door != node ? door : nullptr;
    if (floor->far_node)
        floor->far_node = doorway_end(scene.paths, far, floor->far_node);
    floor->element = scene_ui.add_multibox(context, node->position + mm_vec3{0.0f, BUBBLE_HEIGHT, 0.0f});
}

c_scene_attached_body* c_application_state_game::add_physics_prop(mm_context* context, const mm_string& mesh_file)
{
    c_scene_mesh_object* mesh = find_first_mesh(scene.meshes, mesh_file);
    if (!mesh)
        return nullptr;
    const c_scene_mesh_model* model = mesh->model;
    const mm_vec3 half = (model->bounds_max - model->bounds_min) * 0.5f;
    const mm_vec3 centre = (model->bounds_max + model->bounds_min) * 0.5f;

    c_scene_attached_body* prop = scene.machinery.add_attached_body();
    c_scene_mesh_model_instance* instance;
    take_meshes(scene.meshes, &mesh, &instance, 1);
    prop->target = instance;
    prop->offset = centre;
    prop->half_height = half.y;
    prop->body = scene.physics.add_box(PROP_MASS, half, placed_at(instance->transform, instance->transform.position + centre));
    return prop;
}

c_scene_sprite* c_application_state_game::add_sprite(mm_context* context, const mm_string& texture_file,
                                                     const mm_string& position_name, float width, float height)
{
    scene.sprites.add(c_scene_sprite());
    c_scene_sprite* sprite = &scene.sprites[scene.sprites.count() - 1];
    sprite->transform.position = get_position(position_name);
    sprite->centre = sprite->transform.position;
    sprite->radius = sqrtf(width * 0.5f * (width * 0.5f) + height * 0.5f * (height * 0.5f));
    sprite->quad = context->queue_load(new mm_render_buffer(SPRITE_MASK, 4, 6));
    memcpy(sprite->quad->indices.data(), SPRITE_INDICES, sizeof SPRITE_INDICES);
    mm_quad corners;
    corners.buffer = sprite->quad;
    corners.set_positions(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f);
    corners.set_uvs(0.0f, 1.0f, 0.0f, 1.0f);
    sprite->texture = context->get_texture(mm_file_system::ROOT_CONTENT, texture_file);
    return sprite;
}

void c_application_state_game::set_link_pair_passable(c_scene_path_node* a, c_scene_path_node* b, bool passable)
{
    c_scene_path_link* there = a && b ? a->find_link_to(b) : nullptr;
    c_scene_path_link* back = a && b ? b->find_link_to(a) : nullptr;
    if (!there || !back) {
        printf("c_game: nodes %s and %s are not linked both ways\n", a ? a->name.data() : "(none)",
               b ? b->name.data() : "(none)");
        return;
    }
    a->set_passable(there, passable);
    b->set_passable(back, passable);
}
