/*
 * Keeps a Bullet dynamics world together with the boxes placed in it, and answers ray queries
 * against that world. init has to come before boxes are added or read and before rays are cast,
 * since those calls use the world unchecked; destroy takes everything down again and leaves the
 * pointers null. The ray queries all go through cast_ray, and find_ceiling combines two of them.
 */
#include "game/world/c_scene_physics.h"

#include "game/world/c_scene_level_file.h"
#include "game/world/c_scene_physics_broadphase.h"
#include "platform/system/mm_memory.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

namespace {

// The engine allocator answers a request of 0 bytes with null; the library
// expects a block for every request, so it always asks for at least one.
void* allocate(size_t size)
{
    return mm_aligned_alloc(size ? size : 1);
}

// Every request the library makes asks for 16 bytes or less; the engine's
// blocks are always 16-byte aligned.
void* allocate_aligned(size_t size, int)
{
    return allocate(size);
}

void release(void* block)
{
    mm_aligned_free(block);
}

const int DEBUG_MODE_WIREFRAME_AND_CONSTRAINTS = btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawConstraints;

} // namespace

// The library's hooks are global, so one call serves every instance. It has to come before the
// library's first allocation: a block from its default allocator must not end up in release.
void c_scene_physics_install_allocator()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    btAlignedAllocSetCustom(allocate, release);
    btAlignedAllocSetCustomAligned(allocate_aligned, release);
}

mm_transform c_scene_physics_transform_from_bullet(const btTransform& transform)
{
    mm_transform result;
    const btMatrix3x3& basis = transform.getBasis();
    // The basis is transposed: rows[i] takes column i, the image of axis i. A quarter turn about z
    // has basis rows (0,-1,0), (1,0,0), (0,0,1), so rows[0] becomes (0,1,0).
    for (int i = 0; i < 3; ++i)
        result.rotation.rows[i] = {basis[0][i], basis[1][i], basis[2][i]};
    const btVector3& origin = transform.getOrigin();
    result.position = {origin.x(), origin.y(), origin.z()};
    return result;
}

btTransform c_scene_physics_transform_to_bullet(const mm_transform& transform)
{
    const mm_vec3* rows = transform.rotation.rows;
    btMatrix3x3 basis(rows[0].x, rows[1].x, rows[2].x,
                      rows[0].y, rows[1].y, rows[2].y,
                      rows[0].z, rows[1].z, rows[2].z);
    const mm_vec3& p = transform.position;
    return btTransform(basis, btVector3(p.x, p.y, p.z));
}

c_scene_physics::c_scene_physics()
    : broadphase(nullptr), dispatcher(nullptr), solver(nullptr), collision_configuration(nullptr), world(nullptr)
{
}

c_scene_physics::~c_scene_physics()
{
    destroy();
}

void c_scene_physics::init()
{
    c_scene_physics_install_allocator();

    btDefaultCollisionConstructionInfo info;
    // Null pools make the configuration create its own, with the sizes below.
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = true;
    collision_configuration = new btDefaultCollisionConfiguration(info);
    dispatcher = new btCollisionDispatcher(collision_configuration);
    broadphase = new c_scene_physics_broadphase();
    solver = new btSequentialImpulseConstraintSolver();
    world = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collision_configuration);

    world->setDebugDrawer(&debug_renderer);
    world->setGravity(btVector3(0.0f, -10.0f, 0.0f));
    debug_renderer.setDebugMode(DEBUG_MODE_WIREFRAME_AND_CONSTRAINTS);
}

void c_scene_physics::destroy()
{
    if (world)
        clear_boxes();
    boxes.delete_all();
    debug_renderer = c_scene_physics_debug_renderer();
    // The world goes before the parts it was built from, because its destructor still uses the
    // broadphase and dispatcher for any body left in it. Deleting null is harmless, so destroy may
    // run twice or without init.
    delete world;
    world = nullptr;
    delete collision_configuration;
    collision_configuration = nullptr;
    delete solver;
    solver = nullptr;
    delete dispatcher;
    dispatcher = nullptr;
    delete broadphase;
    broadphase = nullptr;
}

c_scene_physics_box* c_scene_physics::add_box(float mass, const mm_vec3& half_size, const mm_transform& transform)
{
    const mm_vec3& p = transform.position;
    c_scene_physics_box* box = new c_scene_physics_box(mass, p.x, p.y, p.z, half_size.x, half_size.y, half_size.z);
    boxes.add(box);
    box->create_body(world);
    return box;
}

c_scene_physics_box* c_scene_physics::add_default_box()
{
    mm_transform at;
    at.position = {1.0f, 1.0f, 1.0f};
    return add_box(0.0f, {1.0f, 1.0f, 1.0f}, at);
}

void c_scene_physics::remove_box(c_scene_physics_box* box)
{
    for (mm_list<c_scene_physics_box*>::node* n = boxes.head(); n; n = n->next) {
        if (n->payload != box)
            continue;
        if (box->body)
            world->removeRigidBody(box->body);
        boxes.delete_at(n);
        return;
    }
}

void c_scene_physics::clear_boxes()
{
    // The world holds bare pointers to the bodies, so they are taken out before the boxes go.
    for (mm_list<c_scene_physics_box*>::node* n = boxes.head(); n; n = n->next)
        if (n->payload->body)
            world->removeRigidBody(n->payload->body);
    boxes.delete_all();
}

void c_scene_physics::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Reading adds to the boxes already there, so the old tail is noted first and only later
    // entries get a body. With three boxes listed and two read, the loop starts at the fourth;
    // with an empty list, at the head.
    mm_list<c_scene_physics_box*>::node* last = boxes.tail();
    bind_object_list(archive, element, "boxes", "box", boxes,
                     read_by_constructor_into<c_scene_physics_box>(m_box_pool));
    if (archive.is_writing())
        return;
    broadphase->begin_batch();
    for (mm_list<c_scene_physics_box*>::node* n = last ? last->next : boxes.head(); n; n = n->next)
        n->payload->create_body(world);
    broadphase->end_batch();
}

const btCollisionObject* c_scene_physics::cast_ray(const mm_segment& segment, mm_vec3* hit_point)
{
    mm_vec3 along = segment.end - segment.start;
    // Written as a negation so that a NaN length is turned away along with a zero one.
    if (!(mm_vec3_dot(along, along) > 0.0f))
        return nullptr;
    ++ray_tests;
    btVector3 from(segment.start.x, segment.start.y, segment.start.z);
    btVector3 to(segment.end.x, segment.end.y, segment.end.z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world->rayTest(from, to, result);
    if (!result.hasHit())
        return nullptr;
    *hit_point = {result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z()};
    return result.m_collisionObject;
}

// Only the nearest body counts: when it is not a box the result is null, though hit_point has been
// written, and no box behind it is looked for.
c_scene_physics_box* c_scene_physics::ray_test(const mm_segment& segment, mm_vec3* hit_point)
{
    const btCollisionObject* hit = cast_ray(segment, hit_point);
    if (!hit)
        return nullptr;
    // Bodies made directly through the library carry no object of ours.
    c_scene_physics_object* object = static_cast<c_scene_physics_object*>(hit->getUserPointer());
    return object ? object->as_box() : nullptr;
}

bool c_scene_physics::is_ray_blocked(const mm_segment& segment, mm_vec3* hit_point)
{
    return cast_ray(segment, hit_point) != nullptr;
}

bool c_scene_physics::find_ceiling(const mm_vec3& from, float reach, mm_vec3* edge)
{
    mm_segment up;
    up.start = from;
    up.end = {from.x, from.y + reach, from.z};
    mm_vec3 hit;
    if (!is_ray_blocked(up, &hit))
        return false;
    // Just inside the body, from the near side back to from: its near face.
    const float inside = hit.y + 0.01f;
    // From (0,1,0) with reach 3 and an underside at y 3, this ray runs at y 3.01 from z -3 to 0; a
    // face met at z -1 gives the edge (0,3,-1). If it meets nothing, the point overhead is used.
    mm_segment back;
    back.start = {from.x, inside, from.z - reach};
    back.end = {from.x, inside, from.z};
    mm_vec3 face = hit;
    *edge = is_ray_blocked(back, &face) ? mm_vec3{hit.x, hit.y, face.z} : hit;
    return true;
}
