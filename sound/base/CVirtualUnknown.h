// Completes a concrete sound or sound source class T with its reference
// count: an atomic int behind T's fields, 1 after construction, so sounds
// and sources may be grabbed and dropped on any thread. The constructor
// forwards its arguments to T's. The last drop deletes the object through
// its virtual destructor and returns true.
#pragma once

#include <atomic>
#include <utility>

namespace snd {

template <typename T>
class CVirtualUnknown final : public T {
public:
    template <typename... Arguments>
    explicit CVirtualUnknown(Arguments&&... arguments)
        : T(std::forward<Arguments>(arguments)...)
    {
    }

    void grab() override { referenceCount.fetch_add(1, std::memory_order_relaxed); }

    bool drop() override
    {
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }

private:
    std::atomic<int> referenceCount{1};
};

} // namespace snd
