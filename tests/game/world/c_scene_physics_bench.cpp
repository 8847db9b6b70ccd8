// Ray tests among 500 static boxes: the cost behind the guards' sight,
// torch light and shots. Rays of up to 20 units start anywhere in the
// 100 x 100 level.
#include "game/world/c_scene_physics.h"
#include "platform/system/mm_random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

float draw(float range)
{
    return float(mm_rand()) / float(MM_RAND_MAX) * range;
}

void c_scene_physics_ray_test_500_boxes(benchmark::State& state)
{
    c_scene_physics physics;
    physics.init();
    mm_srand(1);
    for (int i = 0; i < 500; ++i) {
        mm_transform at;
        at.position = {draw(100.0f), draw(10.0f), draw(100.0f)};
        physics.add_box(0.0f, {0.5f + draw(3.0f), 0.5f + draw(3.0f), 0.5f + draw(3.0f)}, at);
    }
    std::vector<mm_segment> rays;
    for (int i = 0; i < 1024; ++i) {
        mm_segment ray;
        ray.start = {draw(100.0f), draw(10.0f), draw(100.0f)};
        ray.end = ray.start + mm_vec3{draw(40.0f) - 20.0f, draw(4.0f) - 2.0f, draw(40.0f) - 20.0f};
        rays.push_back(ray);
    }
    mm_vec3 point;
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(physics.ray_test(rays[next++ & 1023], &point));
    state.counters["rays_per_ms"] = benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    physics.destroy();
}
BENCHMARK(c_scene_physics_ray_test_500_boxes);

} // namespace
