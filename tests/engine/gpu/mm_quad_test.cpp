/*
 * Checks the vertices and indices that quads, thick lines, quad batches and box meshes write into
 * their render buffers, reading them back from CPU memory without drawing. The small readers below
 * decode one vertex attribute at a time, so the tests can state expected corners as plain numbers.
 * The batch tests also follow a buffer through the context's resource queue, from pending load to
 * loaded, updated and released. There load_all moves the entries between lists by hand, because no
 * main loop runs here.
 */
#include "engine/math/mm_aabb.h"
#include "engine/gpu/mm_box_mesh.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_quad_batch.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct uv {
    float u, v;
};

mm_vec3 position_of(mm_render_buffer* buffer, uint32_t vertex)
{
    return mm_vertex_get_vec3(buffer->vertices, vertex, MM_ATTRIBUTE_POSITION);
}

uv coord_of(mm_render_buffer* buffer, uint32_t vertex)
{
    // The attribute is a byte address inside an interleaved vertex, so it is copied out rather
    // than read through a cast pointer, which would break aliasing rules.
    uv out;
    memcpy(&out, mm_vertex_attribute(buffer->vertices, vertex, MM_ATTRIBUTE_COORD0), sizeof out);
    return out;
}

// Packs the four colour bytes with the first one lowest, so the result does not depend on the
// machine's byte order. Bytes 10 20 40 80 give 0x80402010.
uint32_t colour_of(mm_render_buffer* buffer, uint32_t vertex)
{
    const unsigned char* rgba = mm_vertex_attribute(buffer->vertices, vertex, MM_ATTRIBUTE_COLOR);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

// Copies the indices out, so a result stays valid after the buffer is resized and can be compared
// as a whole with a literal list.
std::vector<uint16_t> indices_of(const mm_render_buffer* buffer)
{
    return std::vector<uint16_t>(buffer->indices.data(), buffer->indices.data() + buffer->indices.count());
}

// Also demands z = 0, since the shapes checked through it are flat.
void expect_xy(float x, float y, const mm_vec3& p)
{
    EXPECT_FLOAT_EQ(x, p.x);
    EXPECT_FLOAT_EQ(y, p.y);
    EXPECT_FLOAT_EQ(0.0f, p.z);
}

// Walks the list and compares addresses, so it finds this very resource and not merely one with
// equal contents.
bool queued_for_load(mm_context& context, mm_resource* resource)
{
    for (auto* n = context.resource_queue.pending_loads.head(); n; n = n->next)
        if (n->payload == resource)
            return true;
    return false;
}

// Stand-in for the load step of a main-loop pass.
void load_all(mm_context& context)
{
    // The head is read afresh in each pass because its node is removed in the body. The payload
    // goes into loaded before remove_at, as the node must not be read afterwards. The resource's
    // own load is not called, so no GL is needed.
    while (auto* n = context.resource_queue.pending_loads.head()) {
        context.resource_queue.loaded.insert(n->payload);
        context.resource_queue.pending_loads.remove_at(n);
    }
}

class mm_quad_test : public ::testing::Test {
protected:
    // Declared before the reference below, because members are initialised in declaration order
    // and context binds to a part of unit.
    mm_unit_context unit;
    mm_context& context = unit.context;
};

using mm_quad_batch_test = mm_quad_test;

} // namespace

TEST_F(mm_quad_test, init_queues_a_format_7_buffer_and_corners_run_clockwise_from_top_left)
{
    mm_material material;
    mm_quad quad;
    quad.init(&context, &material);
    ASSERT_NE(nullptr, quad.buffer);
    EXPECT_EQ(&material, quad.material);
    EXPECT_TRUE(queued_for_load(context, quad.buffer));
    // Format 7 holds three attributes: a position of 12 bytes, a texture coordinate of 8 and a
    // colour of 4, which makes the stride of 24.
    EXPECT_EQ(7u, quad.buffer->vertices.format().mask());
    EXPECT_EQ(24u, quad.buffer->vertices.stride());
    EXPECT_EQ(4u, quad.buffer->vertices.count());
    // With corners numbered clockwise from the top left, triangle 1, 0, 3 runs top right, top
    // left, bottom left, which is counter-clockwise. The second triangle, 3, 2, 1, keeps that
    // winding and shares the diagonal between corners 1 and 3.
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1}), indices_of(quad.buffer));

    // Arguments come as a pair of x values and then a pair of y values, not as two points. The top
    // corners take the second y and the second v.
    quad.set_positions(-0.5f, 0.5f, -0.25f, 0.25f);
    quad.set_uvs(0.0f, 1.0f, 0.0f, 1.0f);
    quad.set_color(0xff00ffffu);
    const struct {
        float x, y, u, v;
    } corners[4] = {{-0.5f, 0.25f, 0, 1}, {0.5f, 0.25f, 1, 1}, {0.5f, -0.25f, 1, 0}, {-0.5f, -0.25f, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        expect_xy(corners[i].x, corners[i].y, position_of(quad.buffer, i));
        EXPECT_FLOAT_EQ(corners[i].u, coord_of(quad.buffer, i).u);
        EXPECT_FLOAT_EQ(corners[i].v, coord_of(quad.buffer, i).v);
        EXPECT_EQ(0xff00ffffu, colour_of(quad.buffer, i));
    }
    // Red first in memory: opaque yellow is bytes ff ff 00 ff.
    const unsigned char* bytes = mm_vertex_attribute(quad.buffer->vertices, 0, MM_ATTRIBUTE_COLOR);
    EXPECT_EQ(0xff, bytes[0]);
    EXPECT_EQ(0xff, bytes[1]);
    EXPECT_EQ(0x00, bytes[2]);
    EXPECT_EQ(0xff, bytes[3]);
}

TEST_F(mm_quad_test, thick_line_vertices_caps_and_colour)
{
    mm_quad line;
    line.buffer = context.queue_load(new mm_render_buffer(mm_quad::VERTEX_MASK, 8, 18));
    line.fill_line_indices();
    // Eight vertices form four pairs across the line, and neighbouring pairs bound three quads:
    // start cap, body and end cap. Three quads of six indices make 18, and the inner pairs are
    // shared between two quads.
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 2, 2, 3, 1, 3, 2, 4, 4, 5, 3, 5, 4, 6, 6, 7, 5}), indices_of(line.buffer));
    // Across the start cap u runs from 0 to 0.5, stays at 0.5 along the body and reaches 1 at the
    // far end. Even vertices have v = 1, odd ones v = 0.
    const uv caps[8] = {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {1, 0}};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(caps[i].u, coord_of(line.buffer, i).u) << "vertex " << i;
        EXPECT_FLOAT_EQ(caps[i].v, coord_of(line.buffer, i).v) << "vertex " << i;
    }

    // Even vertices lie on the side (dy, -dx) of the unit direction, odd ones opposite, and each
    // cap reaches half_width beyond its end. For the upward line the direction is (0, 1) and the
    // side (1, 0), so with 0.5 vertex 0 is (0.5, -0.5) and vertex 7 is (-0.5, 2.5).
    struct {
        const char* name;
        mm_vec3 p0, p1;
        float half_width;
        mm_vec3 expected[8];
    } cases[] = {
        // The side vector of a rightward line points down.
        {"rightward",
         {0, 0, 0},
         {1, 0, 0},
         0.1f,
         {{-0.1f, -0.1f, 0}, {-0.1f, 0.1f, 0}, {0, -0.1f, 0}, {0, 0.1f, 0}, {1, -0.1f, 0}, {1, 0.1f, 0},
          {1.1f, -0.1f, 0}, {1.1f, 0.1f, 0}}},
        {"upward",
         {0, 0, 0},
         {0, 2, 0},
         0.5f,
         {{0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {0.5f, 2, 0}, {-0.5f, 2, 0},
          {0.5f, 2.5f, 0}, {-0.5f, 2.5f, 0}}},
        // Coinciding ends run along +x.
        {"point",
         {2, 3, 0},
         {2, 3, 0},
         0.1f,
         {{1.9f, 2.9f, 0}, {1.9f, 3.1f, 0}, {2, 2.9f, 0}, {2, 3.1f, 0}, {2, 2.9f, 0}, {2, 3.1f, 0}, {2.1f, 2.9f, 0},
          {2.1f, 3.1f, 0}}},
    };
    // One buffer serves each case in turn, so a vertex that set_line_positions failed to rewrite
    // would show up with the previous case's position.
    for (const auto& c : cases) {
        line.set_line_positions(c.half_width, c.p0, c.p1);
        for (uint32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << c.name << " vertex " << i);
            expect_xy(c.expected[i].x, c.expected[i].y, position_of(line.buffer, i));
        }
    }

    // Each byte differs, so swapped channels would be noticed.
    line.set_color(0x80402010u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(0x80402010u, colour_of(line.buffer, i)) << "vertex " << i;
}

TEST_F(mm_quad_batch_test, resizing_to_zero_gives_the_buffer_back_and_the_next_size_makes_a_new_one)
{
    mm_quad_batch batch;
    // Three quads are asked for, yet without vertices and indices no buffer is made.
    batch.resize(&context, 3, 0, 0);
    EXPECT_EQ(nullptr, batch.buffer);

    batch.resize(&context, 3, 12, 18);
    mm_render_buffer* first = batch.buffer;
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(queued_for_load(context, first));
    EXPECT_EQ(7u, first->vertices.format().mask());

    // Marks the first buffer as loaded, so the next resize has to queue an update instead of
    // relying on a load still to come.
    load_all(context);
    batch.resize(&context, 5, 20, 30);
    EXPECT_EQ(first, batch.buffer) << "a loaded buffer is reused";
    EXPECT_EQ(20u, first->vertices.count());
    EXPECT_EQ(30u, first->indices.count());
    EXPECT_EQ(1u, context.resource_queue.pending_updates.count());

    // Zero vertices are enough to give the buffer up, even with 30 indices asked. The update
    // queued above must go as well, or it would run on a buffer already handed over for release.
    batch.resize(&context, 0, 0, 30);
    EXPECT_EQ(nullptr, batch.buffer);
    EXPECT_EQ(nullptr, context.resource_queue.loaded.find(first));
    EXPECT_EQ(1u, context.resource_queue.pending_releases.count());
    EXPECT_EQ(0u, context.resource_queue.pending_updates.count());

    batch.resize(&context, 1, 4, 6);
    ASSERT_NE(nullptr, batch.buffer);
    EXPECT_TRUE(queued_for_load(context, batch.buffer));
    // Given up before its load: deleted at once (ASan sees any later use).
    batch.resize(&context, 0, 0, 0);
    EXPECT_EQ(0u, context.resource_queue.pending_loads.count());
}

TEST_F(mm_quad_batch_test, quads_fill_their_own_four_vertices_and_six_indices)
{
    mm_quad_batch batch;
    batch.resize(&context, 12, 48, 72);
    batch.count = 12;
    batch.fill_indices();
    std::vector<uint16_t> indices = indices_of(batch.buffer);
    ASSERT_EQ(72u, indices.size());
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1}), std::vector<uint16_t>(indices.begin(), indices.begin() + 6));
    // The last quad is number 11, whose vertices start at 4 * 11 = 44, so the pattern 1, 0, 3, 3,
    // 2, 1 is shifted by 44.
    EXPECT_EQ((std::vector<uint16_t>{45, 44, 47, 47, 46, 45}), std::vector<uint16_t>(indices.end() - 6, indices.end()));

    // Quad 5 owns vertices 20 to 23, hence the 20 + i below.
    batch.set_quad_positions(5, 1.0f, 2.0f, -3.0f, 4.0f);
    batch.set_quad_uvs(5, 0.25f, 0.75f, 0.125f, 0.5f);
    const struct {
        float x, y, u, v;
    } corners[4] = {{1, 4, 0.25f, 0.5f}, {2, 4, 0.75f, 0.5f}, {2, -3, 0.75f, 0.125f}, {1, -3, 0.25f, 0.125f}};
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        expect_xy(corners[i].x, corners[i].y, position_of(batch.buffer, 20 + i));
        EXPECT_FLOAT_EQ(corners[i].u, coord_of(batch.buffer, 20 + i).u);
        EXPECT_FLOAT_EQ(corners[i].v, coord_of(batch.buffer, 20 + i).v);
    }
}

TEST_F(mm_quad_batch_test, quads_past_the_16_bit_index_range_are_dropped_with_one_line)
{
    // A 16-bit index reaches 65535, so at most 65536 / 4 = 16384 quads can be addressed; their
    // indices number 6 * 16384 = 98304.
    const uint32_t asked = 20000;
    mm_quad_batch batch;
    testing::internal::CaptureStdout();
    batch.resize(&context, asked, 4 * asked, 6 * asked);
    EXPECT_EQ("mm_quad_batch : 20000 quads asked, the batch holds 16384; the rest are dropped\n",
              testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, batch.buffer);
    EXPECT_EQ(65536u, batch.buffer->vertices.count());
    EXPECT_EQ(98304u, batch.buffer->indices.count());

    // The count is deliberately left at the number asked, above the batch's capacity, so
    // fill_indices has to stop by itself at quad 16383, whose first vertex is 65532.
    batch.count = int(asked);
    batch.fill_indices();
    std::vector<uint16_t> indices = indices_of(batch.buffer);
    EXPECT_EQ((std::vector<uint16_t>{65533, 65532, 65535, 65535, 65534, 65533}),
              std::vector<uint16_t>(indices.end() - 6, indices.end()));
    // Past the buffer: nothing is written (ASan guards the block's end).
    batch.set_quad_positions(16384, 1, 2, 3, 4);
    batch.set_quad_uvs(19999, 1, 2, 3, 4);

    // A count above what the buffer holds fills only what it holds.
    batch.resize(&context, 2, 8, 12);
    batch.count = 5;
    batch.fill_indices();
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1, 5, 4, 7, 7, 6, 5}), indices_of(batch.buffer));
}

TEST(mm_box_mesh, faces_follow_the_corner_table_and_every_triangle_faces_inwards)
{
    mm_box_mesh box;
    // The buffer lives on the stack and is never queued or loaded, so the box is filled without a
    // context or GL.
    mm_render_buffer buffer(mm_box_mesh::VERTEX_MASK, 24, 36);
    box.buffer = &buffer;
    box.fill_indices();
    mm_aabb bounds;
    // Six different values, so a swapped axis or a mix-up of min and max changes some corner.
    bounds.min = {-1, -2, -3};
    bounds.max = {4, 5, 6};
    box.set_bounds(bounds);

    const float x0 = -1, y0 = -2, z0 = -3, x1 = 4, y1 = 5, z1 = 6;
    const mm_vec3 table[6][4] = {
        {{x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}},
        {{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}},
        {{x1, y0, z0}, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}},
    };
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t c = 0; c < 4; ++c) {
            mm_vec3 p = position_of(&buffer, 4 * f + c);
            EXPECT_TRUE(p.x == table[f][c].x && p.y == table[f][c].y && p.z == table[f][c].z)
                << "face " << f << " corner " << c;
        }
    }

    std::vector<uint16_t> indices = indices_of(&buffer);
    EXPECT_EQ((std::vector<uint16_t>{20, 21, 23, 21, 22, 23}), std::vector<uint16_t>(indices.end() - 6, indices.end()));
    const mm_vec3 centre = (bounds.min + bounds.max) * 0.5f;
    for (uint32_t t = 0; t < 12; ++t) {
        mm_vec3 a = position_of(&buffer, indices[3 * t]);
        mm_vec3 b = position_of(&buffer, indices[3 * t + 1]);
        mm_vec3 c = position_of(&buffer, indices[3 * t + 2]);
        // The cross product gives the side a triangle faces, and a positive dot product with the
        // way to the centre means inwards. Triangle 10 uses vertices 20, 21 and 23: edges (-5, 0,
        // 0) and (0, 0, 9) give the normal (0, 45, 0), and the centre lies 3.5 further along y, so
        // the product is 157.5.
        mm_vec3 normal = mm_vec3_cross(b - a, c - a);
        // A triangle with coinciding or collinear corners has a zero normal and would say nothing
        // about its facing.
        EXPECT_GT(normal.length(), 0.0f) << "triangle " << t;
        EXPECT_GT(mm_vec3_dot(normal, centre - a), 0.0f) << "triangle " << t << " faces outwards";
    }
}
