// Culling the level's lit geometry: c_scene_mesh::collect_visible (the group's
// loose octree) against testing every placed part's box against the frustum
// planes, over 5,000 parts of group 0 spread across a 1000 x 1000 level, for
// a near view (far plane 50) and a far view (far plane 400).
#include "game/world/c_scene_mesh.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "platform/system/mm_random.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int PLACED = 5000;

struct level {
    level()
    {
        using namespace mm_mesh_files;
        // The file must exist before the add_mesh calls below. It holds one cube and one node.
        write_content("props/crate.mmm",
                      mmm_bytes(1, {{"crate_d.bmp", "crate_n.bmp", "", ""}},
                                {{0, 0, 0, {-1, 0, -1}, {1, 2, 1}, {0, 0, 0}, "crate"}}));
        // A fixed seed gives the same sequence of positions for each build of the level.
        mm_srand(7);
        for (int i = 0; i < PLACED; ++i) {
            mm_transform where;
            where.position = {float(mm_rand() % 1000) - 500.0f, float(mm_rand() % 10),
                              float(mm_rand() % 1000) - 500.0f};
            meshes.add_mesh(&unit.context, mm_string("props/crate.mmm"), where);
        }
        // Keeps the first instance in group 0 of each placed mesh in a flat list, so that the
        // brute force loop tests the same parts without the octree.
        for (auto* n = meshes.objects.head(); n; n = n->next)
            instances.push_back(n->payload->items[0][0]->payload);
    }

    // Declared first, so it is constructed before the meshes and destroyed after them, and the
    // working folder is there when the constructor body writes its file.
    mm_unit_context unit;
    c_scene_mesh meshes;
    std::vector<const c_scene_mesh_instance*> instances;
};

// Built on the first call and shared by both benchmarks, so they cull identical geometry.
level& the_level()
{
    static std::unique_ptr<level> built(new level);
    return *built;
}

void view_planes(float far, mm_array<mm_plane>& planes)
{
    mm_camera_perspective camera;
    camera.position = {0.0f, 5.0f, -100.0f};
    camera.far = far;
    // The update comes before the frustum is taken and uses the same aspect ratio, so the planes
    // match the far distance set above.
    camera.update(16.0f / 9.0f);
    camera.get_frustum(16.0f / 9.0f, planes);
}

// For each plane, takes the box corner furthest along the normal; if even that one falls short,
// the whole box is outside. With normal (1, 0, 0), d = 10 and a box ending at x = 8, 8 is below 10
// and the box is rejected. A box that no single plane rejects counts as visible, even if it lies
// just past a corner of the frustum.
bool outside(const c_scene_mesh_instance& instance, const mm_array<mm_plane>& planes)
{
    for (uint32_t p = 0; p < planes.count(); ++p) {
        const mm_plane& plane = planes[p];
        const mm_vec3 far = {plane.normal.x > 0.0f ? instance.bounds_max.x : instance.bounds_min.x,
                             plane.normal.y > 0.0f ? instance.bounds_max.y : instance.bounds_min.y,
                             plane.normal.z > 0.0f ? instance.bounds_max.z : instance.bounds_min.z};
        if (plane.d > mm_vec3_dot(plane.normal, far))
            return true;
    }
    return false;
}

void c_scene_mesh_collect_visible(benchmark::State& state)
{
    level& l = the_level();
    mm_array<mm_plane> planes;
    view_planes(float(state.range(0)), planes);
    uint32_t seen = 0;
    for (auto _ : state) {
        // The list starts empty in each pass, so its growth is timed here and in the brute force
        // loop alike.
        mm_array<c_scene_draw_item> items;
        l.meshes.collect_visible(planes, items);
        seen = items.count();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["visible"] = seen;
}

void brute_force_frustum_test(benchmark::State& state)
{
    level& l = the_level();
    mm_array<mm_plane> planes;
    view_planes(float(state.range(0)), planes);
    uint32_t seen = 0;
    for (auto _ : state) {
        mm_array<c_scene_draw_item> items;
        for (const c_scene_mesh_instance* instance : l.instances) {
            if (outside(*instance, planes))
                continue;
            // Builds full draw items instead of only counting, to match the output of
            // collect_visible.
            const c_scene_mesh_part& part = *instance->part;
            *items.add() = {part.buffer, instance->transform, part.diffuse, part.normal, part.alpha};
        }
        seen = items.count();
        benchmark::DoNotOptimize(items.data());
    }
    // Reported under the same name in both benchmarks, so their visible counts can be compared as
    // well as their times.
    state.counters["visible"] = seen;
}

BENCHMARK(c_scene_mesh_collect_visible)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(brute_force_frustum_test)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
