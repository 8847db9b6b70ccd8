#include "game/world/c_scene_physics_broadphase.h"

#include <cassert>
#include <cstdint>

namespace {

// The pairs one proxy would have met when it was added: every overlapping
// proxy made before it.
struct earlier_pairs : btDbvt::ICollide {
    btDbvtBroadphase* broadphase;
    btDbvtProxy* proxy;

    void Process(const btDbvtNode* leaf) override
    {
        btDbvtProxy* other = static_cast<btDbvtProxy*>(leaf->data);
        if (other->m_uniqueId >= proxy->m_uniqueId)
            return;
        broadphase->m_paircache->addOverlappingPair(other, proxy);
        ++broadphase->m_newpairs;
    }
};

// i with its low `bits` bits in reverse order: a walk over a row that visits
// its halves, then its quarters, and so on.
uint32_t reverse_bits(uint32_t i, uint32_t bits)
{
    uint32_t r = 0;
    for (uint32_t b = 0; b < bits; ++b)
        r |= ((i >> b) & 1u) << (bits - 1 - b);
    return r;
}

} // namespace

c_scene_physics_broadphase::~c_scene_physics_broadphase()
{
    assert(!m_batching && "c_scene_physics_broadphase: end the batch before the world goes");
}

void c_scene_physics_broadphase::begin_batch()
{
    assert(!m_batching && "c_scene_physics_broadphase::begin_batch: a batch is already open");
    m_batching = true;
    m_deferred_before = m_deferedcollide;
    m_deferedcollide = true;
}

btBroadphaseProxy* c_scene_physics_broadphase::createProxy(const btVector3& aabb_min, const btVector3& aabb_max,
                                                           int shape_type, void* user, int group, int mask,
                                                           btDispatcher* dispatcher)
{
    btBroadphaseProxy* made =
        btDbvtBroadphase::createProxy(aabb_min, aabb_max, shape_type, user, group, mask, dispatcher);
    if (!m_batching)
        return made;
    // The leaf leaves the tree again at once: the tree holds only what was
    // there before the batch, so the next proxy's insertion stays short.
    btDbvtProxy* proxy = static_cast<btDbvtProxy*>(made);
    m_sets[DYNAMIC_SET].remove(proxy->leaf);
    proxy->leaf = nullptr;
    m_waiting.push_back(proxy);
    return made;
}

void c_scene_physics_broadphase::end_batch()
{
    assert(m_batching && "c_scene_physics_broadphase::end_batch: no batch is open");
    m_batching = false;
    m_deferedcollide = m_deferred_before;
    const uint32_t count = uint32_t(m_waiting.size());
    if (count == 0)
        return;

    // In bit-reversed order a row goes in by halves, then quarters, and grows
    // a balanced tree. The library's top-down rebuild is not used: it breaks
    // the tree on boxes of infinite or undefined size, which a level may hold.
    uint32_t bits = 0;
    while ((1u << bits) < count)
        ++bits;
    for (uint32_t i = 0; i < (1u << bits); ++i) {
        uint32_t at = reverse_bits(i, bits);
        if (at >= count)
            continue;
        btDbvtProxy* proxy = m_waiting[int(at)];
        proxy->leaf = m_sets[DYNAMIC_SET].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
    }

    if (!m_deferedcollide) {
        earlier_pairs collider;
        collider.broadphase = this;
        for (uint32_t i = 0; i < count; ++i) {
            collider.proxy = m_waiting[int(i)];
            const btDbvtVolume& volume = collider.proxy->leaf->volume;
            m_sets[DYNAMIC_SET].collideTV(m_sets[DYNAMIC_SET].m_root, volume, collider);
            m_sets[FIXED_SET].collideTV(m_sets[FIXED_SET].m_root, volume, collider);
        }
    }
    m_waiting.clear();
}
