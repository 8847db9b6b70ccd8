/*
 * Finds or queues textures, tracks what is bound on the GPU, and draws debug shapes with
 * fixed-function GL. Within a frame the order matters: a camera is set first, then a material is
 * bound, then a render buffer, because each step uses the records left by the one before. Debug
 * drawing shares those records and clears some of them, so that the next bind_material starts
 * afresh. unbind_all drops them all once the frame is done.
 */
#include "engine/app/mm_context.h"

#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_debug_draw_sink.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_material.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program.h"
#include "engine/gpu/mm_texture.h"
#include "engine/app/mm_window.h"

#include <GL/glew.h>

#include <cassert>
#include <cstring>

namespace {

// Only the pointer is kept, so the sink must stay alive until another one or null replaces it.
const mm_debug_draw_sink* g_debug_draw_sink = nullptr;

bool texture_matches(const mm_texture* texture, uint8_t root, const mm_string& name)
{
    // The lengths are compared before memcmp, so it never reads past the shorter name.
    return texture->root == root && texture->file_name.length() == name.length() &&
           memcmp(texture->file_name.data(), name.data(), name.length()) == 0;
}

} // namespace

const mm_debug_draw_sink* mm_debug_draw_get_sink()
{
    return g_debug_draw_sink;
}

void mm_debug_draw_set_sink(const mm_debug_draw_sink* sink)
{
    g_debug_draw_sink = sink;
}

// An aspect of 0 means no measurement yet; update_window_size turns it into 1 if the first height
// it sees is 0.
mm_context::mm_context()
    : window(nullptr),
      current_camera(nullptr),
      current_program(nullptr),
      current_material(nullptr),
      current_render_buffer(nullptr),
      window_width(0),
      window_height(0),
      framebuffer_width(0),
      framebuffer_height(0),
      min_side(0),
      max_side(0),
      aspect(0.0f),
      running(true),
      window_terminated(false)
{
    graphics_settings.fullscreen = true;
}

mm_context::~mm_context()
{
    // Textures give their GL names back only while GL is still there;
    // resources are deleted without unload in any case.
    texture_queue.destroy_all(!window_terminated);
    resource_queue.destroy_all(false);
}

void mm_context::queue_update(mm_resource* resource)
{
    resource_queue.queue_update(resource);
}

// A linear search through waiting loads, loaded textures and waiting releases, in that order. A
// texture found among the loads may not have its GL object yet.
mm_texture* mm_context::find_texture(uint8_t root, const mm_string& name)
{
    using queue = mm_resource_queue<mm_texture>;
    for (queue::list::node* n = texture_queue.pending_loads.head(); n; n = n->next) {
        if (texture_matches(n->payload, root, name))
            return n->payload;
    }
    for (const queue::set::entry* e = texture_queue.loaded.first(); e; e = texture_queue.loaded.next(e)) {
        if (texture_matches(e->key, root, name))
            return e->key;
    }
    for (queue::list::node* n = texture_queue.pending_releases.head(); n; n = n->next) {
        mm_texture* texture = n->payload;
        if (texture_matches(texture, root, name)) {
            // Still wanted: neither released nor loaded again.
            texture_queue.pending_releases.remove_at(n);
            // Changing the list during the walk is fine here because the function returns at once
            // and never follows n again; the texture pointer was copied out beforehand.
            texture_queue.loaded.insert(texture);
            return texture;
        }
    }
    return nullptr;
}

mm_texture* mm_context::get_texture(uint8_t root, const mm_string& name)
{
    if (mm_texture* texture = find_texture(root, name))
        return texture;
    return texture_queue.queue_load(new mm_texture(root, name));
}

// Set current_camera before calling: it is handed over only when the material changes, as the same
// material returns early. Null unbinds the material but leaves the program in use, so a following
// material with that program skips use().
void mm_context::bind_material(mm_material* material)
{
    if (material == current_material)
        return;
    if (current_material)
        current_material->unbind();
    current_material = material;
    if (!material)
        return;
    if (material->program != current_program) {
        if (current_program)
            current_program->unbind();
        current_program = material->program;
        if (current_program) {
            // The new program's attributes are pointed afresh by the next
            // bind_render_buffer.
            if (current_render_buffer) {
                current_render_buffer->unbind();
                current_render_buffer = nullptr;
            }
            current_program->use();
        }
    }
    material->bind(current_camera);
}

// Bind the material first; without one the new buffer is merely recorded and no GL buffer is
// bound.
void mm_context::bind_render_buffer(mm_render_buffer* render_buffer)
{
    if (render_buffer == current_render_buffer)
        return;
    if (current_render_buffer)
        current_render_buffer->unbind();
    current_render_buffer = render_buffer;
    if (!current_material || !render_buffer)
        return;
    const mm_gl_calls& gl = mm_gl();
    gl.bind_buffer(render_buffer->vertex_buffer.target, render_buffer->vertex_buffer.buffer);
    gl.bind_buffer(render_buffer->index_buffer.target, render_buffer->index_buffer.buffer);
    // GL attribute pointers refer to the array buffer bound when they are set, so this must follow
    // the binds above.
    if (current_program)
        current_program->set_attribute_pointers(render_buffer->vertices.format());
}

void mm_context::unbind_all()
{
    current_camera = nullptr;
    if (current_material) {
        current_material->unbind();
        current_material = nullptr;
    }
    if (current_render_buffer) {
        current_render_buffer->unbind();
        current_render_buffer = nullptr;
    }
    if (current_program) {
        current_program->unbind();
        current_program = nullptr;
    }
}

void mm_context::begin_frame()
{
    mm_window_get_system()->begin_frame(window_width, window_height);
}

namespace {

void load_camera_matrices(const mm_camera* camera)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera->projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera->view.m);
}

void set_colour(uint32_t colour)
{
    // The GLubyte casts keep the low 8 bits of each shift: 0x80FF4020 gives red 32, green 64, blue
    // 255, alpha 128.
    glColor4ub(GLubyte(colour), GLubyte(colour >> 8), GLubyte(colour >> 16), GLubyte(colour >> 24));
}

} // namespace

void mm_context::draw_line(const mm_vec3& from, const mm_vec3& to, uint32_t colour)
{
    // Without a camera there is no space to draw in.
    if (!current_camera)
        return;
    if (g_debug_draw_sink) {
        g_debug_draw_sink->line(g_debug_draw_sink->user, from, to, colour);
        return;
    }
    // Program 0 replaces the bound program below. If these records stayed, binding the same
    // material again would return early and draw without its shader. The render buffer record may
    // stay, since the next material with a program resets it.
    current_material = nullptr;
    current_program = nullptr;
    // Leaves unit 7 active. GL_TEXTURE_2D is enabled per unit, so the disable and enable below act
    // on that unit.
    for (GLenum unit = 0; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_TEXTURE_2D);
    glUseProgram(0);
    load_camera_matrices(current_camera);
    glBegin(GL_LINES);
    set_colour(colour);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

void mm_context::draw_triangle(const mm_vec3& a, const mm_vec3& b, const mm_vec3& c, uint32_t colour)
{
    if (!current_camera)
        return;
    if (g_debug_draw_sink) {
        g_debug_draw_sink->triangle(g_debug_draw_sink->user, a, b, c, colour);
        return;
    }
    // Cleared for the same reason as in draw_line.
    current_material = nullptr;
    current_program = nullptr;
    glDisable(GL_TEXTURE_2D);
    glUseProgram(0);
    load_camera_matrices(current_camera);
    glBegin(GL_TRIANGLES);
    set_colour(colour);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(c.x, c.y, c.z);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// Any two opposite corners will do, in either order, as no minimum or maximum is needed. Every
// edge goes through draw_line, so a sink receives twelve lines and a missing camera draws nothing.
void mm_context::draw_box(const mm_vec3& corner, const mm_vec3& opposite, uint32_t colour)
{
    const float x0 = corner.x, y0 = corner.y, z0 = corner.z;
    const float x1 = opposite.x, y1 = opposite.y, z1 = opposite.z;
    const float z[2] = {z0, z1};
    // Four edges around each z face: corners (0,0,0) and (2,1,3) give a 2 by 1 rectangle at z = 0
    // and another at z = 3.
    for (float zf : z) {
        draw_line({x0, y0, zf}, {x1, y0, zf}, colour);
        draw_line({x1, y0, zf}, {x1, y1, zf}, colour);
        draw_line({x1, y1, zf}, {x0, y1, zf}, colour);
        draw_line({x0, y1, zf}, {x0, y0, zf}, colour);
    }
    // The four edges along z join the two rectangles, each 3 long in that example.
    draw_line({x0, y0, z0}, {x0, y0, z1}, colour);
    draw_line({x0, y1, z0}, {x0, y1, z1}, colour);
    draw_line({x1, y1, z0}, {x1, y1, z1}, colour);
    draw_line({x1, y0, z0}, {x1, y0, z1}, colour);
}
