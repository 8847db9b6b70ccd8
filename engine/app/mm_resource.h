// mm_resource: the base of every GPU-side object that goes through the
// context's resource queue (render buffers, render targets, frame buffers,
// shader programs).
//
// An owner builds the object with new (CPU side only) and hands it to
// mm_context::queue_load; from then on the queue owns it and is the only one
// that calls load, unload, update and the destructor. load creates the GL
// objects, unload deletes them and runs right before a queued release
// deletes the object. The destructor must make no GL call: at shutdown the
// queue deletes what it still holds without unload, after the window (and
// with it the GL context) is gone. A failed load is the resource's own
// business: the queue files it as loaded either way.
//
// Main thread only.
#pragma once

#include "engine/core/mm_string.h"

class mm_file_system;

class mm_resource {
public:
    mm_resource() = default;
    virtual ~mm_resource() = default;
    mm_resource(const mm_resource&) = delete;
    mm_resource& operator=(const mm_resource&) = delete;

    // A short text naming the resource, for logs and the loading bar.
    virtual mm_string describe() const = 0;
    virtual void load(mm_file_system& file_system) {}
    virtual void unload() {}
    // Re-uploads changed CPU-side data to the GL objects.
    virtual void update() {}
};
