// The allocator object that every engine string and array carries.
//
// allocate gives an uninitialised block of the asked number of bytes from
// operator new; deallocate returns one (null is allowed). The operations are
// virtual so that a string or array always frees its block through the code
// that allocated it. Stateless; any thread.
#pragma once

#include <cstddef>
#include <new>

namespace snd {

template <typename T>
class sndAllocator {
public:
    virtual ~sndAllocator() = default;
    virtual void* allocate(size_t bytes) { return operator new(bytes); }
    virtual void deallocate(void* block) { operator delete(block); }

    T* allocateElements(int count) { return static_cast<T*>(allocate(size_t(count) * sizeof(T))); }
};

} // namespace snd
