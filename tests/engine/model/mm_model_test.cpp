/*
 * Checks what a model load makes of a file: the lists it reads, the links it resolves from indices
 * to pointers, the vertex data it builds and the textures it asks for. Tests write XML into the
 * content folder, load it through the fixture and compare the records with what was written, along
 * with the text the load printed. Indices that lead nowhere must give null links or skipped
 * entries, and an unreadable file must give an empty model. Name lookups and the derived texture
 * names are tested on the way.
 */
#include "engine/math/mm_geometry_local.h"
#include "engine/core/mm_globals.h"
#include "engine/model/mm_model.h"
#include "tests/engine/model/mm_model_files_fixture.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

using namespace mm_model_files;

namespace {

class mm_model_test : public ::testing::Test {
protected:
    // Writes text as file_name under the content folder and loads it;
    // returns what the load printed.
    std::string load(mm_model& model, const char* file_name, const std::string& text, float scale = 1.0f,
                     mm_vec3 offset = {}, bool flip = false)
    {
        // An empty text means no file is written, which is how a test loads a name that does not
        // exist.
        if (!text.empty())
            mm_unit_context::write_content(file_name, text);
        testing::internal::CaptureStdout();
        model.load(&context, file_name, scale, offset, flip);
        return testing::internal::GetCapturedStdout();
    }

    // Reads the queue in place without taking anything off it, so the names come in the order they
    // were requested. It also checks that each request looks in the content folder.
    std::vector<std::string> requested_textures()
    {
        std::vector<std::string> names;
        for (auto* n = context.texture_queue.pending_loads.head(); n; n = n->next) {
            EXPECT_EQ(mm_file_system::ROOT_CONTENT, n->payload->root) << n->payload->file_name.data();
            names.push_back(n->payload->file_name.data());
        }
        return names;
    }

    // Has to be declared before context, which refers into it.
    mm_unit_context unit;
    mm_context& context = unit.context;
};

// Works for any record type with a name, and keeps file order, so one comparison checks both the
// names and their sequence.
template <typename T>
std::vector<std::string> names_of(const mm_owning_paged_array<T>& records)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < records.count(); ++i)
        names.push_back(records[i]->name.data());
    return names;
}

// The label tells which vector failed, since the failing line would otherwise point in here for
// each caller.
void expect_vec3(const mm_vec3& expected, const mm_vec3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

} // namespace

TEST_F(mm_model_test, guard_views_read_every_list_in_file_order_and_link_it)
{
    // One context serves the three views. Their two materials with three maps each would make 18
    // requests if each view asked for its own; the check after the loop expects 6.
    for (view v : {VIEW_SIDE, VIEW_QUARTER, VIEW_BACK}) {
        SCOPED_TRACE(view_file(v));
        mm_model model;
        EXPECT_EQ("", load(model, view_file(v), guard_view_xml(v)));

        ASSERT_EQ(2u, model.materials.count());
        EXPECT_STREQ("characters/guard/head_d.bmp", model.materials[1]->texture_file_name.data());
        EXPECT_EQ((std::vector<std::string>{"torso", "head", "arm", "head_blink"}), names_of(model.graphics));
        // The material_index values as guard_view_xml writes them: torso and arm use the body,
        // head and head_blink the head.
        const uint32_t material_of[4] = {0, 1, 0, 1};
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(model.materials[material_of[i]], model.graphics[i]->material) << "graphic " << i;

        ASSERT_EQ((std::vector<std::string>{"root", "torso", "head", "arm", "hand"}), names_of(model.nodes));
        mm_model_node *root = model.nodes[0], *torso = model.nodes[1], *arm = model.nodes[3], *hand = model.nodes[4];
        EXPECT_EQ(root, model.root);
        EXPECT_EQ(nullptr, root->parent);
        // Root and hand are written with graphic index 65535, which is past the list and so gives
        // no graphic.
        EXPECT_EQ(nullptr, root->graphic);
        EXPECT_EQ(nullptr, hand->graphic);
        EXPECT_EQ(model.graphics[2], arm->graphic);
        ASSERT_EQ(3u, root->children.count());
        // The root's children are written as 1, 2, 3, so child c is node c + 1, and the parent
        // link has to agree with it.
        for (uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(model.nodes[c + 1], root->children[c]);
            EXPECT_EQ(root, model.nodes[c + 1]->parent);
        }
        ASSERT_EQ(1u, torso->children.count());
        EXPECT_EQ(hand, torso->children[0]);
        EXPECT_EQ(torso, hand->parent);
        EXPECT_FLOAT_EQ(-arm_z(v), arm->transform.position.z) << "node z is stored negated";

        ASSERT_EQ((std::vector<std::string>{"stand", "crouch"}), names_of(model.poses));
        ASSERT_EQ(5u, model.poses[0]->entries.count());
        for (uint32_t e = 0; e < 5; ++e)
            EXPECT_EQ(model.nodes[e], model.poses[0]->entries[e]->node);
        // Nodes and poses keep opposite signs of z: the side view's arm is written as -0.1, stored
        // as 0.1 in the node and as -0.1 in the pose. Applying the pose negates it, so changing
        // one side alone would put the arm behind the body.
        EXPECT_FLOAT_EQ(arm_z(v), model.poses[0]->entries[3]->transform.position.z) << "pose z is stored as read";

        ASSERT_EQ((std::vector<std::string>{"walk", "idle"}), names_of(model.anims));
        const mm_anim* walk = model.anims[0];
        EXPECT_EQ(model.poses[0], walk->pose);
        ASSERT_EQ(2u, walk->transform_tracks.count());
        EXPECT_EQ(arm, walk->transform_tracks[0]->node);
        EXPECT_EQ(3u, walk->transform_tracks[0]->m_values.count());
        // A track's base is copied from the entry for the same node in the animation's pose. Walk
        // uses pose 0, where the arm has angle 0.25 and y 1.2, while the node itself has angle 0.
        EXPECT_FLOAT_EQ(0.25f, walk->transform_tracks[0]->base.angle);
        EXPECT_FLOAT_EQ(1.2f, walk->transform_tracks[0]->base.position.y);
        ASSERT_EQ(1u, walk->graphic_tracks.count());
        const mm_anim_graphic_track* blink = walk->graphic_tracks[0];
        EXPECT_EQ(model.nodes[2], blink->node);
        ASSERT_EQ(2u, blink->keys.count()) << "a value without an object is skipped";
        // Frame 7 was written without an object, so the second key left is the one at frame 15.
        EXPECT_EQ(15, blink->keys[1].key);
        EXPECT_EQ(model.graphics[3], blink->keys[1].value.graphic);
        const mm_anim* idle = model.anims[1];
        EXPECT_EQ(model.poses[1], idle->pose);
        // Idle names pose 1, and only that pose turns the head, by 0.1, so this fails if the base
        // came from pose 0 or from the node.
        EXPECT_FLOAT_EQ(0.1f, idle->transform_tracks[0]->base.angle) << "the crouch pose's head";

        EXPECT_EQ(model.graphics[3], model.find_graphic("head_blink"));
        // One letter short of a real name: the lookup must compare the whole name.
        EXPECT_EQ(nullptr, model.find_graphic("head_blin"));
        // A successful lookup prints nothing; only a missing animation is reported.
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.anims[1], model.find_anim("idle"));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }
    // Each material's three maps right after it was read; the views share them.
    EXPECT_EQ((std::vector<std::string>{"characters/guard/body_d.bmp", "characters/guard/body_a.bmp",
                                        "characters/guard/body_n.bmp", "characters/guard/head_d.bmp",
                                        "characters/guard/head_a.bmp", "characters/guard/head_n.bmp"}),
              requested_textures());
}

// Runs each scale with both settings of the global render flag, because the flag changes the
// tangents written at load. The model has one record of each kind, so index 0 reaches whatever is
// being checked.
TEST_F(mm_model_test, graphic_corners_reverse_texture_y_flips_and_positions_scale)
{
    const std::string text =
        list_xml("materials", material_xml("m_d.bmp")) + list_xml("graphics", graphic_xml("g", 0, 0, 0, 1, 1)) +
        list_xml("nodes", node_xml("n", 0, "-1", {}, {1, 2, 0.5f, 0.75f})) +
        list_xml("poses", pose_xml("p", {{0, {1, 0, 0.5f, 0.5f}}})) +
        list_xml("graphs", anim_xml("a", 0, {{0, {{3, {1, 0, 0.25f, 0.5f}}}}}, {}));
    for (float scale : {1.0f, 2.0f}) {
        for (bool forward : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (forward ? " forward" : " deferred"));
            // Set only around the load, which is when the vertices are built. It is a global, so
            // it is put back at once, before a failing check could leave it set for other tests.
            g_force_forward_render = forward;
            mm_model model;
            load(model, "one.xml", text, scale, {0.5f, 0, 0}, true);
            g_force_forward_render = false;

            mm_vertex_array& vertices = model.graphics[0]->buffer->vertices;
            EXPECT_EQ(117u, vertices.format().mask());
            // Vertex k holds the file's corner 3 - k.
            const mm_vec3 corners[4] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
            // Vertex 0 is the file's corner 3, whose texture coordinate is (0, 1). Stored as 1 - y
            // it becomes (0, 0), the first row here.
            const float coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (uint32_t k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "vertex " << k);
                // At scale 2 vertex 1 lies at (2, 2, 0); texture coordinates and the three
                // direction vectors below keep their size.
                expect_vec3(corners[k] * scale, mm_vertex_get_vec3(vertices, k, MM_ATTRIBUTE_POSITION), "position");
                float uv[2];
                // Copies the two floats out as bytes, which needs no assumption about how the
                // attribute is typed or aligned in the vertex.
                memcpy(uv, mm_vertex_attribute(vertices, k, MM_ATTRIBUTE_COORD0), sizeof uv);
                EXPECT_FLOAT_EQ(coords[k][0], uv[0]);
                EXPECT_FLOAT_EQ(coords[k][1], uv[1]);
                expect_vec3({0, 0, -1}, mm_vertex_get_vec3(vertices, k, MM_ATTRIBUTE_NORMAL), "normal");
                // The tangent's x is the one checked value that depends on the render flag: -1
                // when forward rendering is forced, 1 otherwise.
                expect_vec3({forward ? -1.0f : 1.0f, 0, 0}, mm_vertex_get_vec3(vertices, k, MM_ATTRIBUTE_TANGENT),
                            "tangent");
                expect_vec3({0, -1, 0}, mm_vertex_get_vec3(vertices, k, MM_ATTRIBUTE_BITANGENT), "bitangent");
            }
            // Two triangles, 1 0 3 and 3 2 1, share the edge between vertices 1 and 3. Reversing
            // the corners and the index order belong together, as both decide which way the quad
            // faces.
            EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1}),
                      std::vector<uint16_t>(model.graphics[0]->buffer->indices.data(),
                                            model.graphics[0]->buffer->indices.data() + 6));

            const mm_transform_angle& node = model.nodes[0]->transform;
            // The written z 0.5 is negated as well as scaled, giving (2, 4, -1) at scale 2.
            expect_vec3(mm_vec3{1, 2, -0.5f} * scale, node.position, "node");
            EXPECT_FLOAT_EQ(0.75f, node.angle) << "angles do not scale";
            // The load also builds the rotation from the angle, so the two have to be kept in
            // step.
            EXPECT_NEAR(cosf(0.75f), node.rotation.rows[0].x, 1e-6f);
            // Scaled like the node, but with the sign of z as written.
            expect_vec3(mm_vec3{1, 0, 0.5f} * scale, model.poses[0]->entries[0]->transform.position, "pose");
            const mm_anim_graph* track = model.anims[0]->transform_tracks[0];
            expect_vec3(mm_vec3{1, 0, 0.25f} * scale, track->m_values[0].value.position, "key");
            EXPECT_FLOAT_EQ(0.5f, track->m_values[0].value.angle);
            // The base is copied from a pose entry that is scaled too. At scale 2 the right result
            // is (2, 0, 1); scaling both the entry and the copy would give (4, 0, 2).
            expect_vec3(mm_vec3{1, 0, 0.5f} * scale, track->base.position, "base, scaled once");
            // The offset is kept as passed in, at either scale.
            expect_vec3({0.5f, 0, 0}, model.offset, "offset");
            EXPECT_TRUE(model.flip);
        }
    }
}

// The ending replaces as many characters as "d.bmp" has, without looking at them: "body_d.bmp"
// keeps "body_" and gains "a.bmp".
TEST(mm_model_material, companions_replace_the_last_five_characters)
{
    const struct {
        const char* name;
        const char* alpha;
    } cases[] = {
        {"textures/guard_d.bmp", "textures/guard_a.bmp"},
        {"body_d.bmp", "body_a.bmp"},
        {"d.bmp", "a.bmp"},
        // Shorter names are replaced whole, never written before their start.
        {"x.b", "a.bmp"},
        {"", "a.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.alpha, mm_model_material::companion_name(c.name, "a.bmp").data()) << c.name;
}

// The links fail one at a time, so a bad index costs only its own link and the records around it
// still load.
TEST_F(mm_model_test, out_of_range_indices_leave_links_null)
{
    const std::string text =
        list_xml("materials", material_xml("m_d.bmp")) +
        list_xml("graphics", graphic_xml("no_material", 9, 0, 0, 1, 1) + graphic_xml("ok", 0, 0, 0, 1, 1)) +
        // The first node is the root whatever its parent.
        list_xml("nodes", node_xml("a", 7, "2", {1, 99, 2}, {0, 0, 0, 0}) + node_xml("b", 1, "40", {}, {0, 0, 0, 0}) +
                              node_xml("c", 0, "", {}, {0, 0, 0, 0}) + node_xml("d", 0, "-1", {}, {0, 0, 0, 0})) +
        list_xml("poses", pose_xml("p0", {{200, {9, 9, 9, 9}}, {1, {1, 2, 3, 0.5f}}}) + pose_xml("p1", {})) +
        list_xml("graphs", anim_xml("x", 5, {{50, {{0, {1, 1, 1, 1}}}}, {1, {{0, {0, 0, 0, 0}}}}},
                                    {{2, {{0, 30}, {4, 1}}}}));
    mm_model model;
    // Nothing is printed even though a and c name each other as parent: followed through the child
    // lists, b and c are each reached once.
    EXPECT_EQ("", load(model, "broken.xml", text));

    // Index 9 with a single material gives null, while the next graphic still links.
    EXPECT_EQ(nullptr, model.graphics[0]->material);
    EXPECT_EQ(model.materials[0], model.graphics[1]->material);
    mm_model_node *a = model.nodes[0], *b = model.nodes[1], *c = model.nodes[2], *d = model.nodes[3];
    EXPECT_EQ(a, model.root);
    EXPECT_EQ(nullptr, a->graphic);
    EXPECT_EQ(c, a->parent);
    ASSERT_EQ(2u, a->children.count()) << "child 99 is skipped";
    EXPECT_EQ(b, a->children[0]);
    EXPECT_EQ(c, a->children[1]);
    // Parent 40 lies past the end. A null parent does not take b out of the tree, because a still
    // lists it as a child.
    EXPECT_EQ(nullptr, b->parent);
    EXPECT_EQ(a, c->parent) << "a missing parent_index reads 0";
    EXPECT_EQ(nullptr, d->parent);

    // The entry stays in the list with a null node, so entry positions still match the file.
    EXPECT_EQ(nullptr, model.poses[0]->entries[0]->node);
    EXPECT_EQ(b, model.poses[0]->entries[1]->node);
    const mm_anim* anim = model.anims[0];
    // Pose 5 does not exist among the two, so the index falls back to 0 and the animation uses p0.
    EXPECT_EQ(0, anim->pose_index);
    EXPECT_EQ(model.poses[0], anim->pose);
    EXPECT_EQ(nullptr, anim->transform_tracks[0]->node);
    expect_vec3({0, 0, 0}, anim->transform_tracks[0]->base.position, "an unlinked track's base");
    // The base is looked up by node, not by position: b's entry is the second one in p0, and it is
    // found through the pose that index 0 fell back to.
    expect_vec3({1, 2, 3}, anim->transform_tracks[1]->base.position, "the pose's entry for b");
    // A graphic index past the end keeps its key and shows nothing, unlike a value without an
    // object, which makes no key.
    EXPECT_EQ(nullptr, anim->graphic_tracks[0]->keys[0].value.graphic);
    EXPECT_EQ(model.graphics[1], anim->graphic_tracks[0]->keys[1].value.graphic);
}

TEST_F(mm_model_test, a_missing_animation_name_prints_on_every_call)
{
    mm_model model;
    load(model, prop_file(), prop_xml());
    // The second call must print again, so the message may not be limited to the first miss.
    for (int call = 0; call < 2; ++call) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, model.find_anim("walk"));
        EXPECT_EQ("mm_anim: error missing animation \"walk\"\n", testing::internal::GetCapturedStdout());
    }
}

TEST_F(mm_model_test, a_prop_without_poses_leaves_its_animation_on_the_identity)
{
    mm_model model;
    load(model, prop_file(), prop_xml(), 1.0f, {}, false);
    ASSERT_EQ(1u, model.anims.count());
    EXPECT_EQ(nullptr, model.anims[0]->pose);
    // Index 0 is kept although there is no pose for it to name, so code has to test the pose
    // pointer, not the index.
    EXPECT_EQ(0, model.anims[0]->pose_index);
    EXPECT_FLOAT_EQ(0.0f, model.anims[0]->transform_tracks[0]->base.angle);
    EXPECT_EQ(model.nodes[0], model.anims[0]->transform_tracks[0]->node);
}

// A first load fills the model and a second one fails, which shows that old records are dropped
// even when nothing replaces them.
TEST_F(mm_model_test, a_missing_or_broken_file_leaves_an_empty_model)
{
    const struct {
        const char* name;
        const char* file;
        std::string text;
        // Only the start of the output, so that the parser's own wording after it can vary.
        const char* printed;
    } cases[] = {
        {"missing", "nowhere.xml", "", ""},
        {"broken", "cut.xml", "<nodes><node name=\"a\"><transform x=", "rapidxml:"},
        {"no element", "text.xml", "just words", "rapidxml:"},
        // The lists are read at the top level only.
        {"lists under a root", "nested.xml", "<model>" + guard_view_xml(VIEW_SIDE) + "</model>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_model model;
        load(model, view_file(VIEW_SIDE), guard_view_xml(VIEW_SIDE));
        std::string printed = load(model, c.file, c.text);
        EXPECT_EQ(0u, printed.find(c.printed)) << printed;
        // The counts are unsigned and small, so their sum is 0 only when each list is empty.
        EXPECT_EQ(0u, model.materials.count() + model.graphics.count() + model.nodes.count() + model.poses.count() +
                          model.anims.count())
            << "load replaces what the model held";
        // The root points into the node list, so it has to be cleared along with it or it would be
        // left dangling.
        EXPECT_EQ(nullptr, model.root);
    }
}
