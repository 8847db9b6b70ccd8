// Route searches on a 100 x 100 grid network between seeded points: the
// planning cost behind every ordered move. A walker standing on a node of a
// network this size always expands the full 64 nodes, so nodes expanded =
// 64 x searches.
#include "tests/game/world/c_scene_path_fixture.h"
#include "game/world/c_scene_path_walker.h"
#include "platform/system/mm_random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const uint32_t GRID = 100;
const uint32_t EXPANSIONS_PER_SEARCH = 64;

void c_scene_path_find_route_grid(benchmark::State& state)
{
    c_scene_path path;
    c_scene_path_build_grid(path, GRID, GRID);
    mm_srand(1);
    struct trip {
        c_scene_path_node* from;
        mm_vec3 to;
    };
    std::vector<trip> trips;
    for (int64_t i = 0; i < state.range(0); ++i) {
        c_scene_path_node* from = path.nodes[uint32_t(mm_rand()) % (GRID * GRID)];
        float x = float(mm_rand()) / float(MM_RAND_MAX) * float(GRID - 1);
        float y = float(mm_rand()) / float(MM_RAND_MAX) * float(GRID - 1);
        trips.push_back({from, {x, y, 0.0f}});
    }

    c_scene_path_walker walker;
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = false;
    mm_vec3 reached;
    size_t next = 0;
    for (auto _ : state) {
        const trip& t = trips[next++ % trips.size()];
        walker.node = t.from;
        benchmark::DoNotOptimize(walker.find_route(t.to, &route, &stop, &turn, &reached));
    }
    double searches = double(state.iterations());
    state.counters["searches_per_s"] = benchmark::Counter(searches, benchmark::Counter::kIsRate);
    state.counters["nodes_per_ms"] =
        benchmark::Counter(searches * EXPANSIONS_PER_SEARCH / 1000.0, benchmark::Counter::kIsRate);
}
// One trip over and over (the network's part in the caches), then 1024
// trips across the whole grid (mostly cold).
BENCHMARK(c_scene_path_find_route_grid)->Arg(1)->Arg(1024);

} // namespace
