// A two-dimensional texture made from one BMP file.
//
// Textures are shared by root and file name through the engine context's
// texture cache (mm_context::get_texture): the context builds the record, its
// texture queue owns it, calls load on the main thread and, on release,
// unload before deleting it. Holders keep plain pointers and bind the GL name
// in texture; it is 0 until a load succeeds and stays 0 when the file is
// missing or bad, so drawing then samples no texture.
//
// The constructor and destructor make no GL call (the queue deletes what it
// still holds after the window is gone). Main thread only.
#pragma once

#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;

class mm_texture {
public:
    mm_texture(uint8_t root, const mm_string& file_name);
    ~mm_texture();
    mm_texture(const mm_texture&) = delete;
    mm_texture& operator=(const mm_texture&) = delete;

    // Reads the BMP and uploads it with mipmaps; anisotropic filtering when
    // the global aniso setting is on. A failure leaves texture 0 and prints
    // one line.
    void load(mm_file_system& file_system);
    // Deletes the GL texture; texture becomes 0.
    void unload();

    uint8_t root; // mm_file_system root of the file
    mm_string file_name; // path within the root; with root, the cache key
    uint32_t texture = 0; // GL texture name, 0 when none
};
