/*
 * Turns the physics library's debug drawing calls into immediate drawing on the engine context.
 * Lines and triangles share one path: points are converted, and the colour is clamped and packed
 * with the drawer's alpha. Nothing shows until context is set.
 */
#include "game/world/c_scene_physics_debug_renderer.h"

#include "engine/app/mm_context.h"

namespace {

uint32_t channel(btScalar value)
{
    // Library colours lie in 0..1; anything else must not spill into the
    // neighbouring channels.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Truncates, so 0.5 gives 127 and only a full 1.0 gives 255.
    return uint32_t(value * 255.0f);
}

mm_vec3 to_vec3(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

} // namespace

// Mode 0 asks the library for no drawing at all, so a mode has to be set as well as a context and
// an alpha.
c_scene_physics_debug_renderer::c_scene_physics_debug_renderer() : debug_mode(0), context(nullptr), alpha(0)
{
}

uint32_t c_scene_physics_debug_renderer::colour_word(const btVector3& colour, uint8_t alpha)
{
    // Colour (1, 0.5, 0) with alpha 255 packs to 0xFF007FFF. Alpha is widened before the shift
    // because 128 and above would not fit a signed int at bit 24.
    return channel(colour.x()) | channel(colour.y()) << 8 | channel(colour.z()) << 16 | uint32_t(alpha) << 24;
}

void c_scene_physics_debug_renderer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour)
{
    if (context)
        context->draw_line(to_vec3(from), to_vec3(to), colour_word(colour, alpha));
}

void c_scene_physics_debug_renderer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                                  const btVector3& colour, btScalar)
{
    if (context)
        context->draw_triangle(to_vec3(a), to_vec3(b), to_vec3(c), colour_word(colour, alpha));
}

// This and the next two overrides are empty but have to exist: the library declares them pure
// virtual.
void c_scene_physics_debug_renderer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int,
                                                      const btVector3&)
{
}

void c_scene_physics_debug_renderer::reportErrorWarning(const char*)
{
}

void c_scene_physics_debug_renderer::draw3dText(const btVector3&, const char*)
{
}

void c_scene_physics_debug_renderer::setDebugMode(int mode)
{
    debug_mode = mode;
}

int c_scene_physics_debug_renderer::getDebugMode() const
{
    // The library reads this while the world draws itself, to choose what to draw.
    return debug_mode;
}
