// The program-wide list of the live handles of one sound handle type.
//
// A handle joins the list when it is constructed and leaves it, by the node
// join returned, when it is destroyed. The list is built on first use, so a
// handle of static storage outlives no list. Main thread only.
#pragma once

#include "engine/core/mm_list.h"

template <typename T>
struct c_sound_live_list {
    static mm_list<T*>& list()
    {
        static mm_list<T*> live;
        return live;
    }
    static mm_list_node<T*>* join(T* handle)
    {
        list().add(handle);
        return list().tail();
    }
    static void leave(mm_list_node<T*>* node) { list().remove_at(node); }
};
