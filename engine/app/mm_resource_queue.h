// mm_resource_queue<T>: the load and release queue of GPU objects.
//
// The context holds two: one of mm_resource (render buffers, render targets,
// frame buffers, shader programs) and one of mm_texture. T offers
// load(mm_file_system&), unload() (deletes its GL objects; does nothing for
// an object that holds none) and, for the resource queue, update().
//
// Ownership: the queue owns every object from the moment it is queued until
// it deletes it; creators keep plain pointers and never delete them.
// Life of an object: pending_loads -> loaded -> pending_releases -> unloaded
// and deleted. An object is in exactly one of those three at a time; an
// object given up before its load is deleted at once, and a texture waiting
// for release may be taken back into loaded (mm_context::find_texture).
// pending_updates may hold any loaded object, once per request.
//
// The main loop works the queues one unit at a time (step), releases before
// loads, so a busy pass can check its time budget between units. The queue
// never looks at load results: each object keeps its own failure state.
//
// Main thread only.
#pragma once

#include "engine/core/mm_list.h"
#include "engine/core/mm_map.h"

#include <cassert>
#include <cstdint>

class mm_file_system;

template <typename T>
class mm_resource_queue {
public:
    using list = mm_list<T*>;
    using set = mm_map<T*>;

    mm_resource_queue() = default;
    ~mm_resource_queue() { destroy_all(false); }
    mm_resource_queue(const mm_resource_queue&) = delete;
    mm_resource_queue& operator=(const mm_resource_queue&) = delete;

    // True while a load or a release is waiting: the main loop's busy test.
    bool has_work() const { return pending_loads.count() != 0 || pending_releases.count() != 0; }

    // Takes ownership of object and files it for loading.
    T* queue_load(T* object)
    {
        assert(object && "mm_resource_queue::queue_load: hand over an object built with new");
        pending_loads.add(object);
        return object;
    }

    // Files a loaded object for one more update() in the next flush_updates.
    void queue_update(T* object)
    {
        assert(object && "mm_resource_queue::queue_update: null object");
        pending_updates.add(object);
    }

    // One unit of work: the oldest release, else the oldest load. False when
    // there was nothing to do.
    bool step(mm_file_system& file_system)
    {
        if (typename list::node* n = pending_releases.head()) {
            T* object = n->payload;
            pending_releases.remove_at(n);
            object->unload();
            delete object;
            return true;
        }
        if (typename list::node* n = pending_loads.head()) {
            T* object = n->payload;
            pending_loads.remove_at(n);
            object->load(file_system);
            loaded.insert(object);
            return true;
        }
        return false;
    }

    // Calls update() once per entry of pending_updates, in order, then
    // empties the list.
    void flush_updates()
    {
        for (typename list::node* n = pending_updates.head(); n; n = n->next)
            n->payload->update();
        pending_updates.remove_all();
    }

    // Drops every update request without calling anything.
    void clear_updates() { pending_updates.remove_all(); }

    // Run by every state switch: waiting loads are deleted unloaded, update
    // requests dropped, and every loaded object files for release, the
    // highest address first.
    void release_all()
    {
        pending_loads.delete_all();
        pending_updates.remove_all();
        while (loaded.count()) {
            const typename set::entry* e = loaded.root();
            while (e->right != loaded.nil())
                e = e->right;
            T* object = e->key;
            loaded.erase(loaded.find(object));
            pending_releases.add(object);
        }
    }

    // Gives object up before the next switch: a loaded object files for
    // release, one still waiting for its load is deleted at once. Its update
    // requests go in every case.
    void remove(T* object)
    {
        for (typename list::node* n = pending_updates.head(); n;)
            n = n->payload == object ? pending_updates.remove_at(n) : n->next;
        if (typename set::entry* e = loaded.find(object)) {
            loaded.erase(e);
            pending_releases.add(object);
            return;
        }
        for (typename list::node* n = pending_loads.head(); n; n = n->next) {
            if (n->payload == object) {
                pending_loads.delete_at(n);
                return;
            }
        }
    }

    // Deletes every object the queue holds. With unload_first, the objects
    // that may hold GL objects (loaded or waiting for release) are unloaded
    // before; without it no call but the destructor reaches them, which is
    // what shutdown needs once the GL context is gone.
    void destroy_all(bool unload_first)
    {
        pending_updates.remove_all();
        if (unload_first) {
            for (typename list::node* n = pending_releases.head(); n; n = n->next)
                n->payload->unload();
            for (const typename set::entry* e = loaded.first(); e; e = loaded.next(e))
                e->key->unload();
        }
        pending_releases.delete_all();
        loaded.delete_all();
        pending_loads.delete_all();
    }

    list pending_loads;
    set loaded;
    list pending_releases;
    list pending_updates;
};
