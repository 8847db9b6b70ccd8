// Loading a generated 5 MB level into a scene (file read, parse, every
// section bound, the index fix-ups) against a bare parse of the same text by
// the XML library.
#include "game/world/c_scene.h"
#include "tests/engine/files/mm_xml_bench_fixture.h"

#include "engine/app/mm_context.h"
#include "engine/audio/mm_sound_device.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The other records number a quarter of this, 1750 of each kind, and the chain has 6999 link
// pairs.
const uint32_t g_nodes = 7000; // about 5 MB of text with the other sections
// Stays empty until the working folder exists, which tells the exit handler whether there is
// anything to remove.
std::string g_folder;

void remove_folder()
{
    // The path is absolute, so it still names the folder although the process has moved into it.
    if (!g_folder.empty() && system(("rm -rf " + g_folder).c_str()) != 0)
        fprintf(stderr, "c_scene_load_bench: could not remove %s\n", g_folder.c_str());
}

// A context over a fresh working folder, without a sound engine.
mm_context* bench_context()
{
    static mm_context* context = nullptr;
    if (context)
        return context;
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/c_scene_bench_XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        abort();
    // Parents come before children, since mkdir makes one level at a time.
    for (const char* d : {"data", "data/rom", "data/rom/lvl", "data/system", "data/ram"}) {
        if (mkdir(d, 0755) != 0)
            abort();
    }
    g_folder = pattern;
    atexit(remove_folder);
    // Set before the context is constructed, so that the factory is already in place when the
    // context is made.
    mm_sound_device_set_engine_factory(mm_sound_engine_none);
    context = new mm_context; // kept for the whole run
    context->window_terminated = true;
    return context;
}

// A path network of g_nodes nodes in a chain (links in pairs), with as many
// boxes, meshes, stubs on routes, doors and markers; saved once.
const std::string& level_text()
{
    static std::string text;
    if (!text.empty())
        return text;
    // Comes before the save and the fopen below, whose relative paths depend on the change of
    // working folder made here.
    mm_context* context = bench_context();
    c_scene scene;
    char name[64];
    for (uint32_t i = 0; i < g_nodes; ++i) {
        c_scene_path_node* node = scene.paths.add_node(float(i) * 1.5f, float(i % 7) * 0.25f, 0.0f);
        snprintf(name, sizeof name, "node_%u", i);
        node->name.assign(name);
    }
    // Stops one short of the end because each step links a node to its successor. Writing i + 1 <
    // g_nodes avoids the wrap that g_nodes - 1 would have at zero.
    for (uint32_t i = 0; i + 1 < g_nodes; ++i) {
        c_scene_path_link* back = scene.paths.link_nodes(scene.paths.nodes[i], scene.paths.nodes[i + 1]);
        // Both halves of the pair get the same surface.
        back->surface = back->opposite->surface = int32_t(i % 7);
    }
    for (uint32_t i = 0; i < g_nodes / 4; ++i) {
        scene.physics.boxes.add(new c_scene_physics_box(0.0f, float(i), 0.0f, 2.0f, 0.5f, 1.0f, 0.25f));
        c_scene_mesh_object* mesh = new c_scene_mesh_object;
        snprintf(name, sizeof name, "meshes/lvl/building_%u.mmm", i);
        mesh->filename.assign(name);
        scene.meshes.objects.add(mesh);
        c_scene_route_object* route = new c_scene_route_object;
        route->points.add()->position = {float(i), 0.0f, 0.0f};
        route->points.add()->wait = 1.5f;
        scene.routes.routes.add(route);
        c_scene_character_stub* stub = new c_scene_character_stub;
        // The stub refers to the route added in the same step, so both have index i in their
        // lists.
        stub->route = route;
        snprintf(name, sizeof name, "guard_%u", i);
        stub->name.assign(name);
        scene.characters.stubs.add(stub);
        c_scene_door_object* door = new c_scene_door_object;
        // The buffer still holds the stub's name, so stub, door and marker i are all called
        // guard_i.
        door->name.assign(name);
        door->path_node_0 = scene.paths.nodes[i];
        // The last i is 1749, so node i + 1 exists, and the chain already links the two nodes.
        door->path_node_1 = scene.paths.nodes[i + 1];
        scene.doors.doors.add(door);
        c_scene_position_marker* marker = new c_scene_position_marker;
        marker->name.assign(name);
        scene.positions.markers.add(marker);
    }
    scene.save(context, "lvl/scene.xml");
    // The file is read back raw, so the text has exactly the bytes that the load benchmark reads.
    FILE* f = fopen("data/rom/lvl/scene.xml", "rb");
    if (!f)
        abort();
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    fclose(f);
    return text;
}

void BM_scene_load(benchmark::State& state)
{
    // Fetched before the loop: the first call builds the scene and writes the file loaded below,
    // which must not count as load time.
    const std::string& text = level_text();
    mm_context* context = bench_context();
    const mm_string path("lvl/scene.xml");
    for (auto _ : state) {
        // A new scene for each pass gives the load an empty one; its construction and destruction
        // are part of the measured time.
        c_scene scene;
        scene.load(context, path);
        // A load that stopped early would look fast, so the counts of nodes and doors (7000 and
        // 1750) are checked.
        if (scene.paths.nodes.count() != g_nodes || scene.doors.doors.count() != g_nodes / 4)
            state.SkipWithError("the level did not load whole");
        benchmark::DoNotOptimize(scene.paths.nodes[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_scene_load)->Unit(benchmark::kMillisecond);

void BM_bare_parse(benchmark::State& state)
{
    // Uses the same text as the scene load, so the gap between the two times is the cost beyond
    // parsing.
    mm_bench_bare_parse(state, level_text());
}
BENCHMARK(BM_bare_parse)->Unit(benchmark::kMillisecond);

} // namespace
