#include "game/states/game/c_floor_riders.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_lift.h"

#include <cmath>
#include <initializer_list>

namespace {

// Who stands on a floor as its rider.
const c_scene_carrying_floor_extent RIDER = C_SCENE_CARRYING_FLOOR_RIDER;
// A walk's end within this of the floor's places is on them.
const float ON_PLACES = 0.001f;
// A figure in a waiting lift's doorway is slid toward his end a walking
// step a world step; further from it than ROUTE_REACH he also walks there
// (the walker takes a goal nearer than that for reached). Within a
// walking step of it he stands there: the cut sets him on it unseen.
const float WALKING_STEP = 0.025f;
const float ROUTE_REACH = 0.35f;
const float AT_END = WALKING_STEP;
// World steps a lift waits for a figure whose own walk keeps him in its
// doorway; then he is stopped and slid out as one standing there.
const int32_t WAIT_STEPS = 600;

} // namespace

bool c_floor_riders::rides(const c_scene_character_object* c, const c_scene_carrying_floor& floor)
{
    auto own = [&floor](const c_scene_path_node* node) {
        return node && (node == floor.places[0] || node == floor.places[1] || node == floor.places[2]);
    };
    const c_scene_path_walker& walker = c->walker;
    return floor.holds(c->position, RIDER) && (own(walker.node) || (walker.link && own(walker.link->target)));
}

c_scene_path_node* c_floor_riders::end_of_link_for(const c_scene_character_object* c, c_scene_path_node* on_floor,
                                                    c_scene_path_node* landing) const
{
    const c_scene_path_walker& walker = c->walker;
    if (!on_floor || !landing || !walker.link || !walker.node)
        return nullptr;
    const bool between = (walker.node == on_floor && walker.link->target == landing) ||
                         (walker.node == landing && walker.link->target == on_floor);
    if (!between)
        return nullptr;
    c_scene_carrying_floor floor;
    const bool rider = c_scene_carrying_floor::at(m_scene, m_platforms, c->position, &floor, RIDER) &&
                       rides(c, floor) &&
                       (floor.places[0] == on_floor || floor.places[1] == on_floor || floor.places[2] == on_floor);
    return rider ? on_floor : landing;
}

void c_floor_riders::leave_behind_off_floor(c_scene_path_node* on_floor, c_scene_path_node* landing) const
{
    for (auto* n = m_scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        c_scene_path_node* end = end_of_link_for(c, on_floor, landing);
        if (!end)
            continue;
        // The unlinking sets him on the node his walker last left: make
        // that the end he belongs to, keeping where he stands and faces.
        c_scene_path_walker& walker = c->walker;
        if (walker.node != end) {
            walker.node = walker.link->target;
            walker.link = walker.link->opposite;
            walker.fraction = 1.0f - walker.fraction;
        }
    }
}

bool c_floor_riders::bring_to_end(c_scene_character_object* c, const c_scene_path_node* end, bool stop_walk)
{
    // A figure walking or braking moves himself this step.
    if (c->moving || c->speed > 0.0f) {
        if (!stop_walk)
            return false;
        c->cancel_action();
        c->speed = 0.0f;
    }
    // A walking step along his link, facing as he does; then, with room for
    // a route, he walks the rest (a walk someone else calls off leaves him
    // standing, to be slid on the next step).
    c_scene_path_walker& walker = c->walker;
    const float length = walker.link->length;
    const float distance = (end->position - c->position).length();
    if (length <= 0.0f)
        return false;
    const float step = std::fmin(WALKING_STEP, distance) / length;
    walker.fraction = walker.link->target == end ? std::fmin(1.0f, walker.fraction + step)
                                                 : std::fmax(0.0f, walker.fraction - step);
    c->position = c->walker_position();
    if (!stop_walk && (end->position - c->position).length() > ROUTE_REACH)
        c->go_to(end->position);
    return true;
}

void c_floor_riders::call_lift(mm_context* context, c_scene_lift* lift, uint32_t floor) const
{
    if (!lift)
        return;
    if (!lift->target && lift->current_floor < lift->floors.count()) {
        c_scene_lift_floor& at = lift->floors[lift->current_floor];
        c_scene_path_node* joins[2][2] = {{lift->cabin_node_for(at), at.node},
                                          {lift->far_cabin_node_for(at), at.far_node}};
        if (!lift->call_waiting)
            lift->waited_steps = 0;
        bool clear = true;
        for (auto& join : joins)
            for (auto* n = m_scene.characters.objects.head(); n; n = n->next) {
                c_scene_character_object* c = n->payload;
                const c_scene_path_node* end = c->dead ? nullptr : end_of_link_for(c, join[0], join[1]);
                auto at_end = [c, end] {
                    return !c->moving && c->speed <= 0.0f && (end->position - c->position).length() <= AT_END;
                };
                if (!end || at_end())
                    continue;
                // Half in the doorway: the lift waits until he stands at his
                // end of it, and one standing there is brought there.
                // Slid this step, the cut may set him on it only where he
                // stands.
                const bool slid = bring_to_end(c, end, lift->waited_steps >= WAIT_STEPS);
                clear = clear && at_end() && (!slid || (end->position - c->position).length() <= ON_PLACES);
            }
        if (!clear) {
            lift->call_waiting = true;
            lift->waiting_floor = floor;
            return;
        }
        for (auto& join : joins)
            leave_behind_off_floor(join[0], join[1]);
    }
    lift->call_waiting = false;
    lift->call(context, floor, &m_scene.paths, &m_scene.audio);
}

void c_floor_riders::send_waiting_lifts(mm_context* context) const
{
    for (auto* n = m_scene.machinery.lifts.head(); n; n = n->next) {
        c_scene_lift* lift = n->payload;
        if (!lift->call_waiting)
            continue;
        ++lift->waited_steps;
        call_lift(context, lift, lift->waiting_floor);
    }
}

bool c_floor_riders::in_transit(const c_scene_platform& platform)
{
    for (const c_scene_path_node* end : {platform.end_1, platform.end_2}) {
        if (!end)
            return false;
        for (uint32_t i = 0; i < end->links.count(); ++i) {
            const c_scene_path_node* to = end->links[i]->target;
            if (to != platform.end_1 && to != platform.end_2)
                return false;
        }
    }
    return true;
}

const c_scene_platform* c_floor_riders::platform_under(const c_scene_character_object* c) const
{
    c_scene_carrying_floor floor;
    if (!c_scene_carrying_floor::at(m_scene, m_platforms, c->position, &floor, RIDER) || !rides(c, floor))
        return nullptr;
    return floor.platform;
}

void c_floor_riders::keep_on_moving_floors() const
{
    for (auto* n = m_scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        if (!c->moving || c->motion != C_SCENE_CHARACTER_MOTION_GOING)
            continue;
        c_scene_carrying_floor floor;
        if (!c_scene_carrying_floor::at(m_scene, m_platforms, c->position, &floor, RIDER) || !floor.platform ||
            !rides(c, floor) || !in_transit(*floor.platform))
            continue;
        // Where the walk would end, brought onto the floor's places: the
        // place nearest it, unless it ends between the end places already.
        const float x = c->reached_point.x;
        bool first = true;
        mm_vec3 spot = c->reached_point;
        float low = x;
        float high = x;
        floor.offer_places(c->reached_point, [&](const mm_vec3& place) {
            if (first)
                spot = place;
            low = first ? place.x : std::fmin(low, place.x);
            high = first ? place.x : std::fmax(high, place.x);
            first = false;
            return false;
        });
        if (first || (x >= low - ON_PLACES && x <= high + ON_PLACES))
            continue;
        const mm_vec3 aim = floor.short_of_slide(c, spot);
        // Sent there already: his braking takes him the rest of the way.
        if ((aim - c->goal).length() < ON_PLACES)
            continue;
        const bool walking = c->walking_pace;
        if (!c->go_to(aim)) {
            // He is there already, too near it for a route: the walk ends
            // here, or it would go on along his link to the floor's end.
            c->moving = false;
            c->motion = C_SCENE_CHARACTER_MOTION_STANDING;
        }
        c->walking_pace = walking;
    }
}
