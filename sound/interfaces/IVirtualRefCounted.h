// The reference-counted base of the objects the engine hands out that may
// be grabbed and dropped on any thread: sounds and sound sources.
//
// It only declares grab and drop; the count itself is added by the
// CVirtualUnknown template that completes each concrete class. drop returns
// true when it deleted the object.
#pragma once

namespace snd {

class IVirtualRefCounted {
public:
    virtual ~IVirtualRefCounted() = default;
    virtual void grab() = 0;
    virtual bool drop() = 0;
};

} // namespace snd
