// mm_block_pool: records of one size kept in blocks that never move.
//
// A block holds a fixed number of slots, the first on a 128-byte boundary,
// and slots are handed out in address order: records made one after another
// (a level's records in file order) lie side by side, and a load makes one
// allocation per block instead of one per record. A released slot goes on a
// free list and is handed out next. Records never move, so an address stays
// valid until its own slot is released. Blocks are freed all together, when
// the last slot in use is released or the pool is destroyed, so the next load
// fills fresh blocks in order again.
//
// The pool constructs and destroys nothing: callers place objects into slots
// and destroy them before releasing (mm_pooled does both for a class). The
// pool must outlive its slots. One thread at a time.
#pragma once

#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

// Slots out of use are poisoned for AddressSanitizer, so that a record used
// after its release is reported as on the heap.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MM_BLOCK_POOL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define MM_BLOCK_POOL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define MM_BLOCK_POOL_POISON(at, bytes) ((void)(at), (void)(bytes))
#define MM_BLOCK_POOL_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

class mm_block_pool {
public:
    // slot_bytes is rounded up to a multiple of 16.
    mm_block_pool(size_t slot_bytes, uint32_t block_slots)
        : m_slot_bytes((slot_bytes + 15) & ~size_t(15)), m_block_slots(block_slots)
    {
        assert(slot_bytes && block_slots && "mm_block_pool: give slots and blocks a size");
    }
    ~mm_block_pool()
    {
        assert(!m_live && "mm_block_pool: destroyed with slots in use; free the records first");
        free_blocks();
    }
    mm_block_pool(const mm_block_pool&) = delete;
    mm_block_pool& operator=(const mm_block_pool&) = delete;

    size_t slot_bytes() const { return m_slot_bytes; }
    uint32_t live_count() const { return m_live; }
    uint32_t block_count() const { return m_blocks; }

    // Never null: the engine heap ends the program when it runs out.
    void* allocate()
    {
        ++m_live;
        void* slot;
        if (m_free) {
            free_slot* reused = m_free;
            MM_BLOCK_POOL_UNPOISON(reused, m_slot_bytes);
            m_free = reused->next;
            slot = reused;
        } else {
            if (!m_newest || m_used == m_block_slots)
                add_block();
            slot = m_first_slot + m_slot_bytes * m_used++;
            MM_BLOCK_POOL_UNPOISON(slot, m_slot_bytes);
        }
        return slot;
    }

    void release(void* slot)
    {
        assert(m_live && "mm_block_pool: a slot released twice or into the wrong pool");
        free_slot* freed = static_cast<free_slot*>(slot);
        freed->next = m_free;
        MM_BLOCK_POOL_POISON(freed, m_slot_bytes);
        m_free = freed;
        if (--m_live == 0)
            free_blocks();
    }

private:
    static const size_t SLOT_ALIGNMENT = 128;
    struct block {
        block* older;
    };
    struct free_slot {
        free_slot* next;
    };

    void add_block()
    {
        block* b = static_cast<block*>(mm_aligned_alloc(sizeof(block) + SLOT_ALIGNMENT + m_slot_bytes * m_block_slots));
        b->older = m_newest;
        m_newest = b;
        ++m_blocks;
        uintptr_t first = reinterpret_cast<uintptr_t>(b + 1);
        first = (first + SLOT_ALIGNMENT - 1) & ~uintptr_t(SLOT_ALIGNMENT - 1);
        m_first_slot = reinterpret_cast<unsigned char*>(first);
        m_used = 0;
        MM_BLOCK_POOL_POISON(m_first_slot, m_slot_bytes * m_block_slots);
    }

    void free_blocks()
    {
        while (m_newest) {
            block* older = m_newest->older;
            MM_BLOCK_POOL_UNPOISON(m_newest, sizeof(block) + SLOT_ALIGNMENT + m_slot_bytes * m_block_slots);
            mm_aligned_free(m_newest);
            m_newest = older;
        }
        m_blocks = 0;
        m_free = nullptr;
        m_first_slot = nullptr;
        m_used = 0;
    }

    size_t m_slot_bytes;
    uint32_t m_block_slots;
    block* m_newest = nullptr;
    unsigned char* m_first_slot = nullptr;
    uint32_t m_used = 0;
    uint32_t m_blocks = 0;
    uint32_t m_live = 0;
    free_slot* m_free = nullptr;
};
