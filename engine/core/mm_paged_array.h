// Arrays kept in pages of 16 elements, so that elements never move.
//
// Element i lives in page i / 16 at slot i % 16. Each page is one 16-byte
// aligned block; the page table is an mm_array of page pointers that grows
// and shrinks in steps of 16 entries. Growing adds whole pages and shrinking
// frees them, so the address of an element stays valid for as long as its
// page is kept.
//
// mm_paged_array_base only holds raw slots (page contents are not cleared):
// mm_map builds its entry pool on it and constructs entries itself.
// mm_paged_array<T> adds a count and holds plain values: pointers, 8- and
// 16-bit values, small plain records. Its delete_ operations are for pointer
// elements and delete what the pointers point to; mm_owning_paged_array<T>
// holds T pointers and deletes them all when it is destroyed.
//
// Indexes are not checked in release builds. One thread at a time.
#pragma once

#include "engine/core/mm_array.h"
#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

static const uint32_t MM_PAGE_SLOTS = 16;

template <typename T>
class mm_paged_array_base {
public:
    mm_paged_array_base() = default;
    ~mm_paged_array_base() { set_capacity(0); }
    mm_paged_array_base(const mm_paged_array_base&) = delete;
    mm_paged_array_base& operator=(const mm_paged_array_base&) = delete;

    uint32_t slot_capacity() const { return m_slot_capacity; }
    uint32_t page_capacity() const { return m_pages.capacity(); }

    T* slot(uint32_t i)
    {
        assert(i < m_slot_capacity && "mm_paged_array: slot past slot_capacity()");
        return m_pages[i >> 4] + (i & 15);
    }
    const T* slot(uint32_t i) const
    {
        assert(i < m_slot_capacity && "mm_paged_array: slot past slot_capacity()");
        return m_pages[i >> 4] + (i & 15);
    }

    // Room for n elements, rounded up to whole pages. Pages past the new
    // size are freed with whatever they hold.
    void set_capacity(uint32_t n)
    {
        uint32_t slots = mm_capacity_for(n, MM_PAGE_SLOTS);
        uint32_t pages = slots / MM_PAGE_SLOTS;
        uint32_t old_pages = m_pages.count();
        for (uint32_t p = pages; p < old_pages; ++p)
            mm_aligned_free(m_pages[p]);
        m_pages.resize(pages);
        for (uint32_t p = old_pages; p < pages; ++p)
            m_pages[p] = static_cast<T*>(mm_aligned_alloc(MM_PAGE_SLOTS * sizeof(T)));
        m_slot_capacity = slots;
    }

private:
    // One entry per page in use; entries gained by the table start null.
    mm_array<T*, 16, true> m_pages;
    uint32_t m_slot_capacity = 0;
};

template <typename T>
class mm_paged_array : public mm_paged_array_base<T> {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "mm_paged_array holds plain values; keep records behind pointers");

public:
    mm_paged_array() = default;
    ~mm_paged_array()
    {
        m_count = 0;
        this->set_capacity(0);
    }

    uint32_t count() const { return m_count; }

    void set_capacity(uint32_t n)
    {
        assert(n >= m_count && "mm_paged_array: set_capacity below count(); remove the elements first");
        mm_paged_array_base<T>::set_capacity(n);
    }

    T& operator[](uint32_t i)
    {
        assert(i < m_count && "mm_paged_array: index past count(); check it against count() first");
        return *this->slot(i);
    }
    const T& operator[](uint32_t i) const
    {
        assert(i < m_count && "mm_paged_array: index past count(); check it against count() first");
        return *this->slot(i);
    }

    T add(T value)
    {
        if (m_count == UINT32_MAX)
            mm_capacity_overflow("mm_paged_array");
        ++m_count;
        this->set_capacity(m_count);
        *this->slot(m_count - 1) = value;
        return value;
    }

    // Later elements move down by one; order is kept.
    void remove_at(uint32_t i)
    {
        assert(i < m_count && "mm_paged_array: remove_at past count()");
        for (uint32_t j = i; j + 1 < m_count; ++j)
            *this->slot(j) = *this->slot(j + 1);
        --m_count;
        this->set_capacity(m_count);
    }

    void delete_at(uint32_t i)
    {
        static_assert(std::is_pointer<T>::value, "mm_paged_array::delete_at is for pointer elements");
        assert(i < m_count && "mm_paged_array: delete_at past count()");
        delete *this->slot(i);
        remove_at(i);
    }

    // The last element takes the place of element i; order is not kept.
    void delete_at_swap(uint32_t i)
    {
        static_assert(std::is_pointer<T>::value, "mm_paged_array::delete_at_swap is for pointer elements");
        assert(i < m_count && "mm_paged_array: delete_at_swap past count()");
        delete *this->slot(i);
        *this->slot(i) = *this->slot(m_count - 1);
        --m_count;
        this->set_capacity(m_count);
    }

    // Drops every element (what pointer elements point to is left alone) and
    // frees every page.
    void clear()
    {
        m_count = 0;
        this->set_capacity(0);
    }

    // Deletes every object pointed to (null elements are skipped) and frees
    // every page.
    void delete_all()
    {
        static_assert(std::is_pointer<T>::value, "mm_paged_array::delete_all is for pointer elements");
        for (uint32_t i = 0; i < m_count; ++i)
            delete *this->slot(i);
        m_count = 0;
        this->set_capacity(0);
    }

private:
    uint32_t m_count = 0;
};

template <typename T>
class mm_owning_paged_array : public mm_paged_array<T*> {
public:
    mm_owning_paged_array() = default;
    ~mm_owning_paged_array() { this->delete_all(); }
};
