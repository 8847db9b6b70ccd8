/*
 * Checks that mm_format_mmm reads back what it writes and refuses damaged input. build_fixture
 * makes one small model, fixture_bytes turns it into file bytes, and the damage tests patch or cut
 * those bytes before load puts them on disk and reads them through the file system. The patches go
 * to fixed offsets inside the first mesh, so the fixture, the offset constants and the writer's
 * layout have to stay in step. Refusals are judged by three things together: the printed text, the
 * returned flag and an object that holds nothing.
 */
#include "engine/files/mm_binary.h"
#include "engine/files/mm_format_mmm.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<unsigned char>;

// Offsets of the first mesh's fields in the fixture: version, mesh count,
// then mask 0x1, stride 12, 3 vertices (36 bytes), index size 2, 3 indices.
const size_t MESH_COUNT_AT = 4;
// The mesh count before this takes two bytes, 4 and 5, so the four-byte fields from here on are
// not aligned to four.
const size_t MASK_AT = 6;
const size_t STRIDE_AT = 10;
const size_t VERTEX_COUNT_AT = 14;
// Vertex data starts at 14 + 4 = 18 and takes 3 * 12 = 36 bytes, which puts the index size at 54.
// Another vertex count or mask for the triangle in build_fixture would move this offset and the
// two below it.
const size_t INDEX_SIZE_AT = 54;
const size_t INDEX_COUNT_AT = 58;
const size_t INDICES_AT = 62;

// Ties the z bounds to the flags, so nodes with different flags also differ in their bounds: flags
// 0x05 give -5 to 5. The result is a bare pointer that each caller here hands straight to
// nodes.add.
mm_mmm_node* make_node(int32_t mesh, int32_t material, const char* name, int32_t flags)
{
    mm_mmm_node* node = new mm_mmm_node;
    node->mesh_index = mesh;
    node->material_index = material;
    node->transform.rotation = mm_mat3_rotation_z(0.5f);
    node->transform.position = {1.0f, 2.0f, 3.0f};
    node->bounds_min = {-1.0f, -1.0f, -float(flags)};
    node->bounds_max = {1.0f, 1.0f, float(flags)};
    node->name.assign(name);
    node->flags = flags;
    return node;
}

// Three meshes (a triangle, a quad of mask 117, an empty one), two materials
// and two nodes.
void build_fixture(mm_format_mmm& mmm)
{
    mm_mmm_mesh* triangle = new mm_mmm_mesh;
    // This mesh has to be added first, because the offsets above describe it. Three floats per
    // vertex make the nine floats copied below fill the block exactly.
    triangle->vertices.allocate(mm_vertex_format::POSITION, 3);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    memcpy(triangle->vertices.data(), positions, sizeof positions);
    triangle->indices.allocate(3);
    for (uint16_t i = 0; i < 3; ++i)
        triangle->indices.data()[i] = i;
    mmm.meshes.add(triangle);

    mm_mmm_mesh* quad = new mm_mmm_mesh;
    quad->vertices.allocate(117, 4);
    // Because 7 is odd, i * 7 does not repeat within 256 steps, so the 224 bytes all differ and a
    // shifted or swapped byte shows up in a comparison.
    for (uint64_t i = 0; i < quad->vertices.byte_size(); ++i)
        quad->vertices.data()[i] = uint8_t(i * 7);
    const uint16_t quad_indices[6] = {0, 1, 2, 2, 1, 3};
    quad->indices.allocate(6);
    memcpy(quad->indices.data(), quad_indices, sizeof quad_indices);
    mmm.meshes.add(quad);

    // A mesh without vertices or indices is valid and still takes a place in the list, so the node
    // index 2 is in range.
    mm_mmm_mesh* empty = new mm_mmm_mesh;
    empty->vertices.allocate(mm_vertex_format::POSITION, 0);
    empty->indices.allocate(0);
    mmm.meshes.add(empty);

    // Blank names sit between filled ones, so a texture that slips into a neighbouring slot is
    // noticed.
    const char* names[2][4] = {{"wall.bmp", "wall_n.bmp", "", "wall_a.bmp"}, {"floor.bmp", "", "spare", ""}};
    for (auto& material_names : names) {
        mm_mmm_material* material = new mm_mmm_material;
        for (int i = 0; i < mm_mmm_material::TEXTURE_COUNT; ++i)
            material->textures[i].assign(material_names[i]);
        mmm.materials.add(material);
    }

    mmm.nodes.add(make_node(0, 0, "wall", 0x05));
    mmm.nodes.add(make_node(1, 1, "floor", 0x04));
    // All six values differ, so swapped axes or exchanged corners cannot go unseen.
    mmm.bounds_min = {-1.0f, -2.0f, -3.0f};
    mmm.bounds_max = {4.0f, 5.0f, 6.0f};
}

// Copies the result into a vector, since the buffer ends with this function. A failed write is
// recorded as a test failure, but the bytes gathered so far are still returned.
bytes_t write_bytes(mm_format_mmm& mmm)
{
    mm_byte_buffer out;
    EXPECT_TRUE(mm_binary_write(mmm, out));
    return bytes_t(out.data(), out.data() + out.size());
}

bytes_t fixture_bytes()
{
    mm_format_mmm mmm;
    build_fixture(mmm);
    return write_bytes(mmm);
}

// Overwrites four bytes in place without changing the length. The copy through memcpy allows
// offsets such as 6 that are not a multiple of four. The caller must keep at + 4 within the
// vector, as nothing checks it here.
void put_int32(bytes_t& bytes, size_t at, int32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

int32_t get_int32(const bytes_t& bytes, size_t at)
{
    int32_t value;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Writes bytes as data/rom/a.mmm, loads it and gives what was printed.
std::string load(mm_content_folder& content, const bytes_t& bytes, mm_format_mmm& mmm, bool& loaded)
{
    mm_temp_folder::write("data/rom/a.mmm", bytes.data(), bytes.size());
    // Capturing starts only after the file is written, so the returned text covers the load alone.
    // The content folder has already ended its own capture by then, and only one capture of stdout
    // may run at a time.
    testing::internal::CaptureStdout();
    loaded = mmm.load(content.files, mm_string("a.mmm"));
    return testing::internal::GetCapturedStdout();
}

// The fixture's bounds_max.x is 4, so a zero here shows that no bounds from a refused file were
// kept.
void expect_empty(const mm_format_mmm& mmm)
{
    EXPECT_EQ(0u, mmm.meshes.count());
    EXPECT_EQ(0u, mmm.materials.count());
    EXPECT_EQ(0u, mmm.nodes.count());
    EXPECT_EQ(0.0f, mmm.bounds_max.x);
}

} // namespace

TEST(mm_format_mmm, a_written_file_loads_back_field_for_field_and_writes_the_same_bytes)
{
    mm_content_folder content;
    bytes_t bytes = fixture_bytes();
    EXPECT_EQ(10, get_int32(bytes, 0));
    EXPECT_EQ(2, get_int32(bytes, INDEX_SIZE_AT)) << "mask 0x1 with 3 vertices carries 36 bytes of vertex data";

    mm_format_mmm mmm;
    bool loaded = false;
    EXPECT_EQ("", load(content, bytes, mmm, loaded));
    ASSERT_TRUE(loaded);
    EXPECT_STREQ("a.mmm", mmm.file_name.data());

    ASSERT_EQ(3u, mmm.meshes.count());
    const mm_mmm_mesh& quad = *mmm.meshes[1];
    EXPECT_EQ(117u, quad.vertices.format().mask());
    EXPECT_EQ(56u, quad.vertices.stride());
    EXPECT_EQ(4u, quad.vertices.count());
    // Four vertices of 56 bytes make 224 bytes, so 223 is the last one. Its value is 223 * 7 =
    // 1561, which is 25 in eight bits.
    EXPECT_EQ(uint8_t(223 * 7), quad.vertices.data()[223]);
    EXPECT_EQ(2u, quad.indices.index_size());
    ASSERT_EQ(6u, quad.indices.count());
    EXPECT_EQ(3, quad.indices.data()[5]);
    const mm_mmm_mesh& empty = *mmm.meshes[2];
    EXPECT_EQ(0u, empty.vertices.count());
    // With no vertices the data pointer is null, so the count has to be looked at before the data
    // is used.
    EXPECT_EQ(nullptr, empty.vertices.data());
    EXPECT_EQ(0u, empty.indices.count());

    ASSERT_EQ(2u, mmm.materials.count());
    EXPECT_STREQ("wall_a.bmp", mmm.materials[0]->textures[3].data());
    EXPECT_STREQ("spare", mmm.materials[1]->textures[2].data());

    ASSERT_EQ(2u, mmm.nodes.count());
    const mm_mmm_node& wall = *mmm.nodes[0];
    EXPECT_STREQ("wall", wall.name.data());
    EXPECT_EQ(0x05, wall.flags);
    EXPECT_EQ(mm_mat3_rotation_z(0.5f).rows[1].x, wall.transform.rotation.rows[1].x);
    EXPECT_EQ(3.0f, wall.transform.position.z);
    EXPECT_EQ(-5.0f, wall.bounds_min.z);
    EXPECT_EQ(1, mmm.nodes[1]->material_index);
    EXPECT_EQ(-2.0f, mmm.bounds_min.y);
    EXPECT_EQ(6.0f, mmm.bounds_max.z);

    // Writing the loaded object again covers the fields that are not compared one by one above.
    EXPECT_EQ(bytes, write_bytes(mmm));
}

TEST(mm_format_mmm, a_file_with_no_meshes_materials_or_nodes_is_34_bytes)
{
    mm_content_folder content;
    mm_format_mmm written;
    written.bounds_max = {1.0f, 1.0f, 1.0f};
    bytes_t bytes = write_bytes(written);
    // The version takes 4 bytes and the two bounds 24, which leaves 6 bytes, two for each of the
    // three list counts.
    EXPECT_EQ(34u, bytes.size());
    mm_format_mmm mmm;
    // The target is filled first, so the zero counts below prove that loading replaces old content
    // instead of adding to it.
    build_fixture(mmm);
    bool loaded = false;
    EXPECT_EQ("", load(content, bytes, mmm, loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(0u, mmm.meshes.count());
    EXPECT_EQ(0u, mmm.nodes.count());
    EXPECT_EQ(1.0f, mmm.bounds_max.y);
}

TEST(mm_format_mmm, other_versions_are_refused_naming_the_file)
{
    mm_content_folder content;
    // Only 10 is accepted. A higher number such as 11 is refused with the same line as a lower
    // one.
    for (int32_t version : {9, 11, 0, -10}) {
        bytes_t bytes = fixture_bytes();
        put_int32(bytes, 0, version);
        mm_format_mmm mmm;
        // Starts as true so that the false expected below can only come from the load.
        bool loaded = true;
        EXPECT_EQ("mm_format_mmm : a.mmm version is too old\n", load(content, bytes, mmm, loaded)) << version;
        EXPECT_FALSE(loaded);
        expect_empty(mmm);
    }
}

TEST(mm_format_mmm, a_file_cut_at_any_offset_is_refused_as_corrupt)
{
    mm_content_folder content;
    const bytes_t whole = fixture_bytes();
    // Goes through each length from 0 to one byte short of the whole, so the cut falls inside
    // every field once, including the list counts and the name strings.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        mm_format_mmm mmm;
        bool loaded = true;
        EXPECT_EQ("mm_format_mmm : a.mmm is corrupt\n",
                  load(content, bytes_t(whole.begin(), whole.begin() + long(size)), mmm, loaded));
        EXPECT_FALSE(loaded);
        expect_empty(mmm);
    }
}

TEST(mm_format_mmm, broken_sizes_and_indices_are_refused_as_corrupt)
{
    struct patch_case {
        const char* what;
        size_t at;
        int32_t value;
        bool uint16_field;
    };
    // Each case breaks one field and leaves the rest valid. Two of them target 32-bit size
    // arithmetic: 0x40000000 vertices of 12 bytes come to 0x300000000, whose low 32 bits are 0,
    // and 0x80000001 indices of 2 bytes come to 2. A size check done in 32 bits would let such
    // blocks through. For the indices, 3 is the first bad value, since the triangle has vertices 0
    // to 2.
    const patch_case cases[] = {
        {"mesh count over the maximum", MESH_COUNT_AT, 16385, true},
        {"mesh count 65535", MESH_COUNT_AT, 0xFFFF, true},
        {"mask above seven bits", MASK_AT, 0x81, false},
        {"negative mask", MASK_AT, -1, false},
        {"mask 0 gives no stride", MASK_AT, 0, false},
        {"mask whose stride differs", MASK_AT, 3, false},
        {"zero stride", STRIDE_AT, 0, false},
        {"negative stride", STRIDE_AT, -12, false},
        {"stride not the mask's", STRIDE_AT, 16, false},
        {"negative vertex count", VERTEX_COUNT_AT, -1, false},
        {"vertex block wrapping to 0 in 32 bits", VERTEX_COUNT_AT, 0x40000000, false},
        {"vertex count past the file", VERTEX_COUNT_AT, 0x7FFFFFFF, false},
        {"index size 4", INDEX_SIZE_AT, 4, false},
        {"index size 0", INDEX_SIZE_AT, 0, false},
        {"negative index size", INDEX_SIZE_AT, -2, false},
        {"negative index count", INDEX_COUNT_AT, -1, false},
        {"index block wrapping in 32 bits", INDEX_COUNT_AT, int32_t(0x80000001u), false},
        {"index count past the file", INDEX_COUNT_AT, 0x7FFFFFFF, false},
        {"index equal to the vertex count", INDICES_AT, 3, true},
        {"index 0xFFFF", INDICES_AT, 0xFFFF, true},
    };
    mm_content_folder content;
    for (const patch_case& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_t bytes = fixture_bytes();
        if (c.uint16_field) {
            // The mesh count and the indices are two bytes wide. Writing four would also damage
            // the field behind them, and the case would no longer test what it names.
            uint16_t value = uint16_t(c.value);
            memcpy(bytes.data() + c.at, &value, 2);
        } else {
            put_int32(bytes, c.at, c.value);
        }
        mm_format_mmm mmm;
        bool loaded = true;
        std::string printed = load(content, bytes, mmm, loaded);
        // Too many meshes print two lines: the reader reports the capacity first, for example
        // 16385 / 16384, and then the format reports the file as corrupt. The other cases print
        // only the second line.
        std::string capacity = c.at == MESH_COUNT_AT ? "mm_binary: container is over max capacity ( " +
                                                           std::to_string(c.value) + " / 16384 )\n"
                                                     : "";
        EXPECT_EQ(capacity + "mm_format_mmm : a.mmm is corrupt\n", printed);
        EXPECT_FALSE(loaded);
        expect_empty(mmm);
    }
}

TEST(mm_format_mmm, nodes_that_point_past_the_lists_are_dropped_and_the_rest_kept)
{
    mm_content_folder content;
    mm_format_mmm written;
    build_fixture(written);
    // With three meshes and two materials, 3 and 2 are the first indices out of range. The node
    // "last" uses 2 and 1, the highest valid pair, and comes after the bad ones to show that
    // reading goes on past them.
    written.nodes.add(make_node(3, 0, "past_meshes", 0));
    written.nodes.add(make_node(-1, 0, "negative_mesh", 0));
    written.nodes.add(make_node(0, 2, "past_materials", 0));
    written.nodes.add(make_node(2, 1, "last", 0x80));

    mm_format_mmm mmm;
    bool loaded = false;
    EXPECT_EQ("mm_format_mmm : a.mmm node \"past_meshes\" dropped, mesh 3 or material 0 is out of range\n"
              "mm_format_mmm : a.mmm node \"negative_mesh\" dropped, mesh -1 or material 0 is out of range\n"
              "mm_format_mmm : a.mmm node \"past_materials\" dropped, mesh 0 or material 2 is out of range\n",
              load(content, write_bytes(written), mmm, loaded));
    EXPECT_TRUE(loaded);
    // The two fixture nodes and "last" remain, in their written order. A dropped node leaves no
    // gap, so positions after it move down.
    ASSERT_EQ(3u, mmm.nodes.count());
    EXPECT_STREQ("wall", mmm.nodes[0]->name.data());
    EXPECT_STREQ("floor", mmm.nodes[1]->name.data());
    EXPECT_STREQ("last", mmm.nodes[2]->name.data());
    EXPECT_EQ(3u, mmm.meshes.count());
}

TEST(mm_format_mmm, a_missing_file_is_refused_quietly)
{
    mm_content_folder content;
    mm_format_mmm mmm;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mmm.load(content.files, mm_string("missing.mmm")));
    // A missing file prints nothing, unlike a file of zero bytes, which is reported as corrupt.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    expect_empty(mmm);
}
