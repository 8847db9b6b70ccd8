// The world step of the characters: a party of three near 60 patrolling
// guards with lit torches on a 200-node line, every character moving,
// footstepping and throwing its torch spot each step. One 16 ms update
// steps them once.
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "platform/system/mm_random.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <benchmark/benchmark.h>

namespace {

const int NODES = 200;
const int GUARDS = 60;
const int PARTY = 3;

void c_scene_character_update_patrols(benchmark::State& state)
{
    // The same seed for each run keeps the random choices alike, so that timings can be compared.
    mm_srand(1);
    mm_unit_context unit;
    c_app_data app_data;
    c_scene scene;
    c_scene_path_node* previous = nullptr;
    for (int i = 0; i < NODES; ++i) {
        c_scene_path_node* n = scene.paths.add_node(float(i), 0.0f, 0.0f);
        if (previous) {
            // The link handed back runs from n to previous and its opposite runs forward. Each is
            // given the node it starts from.
            c_scene_path_link* back = scene.paths.link_nodes(previous, n);
            back->update_geometry(n);
            back->opposite->update_geometry(previous);
        }
        previous = n;
    }
    for (int i = 0; i < GUARDS + PARTY; ++i) {
        // Characters stand three nodes apart: the party on 0, 3 and 6, the guards from 9 to 186.
        c_scene_character_object* c = scene.characters.create(scene.paths.nodes[uint32_t(i * 3)]);
        c->type = i < PARTY ? C_SCENE_CHARACTER_BRASK : C_SCENE_CHARACTER_GUARD;
        c->faction = c_scene_character_faction_of(c->type);
        if (i < PARTY)
            continue;
        c_scene_route_object* route = new c_scene_route_object;
        // Each route reaches 10 units to either side of its guard and is cut off at the ends of
        // the line. The guard at 9 walks from 0 to 19, the one at 186 from 176 to 196.
        route->points.add()->position = {float(i * 3 - 10 < 0 ? 0 : i * 3 - 10), 0.0f, 0.0f};
        route->points.add()->position = {float(i * 3 + 10 >= NODES ? NODES - 1 : i * 3 + 10), 0.0f, 0.0f};
        scene.routes.routes.add(route);
        c->patrol_route = route;
        c->start_patrol();
        c->set_torch(&unit.context, &scene.lights, true);
    }
    for (auto _ : state)
        scene.characters.update(&unit.context, &app_data, &scene.positions, &scene, &scene.audio, &scene.noise,
                                &scene.muzzle_flashes, true);
    // A rate is divided by the seconds run, and the 1000 turns that into milliseconds: 1000
    // iterations in half a second give 63 / 0.5 = 126 character steps per millisecond.
    state.counters["character_steps_per_ms"] = benchmark::Counter(
        double(state.iterations()) * (GUARDS + PARTY) / 1000.0, benchmark::Counter::kIsRate);
    scene.clear(&unit.context);
}
BENCHMARK(c_scene_character_update_patrols);

} // namespace
