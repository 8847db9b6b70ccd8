// Shared libraries loaded at run time (the sound engine's plugins).
//
// mm_dynamic_library_load opens a library by file name. A bare name (one
// without '/') is looked for in the working folder only, as "./" + name; the
// system's search path is never used for it. It returns null when the file
// is missing or is no loadable library. A library stays loaded until the
// process ends: nothing unloads it.
// mm_dynamic_library_symbol gives the address of an exported symbol, or null
// when the library is null or does not export the name.
// Any thread.
#pragma once

void* mm_dynamic_library_load(const char* name);
void* mm_dynamic_library_symbol(void* library, const char* name);
