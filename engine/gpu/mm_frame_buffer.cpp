/*
 * Wraps the set-up, use and removal of one GL frame buffer. load attaches the textures of the
 * targets it was given, and bind_and_clear then starts a pass, leaving the frame buffer bound for
 * the draws that follow. That per-frame step goes through the mm_gl() table, whereas load and
 * unload call GL directly.
 */
#include "engine/gpu/mm_frame_buffer.h"

#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_render_target.h"

#include <GL/glew.h>

#include <cstdio>

mm_frame_buffer::mm_frame_buffer(int width, int height, mm_render_target* color, mm_render_target* depth)
    : width(width)
    , height(height)
    , color(color)
    , depth(depth)
{
}

mm_string mm_frame_buffer::describe() const
{
    return mm_string("frame buffer");
}

void mm_frame_buffer::load(mm_file_system& file_system)
{
    glGenFramebuffers(1, &frame_buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    if (color)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->texture, 0);
    if (depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->texture, 0);
    // Without a colour attachment the frame buffer is complete only when it
    // neither draws nor reads colour.
    if (depth && !color) {
        // Draw and read buffer choices belong to the bound frame buffer, so others keep theirs.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        printf("framebuffer fail %d\n", int(status));
}

void mm_frame_buffer::unload()
{
    glDeleteFramebuffers(1, &frame_buffer);
    frame_buffer = 0;
}

void mm_frame_buffer::bind_and_clear(uint32_t color_rgba, bool clear_depth)
{
    const mm_gl_calls& gl = mm_gl();
    // 0xFF804020 unpacks to red 32/255, green 64/255, blue 128/255 and alpha 1.
    gl.clear_color(float(color_rgba & 0xFF) / 255.0f, float((color_rgba >> 8) & 0xFF) / 255.0f,
                   float((color_rgba >> 16) & 0xFF) / 255.0f, float(color_rgba >> 24) / 255.0f);
    gl.bind_frame_buffer(frame_buffer);
    gl.viewport(0, 0, width, height);
    // GL clears depth only while depth writes are enabled, so the depth mask must be on when
    // clear_depth is set.
    gl.clear(clear_depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    gl.clear_color(0.0f, 0.0f, 0.0f, 0.0f);
}
