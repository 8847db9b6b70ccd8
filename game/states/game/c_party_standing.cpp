#include "game/states/game/c_party_standing.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_reach.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/core/mm_fnv_hash.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

typedef c_party_standing rule;
typedef c_scene_path_point network_point;

const float MIN_APART = rule::MIN_APART;
const float FREE_APART = rule::FREE_APART;
// What a rest stepped ahead may still be off by in float rounding.
const float REST_ROUNDING = 0.005f;
const float SPOT_STEP = rule::SPOT_STEP;
const float SPOT_REACH = rule::SPOT_REACH;
const float NODE_REACH = rule::NODE_REACH;
const float FLOOR_SPAN = c_scene_carrying_floor::FLOOR_SPAN;
const float LEAF_HALF_WIDTH = rule::LEAF_HALF_WIDTH;
const float STILL_SPEED = rule::STILL_SPEED;
const float COAST_REACH = rule::COAST_REACH;
const float FIGURE_HEIGHT = c_scene_character_body::FIGURE_HEIGHT;
const int SEARCH_AGAIN_STEPS = rule::SEARCH_AGAIN_STEPS;
// A rest this close past a floor's places stands on them.
const float ON_PLACE = 0.01f;
// A spot this near a ladder's line stands on it; a ladder whose head is
// further than this from a spot has no top stretch there.
const float ON_LADDER = 0.01f;
const float LADDER_TOP_REACH = 3.0f;

// Stopped, though maybe still braking or waiting in an action: the figure
// holds the spot where it comes to rest.
bool holds_spot(const c_scene_character_object* c)
{
    return !c->dead && !c->moving;
}

// Stopped and no longer braking, in whatever action.
bool at_rest(const c_scene_character_object* c)
{
    return holds_spot(c) && c->speed < STILL_SPEED;
}

// At rest with nothing to do: free to be walked aside.
bool standing_still(const c_scene_character_object* c)
{
    return at_rest(c) && c->motion == C_SCENE_CHARACTER_MOTION_STANDING && c->action == C_SCENE_CHARACTER_ACTION_NONE;
}

bool on_one_floor(const mm_vec3& a, const mm_vec3& b)
{
    return std::fabs(a.y - b.y) < FLOOR_SPAN && std::fabs(a.z - b.z) < FLOOR_SPAN;
}

// The closed door whose leaf holds point, or null.
const c_scene_door_object* leaf_at(c_scene& scene, const mm_vec3& point)
{
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        const c_scene_door_object* door = scene.doors.doors[i];
        // Hatches lie in a floor: nobody stands in their leaf.
        if (door->is_open || door->hatch_buttons)
            continue;
        const mm_vec3& at = door->transform.position;
        if (std::fabs(point.x - at.x) < LEAF_HALF_WIDTH && on_one_floor(point, at))
            return door;
    }
    return nullptr;
}

// Whether going from one point to another on their floor passes a door,
// open or shut. From inside a leaf either side is this side.
bool crosses_door(c_scene& scene, const mm_vec3& from, const mm_vec3& to)
{
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        const c_scene_door_object* door = scene.doors.doors[i];
        if (door->hatch_buttons)
            continue;
        const mm_vec3& at = door->transform.position;
        if (std::fabs(from.x - at.x) >= LEAF_HALF_WIDTH && on_one_floor(from, at) &&
            (from.x < at.x) != (to.x < at.x))
            return true;
    }
    return false;
}

// Whether a living guard would see a member standing at point.
bool in_guard_sight(c_scene& scene, const mm_vec3& point)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* c = n->payload;
        if (!c->dead && c_scene_character_is_guard(c->type) && c->would_see(&scene, point))
            return true;
    }
    return false;
}

// Another figure, of those counts accepts, closer than apart to point:
// where it stands, or with resting where a stopped figure comes to rest (a
// figure on its way holds no spot then); null when none.
template <typename Counts>
const c_scene_character_object* figure_near(c_scene& scene, const c_scene_character_object* self, const mm_vec3& point,
                                            float apart, bool resting, Counts counts)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other == self)
            continue;
        mm_vec3 at = other->position;
        if (resting) {
            if (!holds_spot(other) || std::fabs(other->position.x - point.x) >= apart + COAST_REACH)
                continue;
            if (other->speed >= STILL_SPEED)
                at = other->resting_point();
        }
        if (std::fabs(at.x - point.x) < apart && c_scene_character_body::meet(at, point) && counts(other))
            return other;
    }
    return nullptr;
}

// Whether another living character but a guard walks to a goal closer than
// a step to point (a guard's goals are passing points of his rounds).
bool bound_for(c_scene& scene, const c_scene_character_object* self, const mm_vec3& point, float apart)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other != self && !other->dead && other->moving && other->motion == C_SCENE_CHARACTER_MOTION_GOING &&
            !c_scene_character_is_guard(other->type) && std::fabs(other->goal.x - point.x) < apart &&
            c_scene_character_body::meet(other->goal, point))
            return true;
    }
    return false;
}

// Why who may not stand at spot on the terms of walk (c_party_standing's
// may_stand).
c_party_standing_refusal refusal_at(c_scene& scene, const mm_array<c_scene_platform>& platforms,
                                    const c_scene_character_object* who, const mm_vec3& spot,
                                    const c_party_standing_walk& walk)
{
    const float apart = walk.exact_rest ? MIN_APART + REST_ROUNDING : FREE_APART;
    if (figure_near(scene, who, spot, apart, true, [](const c_scene_character_object*) { return true; }) ||
        bound_for(scene, who, spot, apart))
        return C_PARTY_STANDING_INSIDE_SOMEONE;
    if (leaf_at(scene, spot))
        return C_PARTY_STANDING_IN_LEAF;
    if (walk.floor) {
        if (!walk.floor->holds(spot, C_SCENE_CARRYING_FLOOR_RIDER))
            return C_PARTY_STANDING_OFF_HIS_FLOOR;
    } else {
        c_scene_carrying_floor floor;
        if (c_scene_carrying_floor::at(scene, platforms, spot, &floor, C_SCENE_CARRYING_FLOOR_KEEP_CLEAR,
                                       walk.clear_by))
            return C_PARTY_STANDING_ON_CARRYING_FLOOR;
    }
    if (walk.from && crosses_door(scene, *walk.from, spot))
        return C_PARTY_STANDING_PAST_DOOR;
    if (walk.mind_guards && in_guard_sight(scene, spot))
        return C_PARTY_STANDING_IN_GUARD_SIGHT;
    return C_PARTY_STANDING_FREE;
}

const float FIGURE_REACH = c_scene_character_body::FIGURE_HEIGHT;
// Past what he coasts braking and two steps' way, this much further from
// a ladder's end a walker bound onto it still walks on.
const float LADDER_WAIT_MARGIN = 0.1f;
// The links of one ladder, both ways, followed this far at most.
const int LADDER_LINKS = 16;

// The stretch of a ladder a walker goes along: its links (both ways),
// from the height he gets on at to the height he gets off at or stops.
struct ladder_stretch {
    const c_scene_path_link* links[LADDER_LINKS];
    int count = 0;
    float low = 0.0f;
    float high = 0.0f;

    void add(const c_scene_path_link* link)
    {
        const c_scene_path_link* both[2] = {link, link->opposite};
        for (const c_scene_path_link* l : both)
            if (l && count < LADDER_LINKS)
                links[count++] = l;
    }
    bool holds(const c_scene_path_link* link) const
    {
        for (int i = 0; i < count; ++i)
            if (links[i] == link)
                return true;
        return false;
    }
    // Whether a figure standing at y on the ladder reaches the stretch.
    bool reaches(float y) const { return y > low - FIGURE_REACH && y < high + FIGURE_REACH; }
};

// The whole ladder link belongs to: every ladder link joined to it end to
// end, both ways.
void whole_ladder(const c_scene_path_link* link, ladder_stretch* ladder)
{
    ladder->add(link);
    for (int i = 0; i < ladder->count && ladder->count < LADDER_LINKS; ++i) {
        const c_scene_path_node* node = ladder->links[i]->target;
        for (uint32_t j = 0; j < node->links.count(); ++j)
            if (node->links[j]->is_ladder() && !ladder->holds(node->links[j]))
                ladder->add(node->links[j]);
    }
}

// The first ladder the walk of c goes onto, not being on one: how far
// along the way he has to its end, where he gets on (entry), and the
// stretch he goes along; false when the walk goes onto none.
bool ladder_ahead(const c_scene_character_object* c, float* distance, float* entry, ladder_stretch* stretch)
{
    const c_scene_path_walker& w = c->walker;
    if ((w.link && w.link->is_ladder()) || !w.node)
        return false;
    const mm_array<c_scene_path_link*>& route = c->route_plan;
    float along = w.link ? (1.0f - w.fraction) * w.link->length : 0.0f;
    for (int i = int(route.count()) - 1; i >= 0; --i) {
        const c_scene_path_link* link = route[uint32_t(i)];
        if (!link->is_ladder()) {
            along += link->length;
            continue;
        }
        const c_scene_path_node* from = link->opposite ? link->opposite->target : nullptr;
        if (!from)
            return false;
        *distance = along;
        *entry = from->position.y;
        whole_ladder(link, stretch);
        // Where he gets off: past the last ladder link of the route, or
        // where the route stops on it.
        float exit = link->target->position.y;
        for (int k = i; k >= 0 && route[uint32_t(k)]->is_ladder(); --k) {
            const c_scene_path_link* l = route[uint32_t(k)];
            const float a = l->opposite->target->position.y;
            exit = k == 0 ? a + (l->target->position.y - a) * c->stop_fraction : l->target->position.y;
        }
        stretch->low = std::fmin(*entry, exit);
        stretch->high = std::fmax(*entry, exit);
        return true;
    }
    return false;
}

// The ladders whose head is within reach of point: each one's links up.
struct ladder_tops {
    static const int COUNT = 16;
    const c_scene_path_link* links[COUNT];
    int count = 0;

    void near(c_scene& scene, const mm_vec3& point, float reach)
    {
        for (uint32_t i = 0; i < scene.paths.nodes.count() && count < COUNT; ++i) {
            const c_scene_path_node* node = scene.paths.nodes[i];
            for (uint32_t j = 0; j < node->links.count() && count < COUNT; ++j) {
                const c_scene_path_link* l = node->links[j];
                if (!l->is_ladder() || l->direction.y <= 0.0f)
                    continue;
                const mm_vec3 off = l->target->position - point;
                if (mm_vec3_dot(off, off) < reach * reach)
                    links[count++] = l;
            }
        }
    }
    // Whether spot lies on the ith ladder link between its ends.
    bool between_ends(int i, const mm_vec3& spot) const
    {
        const c_scene_path_link* l = links[i];
        const mm_vec3& foot = l->opposite->target->position;
        const mm_vec3 span = l->target->position - foot;
        const float t = mm_vec3_dot(spot - foot, span) / mm_vec3_dot(span, span);
        const mm_vec3 off = foot + span * t - spot;
        return t > 0.0f && t < 1.0f && mm_vec3_dot(off, off) < ON_LADDER * ON_LADDER;
    }
    // Whether a figure stopping at spot stands on a ladder's head, in the
    // way of whoever climbs it, or on its top stretch, whence the ladder's
    // clearance would send him on; or, when clicked at point off a ladder,
    // anywhere down a ladder: the spot taken for a click on a floor is on
    // that floor, not down a ladder from it.
    bool hold(const mm_vec3& spot, const mm_vec3* point = nullptr) const
    {
        for (int i = 0; i < count; ++i)
            if (point && between_ends(i, spot) && !between_ends(i, *point))
                return true;
        for (int i = 0; i < count; ++i) {
            const c_scene_path_link* l = links[i];
            const mm_vec3& foot = l->opposite->target->position;
            const mm_vec3 span = l->target->position - foot;
            const float t = std::fmax(0.0f, std::fmin(1.0f, mm_vec3_dot(spot - foot, span) / mm_vec3_dot(span, span)));
            const mm_vec3 off = foot + span * t - spot;
            if (mm_vec3_dot(off, off) >= ON_LADDER * ON_LADDER)
                continue;
            mm_vec3 clear;
            if (c_scene_character_walk::clear_of_ladder_head(l, spot, &clear))
                return true;
            bool goes_on = false;
            for (uint32_t j = 0; j < l->target->links.count(); ++j) {
                const c_scene_path_link* up = l->target->links[j];
                goes_on = goes_on || (up->is_ladder() && up->direction.y > 0.0f);
            }
            if (t >= 1.0f && !goes_on)
                return true;
        }
        return false;
    }
};

// The free spot nearest from (a network point) along the ways toward
// toward, else along the others; within SPOT_REACH, off every carrying
// floor (and clear_by clear of it) and on this side of every door from
// from; false when none.
bool free_spot_this_side(c_scene& scene, const mm_array<c_scene_platform>& platforms,
                         const c_scene_character_object* self, const network_point& at, const mm_vec3& from,
                         const mm_vec3& toward, mm_vec3* found, float clear_by = 0.0f)
{
    c_party_standing_walk walk;
    walk.from = &from;
    walk.clear_by = clear_by;
    ladder_tops ladders;
    const mm_vec3 point = at.link ? at.node->position + (at.link->target->position - at.node->position) * at.fraction
                                  : at.node->position;
    ladders.near(scene, point, SPOT_REACH + LADDER_TOP_REACH);
    return c_scene_path_reach::take_along(at, toward, SPOT_REACH, SPOT_STEP, false, true, [&](const mm_vec3& spot) {
        if (ladders.hold(spot, &point) || refusal_at(scene, platforms, self, spot, walk) != C_PARTY_STANDING_FREE)
            return false;
        *found = spot;
        return true;
    });
}

// What a search for a free spot around c reads, as one number: where c
// stands and faces (and the point it keeps near, if any), the network within reach (its links open or not,
// where its nodes are), the doors near, where every character near is, how
// it moves and where it walks to, and every guard who might see that far
// (where he stands, faces and how alert he is). Never 0.
class surroundings_key {
public:
    uint64_t of(c_scene& scene, const c_scene_character_object* c, const mm_vec3* near)
    {
        m_hash = mm_fnv_hash();
        add(c->position);
        add(c->walker.facing);
        if (near)
            add(*near);
        const network_point at = {c->walker.node, c->walker.link, c->walker.fraction};
        c_scene_path_reach search;
        search.start(at, {1.0f, 0.0f, 0.0f}, 0);
        for (int i = 0; i < search.count; ++i)
            add(search.ways[i].link->passable);
        const float step = SPOT_REACH / 4.0f;
        for (int k = 1; k <= 4 && search.count > 0; ++k)
            search.advance(step, [this](const mm_vec3& node) {
                add(node);
                return false;
            });
        for (int i = 0; i < search.count; ++i)
            if (search.ways[i].link)
                add(search.ways[i].link->passable);

        const mm_vec3 area = {SPOT_REACH + FREE_APART + COAST_REACH, SPOT_REACH + FIGURE_HEIGHT,
                              SPOT_REACH + FLOOR_SPAN};
        auto close = [&](const mm_vec3& p) {
            return std::fabs(p.x - c->position.x) < area.x && std::fabs(p.y - c->position.y) < area.y &&
                   std::fabs(p.z - c->position.z) < area.z;
        };
        for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
            const c_scene_door_object* door = scene.doors.doors[i];
            if (close(door->transform.position)) {
                add(door);
                add(door->is_open);
            }
        }
        for (auto* n = scene.characters.objects.head(); n; n = n->next) {
            const c_scene_character_object* other = n->payload;
            if (other == c)
                continue;
            if (close(other->position) || (other->moving && close(other->goal))) {
                add(other);
                add(other->position);
                add(other->goal);
                add(other->speed);
                add(other->moving);
                add(other->dead);
            }
            if (c_scene_character_is_guard(other->type) && !other->dead) {
                const mm_vec3 d = other->position - c->position;
                const float seen = other->sight_range() + SPOT_REACH;
                if (mm_vec3_dot(d, d) < seen * seen) {
                    add(other);
                    add(other->position);
                    add(other->walker.facing);
                    add(other->alert_level);
                }
            }
        }
        return m_hash.value ? m_hash.value : 1;
    }

private:
    template <typename T>
    void add(const T& value)
    {
        m_hash.add(value);
    }
    void add(const mm_vec3& v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }

    mm_fnv_hash m_hash;
};

// Where a walk ordered onto a full carrying floor ends: the free spot
// off it nearest its end on the walker's side, on that side, clear of it
// by as far as he slides braking; else where he stands. The search starts
// from the network beside that end, not along the floor's own links,
// which may join the walkway on its other side only.
mm_vec3 beside_full_floor(c_scene& scene, const mm_array<c_scene_platform>& platforms,
                          const c_scene_character_object* walker, const c_scene_carrying_floor& floor)
{
    const float low = floor.low_x(C_SCENE_CARRYING_FLOOR_KEEP_CLEAR);
    const float high = floor.high_x(C_SCENE_CARRYING_FLOOR_KEEP_CLEAR);
    const float side = walker->position.x < 0.5f * (low + high) ? -1.0f : 1.0f;
    const mm_vec3 end = floor.places[0]->position;
    mm_vec3 beside = {side < 0.0f ? low : high, end.y, end.z};
    const float slide = walker->slide_past((beside - walker->position).length(), walker->run_selected);
    beside.x += side * (slide + SPOT_STEP);
    // The network point nearest beside that is off the floor.
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 start = beside;
    scene.paths.find_nearest_link_point(
        beside, [&](const mm_vec3& point) { return !floor.holds(point, C_SCENE_CARRYING_FLOOR_KEEP_CLEAR, slide); },
        &link, &fraction, &start);
    if (!link)
        return walker->position;
    const network_point at = {link->opposite->target, link, fraction};
    c_party_standing_walk walk;
    walk.from = &start;
    walk.clear_by = slide;
    mm_vec3 spot = walker->position;
    c_scene_path_reach::take_along(at, walker->position - start, SPOT_REACH, SPOT_STEP, false, true,
                                   [&](const mm_vec3& candidate) {
                                       if ((candidate.x - beside.x) * side < -SPOT_STEP ||
                                           refusal_at(scene, platforms, walker, candidate, walk) != C_PARTY_STANDING_FREE)
                                           return false;
                                       spot = candidate;
                                       return true;
                                   });
    return spot;
}

// Whether a walk that comes to rest at rest stands there wholly on one of
// floor's places, apart from everyone.
bool rests_on_free_place(c_scene& scene, const mm_array<c_scene_platform>& platforms,
                         const c_scene_carrying_floor& floor, const c_scene_character_object* walker,
                         const mm_vec3& rest)
{
    c_party_standing_walk walk;
    walk.floor = &floor;
    walk.exact_rest = true;
    return floor.holds_place(rest, ON_PLACE) && refusal_at(scene, platforms, walker, rest, walk) == C_PARTY_STANDING_FREE;
}

// Where a walk ordered onto floor ends: aimed at its free place nearest
// point so that the walker comes to rest there, free and on the floor (on
// a platform, short of it by his slide; in a cabin, where trying the aims
// along it finds his rest); false when none is. A cabin no way leads onto
// is walked toward as near as the way goes, with nothing said.
bool free_place(c_scene& scene, const mm_array<c_scene_platform>& platforms, const c_scene_carrying_floor& floor,
                const c_scene_character_object* walker, const mm_vec3& point, mm_vec3* goal)
{
    c_party_standing_walk walk;
    walk.floor = &floor;
    c_party_standing_walk rest = walk;
    rest.exact_rest = true;
    auto rests_free = [&](const mm_vec3& at) {
        return refusal_at(scene, platforms, walker, floor.rest_after(walker, at), rest) == C_PARTY_STANDING_FREE;
    };
    auto take = [&](const mm_vec3& place) {
        if (refusal_at(scene, platforms, walker, place, walk) != C_PARTY_STANDING_FREE)
            return false;
        if (!floor.platform) {
            mm_array<c_scene_path_link*> route;
            float stop = 0.0f;
            bool turn = false;
            mm_vec3 reached = place;
            if (walker->walker.find_route(place, &route, &stop, &turn, &reached) &&
                !floor.holds(reached, C_SCENE_CARRYING_FLOOR_RIDER)) {
                *goal = place;
                return true;
            }
            // His slide into a cabin crosses its nodes, where his braking
            // may end: the aim from which he comes to rest free on it,
            // nearest the place.
            return floor.aim_onto(walker, place, [&](const mm_vec3& at) {
                return rests_on_free_place(scene, platforms, floor, walker, at);
            }, goal);
        }
        const mm_vec3 aim = floor.short_of_slide(walker, place);
        if (!rests_free(aim))
            return false;
        *goal = aim;
        return true;
    };
    // A cabin's nodes first, nearest the click first: riders who stand on
    // them leave room for as many as it has nodes.
    if (!floor.platform) {
        const c_scene_path_node* nodes[3] = {floor.places[0], floor.places[1], floor.places[2]};
        for (int i = 1; i < 3; ++i)
            for (int j = i; j > 0 && std::fabs(nodes[j]->position.x - point.x) <
                                         std::fabs(nodes[j - 1]->position.x - point.x);
                 --j)
                std::swap(nodes[j], nodes[j - 1]);
        for (const c_scene_path_node* node : nodes)
            if (take(node->position))
                return true;
    }
    return floor.offer_places(point, take);
}

} // namespace

bool c_party_standing::on_cover_node(const c_scene_character_object* c)
{
    return !c->walker.link && c->walker.node && c->walker.node->cover_type != 0;
}

c_party_standing_refusal c_party_standing::may_stand(const c_scene_character_object* who, const mm_vec3& spot,
                                                     const c_party_standing_walk& walk) const
{
    return refusal_at(m_scene, m_platforms, who, spot, walk);
}

mm_vec3 c_party_standing::order_goal(const c_scene_character_object* walker, const mm_vec3& target,
                                     bool* no_room) const
{
    c_scene& scene = m_scene;
    // The walk ends at the network point nearest the target; on a carrying
    // floor, at its free place nearest it (on a platform, its free spot
    // wholly on it), so its riders always fit wherever they are clicked in.
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 point = target;
    scene.paths.find_nearest_link_point(target.x, target.y, target.z, &link, &fraction, &point);
    if (!link)
        return target;
    // A click on a ladder just under its head is taken at the spot clear of
    // the floor there, where the walk would stop; the figures near are
    // looked for round that spot.
    mm_vec3 clear;
    if (c_scene_character_walk::clear_of_ladder_head(link, point, &clear)) {
        scene.paths.find_nearest_link_point(clear.x, clear.y, clear.z, &link, &fraction, &point);
        if (!link)
            return clear;
    }
    // A spot a figure holds (stopped there, though maybe still braking or
    // waiting, where it comes to rest); a guard is walked up to, not
    // around.
    const c_scene_character_object* holder = figure_near(
        scene, walker, point, MIN_APART, true,
        [](const c_scene_character_object* other) { return !c_scene_character_is_guard(other->type); });
    // A click on a carrying floor, or on a figure who rides one (seen in
    // perspective, the click may fall past the floor's end), is a click
    // onto it; so is a click just off a cabin from where the walker's own
    // walk would slide on into it, through its wall: the walk to target,
    // as it is ordered below when nothing holds the spot (its route may
    // end elsewhere than one to point, which lies at the network's depth).
    c_scene_carrying_floor floor;
    bool onto = c_scene_carrying_floor::at(scene, m_platforms, point, &floor, C_SCENE_CARRYING_FLOOR_CLICK) ||
                (holder && c_scene_carrying_floor::at(scene, m_platforms, holder->position, &floor,
                                                      C_SCENE_CARRYING_FLOOR_RIDER));
    mm_vec3 slide = target;
    bool slides_in = false;
    if (!onto &&
        c_scene_carrying_floor::at(scene, m_platforms, point, &floor, C_SCENE_CARRYING_FLOOR_KEEP_CLEAR,
                                   walker->slide_past((point - walker->position).length(), walker->run_selected)) &&
        !floor.platform) {
        slide = walker->rest_after_walk(target, walker->run_selected);
        onto = slides_in = floor.holds(slide, C_SCENE_CARRYING_FLOOR_RIDER);
    }
    if (onto) {
        // A walk that slides on in to rest wholly on a free place is the
        // click's own aim.
        if (slides_in && rests_on_free_place(scene, m_platforms, floor, walker, slide))
            return target;
        mm_vec3 goal;
        if (free_place(scene, m_platforms, floor, walker, point, &goal))
            return goal;
        // A floor that cannot hold him: he stops beside it, and says so.
        if (no_room)
            *no_room = true;
        return beside_full_floor(scene, m_platforms, walker, floor);
    }
    // A spot a figure holds, or someone but a guard walks to: the free one
    // nearest it on the walker's side, so he stops short of the figure
    // rather than pass through it.
    if (!holder && !bound_for(scene, walker, point, FREE_APART))
        return target;
    const network_point at = {link->opposite->target, link, fraction};
    mm_vec3 spot;
    return free_spot_this_side(scene, m_platforms, walker, at, point, walker->position - point, &spot) ? spot
                                                                                                         : target;
}

bool c_party_standing::step_aside(c_scene_character_object* member, const mm_vec3* near, float reach) const
{
    c_scene& scene = m_scene;
    // A free node along the network first, else the nearest free spot
    // along it; nearest first, and on a tie the way the member has his back
    // to.
    const mm_vec3 at = member->position;
    auto go = [member](const mm_vec3& spot) {
        member->walk_to(spot);
        if (member->moving)
            return true;
        member->cancel_action();
        return false;
    };
    // A rider never gives way off his cabin or platform: a free place of
    // it, or none.
    c_scene_carrying_floor floor;
    if (c_scene_carrying_floor::at(scene, m_platforms, at, &floor, C_SCENE_CARRYING_FLOOR_RIDER)) {
        c_party_standing_walk walk;
        walk.floor = &floor;
        return floor.offer_places(at, [&](const mm_vec3& spot) {
            return refusal_at(scene, m_platforms, member, spot, walk) == C_PARTY_STANDING_FREE && go(spot);
        });
    }
    // Nothing the search reads changed since it last found no free spot:
    // none, until what it cannot read (a leaf, cargo or a cabin in a
    // guard's line of sight) has had SEARCH_AGAIN_STEPS to change.
    surroundings_key key;
    const uint64_t surroundings = key.of(scene, member, near);
    if (surroundings == member->no_free_spot_key && member->no_free_spot_wait > 0) {
        --member->no_free_spot_wait;
        return false;
    }
    const network_point from = {member->walker.node, member->walker.link, member->walker.fraction};
    const mm_vec3 back = {member->walker.facing ? -1.0f : 1.0f, 0.0f, 0.0f};
    auto within = [near, reach](const mm_vec3& spot) {
        if (!near)
            return true;
        const mm_vec3 off = spot - *near;
        return mm_vec3_dot(off, off) <= reach * reach;
    };
    // A spot too near to walk to is passed over for the next; so is a
    // ladder's head or top stretch, where he would stand in the way up or
    // be sent on to where the ladder's clearance takes him.
    c_party_standing_walk walk;
    walk.from = &at;
    walk.mind_guards = true;
    ladder_tops ladders;
    ladders.near(scene, at, SPOT_REACH + LADDER_TOP_REACH);
    auto take = [&](const mm_vec3& spot) {
        return within(spot) && !ladders.hold(spot) &&
               refusal_at(scene, m_platforms, member, spot, walk) == C_PARTY_STANDING_FREE && go(spot);
    };
    const bool walks = c_scene_path_reach::take_along(from, back, NODE_REACH, SPOT_STEP, true, false, take) ||
                       c_scene_path_reach::take_along(from, back, SPOT_REACH, SPOT_STEP, false, false, take);
    member->no_free_spot_key = walks ? 0 : surroundings;
    member->no_free_spot_wait = walks ? 0 : SEARCH_AGAIN_STEPS;
    return walks;
}

bool c_party_standing::crowded(const c_scene_character_object* c) const
{
    return standing_still(c) &&
           (leaf_at(m_scene, c->position) || figure_near(m_scene, c, c->position, MIN_APART, false, at_rest));
}

void c_party_standing::keep_apart(const mm_list<c_scene_character_object*>& party,
                                  const c_scene_character_object* current, const c_scene_character_object* busy) const
{
    // Who gives way: a member to one on a cover node, to a figure outside
    // the party, to the current character, and else to the members before
    // it; never to a guard (a member sent up behind one for a take-down
    // stays there), nor to a companion who makes room himself. A member on
    // a cover node keeps it.
    auto yields_to = [&](const c_scene_character_object* member, const c_scene_character_object* other) {
        if (on_cover_node(other) || other == current)
            return true;
        if (!m_scene.characters.in_party(*other))
            return !c_scene_character_is_guard(other->type) && !other->makes_room_itself;
        if (member == current)
            return false;
        for (auto* n = party.head(); n; n = n->next) {
            if (n->payload == other)
                return true;
            if (n->payload == member)
                return false;
        }
        return true;
    };
    for (auto* n = party.head(); n; n = n->next) {
        c_scene_character_object* member = n->payload;
        if (!standing_still(member) || member == busy || on_cover_node(member))
            continue;
        const mm_vec3 at = member->position;
        if (!leaf_at(m_scene, at) &&
            !figure_near(m_scene, member, at, MIN_APART, false,
                         [&](const c_scene_character_object* other) {
                             return at_rest(other) && yields_to(member, other);
                         }))
            continue;
        step_aside(member);
    }
}

void c_party_standing::wait_at_ladders(const mm_list<c_scene_character_object*>& party) const
{
    // Members let onto a ladder this step, not on it yet: where they get
    // on, for the members after them.
    struct let_on {
        const c_scene_path_link* ladder;
        float entry;
    };
    let_on let[LADDER_LINKS];
    int let_count = 0;
    // One who has left the party waits no more.
    for (auto* n = m_scene.characters.objects.head(); n; n = n->next)
        n->payload->waits_at_ladder = false;
    for (auto* n = party.head(); n; n = n->next) {
        c_scene_character_object* member = n->payload;
        float distance = 0.0f;
        float entry = 0.0f;
        ladder_stretch stretch;
        if (member->dead || !member->moving || member->motion != C_SCENE_CHARACTER_MOTION_GOING ||
            member->turn_pending || member->turn_before_route || !ladder_ahead(member, &distance, &entry, &stretch))
            continue;
        const float speed = member->speed;
        if (distance > c_scene_character_walk::coast_from(speed) + 2.0f * speed + LADDER_WAIT_MARGIN)
            continue;
        bool taken = false;
        for (auto* o = m_scene.characters.objects.head(); o && !taken; o = o->next) {
            const c_scene_character_object* other = o->payload;
            taken = other != member && !other->dead && stretch.holds(other->walker.link) &&
                    stretch.reaches(other->position.y);
        }
        for (int i = 0; i < let_count && !taken; ++i)
            taken = stretch.holds(let[i].ladder) && stretch.reaches(let[i].entry);
        member->waits_at_ladder = taken;
        if (!taken && let_count < LADDER_LINKS)
            let[let_count++] = {stretch.links[0], entry};
    }
}
