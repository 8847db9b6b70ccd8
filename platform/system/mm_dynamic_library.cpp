/*
 * Loads shared libraries and looks up their symbols through the system's dynamic loader.
 */
#include "platform/system/mm_dynamic_library.h"

#include <dlfcn.h>
#include <string>

void* mm_dynamic_library_load(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    std::string path = name;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load, not a later
    // call.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* mm_dynamic_library_symbol(void* library, const char* name)
{
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}
