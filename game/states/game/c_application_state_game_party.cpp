// The party: switching to the next member with its character card and a
// spoken line, members leaving, and the small helpers the chapter scripts
// call on the base (entities at markers, the objective, locking doors).
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_plane.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The card: wholly above the top edge (portrait and the text under it) and
// not drawn when hidden, a little inside it when shown; its alpha rising or
// falling by CARD_ALPHA_STEP a step, so it slides in or out in 32 steps.
// The steps are the update's fixed ones, whatever the frame rate.
const int CARD_TICKS = 150;
const int CARD_ALPHA_STEP = 8;
const float CARD_SHOWN_Y = 0.97f;
const float ENTITY_DROP = 2.0f;

// Standing apart: two characters closer than MIN_APART in x (on one floor:
// within FLOOR_SPAN in height and depth) stand inside one another. Who
// gives way walks along the network (level, up and down stairs and
// ladders) to the nearest free node within NODE_REACH, else to the nearest
// free spot, tried SPOT_STEP apart up to SPOT_REACH every way it goes.
// Free: at least FREE_APART from where every other stopped character comes
// to rest and from every walk's goal but a guard's, and outside every
// closed leaf (which takes LEAF_HALF_WIDTH either side of its door). Nobody
// is walked past a door he did not pass himself, nor into a guard's sight.
const float MIN_APART = 0.6f;
const float FREE_APART = 0.62f;
const float SPOT_STEP = 0.05f;
const float SPOT_REACH = 2.5f;
const float NODE_REACH = 1.0f;
const float FLOOR_SPAN = 1.0f;
const float LEAF_HALF_WIDTH = 0.35f;
const float STILL_SPEED = 0.001f;
// A point lies on a platform when this close to the line between its ends.
const float ON_NETWORK = 0.02f;
// How far past where it is a braking figure may still come to rest (a
// runner with every speed upgrade coasts about 1.3).
const float COAST_REACH = 1.5f;
// The ways a search follows at once; a network branches little within
// SPOT_REACH.
const int SEARCH_WAYS = 16;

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

// Another character closer than apart to point, of those counts accepts,
// or null.
template <typename Counts>
const c_scene_character_object* crowding(c_scene& scene, const c_scene_character_object* self, const mm_vec3& point,
                                         float apart, Counts counts)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other != self && std::fabs(other->position.x - point.x) < apart &&
            on_one_floor(other->position, point) && counts(other))
            return other;
    }
    return nullptr;
}

// Another stopped character, of those counts accepts, that comes to rest
// closer than apart to point, or null.
template <typename Counts>
const c_scene_character_object* resting_near(c_scene& scene, const c_scene_character_object* self,
                                             const mm_vec3& point, float apart, Counts counts)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other == self || !holds_spot(other) || std::fabs(other->position.x - point.x) >= apart + COAST_REACH)
            continue;
        const mm_vec3 rest = other->speed < STILL_SPEED ? other->position : other->resting_point();
        if (std::fabs(rest.x - point.x) < apart && on_one_floor(rest, point) && counts(other))
            return other;
    }
    return nullptr;
}

// Whether another living character but a guard walks to a goal closer than
// a step to point (a guard's goals are passing points of his rounds).
bool bound_for(c_scene& scene, const c_scene_character_object* self, const mm_vec3& point)
{
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other != self && !other->dead && other->moving && other->motion == C_SCENE_CHARACTER_MOTION_GOING &&
            !c_scene_character_is_guard(other->type) && std::fabs(other->goal.x - point.x) < FREE_APART &&
            on_one_floor(other->goal, point))
            return true;
    }
    return false;
}

// Whether point lies a step from where every other stopped character comes
// to rest and from every walk's goal but a guard's, and outside every
// closed leaf.
bool free_spot(c_scene& scene, const c_scene_character_object* self, const mm_vec3& point)
{
    return !leaf_at(scene, point) &&
           !resting_near(scene, self, point, FREE_APART, [](const c_scene_character_object*) { return true; }) &&
           !bound_for(scene, self, point);
}

// Whether self may be walked from one point to another nobody ordered:
// free, on this side of every door, and (when guards count) out of their
// sight.
bool may_step_to(c_scene& scene, const c_scene_character_object* self, const mm_vec3& from, const mm_vec3& to,
                 bool mind_guards)
{
    return free_spot(scene, self, to) && !crosses_door(scene, from, to) && !(mind_guards && in_guard_sight(scene, to));
}

// A point of the network: on node, or along link (leaving node) at
// fraction of it.
struct network_point {
    const c_scene_path_node* node;
    const c_scene_path_link* link;
    float fraction;
};

bool walkable(const c_scene_path_link* link)
{
    return link->target && (link->passable || link->door);
}

// One way a search goes along the network: along link from source, along
// from it; rank orders the ways a search started with, and a way that
// branches at a node passes its rank on.
struct search_way {
    const c_scene_path_link* link;
    const c_scene_path_node* source;
    float along;
    float length;
    int rank;

    mm_vec3 point() const
    {
        const mm_vec3& a = source->position;
        return length > 0.0f ? a + (link->target->position - a) * (along / length) : a;
    }
};

// The ways of a search, in no order; a dead way has no link. Fixed room,
// so searching allocates nothing.
struct network_search {
    search_way ways[SEARCH_WAYS];
    int count = 0;
    int ranks = 0;

    void add(const c_scene_path_link* link, const c_scene_path_node* source, float along, int rank)
    {
        if (count == SEARCH_WAYS)
            return;
        const float length = (link->target->position - source->position).length();
        ways[count++] = {link, source, along, length, rank};
    }

    // The ways from start, ranked most along first first; with side +1
    // only those along first, with -1 only the others, with 0 all.
    void start(const network_point& at, const mm_vec3& first, int side)
    {
        count = 0;
        if (at.link && at.link->target && at.fraction > 0.0f && at.fraction < 1.0f) {
            // Standing along a link, he may go either way along it.
            add(at.link, at.node, 0.0f, 0);
            ways[count - 1].along = at.fraction * ways[count - 1].length;
            if (at.link->opposite) {
                add(at.link->opposite, at.link->target, 0.0f, 0);
                ways[count - 1].along = (1.0f - at.fraction) * ways[count - 1].length;
            }
        } else {
            const c_scene_path_node* node = at.link && at.fraction >= 1.0f ? at.link->target : at.node;
            if (!node)
                return;
            for (uint32_t i = 0; i < node->links.count(); ++i)
                if (walkable(node->links[i]))
                    add(node->links[i], node, 0.0f, 0);
        }
        // Rank by how much each way goes along first (a stable sort: the
        // network's link order keeps a tie).
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && mm_vec3_dot(ways[j].link->direction, first) >
                                        mm_vec3_dot(ways[j - 1].link->direction, first);
                 --j)
                std::swap(ways[j], ways[j - 1]);
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const bool along_first = mm_vec3_dot(ways[i].link->direction, first) > 0.0f;
            if (side == 0 || (side > 0) == along_first) {
                ways[kept] = ways[i];
                ways[kept].rank = kept;
                ++kept;
            }
        }
        count = ranks = kept;
    }

    // Every way on by step; a way past a node offers the node's point to
    // passed and goes on along each other walkable link of it. True once
    // passed takes one.
    template <typename Passed>
    bool advance(float step, Passed passed)
    {
        const int before = count;
        for (int i = 0; i < before; ++i) {
            search_way& way = ways[i];
            if (!way.link)
                continue;
            way.along += step;
            while (way.link && way.along > way.length) {
                const float over = way.along - way.length;
                const c_scene_path_node* node = way.link->target;
                if (passed(node->position))
                    return true;
                const c_scene_path_link* back = way.link->opposite;
                const c_scene_path_link* next = nullptr;
                for (uint32_t l = 0; l < node->links.count(); ++l) {
                    const c_scene_path_link* link = node->links[l];
                    if (link == back || !walkable(link))
                        continue;
                    if (next)
                        add(link, node, over, way.rank);
                    else
                        next = link;
                }
                way.link = next;
                if (next) {
                    way.source = node;
                    way.along = over;
                    way.length = (next->target->position - node->position).length();
                }
            }
        }
        return false;
    }
};

// Offers take the points of the network along it from start up to reach,
// nearest first and on a tie the way most along first first: every
// SPOT_STEP along each way, or with nodes set only the nodes passed. With
// one_side, every point of the ways along first before the others. True
// once take took one.
template <typename Take>
bool take_along_network(const network_point& start, const mm_vec3& first, float reach, bool nodes, bool one_side,
                        Take take)
{
    network_search search;
    const int sides[2] = {one_side ? 1 : 0, -1};
    for (int pass = 0; pass < (one_side ? 2 : 1); ++pass) {
        search.start(start, first, sides[pass]);
        const int steps = int(reach / SPOT_STEP + 0.5f);
        auto passed = [&](const mm_vec3& node) { return nodes && take(node); };
        for (int k = 1; k <= steps && search.count > 0; ++k) {
            if (search.advance(SPOT_STEP, passed))
                return true;
            if (nodes)
                continue;
            for (int rank = 0; rank < search.ranks; ++rank)
                for (int i = 0; i < search.count; ++i) {
                    const search_way& way = search.ways[i];
                    if (way.link && way.rank == rank && take(way.point()))
                        return true;
                }
        }
    }
    return false;
}

// The free spot nearest from (a network point) along the ways toward
// toward, else along the others; within SPOT_REACH and on this side of
// every door from from; false when none.
template <typename Also>
bool free_spot_this_side(c_scene& scene, const c_scene_character_object* self, const network_point& at,
                         const mm_vec3& from, const mm_vec3& toward, mm_vec3* found, Also also)
{
    return take_along_network(at, toward, SPOT_REACH, false, true, [&](const mm_vec3& spot) {
        if (!may_step_to(scene, self, from, spot, false) || !also(spot))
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
        m_hash = FNV_OFFSET;
        add(c->position);
        add(c->walker.facing);
        if (near)
            add(*near);
        const network_point at = {c->walker.node, c->walker.link, c->walker.fraction};
        network_search search;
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

        const mm_vec3 area = {SPOT_REACH + FREE_APART + COAST_REACH, SPOT_REACH + FLOOR_SPAN,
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
        return m_hash ? m_hash : 1;
    }

private:
    static const uint64_t FNV_OFFSET = 14695981039346656037ull;
    static const uint64_t FNV_PRIME = 1099511628211ull;

    void add_bytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ bytes[i]) * FNV_PRIME;
    }
    template <typename T>
    void add(const T& value)
    {
        add_bytes(&value, sizeof value);
    }
    void add(const mm_vec3& v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }

    uint64_t m_hash = FNV_OFFSET;
};

// A lift cabin's floor reaches this far past its side nodes (to its walls).
const float CABIN_EDGE = 0.25f;
// The cabin as drawn: its front and back 0.9 either side of its nodes'
// depth, its side walls 0.15 past its side nodes, its roof 2.3 above its
// floor.
const float CABIN_HALF_DEPTH = 0.9f;
const float CABIN_WALL = 0.15f;
const float CABIN_ROOF = 2.3f;

bool stands(const c_scene_lift* lift)
{
    return !lift->target && lift->cabin_node_a && lift->reference_node && lift->cabin_node_b;
}

// A floor that carries whoever stands on it: a standing lift's cabin (its
// three nodes a step apart are its places) or a chapter's platform (any
// spot of the link between its end nodes, wholly on its floor).
struct carrying_floor {
    const c_scene_path_node* places[3];
    const c_application_state_game::platform_floor* platform; // null for a cabin
};

// A rider stands at least this far inside a platform's end nodes: his
// figure wholly on its floor.
const float PLATFORM_FOOTING = 0.35f;
// A walker brakes to a stop past where his walk ends: from his full pace
// about this far at a walk, this far at a run. A walk onto a platform ends
// that much short of the spot it is for, though never off the platform.
const float WALK_SLIDE = 0.1f;
const float RUN_SLIDE = 0.65f;
const float PLATFORM_AIM_INSIDE = 0.05f;
// A click this far past a platform's end, at its height, is still taken for
// the platform: the slab's drawn edge, seen in perspective.
const float PLATFORM_EDGE = 0.3f;

// The carrying floor that holds point, if any.
bool carrying_floor_at(c_scene& scene, const mm_array<c_application_state_game::platform_floor>& platforms,
                       const mm_vec3& point, carrying_floor* floor)
{
    auto holds = [&point](const c_scene_path_node* a, const c_scene_path_node* b, float edge) {
        return point.x >= std::fmin(a->position.x, b->position.x) - edge &&
               point.x <= std::fmax(a->position.x, b->position.x) + edge && on_one_floor(point, a->position);
    };
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (stands(lift) && holds(lift->cabin_node_a, lift->cabin_node_b, CABIN_EDGE)) {
            *floor = {{lift->cabin_node_a, lift->reference_node, lift->cabin_node_b}, nullptr};
            return true;
        }
    }
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const c_application_state_game::platform_floor& p = platforms[i];
        if (p.end_1 && p.end_2 && holds(p.end_1, p.end_2, PLATFORM_EDGE)) {
            *floor = {{p.end_1, p.end_2, nullptr}, &p};
            return true;
        }
    }
    return false;
}

// The free one of a carrying floor's places nearest point, or null when all
// are taken.
const c_scene_path_node* free_place(c_scene& scene, const carrying_floor& floor, const c_scene_character_object* self,
                                    const mm_vec3& point)
{
    const c_scene_path_node* best = nullptr;
    float best_distance = 0.0f;
    for (const c_scene_path_node* place : floor.places) {
        if (!place)
            continue;
        const float d = std::fabs(place->position.x - point.x);
        if ((!best || d < best_distance) && free_spot(scene, self, place->position)) {
            best = place;
            best_distance = d;
        }
    }
    return best;
}

// Where a walk ordered onto a full carrying floor ends: from its place
// nearest the walker, his way first, the nearest free spot off it; else
// target.
mm_vec3 beside_full_floor(c_scene& scene, const mm_array<c_application_state_game::platform_floor>& platforms,
                          const c_scene_character_object* walker, const carrying_floor& floor, const mm_vec3& target)
{
    const c_scene_path_node* near = nullptr;
    for (const c_scene_path_node* place : floor.places)
        if (place && (!near || std::fabs(place->position.x - walker->position.x) <
                                   std::fabs(near->position.x - walker->position.x)))
            near = place;
    const network_point at = {near, nullptr, 0.0f};
    mm_vec3 spot;
    carrying_floor under;
    return free_spot_this_side(scene, walker, at, near->position, walker->position - near->position, &spot,
                               [&](const mm_vec3& p) { return !carrying_floor_at(scene, platforms, p, &under); })
               ? spot
               : target;
}

// The free spots of a platform's floor, about SPOT_STEP apart from one
// footing to the other, nearest point first, offered to take until it takes
// one; false when it took none.
template <typename Take>
bool take_free_platform_spot(c_scene& scene, const c_application_state_game::platform_floor& platform,
                             const c_scene_character_object* self, const mm_vec3& point, Take take)
{
    const mm_vec3 a = platform.end_1->position;
    const mm_vec3 b = platform.end_2->position;
    const float length = (b - a).length();
    const float footing = std::fmin(PLATFORM_FOOTING, 0.5f * length);
    const int steps = int((length - 2.0f * footing) / SPOT_STEP + 0.5f);
    auto spot = [&](int k) {
        const float along = steps > 0 ? footing + (length - 2.0f * footing) * float(k) / float(steps) : 0.5f * length;
        return length > 0.0f ? a + (b - a) * (along / length) : a;
    };
    // The spot nearest point, then outward from it both ways.
    int nearest = 0;
    for (int k = 1; k <= steps; ++k)
        if (std::fabs(spot(k).x - point.x) < std::fabs(spot(nearest).x - point.x))
            nearest = k;
    for (int d = 0; d <= steps; ++d)
        for (int side = d == 0 ? 1 : -1; side <= 1; side += 2) {
            const int k = nearest + side * d;
            if (k < 0 || k > steps)
                continue;
            const mm_vec3 at = spot(k);
            if (free_spot(scene, self, at) && take(at))
                return true;
        }
    return false;
}

// Where a walk to spot on a platform ends, so that the walker's braking
// brings him to a stop there.
mm_vec3 short_of_slide(const c_application_state_game::platform_floor& platform,
                       const c_scene_character_object* walker, const mm_vec3& spot)
{
    const mm_vec3 a = platform.end_1->position;
    const mm_vec3 b = platform.end_2->position;
    if (a.x == b.x)
        return spot;
    const float way = walker->position.x < spot.x ? 1.0f : -1.0f;
    const float pace_slide = walker->run_selected ? RUN_SLIDE : WALK_SLIDE;
    const float slide = std::fmin(pace_slide, std::fabs(spot.x - walker->position.x));
    const float low = std::fmin(a.x, b.x) + PLATFORM_AIM_INSIDE;
    const float high = std::fmax(a.x, b.x) - PLATFORM_AIM_INSIDE;
    const float x = std::fmax(low, std::fmin(high, spot.x - way * slide));
    return a + (b - a) * ((x - a.x) / (b.x - a.x));
}

struct character_card {
    int32_t type;
    const char* name_key;
    const char* description_key;
    uint32_t portrait; // dialogue portrait order
};

const character_card CARDS[] = {
    {1, "LOC_CHARACTER_NAME_LIRENNE", "LOC_CHARACTER_DESCRIPTION_LIRENNE", 1},
    {2, "LOC_CHARACTER_NAME_BRASK", "LOC_CHARACTER_DESCRIPTION_BRASK", 0},
    {3, "LOC_CHARACTER_NAME_TUNNICK", "LOC_CHARACTER_DESCRIPTION_TUNNICK", 3},
    {4, "LOC_CHARACTER_NAME_TOBEL", "LOC_CHARACTER_DESCRIPTION_TOBEL", 5},
    {6, "LOC_CHARACTER_NAME_KOVRIN", "LOC_CHARACTER_DESCRIPTION_KOVRIN", 4},
};

const character_card* card_of(int32_t type)
{
    for (const character_card& card : CARDS)
        if (card.type == type)
            return &card;
    return nullptr;
}

} // namespace

void c_application_state_game::next_party_member(mm_context* context, c_app_data* app_data, bool speak)
{
    mm_list<c_scene_character_object*>::node* member = party.head();
    while (member && member->payload != current_character)
        member = member->next;
    if (!member)
        return;
    current_character = member->next ? member->next->payload : party.head()->payload;
    c_scene_character_object* character = current_character;

    // The HUD follows without posting events.
    if (toggle_run)
        toggle_run->on = character->run_selected;
    if (toggle_torch)
        toggle_torch->on = character->torch_on;
    card_ticks = CARD_TICKS;

    const character_card* card = card_of(character->type);
    if (character->overhead_element && card) {
        const mm_string name = app_data->local_table.get_text(card->name_key);
        character->overhead_element->status.set_text(context, name);
        if (card_portrait)
            card_portrait->quad.material =
                scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + card->portrait);
        if (card_text) {
            mm_string text = name;
            text.append("<1>\n");
            text += app_data->local_table.get_text(card->description_key);
            card_text->set_text(context, text);
            fit_card_backing(context);
        }
    }
    if (speak)
        scene.audio.play_change_voice(context, &character->position, character->type);
}

void c_application_state_game::remove_from_party(mm_context* context, c_app_data* app_data,
                                                 c_scene_character_object* character, bool speak)
{
    mm_list<c_scene_character_object*>::node* member = party.head();
    while (member && member->payload != character)
        member = member->next;
    // Not a member: nothing changes (a chapter may remove a character twice).
    if (!member)
        return;
    if (character == current_character) {
        next_party_member(context, app_data, speak);
        step_character_card();
    }
    party.remove_at(member);
}

void c_application_state_game::step_character_card()
{
    if (card_ticks > 0) {
        --card_ticks;
        card_alpha = card_alpha + CARD_ALPHA_STEP < 255 ? card_alpha + CARD_ALPHA_STEP : 255;
    } else {
        card_alpha = card_alpha > CARD_ALPHA_STEP ? card_alpha - CARD_ALPHA_STEP : 0;
    }
    if (card) {
        card->y = CARD_HIDDEN_Y - (CARD_HIDDEN_Y - CARD_SHOWN_Y) * float(card_alpha) / 255.0f;
        card->visible = card_alpha > 0;
    }
}

bool c_application_state_game::on_cover_node(const c_scene_character_object* c)
{
    return !c->walker.link && c->walker.node && c->walker.node->cover_type != 0;
}

mm_vec3 c_application_state_game::order_goal(const c_scene_character_object* walker, const mm_vec3& target)
{
    // The walk ends at the network point nearest the target; on a carrying
    // floor, at its free place nearest it (on a platform, its free spot
    // wholly on it), so its riders always fit wherever they are clicked in.
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 point = target;
    scene.paths.find_nearest_link_point(target.x, target.y, target.z, &link, &fraction, &point);
    if (!link)
        return target;
    carrying_floor floor;
    if (carrying_floor_at(scene, platforms, point, &floor)) {
        if (floor.platform) {
            mm_vec3 spot = target;
            const bool found = take_free_platform_spot(scene, *floor.platform, walker, point,
                                                       [&spot](const mm_vec3& free) {
                                                           spot = free;
                                                           return true;
                                                       });
            // A platform's riders must stand on it to weigh on it: with no
            // spot a step from them, the click stands as it is, on it.
            return found ? short_of_slide(*floor.platform, walker, spot) : target;
        }
        const c_scene_path_node* place = free_place(scene, floor, walker, point);
        return place ? place->position : beside_full_floor(scene, platforms, walker, floor, target);
    }
    // A spot a figure holds (stopped there, though maybe still braking or
    // waiting, where it comes to rest), or someone but a guard walks to:
    // the free one nearest it on the walker's side, so he stops short of
    // the figure rather than pass through it. A guard is walked up to, not
    // around.
    if (!resting_near(scene, walker, point, MIN_APART,
                      [](const c_scene_character_object* other) { return !c_scene_character_is_guard(other->type); }) &&
        !bound_for(scene, walker, point))
        return target;
    const network_point at = {link->opposite->target, link, fraction};
    mm_vec3 spot;
    return free_spot_this_side(scene, walker, at, point, walker->position - point, &spot,
                               [](const mm_vec3&) { return true; })
               ? spot
               : target;
}

namespace {

// Whether hit lies nearer the ray's start than every hit kept so far; if
// so, it is kept.
bool nearer_along(const mm_segment& ray, const mm_vec3& hit, bool* found, float* nearest)
{
    const mm_vec3 along = hit - ray.start;
    const float distance = mm_vec3_dot(along, along);
    if (*found && distance >= *nearest)
        return false;
    *found = true;
    *nearest = distance;
    return true;
}

} // namespace

bool c_application_state_game::drawn_cabin_floor(const mm_segment& ray, mm_vec3* floor_point) const
{
    // The cabin's front and back faces, each a rectangle facing the
    // camera: a ray through either meets the cabin as drawn (its floor and
    // roof lie between them). The cabin nearest along the ray counts.
    float nearest = 0.0f;
    bool found = false;
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (!stands(lift))
            continue;
        const mm_vec3& middle = lift->reference_node->position;
        const float a = lift->cabin_node_a->position.x;
        const float b = lift->cabin_node_b->position.x;
        for (float face : {-CABIN_HALF_DEPTH, CABIN_HALF_DEPTH}) {
            mm_plane facing_camera;
            facing_camera.normal = {0.0f, 0.0f, -1.0f};
            facing_camera.d = -(middle.z + face);
            mm_vec3 hit;
            if (!ray.intersect_plane(facing_camera, hit))
                continue;
            if (hit.x < std::fmin(a, b) - CABIN_WALL || hit.x > std::fmax(a, b) + CABIN_WALL || hit.y < middle.y ||
                hit.y > middle.y + CABIN_ROOF)
                continue;
            if (nearer_along(ray, hit, &found, &nearest))
                *floor_point = {hit.x, middle.y, middle.z};
        }
    }
    return found;
}

bool c_application_state_game::drawn_platform_floor(const mm_segment& ray, mm_vec3* floor_point) const
{
    // The slab's top, and its front face toward the camera; the slab
    // nearest along the ray counts.
    float nearest = 0.0f;
    bool found = false;
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const platform_floor& p = platforms[i];
        if (!p.end_1 || !p.end_2)
            continue;
        const mm_vec3& a = p.end_1->position;
        const mm_vec3& b = p.end_2->position;
        mm_plane top;
        top.normal = {0.0f, 1.0f, 0.0f};
        top.d = a.y;
        mm_plane front;
        front.normal = {0.0f, 0.0f, -1.0f};
        front.d = -(a.z - p.half_depth);
        mm_vec3 hits[2];
        const bool met[2] = {ray.intersect_plane(top, hits[0]) && std::fabs(hits[0].z - a.z) <= p.half_depth,
                             ray.intersect_plane(front, hits[1]) && hits[1].y <= a.y &&
                                 hits[1].y >= a.y - p.thickness};
        for (int face = 0; face < 2; ++face) {
            const mm_vec3& hit = hits[face];
            if (!met[face] || hit.x < std::fmin(a.x, b.x) || hit.x > std::fmax(a.x, b.x))
                continue;
            if (!nearer_along(ray, hit, &found, &nearest))
                continue;
            const float t = b.x != a.x ? (hit.x - a.x) / (b.x - a.x) : 0.0f;
            *floor_point = a + (b - a) * t;
        }
    }
    return found;
}

bool c_application_state_game::step_aside(c_scene_character_object* member, const mm_vec3* near, float reach)
{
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
    carrying_floor floor;
    if (carrying_floor_at(scene, platforms, at, &floor)) {
        if (floor.platform)
            return take_free_platform_spot(scene, *floor.platform, member, at, go);
        const c_scene_path_node* place = free_place(scene, floor, member, at);
        return place && go(place->position);
    }
    // Nothing changed since the last search found no free spot: none.
    surroundings_key key;
    const uint64_t surroundings = key.of(scene, member, near);
    if (surroundings == member->no_free_spot_key)
        return false;
    const network_point from = {member->walker.node, member->walker.link, member->walker.fraction};
    const mm_vec3 back = {member->walker.facing ? -1.0f : 1.0f, 0.0f, 0.0f};
    auto within = [near, reach](const mm_vec3& spot) {
        if (!near)
            return true;
        const mm_vec3 off = spot - *near;
        return mm_vec3_dot(off, off) <= reach * reach;
    };
    // A spot too near to walk to is passed over for the next.
    auto take = [&](const mm_vec3& spot) {
        return within(spot) && may_step_to(scene, member, at, spot, true) && go(spot);
    };
    const bool walks = take_along_network(from, back, NODE_REACH, true, false, take) ||
                       take_along_network(from, back, SPOT_REACH, false, false, take);
    member->no_free_spot_key = walks ? 0 : surroundings;
    return walks;
}

bool c_application_state_game::crowded(const c_scene_character_object* c)
{
    return standing_still(c) && (leaf_at(scene, c->position) || crowding(scene, c, c->position, MIN_APART, at_rest));
}

void c_application_state_game::keep_party_apart()
{
    // Who gives way: a member to one on a cover node, to a figure outside
    // the party, to the current character, and else to the members before
    // it; never to a guard (a member sent up behind one for a take-down
    // stays there), nor to a companion who makes room himself. A member on
    // a cover node keeps it.
    auto yields_to = [this](const c_scene_character_object* member, const c_scene_character_object* other) {
        if (on_cover_node(other) || other == current_character)
            return true;
        if (!other->playable)
            return !c_scene_character_is_guard(other->type) && !other->makes_room_itself;
        if (member == current_character)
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
        if (!standing_still(member) || (pending_active && pending_performer == member) || on_cover_node(member))
            continue;
        const mm_vec3 at = member->position;
        if (!leaf_at(scene, at) &&
            !crowding(scene, member, at, MIN_APART,
                      [&](const c_scene_character_object* other) {
                          return at_rest(other) && yields_to(member, other);
                      }))
            continue;
        step_aside(member);
    }
}

c_scene_entity_object* c_application_state_game::add_entity_at(mm_context* context, mm_string position_name)
{
    mm_transform marker;
    if (!scene.positions.find(position_name, marker))
        return nullptr;
    const mm_vec3 p = marker.position;
    c_scene_entity_object* entity = scene.entities.add_entity(position_name, p.x, p.y - ENTITY_DROP, p.z);
    entity->element = scene_ui.add_multibox(context, entity->position);
    return entity;
}

void c_application_state_game::show_objective(mm_context* context, const mm_vec3& goal, const mm_string& text)
{
    if (!objective)
        return;
    objective->goal = goal;
    objective->active = true;
    objective->set_text(context, text);
}

void c_application_state_game::lock_door(mm_context* context, const mm_string& door_name)
{
    c_scene_door_object* door = scene.doors.find(door_name);
    if (!door)
        return;
    door->is_locked = true;
    build_door_buttons(context, door);
}
