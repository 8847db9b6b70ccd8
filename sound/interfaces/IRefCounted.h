// The sound engine's reference-counted base.
//
// An object starts with a count of 1, owned by whoever created it. grab adds
// one owner; drop removes one and deletes the object when none is left,
// returning true then. The count is atomic: streams, decoded samples and
// the engine itself are grabbed and dropped by the engine user's thread and
// by the engine's worker, so any thread may grab and drop. It is a virtual
// base, so an object has exactly one count whatever interfaces it
// implements.
#pragma once

#include <atomic>

namespace snd {

class IRefCounted {
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) = delete;
    IRefCounted& operator=(const IRefCounted&) = delete;
    virtual ~IRefCounted() = default;

    void grab() const { referenceCount.fetch_add(1, std::memory_order_relaxed); }

    bool drop() const
    {
        // acq_rel: every use by another owner happens before the delete.
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }

    int getReferenceCount() const { return referenceCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> referenceCount{1};
};

} // namespace snd
