/*
 * Creates and deletes the GL texture of a render target. The constructor only records kind and
 * size, and load reads them, so changing the fields afterwards does not alter an existing texture.
 */
#include "engine/gpu/mm_render_target.h"

#include <GL/glew.h>

mm_render_target::mm_render_target(int kind, int width, int height)
    : kind(kind)
    , width(width)
    , height(height)
{
}

mm_string mm_render_target::describe() const
{
    return mm_string("render target");
}

void mm_render_target::load(mm_file_system& file_system)
{
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    switch (kind) {
    case KIND_DEPTH:
        // The null pointer reserves storage with undefined contents until something is rendered.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        break;
    case KIND_RGBA:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        break;
    case KIND_RG:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG, width, height, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
        break;
    default:
        break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mipmaps; with only level 0 present, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void mm_render_target::unload()
{
    glDeleteTextures(1, &texture);
    texture = 0;
}
