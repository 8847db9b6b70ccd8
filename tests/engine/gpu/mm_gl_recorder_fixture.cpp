/*
 * Turns GL calls into lines of text and keeps a small model of the render state. The constructor
 * points a file-wide pointer at the new recorder and installs the table; from then on each table
 * entry logs its call through that pointer, and some also update the state. A frame buffer bind
 * additionally stores a snapshot of the state. The destructor undoes both steps.
 */
#include "tests/engine/gpu/mm_gl_recorder_fixture.h"

#include "engine/gpu/mm_gl_calls.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdio>

namespace {

// Table entries are plain function pointers and can't capture a recorder, so they find it here. It
// must be set before an entry runs.
mm_gl_recorder* active = nullptr;

void record(const std::string& line)
{
    active->calls.push_back(line);
}

// %g keeps six significant digits: 16384 prints in full, but 1234567 would become 1.23457e+06.
std::string number(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

// Null means the switch isn't tracked; the call is still logged.
bool* capability(uint32_t name)
{
    mm_gl_recorder_state& s = active->state;
    switch (name) {
    case GL_DEPTH_TEST:
        return &s.depth_test;
    case GL_BLEND:
        return &s.blend;
    case GL_CULL_FACE:
        return &s.cull;
    case GL_POLYGON_OFFSET_FILL:
        return &s.polygon_offset;
    default:
        return nullptr;
    }
}

// Entries are matched to the table's members by position, so their order must follow that struct.
const mm_gl_calls RECORDER = {
    [](uint32_t name) {
        record("enable " + number(name));
        if (bool* on = capability(name))
            *on = true;
    },
    [](uint32_t name) {
        record("disable " + number(name));
        if (bool* on = capability(name))
            *on = false;
    },
    [](bool write) {
        record(write ? "depth_mask on" : "depth_mask off");
        active->state.depth_write = write;
    },
    [](uint32_t source, uint32_t destination) {
        record("blend_func " + number(source) + " " + number(destination));
        active->state.blend_source = source;
        active->state.blend_destination = destination;
    },
    [](float factor, float units) {
        // Only the units enter the tracked state; the factor appears in the log alone.
        record("polygon_offset " + number(factor) + " " + number(units));
        active->state.offset_units = units;
    },
    [](uint32_t function) {
        record("depth_func " + number(function));
        active->state.depth_function = function;
    },
    [](uint32_t frame_buffer) {
        // Both lists grow together, so entry i of one belongs to entry i of the other.
        record("bind_frame_buffer " + number(frame_buffer));
        active->frame_buffers.push_back(frame_buffer);
        active->states_at_binds.push_back(active->state.text());
    },
    [](int x, int y, int width, int height) {
        record("viewport " + number(x) + " " + number(y) + " " + number(width) + " " + number(height));
    },
    [](float r, float g, float b, float a) {
        // Channels go back to bytes with rounding: 15/255 becomes 15.5 before the cut, hence 15.
        record("clear_color " + number(int(r * 255.0f + 0.5f)) + " " + number(int(g * 255.0f + 0.5f)) + " "
            + number(int(b * 255.0f + 0.5f)) + " " + number(int(a * 255.0f + 0.5f)));
    },
    [](uint32_t mask) { record("clear " + number(mask)); },
    [](uint32_t unit) { record("active_texture " + number(unit - GL_TEXTURE0)); },
    [](uint32_t, uint32_t texture) { record("bind_texture " + number(texture)); },
    [](uint32_t, uint32_t name, int value) { record("tex_parameter " + number(name) + " " + number(value)); },
    [](uint32_t, uint32_t buffer) { record("bind_buffer " + number(buffer)); },
    [](int index_count) { record("draw_triangles " + number(index_count)); },
};

} // namespace

std::string mm_gl_recorder_state::text() const
{
    // The blend values print in hex without a prefix. The depth function is left out, so comparing
    // texts doesn't reveal a change to it.
    char out[96];
    snprintf(out, sizeof out, "%d %d %d %d %d %x/%x %g", depth_test, depth_write, blend, cull, polygon_offset,
        blend_source, blend_destination, double(offset_units));
    return out;
}

mm_gl_recorder::mm_gl_recorder()
{
    assert(!active && "mm_gl_recorder: one recorder at a time");
    active = this;
    mm_gl_set_calls(&RECORDER);
}

mm_gl_recorder::~mm_gl_recorder()
{
    // The real table returns first, so no entry of this one is reachable once the pointer is null.
    mm_gl_set_calls(nullptr);
    active = nullptr;
}
