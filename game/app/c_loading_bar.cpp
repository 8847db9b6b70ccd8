/*
 * Draws and presents a whole frame by itself, from two quads that share one material and one
 * program. The constructor only links quads, buffers and material in memory; init then fills the
 * vertices, loads the GPU objects and remembers the context, which draw and the destructor check
 * before they touch GL. Each draw turns the queue counts into a width, rewrites the bar's vertices
 * and updates its buffer, while the backdrop stays as init left it.
 */
#include "game/app/c_loading_bar.h"

#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"

#include <GL/glew.h>

#include <cstring>
#include <initializer_list>

namespace {

// Two triangles that share the edge between vertices 1 and 3.
const uint16_t k_quad_indices[mm_quad::QUAD_INDEX_COUNT] = {1, 0, 3, 3, 2, 1};
const uint32_t k_black = 0xff000000u;
const uint32_t k_white = 0xffffffffu;
const float k_camera_distance = -10.0f;
const float k_backdrop_half_size = 10.0f;
const float k_bar_length_per_aspect = 11.0f; // the full bar spans 11 x aspect
const float k_bar_half_height = 0.05f;

void fill_quad(mm_quad& quad, float x0, float x1, float y0, float y1, uint32_t colour)
{
    quad.set_positions(x0, x1, y0, y1);
    quad.set_uvs(0.0f, 1.0f, 0.0f, 1.0f);
    quad.set_color(colour);
}

} // namespace

c_loading_bar::c_loading_bar()
    : m_backdrop_buffer(mm_quad::VERTEX_MASK, mm_quad::QUAD_VERTEX_COUNT, mm_quad::QUAD_INDEX_COUNT),
      m_bar_buffer(mm_quad::VERTEX_MASK, mm_quad::QUAD_VERTEX_COUNT, mm_quad::QUAD_INDEX_COUNT),
      m_context(nullptr)
{
    for (mm_render_buffer* buffer : {&m_backdrop_buffer, &m_bar_buffer}) {
        memset(buffer->vertices.data(), 0, size_t(buffer->vertices.byte_size()));
        memcpy(buffer->indices.data(), k_quad_indices, sizeof k_quad_indices);
    }
    material.program = &program;
    material.program_color = &program;
    backdrop.buffer = &m_backdrop_buffer;
    backdrop.material = &material;
    bar.buffer = &m_bar_buffer;
    bar.material = &material;
}

c_loading_bar::~c_loading_bar()
{
    // m_context is still null when init never ran with a window, and then there is nothing on the
    // GPU to release.
    if (!m_context || m_context->window_terminated)
        return;
    // The context may still have them bound.
    if (m_context->current_material == &material)
        m_context->bind_material(nullptr);
    if (m_context->current_render_buffer == &m_backdrop_buffer || m_context->current_render_buffer == &m_bar_buffer)
        m_context->bind_render_buffer(nullptr);
    if (m_context->current_camera == &camera)
        m_context->current_camera = nullptr;
    // The program is unbound while it still exists, ahead of the unload below.
    if (m_context->current_program == &program) {
        program.unbind();
        m_context->current_program = nullptr;
    }
    m_bar_buffer.unload();
    m_backdrop_buffer.unload();
    program.unload();
}

void c_loading_bar::init(mm_context* context)
{
    // A second call also ends here, so the GPU objects are not created twice.
    if (!context->window || m_context)
        return;
    m_context = context;
    camera.position.z = k_camera_distance;
    program.load(context->file_system);
    fill_quad(backdrop, -k_backdrop_half_size, k_backdrop_half_size, -k_backdrop_half_size, k_backdrop_half_size,
              k_black);
    m_backdrop_buffer.load(context->file_system);
    // This size is never seen, since draw sets the real one before it draws the bar.
    fill_quad(bar, -1.0f, 1.0f, -1.0f, 1.0f, k_white);
    m_bar_buffer.load(context->file_system);
}

float c_loading_bar::get_progress(uint32_t pending_loads, uint32_t pending_releases, uint32_t loaded)
{
    // Summed in 64 bits, so three large 32-bit counts cannot wrap.
    const uint64_t total = uint64_t(pending_loads) + pending_releases + loaded;
    // Past this test total is at least 1, which keeps the division below defined.
    if (pending_loads + uint64_t(pending_releases) == 0)
        return 0.0f;
    // With loads waiting and nothing loaded or releasing the share would fall
    // below 0.
    const float progress = 1.0f - float(uint64_t(pending_loads) + 1) / float(total);
    // With 3 loads, 1 release and 4 loaded, the share is 1 - 4/8 = 0.5. With 2 loads alone it is 1
    // - 3/2 = -0.5, held at 0.
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void c_loading_bar::draw(mm_context* context)
{
    // A context other than the one given to init has none of these GL objects loaded for it.
    if (!context->window || m_context != context)
        return;
    // With culling off, the quads show whichever way their triangles wind.
    glDisable(GL_CULL_FACE);
    const uint32_t pending_loads = context->resource_queue.pending_loads.count() +
                                   context->texture_queue.pending_loads.count();
    const uint32_t pending_releases = context->resource_queue.pending_releases.count() +
                                      context->texture_queue.pending_releases.count();
    const uint32_t loaded = context->resource_queue.loaded.count() + context->texture_queue.loaded.count();
    // The bar grows from the centre to both sides: progress 0.5 at aspect 2 gives 0.5 x 11 x 2 x
    // 0.5 = 5.5, so it runs from -5.5 to 5.5.
    const float half_width =
        get_progress(pending_loads, pending_releases, loaded) * k_bar_length_per_aspect * context->aspect * 0.5f;
    fill_quad(bar, -half_width, half_width, -k_bar_half_height, k_bar_half_height, k_white);
    m_bar_buffer.update();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(context->window_width), GLsizei(context->window_height));
    if (context->current_camera != &camera) {
        context->current_camera = &camera;
        camera.update(context->aspect);
        context->bind_material(nullptr);
    }
    backdrop.draw(context, transform);
    bar.draw(context, transform);
    mm_window_get_system()->swap_buffers(context->window);
    // Comes after the swap, so that whatever draws next does not inherit the bar's bindings.
    context->unbind_all();
}
