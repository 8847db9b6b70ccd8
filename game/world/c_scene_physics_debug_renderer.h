// c_scene_physics_debug_renderer: draws the physics world for the editor.
//
// The library calls it while the world draws itself; lines and triangles go
// through the engine context's immediate drawing, every colour packed as an
// engine colour word (red in the lowest byte) with this drawer's own alpha.
// Without a context nothing is drawn. Held by value in c_scene_physics, which
// hands it to the world; the context is not owned. Main thread only.
#pragma once

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

class mm_context;

class c_scene_physics_debug_renderer : public btIDebugDraw {
public:
    c_scene_physics_debug_renderer();

    // Library colour (0..1 channels) and alpha to an engine colour word:
    // R*255 | G*255 << 8 | B*255 << 16 | alpha << 24, each channel truncated.
    static uint32_t colour_word(const btVector3& colour, uint8_t alpha);

    using btIDebugDraw::drawLine;
    using btIDebugDraw::drawTriangle;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    // Packs colour with this drawer's alpha; the alpha argument is not used.
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& colour,
                      btScalar alpha) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int life_time,
                          const btVector3& colour) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    int32_t debug_mode;
    mm_context* context;
    uint8_t alpha;
};
