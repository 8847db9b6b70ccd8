// The machinery tests' harness: a scene with its sound bank on the recording
// sound engine, and lifts and cranes built the way the chapter scripts build
// them: level meshes turned into model instances, path nodes, physics boxes,
// a slider and two hinges reporting into a joint feedback, muted loops.
//
// The lift: cabin at the origin with its nodes a (-0.5, 0), reference (0, 0)
// and b (0.5, 0) joined in a row; counterweight at (2, 10), pulleys at
// (1, 12) (top), (0, 2.5) (cabin) and (2, 11) (counterweight); floors at the
// heights given, alternately left (-1.5, joined to node a) and right (1.5,
// node b) of the cabin, each with its marker. The crane: carriage at
// (0, 10), rope and hook hanging below it.
#pragma once

#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/gpu/mm_material.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class c_scene_machinery_test : public c_world_test {
protected:
    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        scene.audio.load_sounds(context());
        mm_mesh_files::write_content("props/part.mmm", mm_mesh_files::mmm_bytes(1, {{"", "", "", ""}},
                                                                               {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {}, "part"}}));
    }

    void TearDown() override { scene.clear(context()); }

    mm_texture* metal_colour() { return context()->get_texture(1, "textures/metal/metalpole_d.bmp"); }
    mm_texture* metal_normal() { return context()->get_texture(1, "textures/metal/metalpole_n.bmp"); }

    // A scene mesh at (x, y, z) made a model instance, as the builders do.
    c_scene_mesh_model_instance* part_at(float x, float y, float z = 0.0f) { return part_in(scene, x, y, z); }
    c_scene_mesh_model_instance* part_in(c_scene& in, float x, float y, float z)
    {
        mm_transform at;
        at.position = {x, y, z};
        c_scene_mesh_object* mesh = in.meshes.add_mesh(context(), "props/part.mmm", at);
        c_scene_mesh_model_instance* instance = in.meshes.add_model_instance(mesh->model, mesh->transform);
        in.meshes.remove_mesh(mesh);
        return instance;
    }

    c_scene_ui_element_multibox* marker_at(const mm_vec3& p)
    {
        markers.emplace_back(new c_scene_ui_element_multibox);
        markers.back()->set_position(p.x, p.y, p.z);
        return markers.back().get();
    }

    c_scene_lift* build_lift(const std::vector<float>& floor_heights, bool with_light = false)
    {
        c_scene_lift* lift = scene.machinery.add_lift();
        lift->cabin = part_at(0, 0);
        lift->counterweight = part_at(2, 10);
        lift->top_pulley = part_at(1, 12);
        lift->cabin_pulley = part_at(0, 2.5f);
        lift->counterweight_pulley = part_at(2, 11);
        lift->cabin_node_a = scene.paths.add_node(-0.5f, 0, 0);
        lift->reference_node = scene.paths.add_node(0, 0, 0);
        lift->cabin_node_b = scene.paths.add_node(0.5f, 0, 0);
        scene.paths.link_nodes(lift->cabin_node_a, lift->reference_node);
        scene.paths.link_nodes(lift->reference_node, lift->cabin_node_b);
        lift->cabin_element = marker_at({0, 0.5f, 0});
        lift->init_cables(context(), metal_colour(), metal_normal(), &call_material);
        lift->ambient = scene.audio.add_ambient("audio/elevator/jh_elevator_lp.wav", 0, 0, 0, 5);
        lift->ambient->muted = true;
        if (with_light) {
            scene.lights.add_spot(10, 1, context())->camera.position = {0, 0.5f, 0};
            lift->light = scene.lights.find_nearest_spot(0, 0.5f, 0);
        }
        for (size_t i = 0; i < floor_heights.size(); ++i) {
            c_scene_lift_floor* floor = lift->floors.add();
            floor->node = scene.paths.add_node(i % 2 ? 1.5f : -1.5f, floor_heights[i], 0);
            floor->button_material = &floor_materials[i % 8];
            floor->uses_node_a = lift->reference_node->position.x > floor->node->position.x;
            floor->element = marker_at(floor->node->position + mm_vec3{0, 0.5f, 0});
        }
        return lift;
    }

    c_scene_crane* build_crane(bool with_light = false) { return build_crane_in(scene, with_light); }
    c_scene_crane* build_crane_in(c_scene& in, bool with_light)
    {
        const mm_vec3 p = {0, 10, 0};
        c_scene_crane* crane = in.machinery.add_crane();
        crane->init_rope(context(), metal_colour(), metal_normal());
        crane->crane_model = part_in(in, p.x, p.y, p.z);
        crane->hook_model = part_in(in, p.x, p.y - 1.5f, p.z);
        crane->world = in.physics.world;
        mm_transform at;
        at.position = p;
        crane->crane_body = in.physics.add_box(1, {0.5f, 0.25f, 0.25f}, at);
        at.position = p - mm_vec3{0, 0.75f, 0};
        crane->rope_body = in.physics.add_box(1, {0.05f, 0.25f, 0.05f}, at);
        at.position = p - mm_vec3{0, 1.5f, 0};
        crane->hook_body = in.physics.add_box(4, {0.1f, 0.1f, 0.1f}, at);

        btRigidBody& carriage = *crane->crane_body->body;
        btRigidBody& rope = *crane->rope_body->body;
        btRigidBody& hook = *crane->hook_body->body;
        btTransform slide_frame;
        slide_frame.setIdentity();
        slide_frame.setRotation(btQuaternion(btVector3(1, 0, 0), btScalar(M_PI / 2)));
        crane->slider = new btSliderConstraint(carriage, slide_frame, true);
        const btVector3 z_axis(0, 0, 1);
        crane->upper_hinge = new btHingeConstraint(carriage, rope, btVector3(0, -0.25f, 0), btVector3(0, 0.25f, 0),
                                                   z_axis, z_axis);
        crane->lower_hinge = new btHingeConstraint(rope, hook, btVector3(0, -0.25f, 0), btVector3(0, 0.1f, 0),
                                                   z_axis, z_axis);
        for (btHingeConstraint* hinge : {crane->upper_hinge, crane->lower_hinge})
            hinge->setLimit(-1.5f, 1.5f, 0.9f, 0.3f, 1.0f);
        crane->feedback = new btJointFeedback;
        crane->upper_hinge->setJointFeedback(crane->feedback);
        in.physics.world->addConstraint(crane->slider, true);
        in.physics.world->addConstraint(crane->upper_hinge, true);
        in.physics.world->addConstraint(crane->lower_hinge, true);
        crane->update_rope();
        if (with_light) {
            in.lights.add_spot(10, 1, context())->camera.position = p + mm_vec3{0, 1, 0};
            crane->light = in.lights.find_nearest_spot(p.x, p.y, p.z);
            crane->light_offset = crane->light->camera.position - crane->crane_model->transform.position;
        }
        crane->ambient = in.audio.add_ambient("audio/misc/jh_02_winch_lp.wav", p.x, p.y, p.z, 15);
        crane->ambient->muted = true;
        return crane;
    }

    // One world step as far as machinery goes: physics, then the machinery.
    void step()
    {
        scene.physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
        scene.machinery.update(context(), &scene.audio, &scene.noise);
    }

    // How many times the sound file was started since the last take.
    int plays_of(const std::vector<std::string>& calls, const std::string& file) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call.rfind("play data/rom/" + file + " ", 0) == 0 ? 1 : 0;
        return n;
    }

    mm_material call_material;
    mm_material floor_materials[8];
    std::vector<std::unique_ptr<c_scene_ui_element_multibox>> markers;
    c_scene scene;
};
