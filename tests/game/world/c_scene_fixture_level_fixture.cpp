/*
 * Builds a small playable level in code, writes the content files it refers to, and can save it as
 * a level file or start it with its characters. The files have to be written first, since building
 * and starting load models and textures by path. Starting gives all character types the same three
 * views, which the starting object owns. A separate builder adds lifts and cranes to a scene and
 * keeps the markers and materials they point to.
 */
#include "tests/game/world/c_scene_fixture_level_fixture.h"

#include "game/world/c_scene_level_start.h"
#include "tests/game/world/c_scene_character_files_fixture.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/game/world/doors/c_scene_door_fixture.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cfloat>
#include <cmath>

// The header's extern declaration gives this name external linkage; a constant at namespace scope
// would otherwise be private to its source file.
const char* const c_scene_fixture_level_path = "levels/fixture/scene.xml";

namespace {

const char* const CHARACTER_FOLDER = "fixture";

// A lamp swinging on its idle clip.
std::string lamp_xml()
{
    using namespace mm_model_files;
    // The clip has keys at 0 and 100 that differ only in their last value, which goes from -0.5 to
    // 0.5.
    return list_xml("materials", material_xml("props/lamp_d.bmp")) +
           list_xml("graphics", graphic_xml("lamp", 0, -0.5f, -1, 0.5f, 0)) +
           list_xml("nodes", node_xml("lamp", 0, "-1", {}, {0, 2, 0, 0})) +
           list_xml("graphs", anim_xml("idle_01", 0, {{0, {{0, {0, 0, 0, -0.5f}}, {100, {0, 0, 0, 0.5f}}}}}, {}));
}

// The figure's arm (and with it the pistol's muzzle) lowered from 1.5 to 1.1
// above the feet, so that a level shot flies at chest height, within the
// 1.8 units a target stands tall.
std::string with_arm_at_chest_height(std::string text)
{
    // The match is on the exact text, attribute order and spacing included. If the view's text has
    // no such pair, it comes back unchanged and the arm stays at 1.5.
    const std::string from = "x=\"0.2\" y=\"1.5\"";
    const std::string to = "x=\"0.2\" y=\"1.1\"";
    // The search goes on behind the text just put in, so a replacement is not looked at again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

mm_mesh_files::bytes_t flat_bmp(uint32_t rgb)
{
    return mm_mesh_files::bmp_bytes(2, 2, [rgb](int32_t, int32_t) { return rgb; });
}

// link_nodes makes a pair of links that know each other as opposite. Geometry is updated on both
// halves, each with a different end node, and the half that link_nodes did not return is handed
// back.
c_scene_path_link* link(c_scene* scene, c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_path_link* back = scene->paths.link_nodes(a, b);
    back->update_geometry(b);
    back->opposite->update_geometry(a);
    return back->opposite;
}

c_scene_character_stub* stub(c_scene* scene, float x, int32_t type, const char* name,
                             c_scene_route_object* route)
{
    c_scene_character_stub* s = scene->characters.add_stub(x, 0.0f, 0.0f);
    s->type = type;
    s->name = name;
    // A plain pointer into the scene's routes, so the route has to be added before the stub; null
    // stands for a character without one.
    s->route = route;
    return s;
}

} // namespace

void c_scene_write_fixture_files()
{
    using namespace mm_mesh_files;
    // The wall's two texture names must match the bitmaps written further down, or the room's mesh
    // would name files that do not exist.
    const material wall = {"levels/fixture/wall_d.bmp", "levels/fixture/wall_n.bmp", "", ""};
    write_content("levels/fixture/room.mmm",
                  mmm_bytes(1, {wall}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "cube"}}));
    // One cube without textures serves for every moving part of lifts and cranes, which part_at
    // loads by this path.
    write_content("machinery/part.mmm",
                  mmm_bytes(1, {{"", "", "", ""}}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {}, "part"}}));
    write_content("textures/metal/metalpole_d.bmp", flat_bmp(0x808080));
    write_content("textures/metal/metalpole_n.bmp", flat_bmp(0x8080ff));
    write_content("levels/fixture/wall_d.bmp", flat_bmp(0x806040));
    write_content("levels/fixture/wall_n.bmp", flat_bmp(0x8080ff));
    write_content("fx/smoke.bmp", flat_bmp(0xc0c0c0));
    // A model material takes its colour, alpha and normal maps by name.
    for (const char* stem : {"props/lamp", "characters/fixture/body"}) {
        write_content(std::string(stem) + "_d.bmp", flat_bmp(0xffff80));
        write_content(std::string(stem) + "_a.bmp", flat_bmp(0xffffff));
        write_content(std::string(stem) + "_n.bmp", flat_bmp(0x8080ff));
    }
    write_content("textures/particles/muzzle.bmp", flat_bmp(0xffa020));
    write_blank_textures();
    c_door_write_content("doors/leaf.mmm", c_door_leaf_file(c_door_leaf_kind::whole));
    c_door_write_content("doors/leaf.bmp", c_door_bmp_file(0x603010));
    mm_unit_context::write_content("props/lamp.xml", lamp_xml());
    using namespace c_scene_character_files;
    // All three views get the lowered arm, so the height of a shot does not depend on which view
    // is drawn.
    for (character_view v : {SIDE, QUARTER, BACK})
        mm_unit_context::write_content(view_path(CHARACTER_FOLDER, v), with_arm_at_chest_height(view_xml(v)));
}

// The order follows what refers to what: path nodes come before the door that sits on their link,
// and the route before the guard that walks it. Textures and models are fetched through the
// context by path, so the fixture files must be on disk already.
void c_scene_build_fixture_level(mm_context* context, c_scene* scene)
{
    mm_transform floor_at;
    floor_at.position = {10.0f, -0.5f, 0.0f};
    // Half sizes around a centre at y -0.5 put the top of the floor at y 0, where the nodes and
    // characters stand. In x it runs from -2 to 22, two units past the first and last node.
    scene->physics.add_box(0.0f, {12.0f, 0.5f, 2.0f}, floor_at);
    mm_transform crate_at;
    crate_at.position = {6.0f, 3.0f, 1.0f};
    // The crate has mass, so it can fall: its underside starts at y 2.5. In z it covers 0.5 to
    // 1.5, beside the line z 0 that the path runs along.
    scene->physics.add_box(1.0f, {0.5f, 0.5f, 0.5f}, crate_at);

    c_scene_path_node* nodes[11];
    for (int i = 0; i < 11; ++i) {
        nodes[i] = scene->paths.add_node(float(i) * 2.0f, 0.0f, 0.0f);
        nodes[i]->name = ("n" + std::to_string(i)).c_str();
        // The first node has no predecessor, so eleven nodes get ten links in a chain.
        if (i)
            link(scene, nodes[i - 1], nodes[i]);
    }
    scene->paths.add_cover_point(4.0f, 0.0f, 0.0f)->cover_type = 1;

    c_scene_route_object* patrol = scene->routes.add_route(14.0f, 0.0f, 0.0f);
    // The route already has its first point from add_route; only the far end at x 18 is added by
    // hand.
    patrol->points[0].wait = 1.0f;
    c_scene_route_point* far_end = patrol->points.add();
    far_end->position = {18.0f, 0.0f, 0.0f};
    far_end->wait = 1.0f;

    stub(scene, 0.0f, C_SCENE_CHARACTER_LIRENNE, "lirenne", nullptr);
    stub(scene, 16.0f, C_SCENE_CHARACTER_GUARD, "guard", patrol);
    stub(scene, 20.0f, C_SCENE_CHARACTER_BODYGUARD, "bodyguard", nullptr);

    mm_transform room_at;
    room_at.position = {10.0f, 0.0f, 3.0f};
    scene->meshes.add_mesh(context, "levels/fixture/room.mmm", room_at);

    c_scene_light_directional& sun = scene->lights.directional;
    sun.light_color = {1.0f, 0.9f, 0.8f};
    sun.ambient_intensity = 0.3f;
    sun.fog_intensity = 0.5f;
    // Comes after the colours and intensities are set, so that these are the values it saves.
    scene->lights.save_environment();
    c_scene_light_spot* spot = scene->lights.add_spot(12.0f, 1.0f, context);
    spot->camera.position = {10.0f, 6.0f, 0.0f};
    c_scene_light_omni* omni = scene->lights.add_omni(context);
    omni->position = {4.0f, 2.0f, 0.0f};
    // The omni is given its position only after it was added, so its volume is updated afterwards
    // to go with the new place.
    omni->update_volume();

    scene->audio.add_ambient("audio/ambience/jh_amb_rain_lp.wav", 10.0f, 0.0f, 0.0f, 4.0f);

    scene->positions.add_marker("spawn", 0.0f, 0.0f, 0.0f);
    scene->positions.add_marker("coin_1", 12.0f, 1.0f, 0.0f);
    scene->positions.add_linear_area("wind_1", 18.0f, 2.0f, 0.0f);
    scene->positions.add_horizontal_area("splash_1", 6.0f, 0.0f, 0.0f);

    c_scene_door_object* door = scene->doors.add_door(context, "front", "doors/leaf.mmm", 9.0f, 0.0f, 0.0f);
    door->path_node_0 = nodes[4];
    door->path_node_1 = nodes[5];
    // Both nodes must be set first, and the loop above must have linked them: n4 is at x 8 and n5
    // at x 10, with the door halfway at 9.
    door->attach_to_path_links();

    c_scene_smoke_effect* smoke = scene->smoke.add_effect(context, 12.0f, 2.0f, 0.0f);
    smoke->filename = "fx/smoke.bmp";
    smoke->width = 2.0f;
    smoke->height = 3.0f;
    smoke->texture_aspect = 1.0f;
    smoke->scroll_speed = 0.01f;
    smoke->texture = context->get_texture(mm_file_system::ROOT_CONTENT, smoke->filename);
    // Follows the width, height and aspect set above, which a call made any earlier would not have
    // seen.
    smoke->resize();

    c_scene_anim_object* lamp = scene->anims.add_anim(4.0f, 3.0f, 0.0f);
    lamp->filename = "props/lamp.xml";
    lamp->scale = 1.0f;
    lamp->speed = 100;
    // Needs the file name and scale set above, and props/lamp.xml on disk.
    lamp->load_model(context);
}

void c_scene_save_fixture_level(mm_context* context)
{
    c_scene_write_fixture_files();
    c_scene scene;
    c_scene_build_fixture_level(context, &scene);
    c_scene_save_text(context, &scene, c_scene_fixture_level_path);
    // Done while the context is still at hand, before the local scene is destroyed at the end of
    // the function; the saved file is what remains.
    scene.clear(context);
}

void c_scene_fixture_start::start(mm_context* context, c_scene* scene)
{
    using namespace c_scene_character_files;
    // The views are loaded into members because the characters are started with pointers to them:
    // this object has to live as long as the scene is in use.
    side.load(context, view_path(CHARACTER_FOLDER, SIDE).c_str(), 1.0f, {}, false);
    quarter.load(context, view_path(CHARACTER_FOLDER, QUARTER).c_str(), 1.0f, {}, false);
    back.load(context, view_path(CHARACTER_FOLDER, BACK).c_str(), 1.0f, {}, false);

    c_scene_level_start level_start;
    // Every entry gets the same three models, so any character type in a level finds its views
    // here.
    for (c_scene_level_start::views& views : level_start.character_views)
        views = {&side, &quarter, &back};
    level_start.start(context, scene);
    for (mm_list<c_scene_character_object*>::node* n = scene->characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        c->playable = c->faction == c_scene_faction::party;
        // The point is 1 above the feet, inside the figure's body and not on the floor line, where
        // it could fall on an edge.
        scene->meshes.hide_nodes_at(c->position.x, c->position.y + 1.0f);
    }
}

void c_scene_pose_characters(mm_context* context, c_scene* scene)
{
    for (mm_list<c_scene_character_object*>::node* n = scene->characters.objects.head(); n; n = n->next)
        n->payload->visual.prepare_draw(context, n->payload->walker.facing, n->payload->position);
}

// A mesh is added only to get its model loaded. The instance takes the mesh's model and transform,
// so it has to be made before the mesh is removed; afterwards the scene holds the instance and no
// extra mesh.
c_scene_mesh_model_instance* c_scene_machinery_builder::part_at(mm_context* context, c_scene* scene, float x, float y)
{
    mm_transform at;
    at.position = {x, y, 0.0f};
    c_scene_mesh_object* mesh = scene->meshes.add_mesh(context, "machinery/part.mmm", at);
    c_scene_mesh_model_instance* instance = scene->meshes.add_model_instance(mesh->model, mesh->transform);
    scene->meshes.remove_mesh(mesh);
    return instance;
}

c_scene_ui_element_multibox* c_scene_machinery_builder::marker_at(const mm_vec3& p)
{
    // The vector owns the boxes one by one, so the address returned here stays good when more
    // markers are added.
    markers.emplace_back(new c_scene_ui_element_multibox);
    markers.back()->set_position(p.x, p.y, p.z);
    return markers.back().get();
}

c_scene_lift* c_scene_machinery_builder::add_lift(mm_context* context, c_scene* scene, float x,
                                                 const std::vector<float>& floor_heights)
{
    mm_texture* colour = context->get_texture(1, "textures/metal/metalpole_d.bmp");
    mm_texture* normal = context->get_texture(1, "textures/metal/metalpole_n.bmp");
    c_scene_lift* lift = scene->machinery.add_lift();
    lift->cabin = part_at(context, scene, x, 0.0f);
    // The counterweight hangs 2 to the right of the cabin and the top pulley sits midway above
    // both, at x + 1 and height 12.
    lift->counterweight = part_at(context, scene, x + 2.0f, 10.0f);
    lift->top_pulley = part_at(context, scene, x + 1.0f, 12.0f);
    lift->cabin_pulley = part_at(context, scene, x, 2.5f);
    lift->counterweight_pulley = part_at(context, scene, x + 2.0f, 11.0f);
    lift->cabin_node_a = scene->paths.add_node(x - 0.5f, 0.0f, 0.0f);
    lift->reference_node = scene->paths.add_node(x, 0.0f, 0.0f);
    lift->cabin_node_b = scene->paths.add_node(x + 0.5f, 0.0f, 0.0f);
    scene->paths.link_nodes(lift->cabin_node_a, lift->reference_node);
    scene->paths.link_nodes(lift->reference_node, lift->cabin_node_b);
    lift->cabin_element = marker_at({x, 0.5f, 0.0f});
    // Called once the cabin, counterweight and pulleys are all in place. The call material belongs
    // to the builder, as do the floor materials below.
    lift->init_cables(context, colour, normal, &call_material);
    lift->ambient = scene->audio.add_ambient("audio/elevator/jh_elevator_lp.wav", x, 0.0f, 0.0f, 5.0f);
    lift->ambient->muted = true;
    for (size_t i = 0; i < floor_heights.size(); ++i) {
        c_scene_lift_floor* floor = lift->floors.add();
        // Even floors lie 1.5 to the left and odd ones 1.5 to the right: with x 10, floors 0, 1
        // and 2 get nodes at 8.5, 11.5 and 8.5.
        floor->node = scene->paths.add_node(x + (i % 2 ? 1.5f : -1.5f), floor_heights[i], 0.0f);
        // There are eight materials, so a ninth floor shares the one of floor 0.
        floor->button_material = &floor_materials[i % 8];
        // True for a floor left of the cabin's centre, the side on which cabin_node_a lies; with x
        // 10 that is the node at 8.5.
        floor->uses_node_a = lift->reference_node->position.x > floor->node->position.x;
        floor->element = marker_at(floor->node->position + mm_vec3{0.0f, 0.5f, 0.0f});
    }
    // Index 0 is the first height given, so this has to follow the loop that adds the floors.
    lift->set_floor(context, &scene->paths, 0);
    return lift;
}

c_scene_crane* c_scene_machinery_builder::add_crane(mm_context* context, c_scene* scene, const mm_vec3& p,
                                                   bool with_load)
{
    c_scene_crane* crane = scene->machinery.add_crane();
    crane->init_rope(context, context->get_texture(1, "textures/metal/metalpole_d.bmp"),
                     context->get_texture(1, "textures/metal/metalpole_n.bmp"));
    crane->crane_model = part_at(context, scene, p.x, p.y);
    crane->hook_model = part_at(context, scene, p.x, p.y - 1.5f);
    crane->world = scene->physics.world;
    mm_transform at;
    at.position = p;
    crane->crane_body = scene->physics.add_box(1.0f, {0.5f, 0.25f, 0.25f}, at);
    at.position = p - mm_vec3{0.0f, 0.75f, 0.0f};
    crane->rope_body = scene->physics.add_box(1.0f, {0.05f, 0.25f, 0.05f}, at);
    at.position = p - mm_vec3{0.0f, 1.5f, 0.0f};
    crane->hook_body = scene->physics.add_box(4.0f, {0.1f, 0.1f, 0.1f}, at);

    btRigidBody& carriage = *crane->crane_body->body;
    btRigidBody& rope = *crane->rope_body->body;
    btRigidBody& hook = *crane->hook_body->body;
    btTransform slide_frame;
    slide_frame.setIdentity();
    // The constraint slides along the x axis of its frame, and a quarter turn about x leaves that
    // axis where it was. With only one body given, the carriage is held against the world itself.
    slide_frame.setRotation(btQuaternion(btVector3(1, 0, 0), btScalar(M_PI / 2)));
    crane->slider = new btSliderConstraint(carriage, slide_frame, true);
    // Hinges about z let rope, hook and load swing in the x-y plane, the plane the path lies in.
    const btVector3 z_axis(0, 0, 1);
    crane->upper_hinge =
        new btHingeConstraint(carriage, rope, btVector3(0, -0.25f, 0), btVector3(0, 0.25f, 0), z_axis, z_axis);
    crane->lower_hinge =
        new btHingeConstraint(rope, hook, btVector3(0, -0.25f, 0), btVector3(0, 0.1f, 0), z_axis, z_axis);
    for (btHingeConstraint* hinge : {crane->upper_hinge, crane->lower_hinge})
        hinge->setLimit(-1.5f, 1.5f, 0.9f, 0.3f, 1.0f);
    // Bullet writes the forces of the upper hinge into this object as it solves. The hinge keeps
    // only the pointer, so the object must live as long as the hinge does.
    crane->feedback = new btJointFeedback;
    crane->upper_hinge->setJointFeedback(crane->feedback);
    // The second argument turns off collisions between the bodies a constraint joins, so
    // neighbouring parts do not push each other apart.
    scene->physics.world->addConstraint(crane->slider, true);
    scene->physics.world->addConstraint(crane->upper_hinge, true);
    scene->physics.world->addConstraint(crane->lower_hinge, true);
    if (with_load) {
        // The crate's top, at 2.1 - 0.5 = 1.6 below the carriage, meets the underside of the hook
        // at 1.5 + 0.1, so the load hinge starts without a gap.
        at.position = p - mm_vec3{0.0f, 2.1f, 0.0f};
        c_scene_physics_box* load = scene->physics.add_box(2.0f, {0.5f, 0.5f, 0.5f}, at);
        crane->load_hinge =
            new btHingeConstraint(hook, *load->body, btVector3(0, -0.1f, 0), btVector3(0, 0.5f, 0), z_axis, z_axis);
        scene->physics.world->addConstraint(crane->load_hinge, true);
    }
    // Runs after the bodies are placed and joined, so the drawn rope starts from their positions.
    crane->update_rope();
    crane->ambient = scene->audio.add_ambient("audio/misc/jh_02_winch_lp.wav", p.x, p.y, p.z, 15.0f);
    crane->ambient->muted = true;
    return crane;
}
