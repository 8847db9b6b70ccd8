// One world step (c_scene::update) on a generated full level: 400 path
// nodes on four floors, 300 boxes, 40 characters of which 15 guards on
// routes with their torches lit, 6 doors, 2 lifts and a crane. 600 steps are
// timed one by one on the thread's own clock; the counters give the median and the slowest step in
// milliseconds against the goal of 1.6 ms (a tenth of the 16 ms step), and
// the median of the physics step alone, stepped on the same world after.
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"

#include "engine/app/mm_context.h"
#include "engine/audio/mm_sound_device.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const int FLOORS = 4;
const int NODES_PER_FLOOR = 100;
const float NODE_GAP = 1.5f;
const float FLOOR_HEIGHT = 4.0f;
const int STEPS = 600;

std::string g_folder;

void remove_folder()
{
    if (!g_folder.empty() && system(("rm -rf " + g_folder).c_str()) != 0)
        fprintf(stderr, "c_scene_update_bench: could not remove %s\n", g_folder.c_str());
}

// A context over a fresh working folder holding the fixture content,
// without a sound engine.
mm_context* bench_context()
{
    static mm_context* context = nullptr;
    if (context)
        return context;
    char pattern[] = "/tmp/c_scene_update_bench_XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        abort();
    for (const char* d : {"data", "data/rom", "data/system", "data/ram"}) {
        if (mkdir(d, 0755) != 0)
            abort();
    }
    g_folder = pattern;
    atexit(remove_folder);
    mm_sound_device_set_engine_factory(mm_sound_engine_none);
    context = new mm_context; // kept for the whole run
    context->window_terminated = true;
    c_scene_write_fixture_files();
    return context;
}

c_scene_path_node* node_at(c_scene* scene, int floor, int i)
{
    return scene->paths.nodes[uint32_t(floor * NODES_PER_FLOOR + i)];
}

void link(c_scene* scene, c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_path_link* back = scene->paths.link_nodes(a, b);
    back->update_geometry(b);
    back->opposite->update_geometry(a);
}

c_scene_route_object* route(c_scene* scene, float x0, float x1, float y)
{
    c_scene_route_object* r = scene->routes.add_route(x0, y, 0.0f);
    r->points[0].wait = 1.0f;
    c_scene_route_point* far_end = r->points.add();
    far_end->position = {x1, y, 0.0f};
    far_end->wait = 1.0f;
    return r;
}

void stub(c_scene* scene, float x, float y, int32_t type, c_scene_route_object* patrol)
{
    static int counter = 0;
    c_scene_character_stub* s = scene->characters.add_stub(x, y, 0.0f);
    s->type = type;
    s->name = ("character_" + std::to_string(counter++)).c_str();
    s->route = patrol;
}

void build_level(mm_context* context, c_scene* scene)
{
    for (int f = 0; f < FLOORS; ++f) {
        const float y = float(f) * FLOOR_HEIGHT;
        for (int i = 0; i < NODES_PER_FLOOR; ++i) {
            scene->paths.add_node(float(i) * NODE_GAP, y, 0.0f);
            if (i)
                link(scene, node_at(scene, f, i - 1), node_at(scene, f, i));
        }
        // Stairs up every 25 nodes.
        if (f)
            for (int i = 10; i < NODES_PER_FLOOR; i += 25)
                link(scene, node_at(scene, f - 1, i), node_at(scene, f, i + 2));
    }

    // Each floor a row of 60 slabs, and 60 crates resting on them.
    for (int f = 0; f < FLOORS; ++f) {
        for (int i = 0; i < 60; ++i) {
            mm_transform at;
            at.position = {float(i) * 2.5f, float(f) * FLOOR_HEIGHT - 0.5f, 0.0f};
            scene->physics.add_box(0.0f, {1.25f, 0.5f, 2.0f}, at);
        }
    }
    for (int i = 0; i < 60; ++i) {
        mm_transform at;
        at.position = {float(i) * 2.4f + 0.7f, float(i % FLOORS) * FLOOR_HEIGHT + 0.5f, 1.5f};
        scene->physics.add_box(1.0f, {0.4f, 0.4f, 0.4f}, at);
    }

    // 15 guards on routes, 3 of the party, 22 others on routes of their own.
    for (int g = 0; g < 15; ++g) {
        const int f = g % FLOORS;
        const float x = float(6 + g * 6) * NODE_GAP;
        stub(scene, x, float(f) * FLOOR_HEIGHT, C_SCENE_CHARACTER_GUARD,
             route(scene, x - 6.0f, x + 6.0f, float(f) * FLOOR_HEIGHT));
    }
    const int32_t party[3] = {C_SCENE_CHARACTER_LIRENNE, C_SCENE_CHARACTER_BRASK, C_SCENE_CHARACTER_TOBEL};
    for (int p = 0; p < 3; ++p)
        stub(scene, float(p) * NODE_GAP, 0.0f, party[p], nullptr);
    for (int o = 0; o < 22; ++o) {
        const int f = (o + 1) % FLOORS;
        const float x = float(4 + o * 4) * NODE_GAP;
        stub(scene, x, float(f) * FLOOR_HEIGHT, C_SCENE_CHARACTER_BELLHOP,
             route(scene, x - 3.0f, x + 3.0f, float(f) * FLOOR_HEIGHT));
    }

    for (int d = 0; d < 6; ++d) {
        const int f = d % FLOORS;
        const int i = 15 + d * 14;
        c_scene_path_node* a = node_at(scene, f, i);
        c_scene_path_node* b = node_at(scene, f, i + 1);
        c_scene_door_object* door = scene->doors.add_door(context, ("door_" + std::to_string(d)).c_str(),
                                                          "doors/leaf.mmm", a->position.x + NODE_GAP * 0.5f,
                                                          a->position.y, 0.0f);
        door->path_node_0 = a;
        door->path_node_1 = b;
        door->attach_to_path_links();
    }
}

// The time this thread has run, in milliseconds: steps are timed on it so
// that other programs sharing the cores do not count.
double thread_ms()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_scene_update(benchmark::State& state)
{
    mm_context* context = bench_context();
    c_app_data app_data;
    for (auto _ : state) {
        c_scene scene;
        scene.init(context);
        build_level(context, &scene);
        c_scene_fixture_start views;
        views.start(context, &scene);
        c_scene_machinery_builder builder;
        c_scene_lift* lifts[2] = {builder.add_lift(context, &scene, -6.0f, {0.0f, 4.0f, 8.0f, 12.0f}),
                                  builder.add_lift(context, &scene, 156.0f, {0.0f, 4.0f, 8.0f, 12.0f})};
        c_scene_crane* crane = builder.add_crane(context, &scene, {60.0f, 14.0f, 0.0f}, true);
        // The party keeps running back and forth over the ground floor.
        c_scene_character_object* runner = scene.characters.objects.head()->payload;
        for (mm_list<c_scene_character_object*>::node* n = scene.characters.objects.head(); n; n = n->next) {
            if (n->payload->faction == c_scene_faction::party)
                runner = n->payload;
        }

        std::vector<double> step_ms;
        step_ms.reserve(STEPS);
        for (int step = 0; step < STEPS; ++step) {
            if (step % 200 == 0)
                runner->run_to({step % 400 ? 5.0f : 120.0f, 0.0f, 0.0f});
            // The lifts travel between the floors and the crane drives back
            // and forth.
            if (step % 150 == 0) {
                for (c_scene_lift* lift : lifts)
                    lift->call(context, uint32_t(step / 150 % 4 == 0 ? 3 : 0), &scene.paths, &scene.audio);
                crane->set_control(context, step % 300 ? 5 : 6, &scene.audio);
                crane->set_control(context, step % 300 ? 2 : 1, &scene.audio);
            }
            const double start = thread_ms();
            scene.update(context, &app_data, true);
            step_ms.push_back(thread_ms() - start);
        }
        std::vector<double> physics_ms;
        physics_ms.reserve(STEPS);
        for (int step = 0; step < STEPS; ++step) {
            const double start = thread_ms();
            scene.physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
            physics_ms.push_back(thread_ms() - start);
        }
        state.counters["median_ms"] = median(step_ms);
        const auto slowest = std::max_element(step_ms.begin(), step_ms.end());
        state.counters["slowest_ms"] = *slowest;
        state.counters["slowest_step"] = double(slowest - step_ms.begin());
        std::vector<double> sorted = step_ms;
        std::sort(sorted.begin(), sorted.end());
        state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
        state.counters["physics_median_ms"] = median(physics_ms);
        state.counters["characters"] = double(scene.characters.objects.count());
        state.counters["boxes"] = double(scene.physics.boxes.count());
        state.counters["constraints"] = double(scene.physics.world->getNumConstraints());
        scene.clear(context);
    }
}

} // namespace

BENCHMARK(BM_scene_update)->Iterations(1)->Unit(benchmark::kMillisecond);
