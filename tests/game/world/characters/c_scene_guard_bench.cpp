// The guard steps of one world step: 15 guards with lit torches along a
// 150-unit corridor, half of them calm and half suspicious, against 4 party
// members whose footsteps they hear, among 300 static boxes (pillars in the
// corridor, the rest of the level beside it). Each iteration pushes the
// step's footsteps and torch spots as the character update would, runs the
// 15 guard steps and puts the guards back as they were.
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "platform/system/mm_random.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// With i odd counted as suspicious, 15 guards split into 8 calm and 7 suspicious.
const int GUARDS = 15;
const int MEMBERS = 4;
const int BOXES = 300;
// The first 40 of the 300 boxes become pillars on the corridor line, and the other 260 go beside
// it.
const int PILLARS = 40;

// Scales one random number to 0 up to and including range, so the layout depends on the seed and
// on the order of the calls.
float draw(float range)
{
    return float(mm_rand()) / float(MM_RAND_MAX) * range;
}

// Gives each character a path node of its own at x and derives the faction from the type, so the
// two can't disagree.
c_scene_character_object* stand(c_scene* scene, float x, int32_t type)
{
    c_scene_character_object* c = scene->characters.create(scene->paths.add_node(x, 0.0f, 0.0f));
    c->type = type;
    c->faction = c_scene_character_faction_of(type);
    return c;
}

// Resets the alert, action and thinking state, so that an iteration does not inherit what the
// guards decided in the one before. The index picks the state: guard 0 is calm and patrols, guard
// 1 is suspicious and investigates.
void put_back(c_scene_character_object* guard, int i)
{
    guard->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
    guard->action = C_SCENE_CHARACTER_ACTION_PATROL;
    if (i & 1) {
        guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
        guard->action = C_SCENE_CHARACTER_ACTION_INVESTIGATE;
    }
    guard->action_stage = 0;
    guard->motion = C_SCENE_CHARACTER_MOTION_STANDING;
    guard->awareness = 0.5f;
    guard->think_delay = 0;
    guard->wanted_item = 0;
}

void c_scene_guard_step_15_guards_4_members_300_boxes(benchmark::State& state)
{
    // A fixed seed gives the same boxes on each run, which keeps timings and ray counts
    // comparable.
    mm_srand(1);
    mm_unit_context unit;
    c_app_data app_data;
    c_scene_shot_list shots;
    {
        // The inner block ends the scene while the unit context, app data and shot list it worked
        // with still exist.
        c_scene scene;
        std::vector<c_scene_character_object*> guards;
        std::vector<c_scene_character_object*> members;
        for (int i = 0; i < GUARDS; ++i) {
            c_scene_character_object* guard = stand(&scene, 5.0f + 10.0f * float(i), C_SCENE_CHARACTER_GUARD);
            // Guards 0, 3, 6, 9 and 12 get facing false and look toward -x; the other ten look
            // toward +x.
            guard->walker.facing = (i % 3) != 0;
            guard->set_torch(&unit.context, &scene.lights, true);
            guards.push_back(guard);
        }
        const float member_x[MEMBERS] = {23.0f, 57.5f, 88.0f, 121.0f};
        for (int i = 0; i < MEMBERS; ++i) {
            c_scene_character_object* member = stand(&scene, member_x[i], C_SCENE_CHARACTER_BRASK + (i & 1) * 2);
            member->playable = true;
            members.push_back(member);
        }
        // Pillars sit at z = 0, among the characters. The rest start at z = 3 and reach z = 33.
        for (int i = 0; i < BOXES; ++i) {
            mm_transform at;
            if (i < PILLARS)
                at.position = {draw(150.0f), 1.5f, 0.0f};
            else
                at.position = {draw(150.0f), draw(12.0f), 3.0f + draw(30.0f)};
            scene.physics.add_box(0.0f, {0.3f + draw(1.0f), 0.3f + draw(3.0f), 0.3f + draw(1.0f)}, at);
        }
        // The first iteration must start from the same state as the later ones, which are reset at
        // the loop's end.
        for (int i = 0; i < GUARDS; ++i)
            put_back(guards[size_t(i)], i);

        // Taken after the setup, so the counter covers the loop alone.
        const uint32_t rays_before = scene.physics.ray_tests;
        for (auto _ : state) {
            // The footsteps and torch spots of all characters go in before the first guard thinks,
            // so that no guard works from a half-filled list.
            for (c_scene_character_object* member : members)
                scene.noise.add_noise(member->position.x, 0.0f, 0.0f, 4.0f, member->faction, 1.0f);
            for (c_scene_character_object* guard : guards) {
                const float ahead = guard->walker.facing ? 6.0f : -6.0f;
                scene.noise.add_noise(guard->position.x, 0.0f, 0.0f, 4.0f, guard->faction, 1.0f);
                scene.noise.add_torch_spot(guard->position.x, 0.0f, 0.0f, guard->position.x + ahead, 0.0f, 0.0f,
                                           guard->faction);
            }
            for (c_scene_character_object* guard : guards)
                c_scene_character_object::update_guard_ai(&unit.context, &app_data, &scene.characters, guard, &scene,
                                                          &scene.noise, &scene.muzzle_flashes, &scene.audio, &shots);
            // Without these clears, noises and shots would pile up and later iterations would
            // measure more work than one step.
            scene.noise.clear();
            shots.clear();
            for (int i = 0; i < GUARDS; ++i)
                put_back(guards[size_t(i)], i);
        }
        // kAvgIterations divides the total by the number of iterations, giving the rays of one
        // step.
        state.counters["ray_tests_per_step"] =
            benchmark::Counter(double(scene.physics.ray_tests - rays_before), benchmark::Counter::kAvgIterations);
        scene.clear(&unit.context);
    }
}
BENCHMARK(c_scene_guard_step_15_guards_4_members_300_boxes)->Unit(benchmark::kMicrosecond);

} // namespace
