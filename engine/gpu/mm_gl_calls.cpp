/*
 * Routes frame-time GL calls through a replaceable table of function pointers. Callers fetch the
 * current table with mm_gl(), and mm_gl_set_calls swaps the pointer behind it. A reference fetched
 * earlier keeps pointing at the former table.
 */
#include "engine/gpu/mm_gl_calls.h"

#include <GL/glew.h>

namespace {

// GLEW's entry points are loaded at run time, so each call needs a function
// of its own to sit in the table.
const mm_gl_calls GLEW_CALLS = {
    [](uint32_t capability) { glEnable(capability); },
    [](uint32_t capability) { glDisable(capability); },
    [](bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); },
    [](uint32_t source, uint32_t destination) { glBlendFunc(source, destination); },
    [](float factor, float units) { glPolygonOffset(factor, units); },
    [](uint32_t function) { glDepthFunc(function); },
    [](uint32_t frame_buffer) { glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer); },
    [](int x, int y, int width, int height) { glViewport(x, y, width, height); },
    [](float r, float g, float b, float a) { glClearColor(r, g, b, a); },
    [](uint32_t mask) { glClear(mask); },
    [](uint32_t unit) { glActiveTexture(unit); },
    [](uint32_t target, uint32_t texture) { glBindTexture(target, texture); },
    [](uint32_t target, uint32_t name, int value) { glTexParameteri(target, name, value); },
    [](uint32_t target, uint32_t buffer) { glBindBuffer(target, buffer); },
    [](int index_count) { glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, nullptr); },
};

// Holds a pointer and no copy, so an installed table must outlive its use.
const mm_gl_calls* calls_in_use = &GLEW_CALLS;

} // namespace

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this source.
const mm_gl_calls mm_gl_calls_glew = GLEW_CALLS;

const mm_gl_calls& mm_gl()
{
    return *calls_in_use;
}

void mm_gl_set_calls(const mm_gl_calls* calls)
{
    calls_in_use = calls ? calls : &GLEW_CALLS;
}

void mm_gl_bind_texture_unit(int unit, uint32_t texture)
{
    const mm_gl_calls& gl = *calls_in_use;
    // The unit must be selected first, because glBindTexture acts on the active one. Unit 2
    // becomes GL_TEXTURE0 + 2 and stays active afterwards.
    gl.active_texture(GL_TEXTURE0 + uint32_t(unit));
    gl.bind_texture(GL_TEXTURE_2D, texture);
}
