// Loading a 5 MB level-like document through the archive (file read, parse,
// binding every record) against a bare parse of the same text by the XML
// library, with the same pool sizes (the library is one definition
// program-wide).
#include "engine/files/mm_xml_archive.h"
#include "tests/engine/files/mm_xml_bench_fixture.h"

#include "engine/files/mm_file_system.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec3.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef mm_xml_archive::node node;

// Mixes strings, a number, a flag, a transform and bounds, so one record passes through six
// different bind calls.
struct bench_mesh {
    mm_string name;
    mm_string file;
    int32_t group = 0;
    bool cast_shadow = false;
    mm_transform transform;
    float bounds[4] = {};
};

struct bench_box {
    float mass = 0.0f;
    mm_vec3 half_size;
    mm_transform_angle frame;
};

struct bench_position {
    mm_string name;
    mm_transform_angle frame;
};

// Three lists of different record types, saved and loaded through the same bind.
struct bench_scene {
    mm_array<bench_mesh> meshes;
    mm_array<bench_box> boxes;
    mm_array<bench_position> positions;

    // mm_xml_save and mm_xml_load both work from this one description, so the element names cannot
    // differ between writing and reading. Each list gets a callback that binds a single record. A
    // field added to a record has to be bound here too, or it will not reach the file.
    void bind(mm_xml_archive& archive, node* element)
    {
        archive.bind_list(element, "meshes", "mesh", &meshes, [](mm_xml_archive& a, node* e, bench_mesh& m) {
            a.bind_string(e, "name", &m.name);
            a.bind_string(e, "file", &m.file);
            a.bind_int(e, "group", &m.group);
            a.bind_bool(e, "cast_shadow", &m.cast_shadow);
            a.bind_transform(e, "transform", &m.transform);
            a.bind_bounds(e, "bounds", m.bounds);
        });
        archive.bind_list(element, "boxes", "box", &boxes, [](mm_xml_archive& a, node* e, bench_box& b) {
            a.bind_float(e, "mass", &b.mass);
            a.bind_vec3(e, "half_size", &b.half_size);
            a.bind_transform_angle(e, "frame", &b.frame);
        });
        archive.bind_list(element, "positions", "position", &positions,
                          [](mm_xml_archive& a, node* e, bench_position& p) {
                              a.bind_string(e, "name", &p.name);
                              a.bind_transform_angle(e, "frame", &p.frame);
                          });
    }
};

// Applies to each of the three lists, so the document holds 24000 records. The benchmark compares
// the loaded counts with it.
const uint32_t g_records_per_list = 8000; // about 5.2 MB of text
std::string g_folder;

// Runs at program exit. An empty name means no folder was made, and then nothing is deleted.
void remove_folder()
{
    if (!g_folder.empty() && system(("rm -rf " + g_folder).c_str()) != 0)
        fprintf(stderr, "mm_xml_archive_bench: could not remove %s\n", g_folder.c_str());
}

// Writes data/ram/level.xml in a fresh working folder once; returns its text.
const std::string& level_text()
{
    static std::string text;
    // Later calls return the text kept from the first one, so the file is generated once however
    // often the benchmarks are entered.
    if (!text.empty())
        return text;
    char pattern[] = "/tmp/mm_xml_bench_XXXXXX";
    // Changes the working folder of the whole process. The relative data/ paths used later depend
    // on it, so level_text has to run before anything opens the level.
    if (!mkdtemp(pattern) || chdir(pattern) != 0 || mkdir("data", 0755) != 0 || mkdir("data/ram", 0755) != 0)
        abort();
    // Set only after every step above succeeded, and before the cleanup that reads it is
    // registered.
    g_folder = pattern;
    atexit(remove_folder);
    bench_scene scene;
    char name[64];
    for (uint32_t i = 0; i < g_records_per_list; ++i) {
        bench_mesh* m = scene.meshes.add();
        snprintf(name, sizeof name, "building_%u_wall", i);
        m->name.assign(name);
        snprintf(name, sizeof name, "meshes/tnh/building_%u.mmm", i);
        m->file.assign(name);
        m->group = int32_t(i % 9);
        m->cast_shadow = i % 3 == 0;
        m->transform.position = {float(i) * 0.5f, 1.25f, -float(i) * 0.125f};
        for (int k = 0; k < 4; ++k)
            m->bounds[k] = float(i + k) * 0.75f;
        bench_box* b = scene.boxes.add();
        b->mass = float(i % 50);
        b->half_size = {0.5f, 1.0f, 0.25f};
        b->frame.position = {float(i), 0.0f, 2.0f};
        // Repeats every 628 records, which keeps the angle between 0 and 6.27.
        b->frame.angle = float(i % 628) * 0.01f;
        bench_position* p = scene.positions.add();
        snprintf(name, sizeof name, "coin_%u", i);
        p->name.assign(name);
        p->frame.position = {-float(i), 3.0f, 0.5f};
    }
    mm_file_system fs;
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("level.xml"), &scene, "scene");
    // Reads the saved file back raw, so both benchmarks work on the same bytes. The writable root
    // is data/ram, where the save has just put it.
    FILE* f = fopen("data/ram/level.xml", "rb");
    if (!f)
        abort();
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    fclose(f);
    return text;
}

void BM_archive_load_and_bind(benchmark::State& state)
{
    // Called before the timed loop, so that generating the level is not measured and the file
    // exists when loading begins.
    const std::string& text = level_text();
    mm_file_system fs;
    const mm_string path("level.xml");
    for (auto _ : state) {
        // A new scene each round keeps records from piling up. Building and destroying it is part
        // of the measured time.
        bench_scene scene;
        mm_xml_load(&fs, mm_file_system::ROOT_WRITABLE, path, &scene, "scene");
        // A load that fails early would look very fast, so a wrong count is reported as an error
        // instead of a time.
        if (scene.meshes.count() != g_records_per_list || scene.positions.count() != g_records_per_list)
            state.SkipWithError("the level did not load whole");
        benchmark::DoNotOptimize(scene.boxes.data());
    }
    // Gives a rate in bytes per second, based on the size of the text and not on the memory the
    // records take.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_archive_load_and_bind)->Unit(benchmark::kMillisecond);

// The baseline for the benchmark above: the text is already in memory, so neither reading the file
// nor binding records is included.
void BM_bare_parse(benchmark::State& state)
{
    mm_bench_bare_parse(state, level_text());
}
BENCHMARK(BM_bare_parse)->Unit(benchmark::kMillisecond);

} // namespace
