/*
 * Turns a scene into one string, so that two scenes can be compared with a plain string
 * comparison. The saved level text comes first, followed by labelled counts read straight from the
 * physics world, the mesh groups and the scene's other containers. Apart from the threat values,
 * these later lines hold numbers of things and not their state, so a moved body alone does not
 * change them.
 */
#include "tests/game/world/c_scene_contents_fixture.h"

#include "tests/game/world/c_scene_level_fixture.h"

#include <btBulletDynamicsCommon.h>

#include <sstream>

std::string c_scene_contents(mm_context* context, c_scene* scene, const std::string& path)
{
    std::ostringstream out;
    out << c_scene_save_text(context, scene, path) << "\n";
    out << "bodies " << scene->physics.world->getNumCollisionObjects() << "\n";
    out << "constraints " << scene->physics.world->getNumConstraints() << "\n";
    // Left empty on purpose: the query gets no plane that could cut an item off, so the count is
    // not tied to a view.
    mm_array<mm_plane> everywhere;
    for (uint32_t g = 0; g < c_scene_mesh::GROUP_COUNT; ++g) {
        // A fresh list for each group keeps the items of one group out of the next group's count.
        mm_paged_array<c_scene_mesh::octree_item*> items;
        scene->meshes.groups[g].query(everywhere, items);
        out << "group " << g << " items " << items.count() << "\n";
    }
    out << "models " << scene->meshes.models.count() << "\n";
    out << "model_instances " << scene->meshes.model_instances.count() << "\n";
    const c_scene_position& positions = scene->positions;
    out << "triggers " << positions.triggers.count() << "\n";
    out << "wind_areas " << positions.wind_areas.count() << "\n";
    out << "splash_emitters " << positions.splash_emitters.count() << "\n";
    out << "splash_particles " << positions.splash_particles.count() << "\n";
    out << "flipbooks " << positions.flipbooks.count() << "\n";
    out << "characters " << scene->characters.objects.count() << "\n";
    out << "entities " << scene->entities.entities.count() << "\n";
    out << "noise " << scene->noise.events.count() << " " << scene->noise.torch_spots.count() << "\n";
    out << "muzzle_flashes " << scene->muzzle_flashes.flashes.count() << "\n";
    out << "lifts " << scene->machinery.lifts.count() << " cranes " << scene->machinery.cranes.count()
        << " attached " << scene->machinery.attached_bodies.count() << "\n";
    out << "threat " << scene->characters.threat_level << " " << scene->characters.threat_hold << "\n";
    out << "coins " << scene->coins.count() << "\n";
    out << "sprites " << scene->sprites.count() << "\n";
    return out.str();
}
