// c_scene_physics_broadphase: the physics world's dynamic-AABB-tree
// broadphase, able to take a level's boxes in one batch.
//
// Added one by one, boxes laid out in file order (a row of walls, a stair)
// grow the tree into a chain as deep as the row is long, and every addition
// walks it twice: once to insert the leaf, once to find the new pairs. Between
// begin_batch and end_batch the proxies are made in the same order with the
// same ids, but their leaves wait outside the tree; end_batch puts them in
// in an order that keeps the tree shallow, then finds each proxy's pairs in
// creation order against the proxies made before it: the same pairs the
// one-by-one additions would have made, proxy after proxy.
//
// Ownership: as the library's broadphase; the batch holds no proxy of its
// own. No proxy may be destroyed or moved while a batch is open. Main
// thread only.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

class c_scene_physics_broadphase : public btDbvtBroadphase {
public:
    c_scene_physics_broadphase() = default;
    ~c_scene_physics_broadphase();

    void begin_batch();
    void end_batch();

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
                                   void* user, int group, int mask, btDispatcher* dispatcher) override;

private:
    bool m_batching = false;
    // Whether the library's own pair search was deferred before the batch.
    bool m_deferred_before = false;
    btAlignedObjectArray<btDbvtProxy*> m_waiting;
};
