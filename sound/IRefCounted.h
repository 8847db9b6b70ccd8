// The sound engine's reference-counted base.
//
// An object starts with a count of 1, owned by whoever created it. grab adds
// one owner; drop removes one and deletes the object when none is left,
// returning true then. The count is plain (not atomic): the objects that use
// this base (file system, readers, streams, loaders, logger, plugin manager)
// are grabbed and dropped only on the engine user's thread or under the
// engine's lock. It is a virtual base, so an object has exactly one count
// whatever interfaces it implements.
#pragma once

namespace snd {

class IRefCounted {
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) = delete;
    IRefCounted& operator=(const IRefCounted&) = delete;
    virtual ~IRefCounted() = default;

    void grab() const { ++referenceCount; }

    bool drop() const
    {
        if (--referenceCount == 0) {
            delete this;
            return true;
        }
        return false;
    }

    int getReferenceCount() const { return referenceCount; }

private:
    mutable int referenceCount = 1;
};

} // namespace snd
