// mm_debug_draw_sink: where the context's debug lines and triangles go
// instead of immediate-mode GL. The program sets none; tests install one to
// record what the world and the editor draw. Process-wide; the drawing still
// needs the context's current camera. Main thread only.
#pragma once

#include "engine/math/mm_vec3.h"

#include <cstdint>

struct mm_debug_draw_sink {
    void (*line)(void* user, const mm_vec3& from, const mm_vec3& to, uint32_t colour);
    void (*triangle)(void* user, const mm_vec3& a, const mm_vec3& b, const mm_vec3& c, uint32_t colour);
    void* user;
};

const mm_debug_draw_sink* mm_debug_draw_get_sink();
// Null draws through GL again.
void mm_debug_draw_set_sink(const mm_debug_draw_sink* sink);
