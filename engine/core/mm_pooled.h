// mm_pooled<T>: the base of a class whose objects may live in block pools.
//
// new (pool) T takes a slot of the given pool, whose slots must be
// mm_pooled<T>::slot_bytes() long; plain new T takes a block of its own on
// the heap. delete gives the object back to where it came from, named by a
// tag word stored after the object, so owners keep plain pointers and delete
// them as before while a load's records sit side by side in a few large
// blocks. Objects on the stack or held by value are untouched, and placement
// at an address works as usual. Classes derived from T must not be made with
// new. One thread at a time.
#pragma once

#include "engine/core/mm_block_pool.h"

#include <cassert>
#include <cstddef>
#include <cstring>

template <typename T>
class mm_pooled {
public:
    static void* operator new(size_t size) { return place(nullptr, size); }
    static void* operator new(size_t size, mm_block_pool& pool) { return place(&pool, size); }
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void* object, size_t size)
    {
        if (object)
            give_back(object);
    }
    // Only when the constructor of a new (pool) T throws.
    static void operator delete(void* object, mm_block_pool&) { give_back(object); }
    static void operator delete(void*, void*) {}

    static constexpr size_t slot_bytes() { return tag_offset() + sizeof(mm_block_pool*); }

private:
    static constexpr size_t tag_offset()
    {
        return (sizeof(T) + alignof(mm_block_pool*) - 1) & ~(alignof(mm_block_pool*) - 1);
    }

    static void* place(mm_block_pool* pool, size_t size)
    {
        assert(size == sizeof(T) && (!pool || pool->slot_bytes() >= slot_bytes()) &&
               "mm_pooled: a derived class or a pool of another size; give it its own pool");
        unsigned char* object = static_cast<unsigned char*>(pool ? pool->allocate() : mm_aligned_alloc(slot_bytes()));
        memcpy(object + tag_offset(), &pool, sizeof pool);
        return object;
    }

    static void give_back(void* object)
    {
        mm_block_pool* owner;
        memcpy(&owner, static_cast<unsigned char*>(object) + tag_offset(), sizeof owner);
        if (owner)
            owner->release(object);
        else
            mm_aligned_free(object);
    }
};
