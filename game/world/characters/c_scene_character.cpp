/*
 * Runs the level's characters step by step and keeps the stubs that the level file holds. In
 * update every character acts first, then the guards' AI runs, and both are handed the same shot
 * list; the shots are traced only after that, so a shot cannot strike anyone before all have had
 * their turn. The threat level is settled last from what the two passes found. Other methods
 * choose where a guard comes to rest among other figures, and detach walkers from path links and
 * nodes that are being removed.
 */
#include "game/world/characters/c_scene_character.h"
#include "game/world/characters/c_scene_character_body.h"

#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/c_scene_level_file.h"
#include "game/world/routes/c_scene_route.h"
#include "engine/core/mm_array.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_map.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A squared distance, so the range is about 10.95 units.
const float NEAR_GUARD_DISTANCE_SQ = 120.0f;
const int32_t CROUCH_FRAMES = 200;
const int32_t THREAT_HOLD_FRAMES = 300;
const float SHOT_RANGE = 15.0f;
const float SHOT_TOLERANCE = 0.001f;
const float POINT_BLANK_DISTANCE_SQ = 1.0f;
const float CHARACTER_HEIGHT = c_scene_character_body::FIGURE_HEIGHT;
// The phase has sixteen bits and wraps by itself after 65536 / 512 = 128 updates.
const uint16_t WIND_PHASE_STEP = 512;
// How finely a guard's stop is drawn back from someone standing there.
const float STOP_STEP = 0.05f;
// How far past himself a guard standing too near steps back.
const float STOP_BACKOFF = 2.5f;
// How many aims a guard's stop tries for one free spot, and how many times
// in all it steps his walk on a copy.
const int STOP_AIMS = 3;
const int STOP_REPLAYS = 8;

const uint32_t SELECTED_STUB_COLOUR = 0xffffffff;
const uint32_t STUB_COLOUR = 0xff00ffff; // (255, 255, 0, 255)
const uint32_t STUB_ROUTE_COLOUR = 0xff0000ff; // (255, 0, 0, 255)

// The lengths are compared first, so memcmp never reads past the shorter string.
bool same_bytes(const mm_string& a, const mm_string& b)
{
    return a.length() == b.length() && memcmp(a.data(), b.data(), a.length()) == 0;
}

// The bounds may come in either order, since a shot to the left ends at a smaller x than it
// starts. The tolerance lets a range of no width, such as cx to cx, still match a rounded value.
bool within(float value, float a, float b)
{
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    return value >= low - SHOT_TOLERANCE && value <= high + SHOT_TOLERANCE;
}

} // namespace

// Only the stubs are bound; the characters in objects are not written.
void c_scene_character::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "stubs", "stub", stubs,
                     read_by_constructor_into<c_scene_character_stub>(m_stub_pool));
}

// Turns each stub's route pointer into an index. The map is filled once, so each stub costs a
// lookup instead of a walk over the routes. A stub whose route is not listed gets the route count,
// one past the last index: 3 when there are three routes.
void c_scene_character::index_stub_routes(const c_scene_route& routes)
{
    mm_map<const c_scene_route_object*, int32_t> route_indices;
    int32_t position = 0;
    for (mm_list<c_scene_route_object*>::node* n = routes.routes.head(); n; n = n->next)
        route_indices.insert(n->payload, position++);
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        c_scene_character_stub* stub = n->payload;
        const mm_map<const c_scene_route_object*, int32_t>::entry* index = route_indices.find(stub->route);
        stub->route_index = index ? index->value : int32_t(routes.routes.count());
    }
}

// The reverse of index_stub_routes. The list is copied into an array so that each index is reached
// directly.
void c_scene_character::resolve_stub_routes(const c_scene_route& routes)
{
    mm_array<c_scene_route_object*, 16, false> by_index;
    by_index.set_capacity(routes.routes.count());
    for (mm_list<c_scene_route_object*>::node* n = routes.routes.head(); n; n = n->next)
        *by_index.add() = n->payload;
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        int32_t index = n->payload->route_index;
        // Any index outside the list gives null, including the route count that stands for no
        // route.
        n->payload->route = index >= 0 && uint32_t(index) < by_index.count() ? by_index[uint32_t(index)] : nullptr;
    }
}

// The character starts exactly on the node, on no link, with position copied from the node so that
// it agrees with the walker. Without a node nothing is made. The objects list owns the result.
c_scene_character_object* c_scene_character::create(c_scene_path_node* node)
{
    if (!node)
        return nullptr;
    c_scene_character_object* character = new c_scene_character_object;
    character->walker.node = node;
    character->walker.link = nullptr;
    character->walker.fraction = 0.0f;
    character->walker.facing = true;
    character->position = node->position;
    character->playable = false;
    return objects.add(character);
}

// Names must match byte for byte, and the first in list order wins when two are the same. A miss
// returns null and is printed only if report is set.
c_scene_character_object* c_scene_character::find(const mm_string& name, bool report) const
{
    for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
        if (same_bytes(n->payload->name, name))
            return n->payload;
    }
    if (report)
        printf("c_scene_character : unable to find character \"%s\"\n", name.data());
    return nullptr;
}

// With guards false the guard AI is skipped, but characters still move, shots are still traced and
// the threat level still runs down.
void c_scene_character::update(mm_context* context, c_app_data* app_data, c_scene_position* positions,
                               c_scene* scene, c_scene_audio* audio, c_scene_noise* noise,
                               c_scene_muzzle_flash* muzzle_flashes, bool guards)
{
    c_scene_shot_list shots;
    bool near_guard = false;
    bool alerted = false;

    for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        character->visual.wind_weight = positions->get_wind_weight(character->position.x, character->position.y);
        character->visual.wind_phase = uint16_t(character->visual.wind_phase + WIND_PHASE_STEP);
        character->update(context, app_data, audio, noise, scene, muzzle_flashes, &shots);

        // A member a scene hides from the guards still sneaks near them.
        if (character->faction != c_scene_faction::party && !character->hidden_in_scene)
            continue;
        // The timer is counted down before the search below refills it. A guard coming into range
        // therefore sets near_guard from the next step on, and it stays set for 200 steps after
        // the last step in range.
        if (character->crouch_timer) {
            --character->crouch_timer;
            near_guard = true;
        }
        for (mm_list<c_scene_character_object*>::node* g = objects.head(); g; g = g->next) {
            const c_scene_character_object* other = g->payload;
            if (other->faction == c_scene_faction::guards && !other->dead &&
                character->distance_sq(*other) < NEAR_GUARD_DISTANCE_SQ)
                character->crouch_timer = CROUCH_FRAMES;
        }
    }

    // A separate pass, so each guard decides after all characters have been updated for this step.
    if (guards) {
        for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
            c_scene_character_object* guard = n->payload;
            if (!c_scene_character_is_guard(guard->type))
                continue;
            c_scene_character_object::update_guard_ai(context, app_data, this, guard, scene, noise, muzzle_flashes,
                                                      audio, &shots);
            // Read after the guard's AI has run, so an alert raised in this step counts at once.
            if (!guard->dead && guard->alert_level != 0)
                alerted = true;
        }
    }

    trace_shots(context, scene, audio, shots);
    // Cleared after both passes that are handed it, and also when guards is false, so nothing is
    // carried into the next step.
    noise->clear();

    if (near_guard) {
        threat_level = 1;
        threat_hold = THREAT_HOLD_FRAMES;
    }
    // Comes after the near_guard case so that an alert outranks it. In a step with near_guard but
    // no alert, level 2 falls straight to 1.
    if (alerted) {
        threat_level = 2;
        threat_hold = THREAT_HOLD_FRAMES;
    }
    // The hold is counted down in the same step that sets it, so a level lasts 300 updates
    // including that one and drops to 0 on the next.
    if (threat_hold)
        --threat_hold;
    else
        threat_level = 0;
}

// Compares by address; with no party list nobody is in the party.
bool c_scene_character::in_party(const c_scene_character_object& figure) const
{
    if (!party)
        return false;
    for (const mm_list<c_scene_character_object*>::node* n = party->head(); n; n = n->next) {
        if (n->payload == &figure)
            return true;
    }
    return false;
}

// A needed figure loses this protection while in the party. With no party list every needed figure
// is spared.
bool c_scene_character::spared_by_guards(const c_scene_character_object& figure) const
{
    return figure.needed && !in_party(figure);
}

// Finds whom a shot meets along a line of SHOT_RANGE from the muzzle, without regard to walls,
// which trace_shots tests afterwards. The faction test also keeps a shooter from hitting himself;
// a shot without a shooter can meet anyone alive. hit_point is written only when a victim is
// found, so it must not be read after a null result.
c_scene_character_object* c_scene_character::first_in_line_of_fire(const c_scene_shot& shot,
                                                                  mm_vec3* hit_point) const
{
    const float ox = shot.origin.x;
    const float oy = shot.origin.y;
    const float ex = ox + SHOT_RANGE * shot.direction.x;
    const float ey = oy + SHOT_RANGE * shot.direction.y;
    const float dx = ex - ox;
    const float dy = ey - oy;
    const bool guards_shot = shot.shooter && c_scene_character_is_guard(shot.shooter->type);
    float best = 3.4028235e38f;
    c_scene_character_object* victim = nullptr;

    for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
        c_scene_character_object* target = n->payload;
        if (target->dead || (shot.shooter && target->faction == shot.shooter->faction))
            continue;
        // A guard's shot passes the figures the story needs outside the
        // party, so nobody finds a refuge beside one.
        if (guards_shot && spared_by_guards(*target))
            continue;
        const float cx = target->position.x;
        const float cy = target->position.y;
        if (shot.shooter && target->distance_sq(*shot.shooter) < POINT_BLANK_DISTANCE_SQ) {
            // Too near for the line from the muzzle: met where the line,
            // run back to the shooter, passes through him, ahead of the
            // shooter the way the shot goes; never behind him nor beside
            // him above or below the shot.
            const float ahead = (cx - shot.shooter->position.x) * shot.direction.x;
            if (ahead > 0.0f) {
                // ahead above zero means direction.x is not zero, so the division holds. With the
                // muzzle at (0.5, 1.5), direction (0.8, 0.6) and a target at x 0.3, the height is
                // 1.5 - 0.2 * 0.6 / 0.8 = 1.35.
                const float height = oy + (cx - ox) * shot.direction.y / shot.direction.x;
                if (within(height, cy, cy + CHARACTER_HEIGHT)) {
                    victim = target;
                    best = target->distance_sq(*shot.shooter);
                    *hit_point = shot.origin;
                    continue;
                }
            }
        }
        // The target stands as a vertical segment of its height.
        const float det = dx * CHARACTER_HEIGHT;
        // Zero when the shot has no x component: it runs parallel to the upright target, and the
        // division below would fail.
        if (det == 0.0f)
            continue;
        // The height cancels out, leaving the fraction of the line at which it reaches the
        // target's x. From (0, 1) along (1, 0) to a target at x 6, t is 6 / 15 = 0.4 and the line
        // is met at (6, 1).
        const float t = (cx - ox) * CHARACTER_HEIGHT / det;
        const float ix = ox + t * dx;
        const float iy = oy + t * dy;
        // t is not limited to 0 to 1, so the tests against the line's two ends are what reject
        // targets behind the muzzle or beyond the range.
        if (!within(ix, ox, ex) || !within(ix, cx, cx) || !within(iy, oy, ey) ||
            !within(iy, cy, cy + CHARACTER_HEIGHT))
            continue;
        const float d = (ix - ox) * (ix - ox) + (iy - oy) * (iy - oy);
        if (d < best) {
            victim = target;
            best = d;
            *hit_point = {ix, iy, 0.0f};
        }
    }
    return victim;
}

// Returns the point to send the guard to, which may lie short of where he comes to rest, because
// he slides on past it. If no free spot turns up within the limits he is told to stay where he is.
mm_vec3 c_scene_character::guard_stop(const c_scene_character_object& guard, const mm_vec3& point,
                                      bool running) const
{
    // Dead figures and the guard himself do not occupy a spot.
    auto taken = [&](const mm_vec3& spot) {
        for (const mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
            const c_scene_character_object* other = n->payload;
            if (other != &guard && !other->dead && c_scene_character_body::stand_inside(other->position, spot))
                return true;
        }
        return false;
    };
    // Where the guard's own run (or walk) to an aim brings him to rest:
    // his walk stepped on a copy, at most STOP_REPLAYS times a call.
    int replays = 0;
    auto rest_from = [&](const mm_vec3& aim) {
        ++replays;
        return guard.rest_after_walk(aim, running);
    };
    // When the point itself is taken the second test is skipped, so no replay is spent on it.
    if (!taken(point) && !taken(rest_from(point)))
        return point;
    // Drawn back toward the guard, and past him when he stands too near
    // already, until the spot is free; aimed short of it by the way he
    // slides on as he brakes: first as the braking gives it, then by what
    // his walk last slid past its aim, which hardly changes along a run.
    // An aim is taken once his walk rests free from it.
    const float toward_guard = guard.position.x < point.x ? -1.0f : 1.0f;
    const float reach = std::fabs(point.x - guard.position.x);
    float slide = -1.0f;
    // With the guard at x 0 and the point at x 4, the spots run 3.95, 3.90 and so on, past the
    // guard to just short of -2.5. A spot that is taken costs no replay, so only free ones count
    // toward STOP_REPLAYS.
    for (float back = STOP_STEP; back < reach + STOP_BACKOFF && replays < STOP_REPLAYS; back += STOP_STEP) {
        const mm_vec3 spot = {point.x + toward_guard * back, point.y, point.z};
        if (taken(spot))
            continue;
        // The way he must go to reach the spot; it turns round once the spots lie beyond him.
        const float way = spot.x < guard.position.x ? -1.0f : 1.0f;
        // A negative slide means not yet estimated. The estimate is made once, at the first free
        // spot; later spots start from the slide last measured.
        if (slide < 0.0f)
            slide = back < reach ? guard.slide_past(reach - back, running) : 0.0f;
        for (int aims = 0; aims < STOP_AIMS && replays < STOP_REPLAYS; ++aims) {
            // For a spot at 3.9, a slide of 0.3 and a guard coming from the left, the aim is 3.6.
            const mm_vec3 aim = {spot.x - way * slide, spot.y, spot.z};
            const mm_vec3 rest = rest_from(aim);
            if (!taken(rest))
                return aim;
            // Measured along his way; coming to rest short of the aim counts as no slide.
            const float slid = std::fmax(0.0f, (rest.x - aim.x) * way);
            // An unchanged slide would give the same aim and the same rest, so the next spot is
            // tried instead of spending another replay.
            if (slid == slide)
                break;
            slide = slid;
        }
    }
    return guard.position;
}

void c_scene_character::trace_shots(mm_context* context, c_scene* scene, c_scene_audio* audio,
                                    const c_scene_shot_list& shots)
{
    for (uint32_t i = 0; i < shots.count(); ++i) {
        const c_scene_shot& shot = shots[i];
        mm_vec3 hit_point;
        c_scene_character_object* victim = first_in_line_of_fire(shot, &hit_point);
        mm_vec3 blocked_at;
        // The ray ends at the hit point, so an obstacle behind the victim does not matter. If
        // something blocks it the shot is spent, and nobody else is tried.
        if (victim && !scene->physics.is_ray_blocked(mm_segment{shot.origin, hit_point}, &blocked_at))
            victim->kill(context, audio);
    }
}

// Clears every walker and plan that uses either direction of the link. Characters whose plans do
// not touch the pair go on undisturbed.
void c_scene_character::removing_links(const c_scene_path_link* link, const c_scene_path_link* opposite)
{
    for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        c_scene_path_walker& walker = character->walker;
        // A plan goes on from the end of the link the walker is on.
        bool planned_over = walker.link == link || walker.link == opposite;
        // The walker falls back to its node, and position is read again from it so that the two
        // agree.
        if (planned_over) {
            walker.link = nullptr;
            walker.fraction = 0.0f;
            character->position = character->walker_position();
        }
        for (uint32_t i = 0; i < character->route_plan.count() && !planned_over; ++i)
            planned_over = character->route_plan[i] == link || character->route_plan[i] == opposite;
        if (!planned_over)
            continue;
        character->route_plan.clear();
        if (character->motion == C_SCENE_CHARACTER_MOTION_GOING) {
            // The pair is already out of the network, so the new plan avoids it.
            const bool walking = character->walking_pace;
            character->go_to(character->goal);
            // The pace is saved before go_to and put back after it, so planning again does not
            // change how he moves.
            character->walking_pace = walking;
        } else {
            character->moving = false;
        }
    }
}

// Drops the walker's pointers to the node; the character's position stays as it was, but he is on
// no path until he is given a node again.
void c_scene_character::removing_node(const c_scene_path_node* node)
{
    for (mm_list<c_scene_character_object*>::node* n = objects.head(); n; n = n->next) {
        c_scene_path_walker& walker = n->payload->walker;
        if (walker.node == node) {
            walker.node = nullptr;
            walker.link = nullptr;
            walker.fraction = 0.0f;
        }
    }
}

c_scene_character_stub* c_scene_character::add_stub(float x, float y, float z)
{
    c_scene_character_stub* stub = new c_scene_character_stub;
    stub->position = {x, y, z};
    return stubs.add(stub);
}

void c_scene_character::draw_stubs(mm_context* context, const c_scene_character_stub* selected) const
{
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        const c_scene_character_stub* stub = n->payload;
        const mm_vec3 top = stub->position + mm_vec3{0.0f, 2.0f, 0.0f};
        context->draw_line(stub->position, top, stub == selected ? SELECTED_STUB_COLOUR : STUB_COLOUR);
        // A route without points is passed over, since the line needs points[0].
        if (stub->route && stub->route->points.count())
            context->draw_line(stub->position, stub->route->points[0].position, STUB_ROUTE_COLOUR);
    }
}

// Measures to the stub's foot, not to the line drawn above it. There is no distance limit, so the
// result is null only when there are no stubs, and the earlier stub wins a tie.
c_scene_character_stub* c_scene_character::pick_stub(const mm_segment& segment) const
{
    c_scene_character_stub* nearest = nullptr;
    float nearest_sq = 0.0f;
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        const float d = segment.distance_sq(n->payload->position);
        if (!nearest || d < nearest_sq) {
            nearest = n->payload;
            nearest_sq = d;
        }
    }
    return nearest;
}
