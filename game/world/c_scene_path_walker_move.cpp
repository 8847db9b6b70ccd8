#include "game/world/c_scene_path_walker.h"

#include "sound/interfaces/ISound.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/app/mm_context.h"

#include <cmath>

namespace {

// A walker never crosses more nodes in one call, so a ring of zero-length
// links cannot hold up the step.
const int MAX_CROSSINGS = 64;
const float DIRECTIONLESS = 0.01f; // squared length below which a direction counts as none
const float TURN_BACK = -0.1f;
const float DISTANCE_LEFT = 0.01f;
const int REACH_DEPTH = 4;
const float REACH_MIN_COST = 0.25f;

float dot(const mm_vec3& a, const mm_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Into 0..1; not a number (a point level with a link of no length) gives 0.
float clamp_unit(float t)
{
    return t > 1.0f ? 1.0f : t > 0.0f ? t : 0.0f;
}

float distance_squared_xy(const mm_vec3& a, const mm_vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A link's door lets the walker through: not locked, or forced.
bool door_yields(const c_scene_path_link* link, bool privilege)
{
    return link->door && (!link->door->is_locked || privilege);
}

// Opens the door of a link about to be entered. False when the walker may
// not enter: without privilege, a door whose shroud is still visible. With
// privilege such a door only peeks, and the link is taken all the same. A
// dry run (no context) takes the link as the walk would, opening nothing.
bool open_door_on(mm_context* context, c_scene_audio* audio, c_scene_path_link* link, bool privilege)
{
    c_scene_door_object* door = link->door;
    if (!door || door->is_open)
        return true;
    if (!privilege && door->is_shrouded())
        return false;
    if (!context)
        return true;
    door->set_open(context, audio, true, privilege);
    return true;
}

// Where along link (from source) the point nearest target lies, 0..1.
float nearest_fraction(const c_scene_path_node* source, const c_scene_path_link* link, const mm_vec3& target)
{
    return clamp_unit(dot(target - source->position, link->direction) / link->length);
}

struct reach_search {
    mm_vec3 target;
    float best;
    c_scene_path_link** link;
    float* fraction;
    mm_vec3* point;

    void from(const c_scene_path_node* node, float budget, int depth)
    {
        if (budget <= 0.0f || depth == 0)
            return;
        --depth;
        for (uint32_t i = 0; i < node->links.count(); ++i) {
            c_scene_path_link* l = node->links[i];
            const float t = nearest_fraction(node, l, target);
            const mm_vec3 p = node->position + l->direction * (l->length * t);
            const float d = distance_squared_xy(p, target);
            if (d < best) {
                best = d;
                *link = l;
                *fraction = t;
                *point = p;
            }
            from(l->target, budget - std::fmax(l->length, REACH_MIN_COST), depth);
        }
    }
};

} // namespace

c_scene_path_link* c_scene_path_walker::choose_link(mm_context* context, c_scene_audio* audio,
                                                    const mm_vec3& direction, bool may_open, bool privilege)
{
    if (!node)
        return nullptr;
    c_scene_path_link* best = nullptr;
    float best_score = 0.0f;
    for (uint32_t i = 0; i < node->links.count(); ++i) {
        c_scene_path_link* candidate = node->links[i];
        if (!candidate->passable && !(may_open && door_yields(candidate, privilege)))
            continue;
        // Strictly greater: the first link keeps a tie, and nothing at or
        // behind a right angle is taken.
        const float score = dot(direction, candidate->direction);
        if (score > best_score) {
            best = candidate;
            best_score = score;
        }
    }
    if (!best)
        return nullptr;
    facing = best->direction.x > 0.0f;
    return open_door_on(context, audio, best, privilege) ? best : nullptr;
}

float c_scene_path_walker::advance(mm_context* context, c_scene_audio* audio, const mm_vec3& direction,
                                   float distance, bool may_open, bool privilege)
{
    mm_vec3 d = direction;
    if (!link)
        link = choose_link(context, audio, d, may_open, privilege);
    float moved = 0.0f;
    for (int crossings = 0; link && distance > 0.0f;) {
        const float rest = (1.0f - fraction) * link->length;
        if (rest > distance) {
            fraction += distance / link->length;
            moved += distance;
            distance = 0.0f;
            break;
        }
        distance -= rest;
        moved += rest;
        fraction = 0.0f;
        node = link->target;
        // Without a direction of its own the walker keeps going straight.
        if (dot(d, d) < DIRECTIONLESS)
            d = link->direction;
        link = choose_link(context, audio, d, may_open, privilege);
        if (link && link->target->cover_type != 0 && context)
            audio->path_cover_in.play_at(context, audio->listener_position.x, audio->listener_position.y,
                                         &node->position);
        if (++crossings == MAX_CROSSINGS)
            break;
    }
    return moved;
}

c_scene_path_link* c_scene_path_walker::choose_route_link(mm_context* context, c_scene_audio* audio,
                                                          mm_array<c_scene_path_link*>* route, float remaining,
                                                          bool* blocked, bool privilege)
{
    if (!node || route->count() == 0)
        return nullptr;
    c_scene_path_link* next = (*route)[route->count() - 1];
    const bool usable = next->passable || door_yields(next, privilege);

    const mm_vec3 ahead = {facing ? 1.0f : -1.0f, 0.0f, 0.0f};
    if (dot(ahead, next->direction) < TURN_BACK && remaining > DISTANCE_LEFT) {
        // The route turns back with distance still to go: keep straight on
        // this step, with the way back first on the route, and let the
        // caller plan again.
        *blocked = true;
        if (link) {
            if (link->opposite)
                *route->add() = link->opposite;
            return choose_link(context, audio, link->direction, true, privilege);
        }
        return choose_link(context, audio, ahead, true, privilege);
    }
    if (!usable)
        return nullptr;
    route->resize(route->count() - 1);
    bool leaves_node = false;
    for (uint32_t i = 0; i < node->links.count() && !leaves_node; ++i)
        leaves_node = node->links[i] == next;
    if (!leaves_node)
        return nullptr;
    if (!open_door_on(context, audio, next, privilege))
        return nullptr;
    facing = next->direction.x > 0.0f;
    return next;
}

void c_scene_path_walker::play_route_cover_cue(mm_context* context, c_scene_audio* audio) const
{
    if (!context)
        return;
    c_sound_positional& cue = audio->path_cover_in;
    const float range = cue.range;
    if (!(range > 0.0f))
        return;
    const mm_vec3& listener = audio->listener_position;
    const mm_vec3& at = node->position;
    const float tx = clamp_unit(std::fabs(at.x - listener.x) / range);
    const float pan = at.x > listener.x ? -0.5f * tx : 0.5f * tx;
    const float ty = clamp_unit(std::fabs(at.y - listener.y) / range);
    const float volume = std::fmin(1.0f - tx, 1.0f - ty);
    if (!(volume > 0.01f))
        return;
    context->sound_device.play(&cue.instance, cue.sound_id, false);
    if (cue.instance.sound) {
        cue.instance.sound->setPan(pan);
        cue.instance.sound->setVolume(volume);
    }
}

float c_scene_path_walker::follow_route(mm_context* context, c_scene_audio* audio,
                                        mm_array<c_scene_path_link*>* route, float distance, float stop_fraction,
                                        bool* arrived, bool* blocked, bool privilege)
{
    if (!link) {
        link = choose_route_link(context, audio, route, distance, blocked, privilege);
        if (!link) {
            *arrived = true;
            return 0.0f;
        }
    }
    float moved = 0.0f;
    for (int crossings = 0; link && distance > 0.0f;) {
        const float rest = (1.0f - fraction) * link->length;
        if (rest > distance) {
            fraction += distance / link->length;
            moved += distance;
            if (route->count() == 0 && fraction > stop_fraction)
                *arrived = true;
            distance = 0.0f;
            break;
        }
        distance -= rest;
        moved += rest;
        fraction = 0.0f;
        node = link->target;
        c_scene_path_link* finished = link;
        c_scene_path_link* next = choose_route_link(context, audio, route, distance, blocked, privilege);
        if (!next) {
            *arrived = true;
            link = choose_link(context, audio, finished->direction, true, privilege);
            return moved;
        }
        if (next->target->cover_type != 0)
            play_route_cover_cue(context, audio);
        // Corners cost speed; a reversal ends the move.
        distance *= clamp_unit(dot(finished->direction, next->direction));
        link = next;
        if (++crossings == MAX_CROSSINGS)
            break;
    }
    return moved;
}

void c_scene_path_walker::reverse()
{
    if (link) {
        node = link->target;
        link = link->opposite;
        fraction = 1.0f - fraction;
    }
    facing = !facing;
}

void c_scene_path_walker::find_reachable_point(const mm_vec3& target, float budget, c_scene_path_link** out_link,
                                               float* out_fraction, mm_vec3* out_point) const
{
    if (!node)
        return;
    reach_search search = {target, 3.4028235e38f, out_link, out_fraction, out_point};
    if (!link) {
        search.from(node, budget, REACH_DEPTH);
        return;
    }
    const float t = nearest_fraction(node, link, target);
    if (t > fraction) {
        *out_link = link;
        *out_fraction = t;
    } else {
        *out_link = link->opposite;
        *out_fraction = 1.0f - t;
    }
    *out_point = node->position + link->direction * (link->length * t);
    search.best = distance_squared_xy(*out_point, target);
    search.from(link->target, budget - (1.0f - fraction) * link->length, REACH_DEPTH);
    search.from(node, budget - link->length * fraction, REACH_DEPTH);
}
