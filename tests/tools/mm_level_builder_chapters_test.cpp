// The seven chapter levels the level builder puts into the run folder, read
// through the program's own readers: every place a character stands has
// something under it, what characters climb and walk along is drawn, and no
// lift cabin hides its riders from the camera.
//
// What is drawn is read from the mesh files the levels place: the triangles
// of every part in the lit or cut render group, moved by the placing
// object's transform. Ladders and stairs are the parts the builder names so
// ("ladders", "stairs..."). The camera looks along +z at the play plane.
#include "tests/engine/files/mm_run_content_fixture.h"

#include "game/world/c_scene.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/math/mm_geometry_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const CHAPTER_LEVELS[] = {"tnh/scene.xml", "dsy/scene.xml", "htl/scene.xml", "stn/scene.xml",
                                      "fty/scene.xml", "oph/scene.xml", "cpl/scene.xml"};
// The cabins the chapters make their lifts from, and the opera's stage
// platforms.
const char* const LIFT_CABINS[] = {"props/liftcar.mmm",     "stn/liftcar.mmm",   "props/industriallift.mmm",
                                   "props/factorylift.mmm", "props/cpllift.mmm", "props/stagelift01.mmm"};
// A node stands on a top this near its height.
const float STAND_TOLERANCE = 0.05f;
// A walked link's floor lies at most this far under it (a hatch's leaf sits
// a little into its floor) and never above it.
const float FLOOR_BELOW = 0.3f;
// Walked and climbed links are looked at every this many units.
const float SAMPLE_STEP = 0.25f;
// A climber reaches a ladder or stair this far from the link in x and z, and
// finds a rung or step within this height of each point of the climb.
const float CLIMB_REACH = 1.0f;
const float RUNG_REACH = 0.4f;
// A cabin's window on its riders: over its floor's width, from a little
// above the floor to head height; walls in front may cover this share.
const float RIDER_LOW = 0.2f;
const float RIDER_HIGH = 2.0f;
const float MAX_COVERED = 0.25f;

struct triangle {
    mm_vec3 p[3];
    mm_vec3 normal;
    mm_vec3 min, max;
};

struct drawn_part {
    std::string file, name;
    const c_scene_mesh_object* object; // null for a door's leaf
    std::vector<triangle> triangles;
    const c_scene_door_object* door = nullptr; // the leaf's door
};

bool is_climbing_part(const std::string& name)
{
    return name.rfind("ladder", 0) == 0 || name.rfind("stair", 0) == 0;
}

// Inside the triangle's projection on the plane of axes a and b.
bool covers(const triangle& t, float u, float v, int a, int b)
{
    const auto at = [&](int i, int axis) { return axis == 0 ? t.p[i].x : axis == 1 ? t.p[i].y : t.p[i].z; };
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const float cross = (at(j, a) - at(i, a)) * (v - at(i, b)) - (at(j, b) - at(i, b)) * (u - at(i, a));
        if (fabsf(cross) < 1e-6f)
            continue;
        if (sign != 0.0f && (cross > 0.0f) != (sign > 0.0f))
            return false;
        sign = cross;
    }
    return true;
}

// The height of the triangle's plane over (x, z).
float height_at(const triangle& t, float x, float z)
{
    const mm_vec3& n = t.normal;
    return t.p[0].y - (n.x * (x - t.p[0].x) + n.z * (z - t.p[0].z)) / n.y;
}

class chapter_level {
public:
    // With doors_open, every door and hatch is drawn wide open.
    chapter_level(mm_run_content& run, const char* path, bool doors_open = false) : m_run(run)
    {
        testing::internal::CaptureStdout();
        scene.load(&run.context, mm_string(path));
        testing::internal::GetCapturedStdout();
        for (uint32_t i = 0; doors_open && i < scene.doors.doors.count(); ++i) {
            scene.doors.doors[i]->open_fraction = 1.0f;
            scene.doors.doors[i]->place_leaf();
        }
        for (auto* n = scene.meshes.objects.head(); n; n = n->next)
            add_parts(n->payload->filename, n->payload->transform, n->payload);
        // A door's leaf as it stands (a closed hatch is part of its floor).
        for (uint32_t i = 0; i < scene.doors.doors.count(); ++i)
            add_parts(scene.doors.doors[i]->filename, scene.doors.doors[i]->leaf_transform, nullptr,
                      scene.doors.doors[i]);
    }
    ~chapter_level() { scene.clear(&m_run.context); }

    enum which { ANY, OBJECT, DOORS };
    // The top of a drawn floor under p, no higher than p and at most below
    // under it: of any part, of the given object's or of the doors' leaves.
    bool has_floor_under(const mm_vec3& p, float below, which from = ANY,
                         const c_scene_mesh_object* object = nullptr) const
    {
        for (const drawn_part& part : parts) {
            if ((from == OBJECT && part.object != object) || (from == DOORS && part.object))
                continue;
            for (const triangle& t : part.triangles) {
                if (t.normal.y < 0.7f || p.x < t.min.x || p.x > t.max.x || p.z < t.min.z || p.z > t.max.z)
                    continue;
                if (!covers(t, p.x, p.z, 0, 2))
                    continue;
                const float y = height_at(t, p.x, p.z);
                if (y <= p.y + STAND_TOLERANCE && y >= p.y - below)
                    return true;
            }
        }
        return false;
    }

    // A rung or step of a ladder or stair part within reach of p.
    bool has_climb_near(const mm_vec3& p) const
    {
        for (const drawn_part& part : parts) {
            if (!is_climbing_part(part.name))
                continue;
            for (const triangle& t : part.triangles)
                if (t.min.x <= p.x + CLIMB_REACH && t.max.x >= p.x - CLIMB_REACH && t.min.z <= p.z + CLIMB_REACH &&
                    t.max.z >= p.z - CLIMB_REACH && t.min.y <= p.y + RUNG_REACH && t.max.y >= p.y - RUNG_REACH)
                    return true;
        }
        return false;
    }

    bool stands_on_box(const mm_vec3& p) const
    {
        for (auto* n = scene.physics.boxes.head(); n; n = n->next) {
            const c_scene_physics_box* box = n->payload;
            const mm_vec3& c = box->transform.position;
            const mm_vec3& h = box->half_size;
            if (fabsf(p.y - (c.y + h.y)) <= STAND_TOLERANCE && fabsf(p.x - c.x) <= h.x + STAND_TOLERANCE &&
                fabsf(p.z - c.z) <= h.z + STAND_TOLERANCE)
                return true;
        }
        return false;
    }

    std::vector<const c_scene_mesh_object*> cabins() const
    {
        std::vector<const c_scene_mesh_object*> out;
        for (auto* n = scene.meshes.objects.head(); n; n = n->next)
            for (const char* cabin : LIFT_CABINS)
                if (strcmp(n->payload->filename.data(), cabin) == 0)
                    out.push_back(n->payload);
        return out;
    }

    c_scene scene;
    std::vector<drawn_part> parts;

private:
    void add_parts(const mm_string& filename, const mm_transform& placed, const c_scene_mesh_object* object,
                   const c_scene_door_object* door = nullptr)
    {
        const std::string file = filename.data();
        auto found = m_files.find(file);
        if (found == m_files.end()) {
            auto loaded = std::make_unique<mm_format_mmm>();
            EXPECT_TRUE(loaded->load(m_run.context.file_system, filename)) << file;
            found = m_files.emplace(file, std::move(loaded)).first;
        }
        mm_format_mmm& mesh_file = *found->second;
        for (uint32_t i = 0; i < mesh_file.nodes.count(); ++i) {
            const mm_mmm_node& node = *mesh_file.nodes[i];
            // Only what is drawn as it stands: the lit parts and the cut ones.
            if (node.flags & ~0x01)
                continue;
            mm_mmm_mesh& mesh = *mesh_file.meshes[uint32_t(node.mesh_index)];
            mm_transform world;
            placed.multiply(node.transform, world);
            drawn_part part{file, node.name.data(), object, {}, door};
            const uint16_t* index = mesh.indices.data();
            for (uint32_t k = 0; k + 2 < mesh.indices.count(); k += 3) {
                triangle t;
                for (int c = 0; c < 3; ++c)
                    t.p[c] = world.apply(mm_vertex_get_vec3(mesh.vertices, index[k + uint32_t(c)], MM_ATTRIBUTE_POSITION));
                // The projections mirror x: a face is wound clockwise seen
                // from the side it faces.
                t.normal = mm_vec3_cross(t.p[2] - t.p[0], t.p[1] - t.p[0]);
                if (mm_vec3_dot(t.normal, t.normal) < 1e-12f)
                    continue;
                t.normal.normalize();
                t.min = t.max = t.p[0];
                for (int c = 1; c < 3; ++c) {
                    t.min = {std::min(t.min.x, t.p[c].x), std::min(t.min.y, t.p[c].y), std::min(t.min.z, t.p[c].z)};
                    t.max = {std::max(t.max.x, t.p[c].x), std::max(t.max.y, t.p[c].y), std::max(t.max.z, t.p[c].z)};
                }
                part.triangles.push_back(t);
            }
            parts.push_back(std::move(part));
        }
    }

    mm_run_content& m_run;
    std::map<std::string, std::unique_ptr<mm_format_mmm>> m_files;
};

std::string place(const mm_vec3& p)
{
    char text[64];
    snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return text;
}

std::string node_label(const c_scene_path_node* node)
{
    return (node->name.length() ? std::string(node->name.data()) + " " : std::string()) + place(node->position);
}

} // namespace

TEST(mm_level_builder, every_path_node_of_a_chapter_stands_on_a_box_or_a_lift_cabins_floor)
{
    mm_run_content run;
    for (const char* path : CHAPTER_LEVELS) {
        SCOPED_TRACE(path);
        chapter_level level(run, path);
        const std::vector<const c_scene_mesh_object*> cabins = level.cabins();
        for (uint32_t i = 0; i < level.scene.paths.nodes.count(); ++i) {
            const c_scene_path_node* node = level.scene.paths.nodes[i];
            // A node partway up a ladder holds on to its rungs.
            bool on_ladder = node->links.count() != 0;
            for (uint32_t l = 0; l < node->links.count(); ++l)
                on_ladder = on_ladder && node->links[l]->is_ladder();
            if (on_ladder)
                continue;
            // A closed hatch's leaf gets its box when the level starts.
            bool on_something = level.stands_on_box(node->position) ||
                                level.has_floor_under(node->position, STAND_TOLERANCE, chapter_level::DOORS);
            for (const c_scene_mesh_object* cabin : cabins)
                on_something = on_something ||
                               level.has_floor_under(node->position, STAND_TOLERANCE, chapter_level::OBJECT, cabin);
            EXPECT_TRUE(on_something) << node_label(node);
        }
    }
}

TEST(mm_level_builder, no_lift_cabin_wall_stands_between_its_riders_and_the_camera)
{
    mm_run_content run;
    uint32_t cabins_seen = 0;
    for (const char* path : CHAPTER_LEVELS) {
        SCOPED_TRACE(path);
        chapter_level level(run, path);
        for (const c_scene_mesh_object* cabin : level.cabins()) {
            ++cabins_seen;
            SCOPED_TRACE(cabin->filename.data());
            // The floor: the cabin's upward faces at its origin's height.
            const float floor_y = cabin->transform.position.y;
            mm_vec3 low = {1e9f, 0.0f, 1e9f}, high = {-1e9f, 0.0f, -1e9f};
            std::vector<const triangle*> facing_camera;
            for (const drawn_part& part : level.parts) {
                if (part.object != cabin)
                    continue;
                for (const triangle& t : part.triangles) {
                    if (t.normal.y > 0.7f && fabsf(t.max.y - floor_y) < STAND_TOLERANCE) {
                        low = {std::min(low.x, t.min.x), 0.0f, std::min(low.z, t.min.z)};
                        high = {std::max(high.x, t.max.x), 0.0f, std::max(high.z, t.max.z)};
                    }
                    if (t.normal.z < -0.7f)
                        facing_camera.push_back(&t);
                }
            }
            ASSERT_LT(low.x, high.x) << "a cabin without a floor";
            const float middle_z = (low.z + high.z) * 0.5f;
            // Faces in front of the floor's middle, sampled over the window.
            const int columns = 36, rows = 18;
            int covered = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const float x = low.x + (high.x - low.x) * (float(c) + 0.5f) / float(columns);
                    const float y = floor_y + RIDER_LOW + (RIDER_HIGH - RIDER_LOW) * (float(r) + 0.5f) / float(rows);
                    for (const triangle* t : facing_camera)
                        if (t->max.z < middle_z && covers(*t, x, y, 0, 1)) {
                            ++covered;
                            break;
                        }
                }
            EXPECT_LE(float(covered) / float(columns * rows), MAX_COVERED) << "a wall in front of the riders";
        }
    }
    EXPECT_GE(cabins_seen, 5u);
}

TEST(mm_level_builder, every_link_of_a_chapter_is_climbed_on_a_drawn_ladder_or_stair_or_walked_on_a_drawn_floor)
{
    mm_run_content run;
    for (const char* path : CHAPTER_LEVELS) {
        SCOPED_TRACE(path);
        chapter_level level(run, path);
        for (uint32_t i = 0; i < level.scene.paths.nodes.count(); ++i) {
            const c_scene_path_node* node = level.scene.paths.nodes[i];
            for (uint32_t l = 0; l < node->links.count(); ++l) {
                const c_scene_path_link* link = node->links[l];
                // Each pair once, from its lower end.
                const mm_vec3 a = node->position, b = link->target->position;
                if (a.y > b.y || (a.y == b.y && link->target < node))
                    continue;
                const bool climbed = link->kind != C_SCENE_PATH_LINK_LEVEL;
                const mm_vec3 d = b - a;
                const int steps = std::max(1, int(ceilf(sqrtf(mm_vec3_dot(d, d)) / SAMPLE_STEP)));
                for (int s = 0; s <= steps; ++s) {
                    const mm_vec3 p = a + d * (float(s) / float(steps));
                    const bool drawn = climbed ? level.has_climb_near(p) : level.has_floor_under(p, FLOOR_BELOW);
                    if (!drawn) {
                        ADD_FAILURE() << (climbed ? "climbed in the air" : "walked on air") << " at " << place(p)
                                      << " between " << node_label(node) << " and " << node_label(link->target);
                        break;
                    }
                }
            }
        }
    }
}

// Whoever stands in an open doorway is drawn in front of its leaf: every
// open door's leaf (pivots 0 and 1 turn about y) stands wholly behind a
// figure on the play plane.
TEST(mm_level_builder, an_open_doors_leaf_stands_behind_whoever_stands_in_its_doorway)
{
    // A figure's back, seen from the camera in front of the play plane z 0.
    const float FIGURE_BACK_Z = 0.25f;
    mm_run_content run;
    uint32_t doors_seen = 0;
    for (const char* path : CHAPTER_LEVELS) {
        SCOPED_TRACE(path);
        chapter_level level(run, path, true);
        for (const drawn_part& part : level.parts) {
            const c_scene_door_object* door = part.door;
            if (!door || (door->pivot != 0 && door->pivot != 1))
                continue;
            ++doors_seen;
            for (const triangle& t : part.triangles)
                EXPECT_GT(t.min.z, door->transform.position.z + FIGURE_BACK_Z) << door->name.data();
        }
    }
    EXPECT_GT(doors_seen, 10u);
}
