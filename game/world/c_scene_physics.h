// c_scene_physics: the scene's rigid-body world and the boxes in it.
//
// The world is one discrete dynamics world of the physics library (default
// collision configuration, collision dispatcher, dynamic-AABB-tree
// broadphase, sequential-impulse solver) with gravity (0, -10, 0): y is up.
// It answers the ray tests of sight, shots and torch light and is stepped
// once per world update. Other parts use the world directly (stepping,
// refitting door bodies, driving cranes, editor drawing).
//
// Ownership: the physics object owns the five library objects, the debug
// drawer and every box in boxes (file order); each box owns its body. init
// builds the world, destroy frees everything and is safe to call twice. All
// library memory goes through the engine's 16-byte aligned allocator, hooked
// in once before the first library object is made. Main thread only.
#pragma once

#include "game/world/c_scene_physics_box.h"
#include "game/world/c_scene_physics_debug_renderer.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_segment.h"
#include "engine/math/mm_transform.h"

#include <cstdint>

class c_scene_physics_broadphase;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btTransform;

class c_scene_physics {
public:
    c_scene_physics();
    ~c_scene_physics();
    c_scene_physics(const c_scene_physics&) = delete;
    c_scene_physics& operator=(const c_scene_physics&) = delete;

    void init();
    void destroy();

    // A box at the transform's position with identity rotation (the
    // transform's rotation is not taken), appended, with its body built.
    c_scene_physics_box* add_box(float mass, const mm_vec3& half_size, const mm_transform& transform);
    // A static 2 x 2 x 2 box centred at (1, 1, 1).
    c_scene_physics_box* add_default_box();
    // Nothing when the box is not in boxes.
    void remove_box(c_scene_physics_box* box);
    // Every body leaves the world (list order), then every box is deleted.
    void clear_boxes();
    // Level-file binding of the list "boxes"; reading appends the boxes and
    // then builds their bodies in list order, in one broadphase batch.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Closest hit along the segment, back faces filtered. Writes hit_point
    // and returns the box hit, or null for a body that is not a box; without
    // a hit (or for a segment of no length) null with hit_point untouched.
    c_scene_physics_box* ray_test(const mm_segment& segment, mm_vec3* hit_point);
    // True when the segment meets any body, box or not (sight, torch light
    // and shots are stopped by all), with the nearest hit in hit_point;
    // false, hit_point untouched, for a clear segment or one of no length.
    bool is_ray_blocked(const mm_segment& segment, mm_vec3* hit_point);
    // The underside of the first body straight above from, within reach:
    // the floor or ceiling over a figure, under which its markers must stay
    // to show where it is seen. edge is that underside's near edge towards
    // -z (whence the game's camera looks), up to reach before from; at
    // from's depth when no face is found. False, edge untouched, with no
    // body in reach above.
    bool find_ceiling(const mm_vec3& from, float reach, mm_vec3* edge);

    c_scene_physics_broadphase* broadphase;
    btCollisionDispatcher* dispatcher;
    btSequentialImpulseConstraintSolver* solver;
    btDefaultCollisionConfiguration* collision_configuration;
    btDiscreteDynamicsWorld* world;
    c_scene_physics_debug_renderer debug_renderer;

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_box_pool{c_scene_physics_box::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_list<c_scene_physics_box> boxes;
    // Ray tests run so far; a figure for the benchmarks.
    uint32_t ray_tests = 0;

private:
    // The nearest body the segment meets, or null; back faces filtered.
    const btCollisionObject* cast_ray(const mm_segment& segment, mm_vec3* hit_point);
};

// Engine rotation row i is column i of the library basis; the position is
// the library origin.
mm_transform c_scene_physics_transform_from_bullet(const btTransform& transform);
btTransform c_scene_physics_transform_to_bullet(const mm_transform& transform);

// Installs the engine allocator as the library's allocator. Once per
// process; every call after the first does nothing.
void c_scene_physics_install_allocator();
