#include "game/states/game/c_floor_riders.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "game/world/machinery/c_scene_lift.h"

#include <cmath>
#include <initializer_list>

namespace {

// Who stands on a floor as its rider.
const c_scene_carrying_floor_extent RIDER = C_SCENE_CARRYING_FLOOR_RIDER;
// A walk's end within this of the floor's places is on them.
const float ON_PLACES = 0.001f;
// Within this of a doorway's end a figure stands on it: the cut sets him
// there unseen.
const float AT_DOORWAY_END = 0.001f;
// A figure slid out of a doorway moves this far a world step, less than a
// walking step.
const float SLIDE_STEP = 0.02f;
// World steps a lift waits for whoever walks or acts in its doorway by
// himself (a walk from a standstill crosses a doorway in under a hundred);
// then he is stopped and slid out.
const int32_t WAIT_STEPS = 240;

// One world step of sliding c along his link toward end, one of its nodes.
void slide_toward(c_scene_character_object* c, const c_scene_path_node* end)
{
    c_scene_path_walker& walker = c->walker;
    const float length = walker.link->length;
    if (length <= 0.0f)
        return;
    const float step = SLIDE_STEP / length;
    walker.fraction = walker.link->target == end ? std::fmin(1.0f, walker.fraction + step)
                                                 : std::fmax(0.0f, walker.fraction - step);
    c->position = c->walker_position();
}

} // namespace

bool c_floor_riders::rides(const c_scene_character_object* c, const c_scene_carrying_floor& floor)
{
    auto own = [&floor](const c_scene_path_node* node) {
        return node && (node == floor.places[0] || node == floor.places[1] || node == floor.places[2]);
    };
    const c_scene_path_walker& walker = c->walker;
    return floor.holds(c->position, RIDER) && (own(walker.node) || (walker.link && own(walker.link->target)));
}

void c_floor_riders::leave_behind_off_floor(c_scene_path_node* on_floor, c_scene_path_node* landing) const
{
    if (!on_floor || !landing)
        return;
    for (auto* n = m_scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* c = n->payload;
        c_scene_path_walker& walker = c->walker;
        if (!walker.link || !walker.node)
            continue;
        const bool between = (walker.node == on_floor && walker.link->target == landing) ||
                             (walker.node == landing && walker.link->target == on_floor);
        if (!between)
            continue;
        c_scene_carrying_floor floor;
        const bool rider = c_scene_carrying_floor::at(m_scene, m_platforms, c->position, &floor, RIDER) &&
                           rides(c, floor) &&
                           (floor.places[0] == on_floor || floor.places[1] == on_floor || floor.places[2] == on_floor);
        // The unlinking sets him on the node his walker last left: make
        // that the end he belongs to, keeping where he stands and faces.
        if ((walker.node == on_floor) != rider) {
            walker.node = walker.link->target;
            walker.link = walker.link->opposite;
            walker.fraction = 1.0f - walker.fraction;
        }
    }
}

c_scene_path_node* c_floor_riders::end_of_doorway_for(const c_scene_character_object* c, const c_scene_lift* lift,
                                                      c_scene_path_node* side, c_scene_path_node* door) const
{
    const c_scene_path_walker& walker = c->walker;
    if (!walker.link || !walker.node)
        return nullptr;
    const bool between = (walker.node == side && walker.link->target == door) ||
                         (walker.node == door && walker.link->target == side);
    if (!between || (c->position - side->position).length() <= AT_DOORWAY_END ||
        (c->position - door->position).length() <= AT_DOORWAY_END)
        return nullptr;
    return rides(c, c_scene_carrying_floor::of_cabin(lift)) ? side : door;
}

void c_floor_riders::leave_when_clear(mm_context* context, c_scene_lift* lift) const
{
    const c_scene_lift_floor& at = lift->floors[lift->current_floor];
    c_scene_path_node* doorways[2][2] = {{lift->cabin_node_for(at), c_scene_lift::door_node_for(at)},
                                         {lift->far_cabin_node_for(at), at.far_node}};
    const bool waited_long = lift->waited_steps >= WAIT_STEPS;
    bool clear = true;
    for (auto& doorway : doorways) {
        if (!doorway[0] || !doorway[1])
            continue;
        for (auto* n = m_scene.characters.objects.head(); n; n = n->next) {
            c_scene_character_object* c = n->payload;
            const c_scene_path_node* end = end_of_doorway_for(c, lift, doorway[0], doorway[1]);
            if (!end)
                continue;
            clear = false;
            if (c->dead || waited_long) {
                if (!c->dead) {
                    c->cancel_action();
                    c->speed = 0.0f;
                }
                slide_toward(c, end);
            } else if (c->action == C_SCENE_CHARACTER_ACTION_NONE && !c->moving &&
                       c->motion == C_SCENE_CHARACTER_MOTION_STANDING) {
                // Braking still, he is walked out once he stands.
                c->go_to_end_of_link(end);
            }
        }
    }
    if (!clear)
        return;
    for (auto& doorway : doorways)
        leave_behind_off_floor(doorway[0], doorway[1]);
    lift->call_waiting = false;
    lift->call(context, lift->waiting_floor, &m_scene.paths, &m_scene.audio);
}

void c_floor_riders::call_lift(mm_context* context, c_scene_lift* lift, uint32_t floor) const
{
    if (!lift || lift->target || lift->call_waiting || floor >= lift->floors.count())
        return;
    if (lift->current_floor >= lift->floors.count()) {
        lift->call(context, floor, &m_scene.paths, &m_scene.audio);
        return;
    }
    lift->call_waiting = true;
    lift->waiting_floor = floor;
    lift->waited_steps = 0;
    lift->clear_buttons();
    leave_when_clear(context, lift);
}

void c_floor_riders::send_waiting_lifts(mm_context* context) const
{
    for (auto* n = m_scene.machinery.lifts.head(); n; n = n->next) {
        c_scene_lift* lift = n->payload;
        if (!lift->call_waiting || lift->target || lift->current_floor >= lift->floors.count())
            continue;
        ++lift->waited_steps;
        leave_when_clear(context, lift);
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
