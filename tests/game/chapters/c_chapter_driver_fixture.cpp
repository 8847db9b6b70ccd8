/*
 * Plays a chapter the way a player does: it projects world points to window pixels, sends mouse
 * and menu events to the current state, then steps the game and watches the result. The walking
 * calls choose a spot on the path network, click toward it until the walker rests, and judge where
 * he stopped against where the click led. Time passes through tick for the walks, button presses,
 * talks and crane holds, and tick also notices new checkpoints, records doors and watches the
 * markers. Seed 0 plays exactly, with spots hit dead on, while other seeds scatter the clicks
 * repeatably. A chapter has to be entered before the driving calls, since they read state
 * directly.
 */
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "tests/game/chapters/c_chapter_marker_check_fixture.h"

#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/records/c_dialogue_script.h"
#include "game/records/c_save_data.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/c_scene_path.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_element_composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <queue>
#include <sys/stat.h>
#include <utility>

namespace {

const int MOUSE_LEFT = 0;
const int PRESS = 1;
const int RELEASE = 0;
// Clicks aim at the plane the game picks on, one unit above the feet.
const float PLAY_PLANE_Z = 1.0f;
const float CLICK_FEET_RAISE = 1.0f;
// On-screen legs stay this many pixels inside the window.
const int SCREEN_MARGIN = 40;
// Pixel offsets tried in turn until a ground click gives an order.
const int CLICK_OFFSETS[][2] = {{0, 0}, {24, 0}, {-24, 0}, {48, 0}, {-48, 0}, {0, -24}, {0, 24}};
// A walk is clicked again when the character has stood still this long.
const int STILL_TICKS = 20;

float distance(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Whether point stands on the floor from floor[0] to floor[1] (lowest x
// first), within ON_FLOOR of it.
const float ON_FLOOR = 0.03f;

// The height and depth are interpolated along the floor at the point's x. On a floor from (0, 0)
// to (4, 2) a point at x 1 gives t 0.25 and an expected height of 0.5, so heights strictly between
// 0.47 and 0.53 pass. The ends must come lowest x first: the other way round, a floor of real
// width fails the x test at once.
bool on_floor(const mm_vec3& point, const mm_vec3* floor)
{
    const mm_vec3& a = floor[0];
    const mm_vec3& b = floor[1];
    if (point.x < a.x - ON_FLOOR || point.x > b.x + ON_FLOOR)
        return false;
    // A floor with no width in x would divide by zero, so it is judged by its first end. The clamp
    // matters for points let through by the x margin just past an end: they are held to that end's
    // height instead of one extrapolated beyond it.
    const float t = b.x > a.x ? std::fmin(std::fmax((point.x - a.x) / (b.x - a.x), 0.0f), 1.0f) : 0.0f;
    return std::fabs(point.y - (a.y + (b.y - a.y) * t)) < ON_FLOOR &&
           std::fabs(point.z - (a.z + (b.z - a.z) * t)) < ON_FLOOR;
}

// The shut door in whose way point lies (between its link's ends, on its
// floor), or null: a walk into it ends at one of its nodes.
const c_scene_door_object* shut_door_in_way(const c_scene& scene, const mm_vec3& point)
{
    // The x test is strict, so a point exactly at a node is not in the door's way: with nodes at x
    // 4 and 6, x 5 is and x 4 is not. That lets walk_to_point swap a blocked spot for one of the
    // door's nodes. Height and depth are compared with the first node only.
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        const c_scene_door_object* door = scene.doors.doors[i];
        if (door->is_open || !door->path_node_0 || !door->path_node_1)
            continue;
        const mm_vec3& a = door->path_node_0->position;
        const mm_vec3& b = door->path_node_1->position;
        if (point.x > std::fmin(a.x, b.x) && point.x < std::fmax(a.x, b.x) && std::fabs(point.y - a.y) < 1.0f &&
            std::fabs(point.z - a.z) < 1.0f)
            return door;
    }
    return nullptr;
}

// The length of the shortest way along the network from where walker
// stands to the network point nearest point, doors taken as open; the
// straight line's when the network has no way there.
float network_distance(const c_scene_path& paths, const c_scene_path_walker& walker, const mm_vec3& point)
{
    // This is Dijkstra's search from the walker to the nodes he can reach, finished by the last
    // partial link to the goal. The walker must have a node, which walk_budget checks before
    // calling.
    c_scene_path_link* goal_link = nullptr;
    float goal_fraction = 0.0f;
    mm_vec3 goal = point;
    paths.find_nearest_link_point(point.x, point.y, point.z, &goal_link, &goal_fraction, &goal);
    mm_vec3 from = walker.node->position;
    std::map<const c_scene_path_node*, float> cost;
    using entry = std::pair<float, const c_scene_path_node*>;
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> open;
    // Notes a cheaper way to a node and queues it. Ways that are no better are dropped, which also
    // ends the search on a network with loops. The queue cannot lower an entry, so a node may sit
    // in it several times.
    auto reach = [&](const c_scene_path_node* node, float c) {
        auto found = cost.find(node);
        if (found != cost.end() && found->second <= c)
            return;
        cost[node] = c;
        open.push({c, node});
    };
    // Between nodes, the walker can set off either way, so both ends are seeded. On a link of
    // length 10 at fraction 0.3, the node behind him costs 3 and the one ahead 7.
    if (walker.link) {
        from = from + walker.link->direction * (walker.link->length * walker.fraction);
        reach(walker.node, walker.fraction * walker.link->length);
        reach(walker.link->target, (1.0f - walker.fraction) * walker.link->length);
    } else {
        reach(walker.node, 0.0f);
    }
    while (!open.empty()) {
        const entry e = open.top();
        open.pop();
        // A dearer entry left behind when the node was reached more cheaply; its links have been
        // or will be followed from the cheaper one.
        if (e.first > cost[e.second])
            continue;
        for (uint32_t i = 0; i < e.second->links.count(); ++i) {
            const c_scene_path_link* l = e.second->links[i];
            reach(l->target, e.first + l->length);
        }
    }
    float best = distance(from, goal);
    // The goal usually lies inside a link, so it is entered from whichever end is cheaper. With
    // length 10 and fraction 0.2, a source at cost 5 gives 7 and a target at cost 4 gives 12, so
    // the way is 7. A link holds only its target; its source is the target of its opposite, and a
    // link without one is entered from the target alone.
    if (goal_link) {
        const c_scene_path_node* source = goal_link->opposite ? goal_link->opposite->target : nullptr;
        const c_scene_path_node* target = goal_link->target;
        const float along = goal_fraction * goal_link->length;
        bool found = false;
        float way = 0.0f;
        if (source && cost.count(source)) {
            way = cost[source] + along;
            found = true;
        }
        if (cost.count(target) && (!found || cost[target] + goal_link->length - along < way)) {
            way = cost[target] + goal_link->length - along;
            found = true;
        }
        if (found)
            best = way;
    }
    return best;
}

// Gives each chapter's constructor the same signature, so that the table below can hold them as
// plain function pointers. The new object is handed over as a raw pointer and nothing here keeps
// hold of it.
template <typename S>
c_application_state_game* make_state()
{
    return new S;
}

// Chapters 1 to 7: the state and the last checkpoint it resumes at, the
// last one the chapter saves (chapter 5's escape past the tower is its 5th;
// its resume table holds 0 to 5). The chapters keep their checkpoint tables
// to themselves, so the numbers are read off them here.
const struct {
    c_application_state_game* (*make)();
    int32_t last_checkpoint;
} CHAPTERS[] = {
    {make_state<c_application_state_game_ch1>, 5}, {make_state<c_application_state_game_ch2>, 8},
    {make_state<c_application_state_game_ch3>, 6}, {make_state<c_application_state_game_ch4>, 5},
    {make_state<c_application_state_game_ch5>, 5}, {make_state<c_application_state_game_ch6>, 5},
    {make_state<c_application_state_game_ch7>, 2},
};
// Rows are looked up as level - 1, so chapter 7 is row 6. A missing row would let last_checkpoint
// and make_chapter read past the table, and this stops the build instead.
static_assert(sizeof CHAPTERS / sizeof CHAPTERS[0] == c_chapter_driver_test::CHAPTER_COUNT,
              "c_chapter_driver_test: one row per chapter");

} // namespace

// Seed 0, the exact play, comes first whatever the variable says. Unset gives 0, 1, 2, 3; a value
// of 5 gives 0 to 5. Text that atoi cannot read counts as 0 and leaves the exact play alone.
std::vector<uint32_t> walkthrough_seeds()
{
    const char* set = std::getenv("MM_WALKTHROUGH_SEEDS");
    const int count = set ? std::atoi(set) : 3;
    std::vector<uint32_t> seeds = {0};
    for (int i = 1; i <= count; ++i)
        seeds.push_back(uint32_t(i));
    return seeds;
}

// Restarting the generator makes a seed's run repeatable, as long as choose and draw are called in
// the same order. Adding or moving a draw therefore changes every later choice of that run. Marker
// checks are switched on here too, for seed 0 as well.
void c_chapter_driver_test::play_seed(uint32_t seed)
{
    m_seed = seed;
    m_random.seed(seed);
    markers_checked = true;
}

// Returns an index from 0 to n - 1. Exact play takes the first choice, and so does n of 1 or less,
// where the distribution would have an empty or pointless range; neither uses up a random number.
int c_chapter_driver_test::choose(int n)
{
    if (!m_seed || n <= 1)
        return 0;
    return int(std::uniform_int_distribution<int>(0, n - 1)(m_random));
}

// Exact play gets the middle of the range, so a jitter drawn from -r to r comes out as 0 and the
// click lands on the point itself. low must not exceed high, which the distribution requires.
float c_chapter_driver_test::draw(float low, float high)
{
    if (!m_seed)
        return 0.5f * (low + high);
    return std::uniform_real_distribution<float>(low, high)(m_random);
}

// Picks the world point to project for a click at a spot. Exact play raises it by the fixed amount
// on the play plane; a seeded click uses the drawn height, on the play plane or, when drawn is
// set, at the spot's own depth. Under perspective the two depths fall on different pixels. False
// means the point is not in front of the camera, and x and y are then left as they were.
bool c_chapter_driver_test::aim(const mm_vec3& spot, float height, bool drawn, int* x, int* y) const
{
    if (!m_seed)
        return pixel_of({spot.x, spot.y + CLICK_FEET_RAISE, PLAY_PLANE_Z}, x, y);
    if (!drawn)
        return pixel_of({spot.x, spot.y + height, PLAY_PLANE_Z}, x, y);
    return pixel_of({spot.x, spot.y + height, spot.z}, x, y);
}

// Draws a new offset and height at each call, so a repeated click in seeded play lands somewhere
// else near the point. The shifted point is first brought onto the network; without a link there,
// or with the spot behind the camera, nothing is clicked.
bool c_chapter_driver_test::click_ground(const mm_vec3& point)
{
    const float along = draw(-WALK_JITTER, WALK_JITTER);
    const float height = draw(CLICK_HEIGHT_LOW, CLICK_HEIGHT_HIGH);
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 spot = point;
    state->scene.paths.find_nearest_link_point(point.x + along, point.y, point.z, &link, &fraction, &spot);
    int x = 0;
    int y = 0;
    if (!link || !aim(spot, height, false, &x, &y))
        return false;
    click(x, y);
    return true;
}

// A positive budget is taken as given. Otherwise the base allowance grows by twice the ticks the
// way should take: a way of 60 at a pace of 0.5 a tick adds 240. A speed multiplier that is not
// positive counts as 1, which keeps the division sound, and without a walker on the network only
// the base remains.
int c_chapter_driver_test::walk_budget(const mm_vec3& point, int budget)
{
    const c_scene_character_object* walker = state->current_character;
    if (budget > 0 || !walker || !walker->walker.node)
        return budget > 0 ? budget : WALK_TICKS;
    const float length = network_distance(state->scene.paths, walker->walker, point);
    const float pace = WALK_PACE * (walker->speed_multiplier > 0.0f ? walker->speed_multiplier : 1.0f);
    return WALK_TICKS + int(2.0f * length / pace);
}

// For walks whose end is some event in the story rather than a place. The condition given to
// wait_for also does the clicking: each poll compares the walker with his last position, and a
// long enough rest earns a new click. Rest during a talk is counted but not acted on, so a click
// can follow as soon as the talk ends.
bool c_chapter_driver_test::walk_until(const mm_vec3& point, const std::function<bool()>& done, const char* what,
                                       int budget)
{
    budget = walk_budget(point, budget);
    int still = STILL_TICKS;
    mm_vec3 last = {0.0f, 0.0f, 0.0f};
    return wait_for(
        [&]() {
            if (done())
                return true;
            const c_scene_character_object* walker = state->current_character;
            if (!walker)
                return false;
            still = distance(walker->position, last) < 0.001f ? still + 1 : 0;
            last = walker->position;
            if (still >= STILL_TICKS && !state->dialogue_active) {
                click_ground(point);
                still = 0;
            }
            return false;
        },
        budget, what);
}

int32_t c_chapter_driver_test::last_checkpoint(int32_t level)
{
    return CHAPTERS[level - 1].last_checkpoint;
}

c_application_state_game* c_chapter_driver_test::make_chapter(int32_t level)
{
    return CHAPTERS[level - 1].make();
}

// The level and checkpoint go into the save data before enter is called, so that whatever entering
// reads from there already names the wanted place.
void c_chapter_driver_test::enter_at(c_application_state_game* entered, int32_t level, int32_t checkpoint)
{
    app_data.save_data.current_level = level;
    app_data.save_data.current_checkpoint = checkpoint;
    enter(entered);
}

// Runs after each tick and notices a save by the file itself changing. The stamp joins
// modification time in nanoseconds and size, so 2 seconds, 5 nanoseconds and 100 bytes give
// 2000000105. An unchanged stamp ends the call before the file is read. No save path or no file
// yet is an ordinary case and is passed over.
void c_chapter_driver_test::read_checkpoint_file()
{
    uint8_t root = 0;
    mm_string path;
    if (!c_save_data::get_file_path(&root, &path))
        return;
    struct stat s;
    if (stat(path.data(), &s) != 0)
        return;
    const long long stamp = (long long)s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec + s.st_size;
    if (stamp == m_saved_stamp)
        return;
    m_saved_stamp = stamp;
    c_save_data saved;
    if (read_saved(&saved)) {
        // Each change of the file adds an entry, so a checkpoint saved twice appears twice, and
        // the cleared 0 is listed too. The doors are only marked as wanted here; tick records them
        // once no talk is on.
        saved_checkpoints.push_back(saved.current_checkpoint);
        // 0 is no checkpoint: the chapter's end clears it.
        m_doors_pending = record_doors_at_checkpoints && saved.current_checkpoint > 0;
    }
}

// The states come out in the order of the scene's door list, which is what lets
// expect_resumed_doors_as_played compare two lists by index. A door counts as offered when at
// least one of its own buttons hangs in its bar and the bar is not suppressed.
std::vector<c_chapter_driver_test::door_state> c_chapter_driver_test::door_states() const
{
    std::vector<door_state> out;
    for (uint32_t i = 0; i < state->scene.doors.doors.count(); ++i) {
        const c_scene_door_object* door = state->scene.doors.doors[i];
        door_state d;
        d.name = door->name.data();
        d.locked = door->is_locked;
        d.open = door->is_open;
        const auto* box = static_cast<const c_scene_ui_element_multibox*>(door->ui_element);
        if (box && !box->button_bar.is_suppressed)
            for (auto* n = box->button_bar.buttons.head(); n && !d.offered; n = n->next)
                for (const c_scene_ui_button* slot : door->buttons)
                    d.offered = d.offered || (slot && slot == n->payload);
        out.push_back(d);
    }
    return out;
}

void c_chapter_driver_test::expect_resumed_doors_as_played(int32_t level)
{
    // The steps a resumed chapter takes before the party can act.
    const int RESUME_STEPS = 2;
    // Iterating over a copy keeps the loop valid whatever entering and leaving chapters does to
    // the member.
    const std::map<int32_t, std::vector<door_state>> played = doors_at_checkpoints;
    for (const auto& [checkpoint, doors] : played) {
        SCOPED_TRACE(testing::Message() << "chapter " << level << " resumed at checkpoint " << checkpoint);
        enter_at(make_chapter(level), level, checkpoint);
        // step is used rather than tick, so resuming neither reads the checkpoint file nor records
        // doors, which would mix with what the played run gathered.
        step(RESUME_STEPS);
        const std::vector<door_state> resumed = door_states();
        ASSERT_EQ(doors.size(), resumed.size());
        for (size_t i = 0; i < doors.size(); ++i) {
            const door_state& p = doors[i];
            const door_state& r = resumed[i];
            // A door that was unlocked and offered both times is the party's to open or shut, so
            // its open flag may differ: 011 against 010 passes. A door not offered must match in
            // full, so 001 against 000 fails. Locked and offered have to agree in either case.
            const bool partys = !p.locked && p.offered && !r.locked && r.offered;
            EXPECT_TRUE(p.locked == r.locked && p.offered == r.offered && (partys || p.open == r.open))
                << r.name << " played (locked, offered, open) " << p.locked << p.offered << p.open << ", resumed "
                << r.locked << r.offered << r.open;
        }
        leave();
    }
}

// One pass steps the game at the small frame size, then puts the window size back before anything
// else looks at it, because pixel_of and the clicks between ticks work in window pixels. The
// checks that follow see the state after the step.
void c_chapter_driver_test::tick(int count)
{
    // Equal shapes mean that swapping the sizes leaves the picture's proportions alone; the
    // products are compared to avoid rounding in a division.
    static_assert(FRAME_WIDTH * WINDOW_HEIGHT == FRAME_HEIGHT * WINDOW_WIDTH, "the frame has the window's shape");
    for (int i = 0; i < count; ++i) {
        mm_context& c = *context();
        const uint32_t width = c.window_width;
        const uint32_t height = c.window_height;
        c.window_width = c.framebuffer_width = FRAME_WIDTH;
        c.window_height = c.framebuffer_height = FRAME_HEIGHT;
        step();
        if (window && ++m_steps % FRAME_EVERY == 0)
            render();
        c.window_width = c.framebuffer_width = width;
        c.window_height = c.framebuffer_height = height;
        // FAIL returns from tick at once, dropping the steps still due. It cannot stop the caller,
        // which is why the loops that call tick look at HasFatalFailure afterwards.
        for (auto* n = state->party.head(); n && party_deaths_fail; n = n->next)
            if (n->payload->dead)
                FAIL() << n->payload->name.data() << " died";
        read_checkpoint_file();
        if (markers_checked)
            watch_markers();
        // Comes after the file is read, so a checkpoint saved outside a talk has its doors
        // recorded in the same tick. During a talk the record waits. If a later checkpoint is
        // saved meanwhile, the doors go under that one, and a checkpoint saved again replaces its
        // earlier record.
        if (m_doors_pending && !state->dialogue_active) {
            doors_at_checkpoints[saved_checkpoints.back()] = door_states();
            m_doors_pending = false;
        }
    }
}

// The condition is tested before each tick and once more after the last, so a budget of 3 means at
// most 3 ticks and 4 tests. Something already true costs no time. After a fatal failure it returns
// false without adding a second message.
bool c_chapter_driver_test::wait_for(const std::function<bool()>& done, int budget, const char* what)
{
    for (int i = 0; i < budget; ++i) {
        if (done())
            return true;
        tick();
        if (HasFatalFailure())
            return false;
    }
    if (done())
        return true;
    ADD_FAILURE() << "gave up waiting for " << what << " after " << budget << " ticks";
    return false;
}

bool c_chapter_driver_test::pixel_of(const mm_vec3& point, int* x, int* y) const
{
    const mm_context& c = *const_cast<c_chapter_driver_test*>(this)->context();
    return pixel_of(point, int(c.window_width), int(c.window_height), x, y);
}

// Projects onto the camera's right, up and forward rows. With a half-angle tangent of 1, aspect 2
// and a 1280 by 640 window, a point 5 to the right and 5 ahead gives cx 0.5 and lands on pixel
// 960, 320. Points at or behind the camera are refused, which also avoids dividing by zero. A
// point beyond the window's edge still succeeds, with a pixel outside it. The aspect comes from
// the context, so width and height should have that shape.
bool c_chapter_driver_test::pixel_of(const mm_vec3& point, int width, int height, int* x, int* y) const
{
    const mm_camera_perspective& camera = state->camera;
    const mm_vec3 d = point - camera.position;
    const float depth = mm_vec3_dot(d, camera.rotation.rows[2]);
    if (depth <= 0.0f)
        return false;
    const float t = std::tan(camera.fov * 0.5f);
    const mm_context& c = *const_cast<c_chapter_driver_test*>(this)->context();
    const float cx = mm_vec3_dot(d, camera.rotation.rows[0]) / depth / (c.aspect * t);
    const float cy = mm_vec3_dot(d, camera.rotation.rows[1]) / depth / t;
    *x = int(std::lround((cx + 1.0f) * 0.5f * float(width)));
    *y = int(std::lround((1.0f - cy) * 0.5f * float(height)));
    return true;
}

// Compares this step with the last one to find the moment a talk or a walk ended, then waits for
// things to settle before the markers are checked. An end during the wait starts it again.
void c_chapter_driver_test::watch_markers()
{
    // A walk begun within this many steps of a click is the driver's.
    const int CLICK_WALK_STEPS = 3;
    // The party and the player's figures the story has sent off from it.
    auto walks = [](const c_scene_character_object* figure) {
        const int32_t action = figure->action;
        return action == C_SCENE_CHARACTER_ACTION_WALK_TO || action == C_SCENE_CHARACTER_ACTION_RUN_TO ||
               action == C_SCENE_CHARACTER_ACTION_GO_AND_WAIT;
    };
    bool walking = false;
    for (auto* n = state->party.head(); n; n = n->next)
        walking = walking || walks(n->payload);
    for (auto* n = state->scene.characters.objects.head(); n; n = n->next)
        walking = walking || (n->payload->faction == c_scene_faction::party && walks(n->payload));
    const bool talking = state->dialogue_active;
    // Decided once, as the walk starts, since by its end the click is long past. A click at step
    // 100 and a walk first seen at 102 make it the driver's; first seen at 110, it is the story's.
    if (walking && !m_was_walking)
        m_walk_scripted = m_steps - m_last_click_step > CLICK_WALK_STEPS;
    if (m_was_talking && !talking) {
        m_marker_moment = "after the talk " + m_talk_name;
        m_marker_countdown = MARKER_SETTLE_STEPS;
    }
    // When a talk and a walk end in the same step, the walk's description replaces the talk's.
    if (m_was_walking && !walking) {
        m_marker_moment = m_walk_scripted ? "after a walk the story made" : "after a walk";
        m_marker_countdown = MARKER_SETTLE_STEPS;
    }
    if (talking && state->dialogue)
        m_talk_name = state->dialogue->name.data();
    m_was_talking = talking;
    m_was_walking = walking;
    // A negative countdown means no check is due. The call that sets the countdown already takes
    // one off: set to 3, it goes to 2 and 1 with a return each time, and the check runs on the
    // third call.
    if (m_marker_countdown < 0 || (m_marker_countdown > 0 && --m_marker_countdown > 0))
        return;
    // Cleared before the test below, so a check that falls due during a talk or walk is dropped
    // rather than held; the end of that talk or walk asks for a new one.
    m_marker_countdown = -1;
    // Markers hide while a talk plays; a walk still on is looked at when it
    // ends.
    if (talking || walking)
        return;
    c_chapter_marker_check check([this](const mm_vec3& point, int* x, int* y) { return pixel_of(point, x, y); },
                                 int(context()->window_width), int(context()->window_height));
    for (const std::string& v : check.violations(*state, "step " + std::to_string(m_steps) + ", " + m_marker_moment))
        ADD_FAILURE() << v;
}

// Press and release go to the same pixel with no step between them. The step is noted first, so
// that watch_markers can tell a walk this click starts from one the story starts.
void c_chapter_driver_test::click(int x, int y)
{
    m_last_click_step = m_steps;
    state->on_mouse_button(context(), &app_data, MOUSE_LEFT, PRESS, x, y);
    state->on_mouse_button(context(), &app_data, MOUSE_LEFT, RELEASE, x, y);
}

// Goes round the party one character at a time, with a tick after each change before the name is
// compared again. Someone already selected costs no event and no tick.
bool c_chapter_driver_test::select(const char* name, int budget)
{
    for (int i = 0; i <= budget; ++i) {
        if (state->current_character && strcmp(state->current_character->name.data(), name) == 0)
            return true;
        state->on_ui_event(context(), &app_data, c_application_state_game::EVENT_NEXT_CHARACTER);
        tick();
    }
    ADD_FAILURE() << "no party member " << name;
    return false;
}

bool c_chapter_driver_test::walk_to(const char* position_name, int budget)
{
    mm_transform marker;
    if (!state->scene.positions.find(position_name, marker)) {
        ADD_FAILURE() << "no position " << position_name;
        return false;
    }
    return walk_to_point(marker.position, position_name, budget);
}

bool c_chapter_driver_test::walk_to_point(const mm_vec3& point, const char* what, int budget)
{
    // A player's click lands anywhere near the spot; the walk ends where
    // it leads.
    const float along = draw(-WALK_JITTER, WALK_JITTER);
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 spot;
    state->scene.paths.find_nearest_link_point(point.x + along, point.y, point.z, &link, &fraction, &spot);
    // A spot beside a shut door is clicked on the walker's side of it,
    // never in the door's way: the walker stops at the door's node.
    const c_scene_character_object* walker = state->current_character;
    if (link && walker) {
        if (const c_scene_door_object* door = shut_door_in_way(state->scene, spot)) {
            const mm_vec3& a = door->path_node_0->position;
            const mm_vec3& b = door->path_node_1->position;
            // With nodes at x 4 and 6 and the walker at x 1, the distances are 3 and 5, so the
            // spot becomes the node at 4.
            spot = std::fabs(a.x - walker->position.x) < std::fabs(b.x - walker->position.x) ? a : b;
        }
    }
    if (!link) {
        ADD_FAILURE() << "no network near " << what;
        return false;
    }
    return walk(spot, nullptr, what, budget);
}

// Walks to any place on a floor instead of one spot, so arrival is judged by on_floor. The ends
// may come in either order and are sorted here because on_floor needs the lowest x first.
bool c_chapter_driver_test::walk_onto(const mm_vec3& end_1, const mm_vec3& end_2, const char* what, int budget)
{
    const mm_vec3 low = end_1.x < end_2.x ? end_1 : end_2;
    const mm_vec3 high = end_1.x < end_2.x ? end_2 : end_1;
    // The inset keeps the click off the floor's edges; the floor has to be wider than twice the
    // inset for the range to hold. Exact play takes the middle.
    const float x = draw(low.x + FLOOR_CLICK_INSET, high.x - FLOOR_CLICK_INSET);
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 spot;
    // The height follows the slope: from (2, 0) to (6, 1), x 3 lies a quarter of the way along, at
    // 0.25. The two ends must differ in x for the division.
    state->scene.paths.find_nearest_link_point(x, low.y + (high.y - low.y) * (x - low.x) / (high.x - low.x),
                                               low.z, &link, &fraction, &spot);
    if (!link) {
        ADD_FAILURE() << "no network on " << what;
        return false;
    }
    const mm_vec3 floor[2] = {low, high};
    return walk(spot, floor, what, budget);
}

// Each pass looks first for a reason to end the walk, then clicks if the walker is at rest, then
// ticks. A far spot is reached in several legs, and only a click on the spot itself sets aimed,
// after which the next rest decides the result. A null floor means arriving at the spot; otherwise
// anywhere on the floor will do.
bool c_chapter_driver_test::walk(const mm_vec3& spot, const mm_vec3* floor, const char* what, int budget)
{
    budget = walk_budget(spot, budget);
    const float height = draw(CLICK_HEIGHT_LOW, CLICK_HEIGHT_HIGH);
    const mm_context& c = *context();
    int still = STILL_TICKS;
    bool aimed = false;
    // Whether a button's order or a talk has taken the walk over since the
    // click on the spot (its bubble took the click, or a trigger's talk
    // stopped him): it ends where they leave him.
    bool taken_over = false;
    mm_vec3 last = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < budget; ++i) {
        // Read again on every pass, because the ticks in between may change who the current
        // character is.
        c_scene_character_object* walker = state->current_character;
        if (!walker) {
            ADD_FAILURE() << "no current character to walk to " << what;
            return false;
        }
        // Counted only once the spot itself has been clicked, so a talk or a pending order on an
        // earlier leg does not excuse where the walk ends.
        taken_over = taken_over || (aimed && (state->pending_active || state->dialogue_active || state->input_locked));
        // Played exactly, a walk to a spot has arrived once within reach of
        // it; any walk, once the walker stands there before the click on
        // it (a player would not click).
        if (!m_seed && !floor && distance(walker->position, spot) < arrival_reach)
            return true;
        if (!aimed && !walker->moving &&
            (floor ? on_floor(walker->position, floor) : distance(walker->position, spot) < WALK_JITTER))
            return true;
        // A tutorial on the way stops the level: the walk ends there.
        if (state->panel_info && state->panel_info->visible)
            return true;
        still = distance(walker->position, last) < 0.001f ? still + 1 : 0;
        last = walker->position;
        if (still >= STILL_TICKS) {
            // The walker at rest after the click on the spot itself is
            // where that click led.
            if (aimed)
                return taken_over || ended_where_led(what, floor);
            int x = 0;
            int y = 0;
            aim(spot, height, floor != nullptr, &x, &y);
            // Off screen: a leg toward it, cut at the window's margin.
            const float cx = float(c.window_width) * 0.5f;
            const float cy = float(c.window_height) * 0.5f;
            float dx = float(x) - cx;
            float dy = float(y) - cy;
            const float half_w = cx - float(SCREEN_MARGIN);
            const float half_h = cy - float(SCREEN_MARGIN);
            // The larger ratio decides, and dividing both parts by it keeps the direction. In a
            // 1280 by 720 window the halves are 600 and 320; a spot 1200 right and 160 down gives
            // ratios 2 and 0.5, so the click goes 600 right and 80 down, to pixel 1240, 440.
            const float scale = std::fmax(std::fabs(dx) / half_w, std::fabs(dy) / half_h);
            if (scale > 1.0f) {
                dx /= scale;
                dy /= scale;
            }
            aimed = scale <= 1.0f;
            // A marker's bubble over the spot takes the click: a little
            // beside it, the ground still leads to the same network point.
            for (const int* offset : CLICK_OFFSETS) {
                click(int(cx + dx) + offset[0], int(cy + dy) + offset[1]);
                taken_over = taken_over || (aimed && state->scene_ui.actions.count() > 0);
                if (walker->action != 0)
                    break;
            }
            // A click that gave neither a walk nor a button's action does not count, so the spot
            // is clicked again after the next rest instead of being judged.
            aimed = aimed && (walker->action != 0 || taken_over);
            still = 0;
        }
        tick();
        if (HasFatalFailure())
            return false;
    }
    ADD_FAILURE() << "did not arrive at " << what << " in " << budget << " ticks";
    return false;
}

// Judges the end of a walk by the route the game made of the click, not by the spot asked for,
// since the game may send the walker to another place. The current character must exist; walk
// checks that in the same pass. A given floor is a second, separate condition.
bool c_chapter_driver_test::ended_where_led(const char* what, const mm_vec3* floor)
{
    const c_scene_character_object* walker = state->current_character;
    // Where his last order's route ends: at the spot clicked, the free place
    // the game chose for the click, or the one he was given way to since.
    const mm_vec3 led = walker->reached_point;
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 on_network = led;
    // The lookup is wanted for its link alone: the leeway has a share that grows with the link's
    // length. A braking reach of 0.2 and a share of 0.05 on a link of length 10 would allow 0.7.
    state->scene.paths.find_nearest_link_point(led.x, led.y, led.z, &link, &fraction, &on_network);
    const float braking = walker->run_selected ? RUN_BRAKING_REACH : WALK_BRAKING_REACH;
    const float tolerance = braking + (link ? ROUTE_END_SNAP * link->length : 0.0f);
    const mm_vec3& at = walker->position;
    float off = distance(at, led);
    // A route into a shut door's way ends at its node: the walker stops
    // there.
    if (const c_scene_door_object* door = shut_door_in_way(state->scene, led))
        off = std::fmin(off,
                        std::fmin(distance(at, door->path_node_0->position), distance(at, door->path_node_1->position)));
    if (off > tolerance) {
        ADD_FAILURE() << "the walk to " << what << " ended at " << at.x << ", " << at.y << ", " << at.z << ", "
                      << off << " from where its click led (" << led.x << ", " << led.y << ", " << led.z << ")";
        return false;
    }
    if (floor && !on_floor(at, floor)) {
        ADD_FAILURE() << "the walk onto " << what << " ended at " << at.x << ", " << at.y << ", " << at.z
                      << ", off its floor from " << floor[0].x << " to " << floor[1].x << " at height "
                      << floor[0].y << " (its click led to " << led.x << ", " << led.y << ", " << led.z << ")";
        return false;
    }
    return true;
}

// Waits until the bar is fully opaque, clicks the button where it is drawn, makes sure the click
// took effect, then waits for performed or, without one, for the action to finish or a talk to
// begin. The cast gives null for a null element as well as for one of another kind, so both end in
// a failure message.
bool c_chapter_driver_test::press(c_scene_ui_element* element, c_scene_ui_button* button, int budget,
                                  const std::function<bool()>& performed)
{
    c_scene_ui_element_multibox* box = dynamic_cast<c_scene_ui_element_multibox*>(element);
    if (!box || !button) {
        ADD_FAILURE() << "no button to press";
        return false;
    }
    c_scene_ui_element_button_bar& bar = box->button_bar;
    if (!wait_for([&]() { return bar.box.alpha == 255; }, budget, "a button bar to show")) {
        const mm_vec3& a = bar.transform.position;
        const mm_vec3& c = state->camera.position;
        ADD_FAILURE() << "bar at " << a.x << ", " << a.y << " with " << bar.available_count
                      << " buttons, camera at " << c.x << ", " << c.y << ", walker at "
                      << state->current_character->position.x << ", " << state->current_character->position.y
                      << ", " << state->current_character->position.z;
        return false;
    }
    int index = 0;
    bool found = false;
    // Positions in the bar count available buttons only. If the first is available, the second is
    // not and the third is wanted, its index is 1.
    for (auto* n = bar.buttons.head(); n && !found; n = n->next) {
        if (n->payload == button)
            found = true;
        else if (n->payload->is_available)
            ++index;
    }
    if (!found || !button->is_available) {
        ADD_FAILURE() << "the button is not offered";
        return false;
    }
    // Anywhere on the button's disc.
    const float angle = draw(0.0f, 6.2831853f);
    // The square root spreads clicks evenly over the disc's area instead of crowding its middle: a
    // draw of 0.25 gives half the radius. Exact play needs the zero factor, because draw would
    // return 0.5 there and move the click off the centre.
    const float off = BUTTON_JITTER * std::sqrt(draw(0.0f, 1.0f)) * (m_seed ? 1.0f : 0.0f);
    mm_vec3 at = bar.button_position(index);
    at.x += off * std::cos(angle);
    at.y += 0.5f + off * std::sin(angle);
    int x = 0;
    int y = 0;
    if (!pixel_of(at, &x, &y)) {
        ADD_FAILURE() << "the button is behind the camera";
        return false;
    }
    click(x, y);
    // Looked at before any tick, while the click's order is still queued or pending. Without it, a
    // click that missed would satisfy the default condition below at once, as nothing would be
    // waiting.
    if (state->scene_ui.actions.count() == 0 && !state->pending_active) {
        ADD_FAILURE() << "the click at " << x << ", " << y << " pressed nothing";
        return false;
    }
    std::function<bool()> done = performed;
    if (!done)
        done = [this]() {
            return state->dialogue_active ||
                   (state->scene_ui.actions.count() == 0 && !state->pending_active);
        };
    return wait_for(done, budget, "the button's action");
}

// Takes the head of the bar's list whether or not it is available; press reports a failure if it
// is not.
bool c_chapter_driver_test::press_first(c_scene_ui_element* element, int budget)
{
    c_scene_ui_element_multibox* box = dynamic_cast<c_scene_ui_element_multibox*>(element);
    if (!box || !box->button_bar.buttons.head()) {
        ADD_FAILURE() << "no button to press";
        return false;
    }
    return press(element, box->button_bar.buttons.head()->payload, budget);
}

// Sends one event per tick, taking the first reply whenever there are replies and the next line
// otherwise, so a branching talk always follows its first choices.
bool c_chapter_driver_test::finish_dialogue(int budget)
{
    for (int i = 0; i < budget; ++i) {
        if (!state->dialogue_active)
            return true;
        const int event = state->reply_count > 0 ? c_application_state_game::EVENT_REPLY_1
                                                 : c_application_state_game::EVENT_NEXT_LINE;
        state->on_ui_event(context(), &app_data, event);
        tick();
        if (HasFatalFailure())
            return false;
    }
    if (!state->dialogue_active)
        return true;
    ADD_FAILURE() << "the dialogue did not end in " << budget << " ticks";
    return false;
}

// Expects a tutorial to appear within the budget, so a missing one is a failure. The budget
// applies to the opening and the closing separately. The second wait reads panel_info without a
// null test and relies on the panel staying set while it closes.
bool c_chapter_driver_test::dismiss_tutorial(int budget)
{
    if (!wait_for([this]() { return state->panel_info && state->panel_info->visible; }, budget, "a tutorial"))
        return false;
    state->on_ui_event(context(), &app_data, c_application_state_game::EVENT_CONTINUE);
    return wait_for([this]() { return !state->panel_info->visible; }, budget, "the tutorial to close");
}

// Holds an arrow down in stretches until done is true. The element has to be a multibox whose
// buttons are all crane controls, since both casts are unchecked. As in press, the arrow's place
// counts only the available buttons before it.
bool c_chapter_driver_test::hold_crane_arrow(c_scene_ui_element* crane_control, int control,
                                             const std::function<bool()>& done, const char* what)
{
    if (!crane_control) {
        ADD_FAILURE() << "no crane control for " << what;
        return false;
    }
    c_scene_ui_element_button_bar& bar = static_cast<c_scene_ui_element_multibox*>(crane_control)->button_bar;
    int index = 0;
    for (auto* n = bar.buttons.head(); n; n = n->next) {
        if (static_cast<c_scene_ui_button_crane_control*>(n->payload)->control == control)
            break;
        index += n->payload->is_available;
    }
    // Only ticks with the button held count toward the limit, not the waits for the bar, and a
    // stretch once begun is not cut short by it. With limits of 100 and 30, four stretches run,
    // 120 ticks in all.
    for (int held = 0; held < CRANE_TICKS;) {
        if (!wait_for([&bar]() { return bar.box.alpha == 255; }, PRESS_TICKS, "the crane's arrows"))
            return false;
        // Worked out anew for each stretch, as the bar or the camera may have moved during the
        // last one.
        mm_vec3 at = bar.button_position(index);
        at.y += 0.5f;
        int x = 0;
        int y = 0;
        if (!pixel_of(at, &x, &y))
            return false;
        state->on_mouse_button(context(), &app_data, 0, 1, x, y);
        bool reached = false;
        // The goal is tested after every tick, so the arrow is let go in the tick that reaches it
        // and the crane is not driven further.
        for (int i = 0; i < CRANE_HOLD_TICKS && !reached; ++i, ++held) {
            tick();
            reached = done();
        }
        // Sent however the stretch ended, so the button is never left held, and the tick after it
        // lets the game act on the release before the next press or the return.
        state->on_mouse_button(context(), &app_data, 0, 0, x, y);
        tick();
        if (HasFatalFailure())
            return false;
        if (reached)
            return true;
    }
    ADD_FAILURE() << "the crane did not bring " << what << " in " << int(CRANE_TICKS) << " ticks";
    return false;
}
