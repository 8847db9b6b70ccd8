#include "game/world/c_scene.h"

#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// One world step is 1/60 s of physics, whatever the frame took, in at most
// ten substeps of 1/180 s.
const float PHYSICS_STEP = 1.0f / 60.0f;
const int PHYSICS_MAX_SUBSTEPS = 10;
const float PHYSICS_SUBSTEP = 1.0f / 180.0f;

// The main light's shadow view: 30 x 30 units, looking down 45 degrees and
// turned 15 degrees to the side.
const float SHADOW_HALF_SIZE = 15.0f;
const float SHADOW_PITCH = 0.785398163f; // pi / 4 about x
const float SHADOW_YAW = 0.261799388f; // pi / 12 about y

void turn_rows_about_x(mm_mat3& rotation, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (mm_vec3& v : rotation.rows)
        v = {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

void turn_rows_about_y(mm_mat3& rotation, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (mm_vec3& v : rotation.rows)
        v = {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

} // namespace

c_scene::c_scene()
{
    physics.init();
    paths.removal_hook = this;
}

// The members go in reverse order after this body: the physics world last,
// once the cranes have taken their constraints out of it.
c_scene::~c_scene()
{
    paths.removal_hook = nullptr;
}

void c_scene::removing_links(c_scene_path_link* link, c_scene_path_link* opposite)
{
    // A door on the pair is named only by the links themselves; walkers and
    // route plans point at them from outside.
    characters.removing_links(link, opposite);
}

void c_scene::removing_node(c_scene_path_node* node)
{
    characters.removing_node(node);
    for (uint32_t i = 0; i < doors.doors.count(); ++i) {
        c_scene_door_object* door = doors.doors[i];
        if (door->path_node_0 == node)
            door->path_node_0 = nullptr;
        if (door->path_node_1 == node)
            door->path_node_1 = nullptr;
    }
}

void c_scene::init(mm_context* context)
{
    lights.init(context);
    c_scene_light_directional& sun = lights.directional;
    sun.left = -SHADOW_HALF_SIZE;
    sun.right = SHADOW_HALF_SIZE;
    sun.bottom = -SHADOW_HALF_SIZE;
    sun.top = SHADOW_HALF_SIZE;
    turn_rows_about_x(sun.rotation, SHADOW_PITCH);
    turn_rows_about_y(sun.rotation, SHADOW_YAW);
    audio.load_sounds(context);
    muzzle_flashes.init(context, &lights);
}

void c_scene::load(mm_context* context, const mm_string& path)
{
    mm_xml_archive archive(false);
    archive.load(&context->file_system, 1, path);
    bind_level_root(context, archive, this);
}

bool c_scene::save(mm_context* context, const mm_string& path)
{
    mm_xml_archive archive(true);
    bind_level_root(context, archive, this);
    return archive.save(&context->file_system, 3, path);
}

void c_scene::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (archive.is_writing()) {
        characters.index_stub_routes(routes);
        doors.nodes_to_indices(paths);
    }
    if (mm_xml_archive::node* section = bind_section(archive, element, "physics"))
        physics.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "paths"))
        paths.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "characters"))
        characters.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "routes"))
        routes.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "meshes"))
        meshes.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "lights"))
        lights.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "audio"))
        audio.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "positions"))
        positions.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "doors"))
        doors.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "smoke"))
        smoke.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "anims"))
        anims.serialize(context, archive, section);
    if (!archive.is_writing()) {
        characters.resolve_stub_routes(routes);
        doors.nodes_from_indices(paths);
    }
}

void c_scene::clear(mm_context* context)
{
    machinery.clear();
    physics.clear_boxes();
    paths.clear();
    characters.objects.delete_all();
    characters.stubs.delete_all();
    // The next level starts calm.
    characters.threat_level = 0;
    characters.threat_hold = 0;
    routes.routes.delete_all();
    meshes.clear();
    lights.clear(context);
    audio.destroy(context);
    // Markers, areas, triggers, wind areas, splash emitters and particles,
    // flipbooks.
    positions.clear();
    entities.entities.delete_all();
    doors.clear();
    smoke.clear();
    anims.clear();
    noise.clear();
    // Their lights went with the light set's; their quads stay with the
    // resource queue until the state leaves.
    muzzle_flashes.flashes.delete_all();
    coins.clear();
    // Sprites go too: the chapter scripts place them again for the next level.
    sprites.clear();
}

void c_scene::update(mm_context* context, c_app_data* app_data, bool guards)
{
    // Noises and torch spots pushed from here on are noticed in the next step.
    characters.update(context, app_data, &positions, this, &audio, &noise, &muzzle_flashes, guards);
    physics.world->stepSimulation(PHYSICS_STEP, PHYSICS_MAX_SUBSTEPS, PHYSICS_SUBSTEP);
    for (uint32_t i = 0; i < doors.doors.count(); ++i)
        doors.doors[i]->update(&physics);
    smoke.update(context);
    anims.update();
    muzzle_flashes.update(context);
    machinery.update(context, &audio, &noise);
    lights.update();
    positions.update_flipbooks(context);
}
