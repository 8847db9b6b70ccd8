// One chapter update step (c_application_state_game::update) on a level of
// its own: 240 path nodes on four floors, 30 guards patrolling routes with
// their torches lit and a take-down button each, a party of three of which
// the current character keeps running back and forth (the others follow at
// a walk), 20 coins, 8 doors with their bars and a cover spot every 12
// nodes; every character has its overhead marker and warning bar, as enter
// gives them, and the HUD has its bottom notice. The state is not entered
// (no window): the level is built in code into its scene and layer. 600
// steps are timed one by one on the thread's own clock; the counters give
// the median, the 99th percentile and the slowest step in microseconds, and
// the median's share of the 16 ms step. Two more benchmarks time the
// party's keep-apart check alone on that level: while nobody overlaps, and
// while two members stand in one another between two doors with nowhere
// free to go. A last one times a step of a companion who follows a leader
// with the story's walk after her each step, the leader standing in a
// lift's cabin a floor up, walking, or riding the cabin, against one who
// follows nobody.
#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_open_door.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_highlight.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/c_scene_mesh.h"
#include "game/world/machinery/c_scene_lift.h"
#include "game/world/machinery/c_scene_lift_floor.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/engine/ui/mm_font_fixture.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"

#include "engine/app/mm_context.h"
#include "engine/audio/mm_sound_device.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const int FLOORS = 4;
const int NODES_PER_FLOOR = 60;
const float NODE_GAP = 1.5f;
const float FLOOR_HEIGHT = 4.0f;
const int GUARDS = 30;
const int COINS = 20;
const int DOORS = 8;
const int STEPS = 600;
const double STEP_BUDGET_US = 16000.0;

std::string g_folder;

void remove_folder()
{
    if (!g_folder.empty() && system(("rm -rf " + g_folder).c_str()) != 0)
        fprintf(stderr, "c_application_state_game_update_bench: could not remove %s\n", g_folder.c_str());
}

void write_file(const std::string& path, const std::string& text)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << text;
}

// A context over a fresh working folder holding the world fixture's content
// and the test font, without window or sound engine.
mm_context* bench_context()
{
    static mm_context* context = nullptr;
    if (context)
        return context;
    char pattern[] = "/tmp/c_application_state_game_update_bench_XXXXXX";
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
    context->window_width = context->framebuffer_width = 1280;
    context->window_height = context->framebuffer_height = 720;
    context->aspect = 1280.0f / 720.0f;
    c_scene_write_fixture_files();
    const std::string font = mm_test_font_text(mm_test_latin_codes());
    write_file("data/rom/fonts/font_en.fnt", font);
    write_file("data/rom/fonts/bold_en.fnt", font);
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

void stub(c_scene* scene, float x, float y, int32_t type, const char* name, c_scene_route_object* patrol)
{
    c_scene_character_stub* s = scene->characters.add_stub(x, y, 0.0f);
    s->type = type;
    s->name = name;
    s->route = patrol;
}

void build_level(mm_context* context, c_scene* scene)
{
    for (int f = 0; f < FLOORS; ++f) {
        const float y = float(f) * FLOOR_HEIGHT;
        for (int i = 0; i < NODES_PER_FLOOR; ++i) {
            c_scene_path_node* node = scene->paths.add_node(float(i) * NODE_GAP, y, 0.0f);
            node->cover_type = i % 12 == 6 ? 1 : 0;
            if (i)
                link(scene, node_at(scene, f, i - 1), node_at(scene, f, i));
        }
        if (f)
            for (int i = 10; i < NODES_PER_FLOOR; i += 20)
                link(scene, node_at(scene, f - 1, i), node_at(scene, f, i + 2));
        mm_transform at;
        at.position = {float(NODES_PER_FLOOR) * NODE_GAP * 0.5f, y - 0.5f, 0.0f};
        scene->physics.add_box(0.0f, {float(NODES_PER_FLOOR) * NODE_GAP * 0.5f, 0.5f, 2.0f}, at);
    }

    for (int g = 0; g < GUARDS; ++g) {
        const int f = g % FLOORS;
        const float x = float(5 + (g / FLOORS) * 7) * NODE_GAP;
        const float y = float(f) * FLOOR_HEIGHT;
        c_scene_route_object* patrol = scene->routes.add_route(x - 4.0f, y, 0.0f);
        patrol->points[0].wait = 1.0f;
        c_scene_route_point* far_end = patrol->points.add();
        far_end->position = {x + 4.0f, y, 0.0f};
        far_end->wait = 1.0f;
        stub(scene, x, y, C_SCENE_CHARACTER_GUARD, ("guard_" + std::to_string(g)).c_str(), patrol);
    }
    stub(scene, 1.0f * NODE_GAP, 0.0f, C_SCENE_CHARACTER_BRASK, "Brask", nullptr);
    stub(scene, 2.0f * NODE_GAP, 0.0f, C_SCENE_CHARACTER_LIRENNE, "Lirenne", nullptr);
    stub(scene, 3.0f * NODE_GAP, 0.0f, C_SCENE_CHARACTER_TOBEL, "Tobel", nullptr);

    for (int c = 0; c < COINS; ++c) {
        c_scene_coin* coin = scene->coins.add();
        coin->index = c;
        coin->transform.position = {float(3 + c * 3) * NODE_GAP, float(c % FLOORS) * FLOOR_HEIGHT + 1.0f, 0.0f};
    }
    for (int d = 0; d < DOORS; ++d) {
        const int f = d % FLOORS;
        const int i = 15 + (d / FLOORS) * 25;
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

// What enter gives the level's objects in the in-world layer.
void add_markers(mm_context* context, c_application_state_game* game)
{
    c_scene& scene = game->scene;
    c_scene_ui_layer& layer = game->scene_ui;
    mm_material* melee = layer.resources.material(c_scene_ui_resources::ICON_MELEE);
    mm_material* door_icon = layer.resources.material(c_scene_ui_resources::ICON_DOOR_CLOSED);
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        c->overhead_element = layer.add_multibox(context, c->position);
        c->warning_bar = layer.add_warning_bar(context, c->position);
        if (c->type == C_SCENE_CHARACTER_GUARD) {
            c_scene_ui_button_take_down* button = new c_scene_ui_button_take_down(context, melee);
            button->character = c;
            button->is_bound = true;
            button->character_type = C_SCENE_CHARACTER_BRASK;
            c->overhead_element->button_bar.add_button(button);
        }
        if (c->faction == c_scene_faction::party)
            game->party.add(c);
    }
    for (uint32_t i = 0; i < scene.coins.count(); ++i) {
        c_scene_coin& coin = scene.coins[i];
        mm_vec3 at = coin.transform.position;
        at.y -= 1.2f;
        coin.element = layer.add_multibox(context, at);
    }
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        mm_vec3 at = door->transform.position;
        at.y += 0.5f;
        c_scene_ui_element_multibox* box = layer.add_multibox(context, at);
        door->ui_element = box;
        box->button_bar.add_button(
            new c_scene_ui_button_open_door(context, door_icon, door, door->transform.position, 2.0f));
    }
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        c_scene_path_node* node = scene.paths.nodes[i];
        if (!node->cover_type)
            continue;
        mm_vec3 anchor = node->position;
        anchor.y -= 1.3f;
        *game->cover_buttons.add() = layer.add_button_cover(context, node->position, anchor);
    }
    game->target_highlight = new c_scene_ui_element_highlight;
    layer.add_element(context, game->target_highlight);
}

// The time this thread has run, in microseconds.
double thread_us()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The game state over the built level with its markers and HUD notice,
// Brask current with his torch lit, the title card over; over the fonts
// and the characters' views given, which outlive it.
c_application_state_game* make_game(mm_context* context, c_font_local* regular, c_font_local* bold,
                                    c_scene_fixture_start* views)
{
    c_application_state_game* game = new c_application_state_game;
    game->scene_ui.resources.init(context, regular, bold);
    game->panel_hud = new mm_ui_element_composite;
    game->ui.add_child(game->panel_hud);
    // The bottom notice the HUD step slides.
    game->notice = new mm_ui_element_composite;
    game->panel_hud->add_child(game->notice);
    game->notice_icon = new mm_ui_element_graphic(0.0f, 0.4f, 0.1f, 0.1f, context, &game->material_checkpoint);
    game->notice_box = new mm_ui_element_graphic(0.0f, 0.205f, 0.1f, 0.1f, context, &game->material_color);
    game->notice_text = new mm_ui_element_text(0.0f, 0.2f, 0.35f, 0.1f, context, &bold->font, mm_string("-"));
    game->notice->add_child(game->notice_icon);
    game->notice->add_child(game->notice_box);
    game->notice->add_child(game->notice_text);
    game->scene.init(context);
    build_level(context, &game->scene);
    views->start(context, &game->scene);
    add_markers(context, game);
    game->current_character = game->scene.characters.find("Brask", true);
    game->current_character->run_selected = true;
    game->current_character->set_torch(context, &game->scene.lights, true);
    game->level_running = true;
    game->title_showing = false;
    game->title_ticks = 1000;
    game->thunder_ticks = 600;
    return game;
}

// make_game with the fonts and views it points to, deleted in turn.
struct bench_game {
    explicit bench_game(mm_context* context) : context(context)
    {
        regular.load(context, &font_program, "fonts/font", 2);
        bold.load(context, &font_program, "fonts/bold", 2);
        game = make_game(context, &regular, &bold, &views);
    }
    ~bench_game()
    {
        game->scene.clear(context);
        delete game->pending_action;
        delete game;
    }

    mm_context* context;
    mm_shader_program_color_texture font_program;
    c_font_local regular;
    c_font_local bold;
    c_scene_fixture_start views;
    c_application_state_game* game = nullptr;
};

void BM_game_update(benchmark::State& state)
{
    mm_context* context = bench_context();
    for (auto _ : state) {
        c_app_data app_data;
        bench_game made(context);
        c_application_state_game* game = made.game;
        c_scene_character_object* lirenne = game->scene.characters.find("Lirenne", true);
        c_scene_character_object* tobel = game->scene.characters.find("Tobel", true);

        std::vector<float> start_x;
        for (auto* n = game->scene.characters.objects.head(); n; n = n->next)
            start_x.push_back(n->payload->position.x);

        std::vector<double> step_us;
        step_us.reserve(STEPS);
        for (int step = 0; step < STEPS; ++step) {
            if (step % 150 == 0) {
                const float far_x = step % 300 ? 2.0f : float(NODES_PER_FLOOR - 2) * NODE_GAP;
                game->current_character->run_to({far_x, 0.0f, 0.0f});
                lirenne->walk_to({far_x, 0.0f, 0.0f});
                tobel->walk_to({far_x, 0.0f, 0.0f});
            }
            const double start = thread_us();
            game->update(context, &app_data);
            step_us.push_back(thread_us() - start);
            c_scene_pose_characters(context, &game->scene);
        }
        std::vector<double> sorted = step_us;
        std::sort(sorted.begin(), sorted.end());
        const double median_us = sorted[sorted.size() / 2];
        state.counters["median_us"] = median_us;
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
        state.counters["slowest_us"] = sorted.back();
        state.counters["budget_share"] = median_us / STEP_BUDGET_US;
        state.counters["characters"] = double(game->scene.characters.objects.count());
        state.counters["elements"] = double(game->scene_ui.elements.count());
        state.counters["world_steps"] = double(game->world_ticks);
        // How many characters ended the run elsewhere than they started.
        int moved = 0;
        size_t i = 0;
        for (auto* n = game->scene.characters.objects.head(); n; n = n->next, ++i)
            moved += n->payload->position.x != start_x[i] ? 1 : 0;
        state.counters["moved"] = double(moved);
    }
}

// The party's keep-apart check alone, once per world step, with the party
// of three standing 1.5 apart on the level above while the guards patrol:
// the cost of a step where nobody stands in anybody.
void BM_keep_party_apart_nobody_close(benchmark::State& state)
{
    mm_context* context = bench_context();
    c_app_data app_data;
    bench_game made(context);
    c_application_state_game* game = made.game;
    for (int step = 0; step < 60; ++step)
        game->update(context, &app_data);
    int moved = 0;
    for (auto _ : state) {
        game->keep_party_apart();
        for (auto* n = game->party.head(); n; n = n->next)
            moved += n->payload->moving ? 1 : 0;
    }
    state.counters["members_moved"] = double(moved);
    state.counters["characters"] = double(game->scene.characters.objects.count());
}

// The party's keep-apart check alone, once per world step, while Lirenne
// and Tobel stand in one another between two open doors a step apart on
// the ground floor, with no free spot between them: the cost of a step in
// which nothing around them changed (argument 0), and of one in which it
// did, so the search for a free spot runs again (argument 1).
void BM_keep_party_apart_stuck(benchmark::State& state)
{
    const bool changed = state.range(0) != 0;
    mm_context* context = bench_context();
    c_app_data app_data;
    bench_game made(context);
    c_application_state_game* game = made.game;
    c_scene& scene = game->scene;
    for (int step = 0; step < 60; ++step)
        game->update(context, &app_data);
    // Nodes 8, 9 and 10 stand at x 12, 13.5 and 15.
    const float doors_x[] = {12.9f, 13.9f};
    for (int d = 0; d < 2; ++d) {
        c_scene_door_object* door =
            scene.doors.add_door(context, ("stuck_door_" + std::to_string(d)).c_str(), "doors/leaf.mmm", doors_x[d],
                                 0.0f, 0.0f);
        door->path_node_0 = node_at(&scene, 0, 8 + d);
        door->path_node_1 = node_at(&scene, 0, 9 + d);
        door->is_open = true;
        door->attach_to_path_links();
    }
    c_scene_character_object* pair[] = {scene.characters.find("Lirenne", true), scene.characters.find("Tobel", true)};
    for (c_scene_character_object* member : pair) {
        member->cancel_action();
        member->speed = 0.0f;
        game->place_character(member, {13.4f, 0.0f, 0.0f});
    }
    int moved = 0;
    for (auto _ : state) {
        if (changed)
            for (c_scene_character_object* member : pair)
                member->no_free_spot_key = 0;
        game->keep_party_apart();
        for (auto* n = game->party.head(); n; n = n->next)
            moved += n->payload->moving ? 1 : 0;
    }
    state.counters["members_moved"] = double(moved);
    state.counters["nodes"] = double(scene.paths.nodes.count());
}

// A model instance of the fixture's door leaf at x, y: a moving part of
// the bench's lift.
c_scene_mesh_model_instance* lift_part(mm_context* context, c_scene* scene, float x, float y)
{
    mm_transform at;
    at.position = {x, y, 0.0f};
    c_scene_mesh_object* mesh = scene->meshes.add_mesh(context, "doors/leaf.mmm", at);
    c_scene_mesh_model_instance* part = scene->meshes.add_model_instance(mesh->model, mesh->transform);
    scene->meshes.remove_mesh(mesh);
    return part;
}

// How the leader a companion follows is busy in BM_follow_leader (its
// argument).
enum follow_case : int64_t {
    FOLLOWS_NOBODY,
    LEADER_STANDS_IN_CABIN,
    LEADER_WALKS,
    LEADER_RIDES,
};

// One world step of the level above with a lift's cabin on the first floor
// (three nodes 0.7 apart, 10 past its east end, clear of the guards'
// rounds; it serves the first floor and the third), and Tobel on the
// ground floor following Lirenne as a companion does, sent after her by
// the story's walk each step: she stands in the cabin
// (LEADER_STANDS_IN_CABIN), walks to and fro along the ground floor
// (LEADER_WALKS) or rides the cabin up and down (LEADER_RIDES); against
// the same step with Tobel following nobody (FOLLOWS_NOBODY, Lirenne in
// the standing cabin). The counters give the mean and slowest step, and
// the mean of the follow alone (the story's walk), in
// microseconds.
void BM_follow_leader(benchmark::State& state)
{
    const follow_case how = follow_case(state.range(0));
    mm_context* context = bench_context();
    c_app_data app_data;
    bench_game made(context);
    c_application_state_game* game = made.game;
    c_scene& scene = game->scene;
    c_scene_path_node* before = node_at(&scene, 1, NODES_PER_FLOOR - 1);
    c_scene_path_node* cabin[3];
    for (int i = 0; i < 3; ++i) {
        cabin[i] = scene.paths.add_node(before->position.x + 10.0f + 0.7f * float(i), FLOOR_HEIGHT, 0.0f);
        link(&scene, i ? cabin[i - 1] : before, cabin[i]);
    }
    c_scene_lift* lift = scene.machinery.add_lift();
    lift->cabin_node_a = cabin[0];
    lift->reference_node = cabin[1];
    lift->cabin_node_b = cabin[2];
    const float x = cabin[1]->position.x;
    lift->cabin = lift_part(context, &scene, x, FLOOR_HEIGHT);
    lift->cabin_pulley = lift_part(context, &scene, x, FLOOR_HEIGHT + 2.5f);
    lift->counterweight = lift_part(context, &scene, x + 2.0f, 3.0f * FLOOR_HEIGHT);
    lift->counterweight_pulley = lift_part(context, &scene, x + 2.0f, 3.0f * FLOOR_HEIGHT + 1.0f);
    lift->top_pulley = lift_part(context, &scene, x + 1.0f, 4.0f * FLOOR_HEIGHT);
    lift->init_cables(context, nullptr, nullptr, nullptr);
    lift->ambient = scene.audio.add_ambient("audio/elevator/loop.wav", x, FLOOR_HEIGHT, 0.0f, 5.0f);
    lift->ambient->muted = true;
    for (int f : {1, 3}) {
        c_scene_lift_floor* floor = lift->floors.add();
        floor->node = node_at(&scene, f, NODES_PER_FLOOR - 1);
        floor->uses_node_a = true;
    }
    c_scene_character_object* lirenne = scene.characters.find("Lirenne", true);
    c_scene_character_object* tobel = scene.characters.find("Tobel", true);
    for (auto* n = game->party.head(); n; n = n->next)
        if (n->payload == tobel) {
            game->party.remove_at(n);
            break;
        }
    tobel->makes_room_itself = true;
    for (c_scene_character_object* c : {lirenne, tobel})
        c->cancel_action();
    const mm_vec3 walk_ends[2] = {{40.0f * NODE_GAP, 0.0f, 0.0f}, {55.0f * NODE_GAP, 0.0f, 0.0f}};
    game->place_character(lirenne, how == LEADER_WALKS ? walk_ends[0] : cabin[1]->position);
    game->place_character(tobel, {cabin[0]->position.x - 6.0f, 0.0f, 0.0f});
    int leg = 0;
    double follow_us = 0.0;
    std::vector<double> step_us;
    for (auto _ : state) {
        if (how == LEADER_WALKS && !lirenne->moving && lirenne->speed < 0.001f)
            lirenne->walk_to(walk_ends[++leg % 2]);
        if (how == LEADER_RIDES && !lift->target)
            lift->call(context, (lift->current_floor + 1) % 2, &scene.paths, &scene.audio);
        const double start = thread_us();
        if (how != FOLLOWS_NOBODY)
            c_chapter_helpers::walk_apart(game, tobel, c_chapter_helpers::follow_point(game, tobel, lirenne), true);
        follow_us += thread_us() - start;
        game->update(context, &app_data);
        step_us.push_back(thread_us() - start);
    }
    double total = 0.0;
    for (double us : step_us)
        total += us;
    state.counters["mean_us"] = total / double(step_us.size());
    state.counters["follow_mean_us"] = follow_us / double(step_us.size());
    state.counters["slowest_us"] = *std::max_element(step_us.begin(), step_us.end());
}

} // namespace

BENCHMARK(BM_game_update)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_keep_party_apart_nobody_close)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_keep_party_apart_stuck)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_follow_leader)
    ->Arg(FOLLOWS_NOBODY)
    ->Arg(LEADER_STANDS_IN_CABIN)
    ->Arg(LEADER_WALKS)
    ->Arg(LEADER_RIDES)
    ->Iterations(600)->Unit(benchmark::kMicrosecond);
