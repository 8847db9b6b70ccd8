// An array of {key, value} records kept in ascending key order.
//
// Keys in use: 16- and 32-bit unsigned values, floats and pointers; the value
// is whatever the record carries (a pointer, an int, a small record). Records
// with equal keys keep the order they were inserted in. Storage is an
// mm_array (16-record steps, new slots zeroed), so records move as raw bytes
// and record addresses change when the array grows. Indexes are not checked
// in release builds. One thread at a time.
#pragma once

#include "engine/core/mm_array.h"

#include <cassert>
#include <cstdint>
#include <cstring>

template <typename K, typename V>
struct mm_sorted_array_record {
    K key;
    V value;
};

template <typename K, typename V, uint32_t STEP = 16, bool ZERO_FILL = true>
class mm_sorted_array {
public:
    using record = mm_sorted_array_record<K, V>;

    uint32_t count() const { return m_records.count(); }
    const record& operator[](uint32_t i) const { return m_records[i]; }
    record& operator[](uint32_t i) { return m_records[i]; }

    // Places the record after every record whose key is not greater.
    record* insert(const K& key, const V& value)
    {
        m_records.add();
        record* records = m_records.data();
        uint32_t last = m_records.count() - 1;
        uint32_t at = last;
        while (at > 0 && key < records[at - 1].key)
            --at;
        // The slot added at the end is empty: shifting the tail up by one
        // record overwrites it, and the new record is built in the gap.
        records[last].~record();
        memmove(static_cast<void*>(records + at + 1), static_cast<const void*>(records + at),
                size_t(last - at) * sizeof(record));
        return new (records + at) record{key, value};
    }

    // Exact search: true and the index of a record with key k, else false.
    bool find(const K& k, uint32_t* index) const
    {
        uint32_t at = lower_bound(k);
        if (at == count() || m_records[at].key != k)
            return false;
        *index = at;
        return true;
    }

    // The last record with the largest key <= k, or null.
    const record* find_floor(const K& k) const
    {
        uint32_t at = upper_bound(k);
        return at ? &m_records[at - 1] : nullptr;
    }

    // The first record with the smallest key >= k, or null.
    const record* find_ceiling(const K& k) const
    {
        uint32_t at = lower_bound(k);
        return at < count() ? &m_records[at] : nullptr;
    }

    void clear() { m_records.clear(); }

private:
    // The first index whose key is not below k.
    uint32_t lower_bound(const K& k) const
    {
        uint32_t low = 0;
        uint32_t high = count();
        while (low < high) {
            uint32_t middle = low + (high - low) / 2;
            if (m_records[middle].key < k)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // The first index whose key is above k.
    uint32_t upper_bound(const K& k) const
    {
        uint32_t low = 0;
        uint32_t high = count();
        while (low < high) {
            uint32_t middle = low + (high - low) / 2;
            if (k < m_records[middle].key)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    mm_array<record, STEP, ZERO_FILL> m_records;
};
