// The sound engine's growable array, which doubles as its sorted set.
//
// The array owns one block of `allocated` element slots of which the first
// `used` hold elements. push_back grows the block to used x 2 + 1 when it is
// full (1, 3, 7, 15, ... from empty) and marks the array unsorted; sort puts
// the elements in ascending order of operator < with a heap sort and marks it
// sorted; binary_search sorts first when needed. The destructor frees the
// block only while freeWhenDestroyed is set, which it is from construction.
//
// Elements need copy construction, assignment and, for sort and search,
// operator <. Not copyable itself. Not shared between threads without the
// engine's lock.
#pragma once

#include "sound/base/sndAllocator.h"

#include <cassert>
#include <new>

namespace snd {

template <typename T>
class array {
public:
    array() = default;
    array(const array&) = delete;
    array& operator=(const array&) = delete;

    ~array()
    {
        if (freeWhenDestroyed)
            releaseBlock();
    }

    void push_back(const T& element)
    {
        if (used + 1 > allocated) {
            // The element may live in this array's own block, which moves.
            T copy(element);
            reallocate(used * 2 + 1);
            new (&data[used]) T(copy);
        } else {
            new (&data[used]) T(element);
        }
        ++used;
        isSorted = false;
    }

    void erase(int index)
    {
        assert(index >= 0 && index < used && "snd::array::erase: index outside 0 .. size() - 1");
        for (int i = index; i < used - 1; ++i)
            data[i] = data[i + 1];
        data[used - 1].~T();
        --used;
    }

    void clear()
    {
        releaseBlock();
        data = nullptr;
        used = 0;
        allocated = 0;
        isSorted = true;
    }

    // A block of n slots; a smaller block keeps the first n elements.
    void reallocate(int n)
    {
        assert(n >= 0 && "snd::array::reallocate: pass a slot count of 0 or more");
        T* block = n > 0 ? allocator.allocateElements(n) : nullptr;
        int kept = used < n ? used : n;
        for (int i = 0; i < kept; ++i)
            new (&block[i]) T(data[i]);
        releaseBlock();
        data = block;
        used = kept;
        allocated = n;
    }

    void sort()
    {
        if (!isSorted && used > 1)
            heapSort();
        isSorted = true;
    }

    // Index of an element equal to key (neither comes before the other)
    // between lo and hi inclusive, or -1. Sorts the array first.
    int binary_search(const T& key, int lo, int hi)
    {
        if (used == 0)
            return -1;
        assert(lo >= 0 && hi < used && "snd::array::binary_search: search within 0 .. size() - 1");
        sort();
        int mid;
        do {
            mid = (lo + hi) / 2;
            if (key < data[mid])
                hi = mid - 1;
            else
                lo = mid + 1;
        } while ((key < data[mid] || data[mid] < key) && lo <= hi);
        if (!(key < data[mid]) && !(data[mid] < key))
            return mid;
        return -1;
    }

    int binary_search(const T& key) { return binary_search(key, 0, used - 1); }

    T& operator[](int index)
    {
        assert(index >= 0 && index < used && "snd::array: index outside 0 .. size() - 1");
        return data[index];
    }

    const T& operator[](int index) const
    {
        assert(index >= 0 && index < used && "snd::array: index outside 0 .. size() - 1");
        return data[index];
    }

    int size() const { return used; }
    int getAllocated() const { return allocated; }

private:
    void releaseBlock()
    {
        for (int i = 0; i < used; ++i)
            data[i].~T();
        allocator.deallocate(data);
    }

    void siftDown(int root, int count)
    {
        for (;;) {
            int child = root * 2 + 1;
            if (child >= count)
                return;
            if (child + 1 < count && data[child] < data[child + 1])
                ++child;
            if (!(data[root] < data[child]))
                return;
            T swapped(data[root]);
            data[root] = data[child];
            data[child] = swapped;
            root = child;
        }
    }

    void heapSort()
    {
        for (int root = used / 2 - 1; root >= 0; --root)
            siftDown(root, used);
        for (int end = used - 1; end > 0; --end) {
            T largest(data[0]);
            data[0] = data[end];
            data[end] = largest;
            siftDown(0, end);
        }
    }

    T* data = nullptr;
    int allocated = 0;
    int used = 0;
    bool freeWhenDestroyed = true;
    bool isSorted = true;
    sndAllocator<T> allocator;
};

} // namespace snd
