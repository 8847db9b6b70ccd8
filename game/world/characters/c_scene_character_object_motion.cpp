#include "game/world/characters/c_scene_character_object.h"

#include "game/world/c_scene.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/characters/c_scene_character_local.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "game/world/c_scene_muzzle_flash.h"
#include "game/world/noise/c_scene_noise.h"
#include "platform/system/mm_random.h"

#include <cmath>
#include <cstdlib>

namespace {

const float DRAG = 0.96f;
const float WALK_ACCELERATION = 0.0008f;
const float WALK_ACCELERATION_PLAYABLE = 0.001f;
const float RUN_ACCELERATION = 0.0025f;
const float RUN_ACCELERATION_PLAYABLE = 0.003f;
const float BRAKING = 0.002f;
const float TURN_SPEED = 0.002f;
const float MOVE_SPEED = 0.001f;

const float RUN_ANIM_SPEED = 0.04f;
const float WALK_ANIM_SPEED = 0.01f;
const float QUICK_STAIRS_SPEED = 0.03f;
const float LADDER_SLOWDOWN = 0.8f;
const float STAIRS_SLOWDOWN_WALKING = 0.85f;
const float STAIRS_SLOWDOWN_RUNNING = 0.95f;
const float LADDER_TOP_LENGTH = 1.5f;

const uint16_t CHOKE_PHASE_STEP = 1024;
const uint16_t IDLE_PHASE_STEP = 256;
const uint16_t IDLE_VARIANT_PHASE = 0xFEFF;
const uint16_t FOOTSTEP_PHASE_1 = 18000;
const uint16_t FOOTSTEP_PHASE_2 = 50767;
const float WALK_CYCLE_SPEED = 0.025f;
const float WALK_CYCLE_PHASE = 1024.0f;
const float RUN_CYCLE_SPEED = 0.055f;
const float RUN_CYCLE_PHASE = 1600.0f;
const float STAIR_HEIGHT = 0.4f;
const float QUICK_STAIR_HEIGHT = 0.8f;
const float LADDER_RUNG_HEIGHT = 0.5f;
const float FOOTSTEP_NOISE_STRENGTH = 1.0f;
const float WALK_NOISE_FACTOR = 4.0f;
const float RUN_NOISE_FACTOR = 8.0f;
const float TORCH_SPOT_SHARE = 0.75f;

const uint16_t PISTOL_DRAW_STEP = 1600;
const float CHEST_HEIGHT = 1.5f;
const float AIM_SCALE = 0.86f;
const int32_t AIM_SNAP = 512;
const int32_t AIM_RATE = 32;

const float SHOT_NOISE_RADIUS = 30.0f;
const float SHOT_NOISE_STRENGTH = 1.0f;

const float PI = 3.14159265358979f;

// How high over his feet a climber reaches as he holds to the rungs (his
// raised hand), and the depth of the floor a ladder comes up through:
// closer than their sum under a ladder's head, a figure on the ladder holds
// to it with his hand or body through that floor.
const float CLIMB_REACH = 2.2f;
const float FLOOR_DEPTH = 0.2f;
const float HEAD_CLEARANCE = CLIMB_REACH + FLOOR_DEPTH;
// A stop this close under the head stands on it.
const float AT_HEAD = 0.01f;
// The links of one ladder followed this far at most.
const int LADDER_LINKS = 16;

// The ladder link leaving node upward (up > 0) or downward, or null.
const c_scene_path_link* ladder_from(const c_scene_path_node* node, float up)
{
    for (uint32_t i = 0; i < node->links.count(); ++i) {
        const c_scene_path_link* l = node->links[i];
        if (l->is_ladder() && (l->target->position.y - node->position.y) * up > 0.0f)
            return l;
    }
    return nullptr;
}

bool is_steep(const c_scene_path_link* link)
{
    return link && link->kind >= C_SCENE_PATH_LINK_RISING && link->kind <= C_SCENE_PATH_LINK_LADDER_TOP;
}

float clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// The pace's pick-up per step: a walk's, but a run's on stairs and
// ladders.
float pick_up(bool walking, const c_scene_path_link* link, float multiplier, bool playable)
{
    if (walking && !is_steep(link))
        return multiplier * (playable ? WALK_ACCELERATION_PLAYABLE : WALK_ACCELERATION);
    return multiplier * (playable ? RUN_ACCELERATION_PLAYABLE : RUN_ACCELERATION);
}

// A replay of a walk stops after this many steps (a walk across a level
// at a walking pace takes fewer).
const int REPLAY_STEPS = 8000;

// The speed after one step of the motion: drag, then the pace's pick-up
// while going, else the braking.
float paced(float speed, bool going, float acceleration)
{
    speed *= DRAG;
    if (going)
        return speed + acceleration;
    return speed - BRAKING > 0.0f ? speed - BRAKING : 0.0f;
}

// What a climb or stairs take off the speed each step, on link.
float slowdown_on(const c_scene_path_link* link, bool walking)
{
    if (!link)
        return 1.0f;
    switch (link->kind) {
    case C_SCENE_PATH_LINK_LADDER:
    case C_SCENE_PATH_LINK_LADDER_TOP: return LADDER_SLOWDOWN;
    case C_SCENE_PATH_LINK_RISING:
    case C_SCENE_PATH_LINK_FALLING: return walking ? STAIRS_SLOWDOWN_WALKING : STAIRS_SLOWDOWN_RUNNING;
    default: return 1.0f;
    }
}

} // namespace

bool c_scene_character_walk::clear_of_ladder_head(const c_scene_path_link* link, const mm_vec3& point,
                                                  mm_vec3* clear)
{
    if (!link || !link->is_ladder() || !link->opposite)
        return false;
    // The ladder from its foot to its head: its links up, one after another.
    const c_scene_path_node* low = link->direction.y > 0.0f ? link->opposite->target : link->target;
    for (int i = 0; i < LADDER_LINKS; ++i) {
        const c_scene_path_link* down = ladder_from(low, -1.0f);
        if (!down)
            break;
        low = down->target;
    }
    const c_scene_path_node* high = low;
    const c_scene_path_link* last = nullptr;
    for (int i = 0; i < LADDER_LINKS; ++i) {
        const c_scene_path_link* up = ladder_from(high, 1.0f);
        if (!up)
            break;
        last = up;
        high = up->target;
    }
    // A hatch at the head is opened by whoever climbs through it: no floor
    // there to reach through.
    if (last && last->door)
        return false;
    const mm_vec3& head = high->position;
    const float under = head.y - point.y;
    if (under <= AT_HEAD || under >= HEAD_CLEARANCE || head.y - low->position.y <= 0.0f)
        return false;
    const float low_y = std::fmax(head.y - HEAD_CLEARANCE, low->position.y);
    if (under <= point.y - low_y) {
        *clear = head;
        return true;
    }
    // The spot of the ladder at low_y, on the link that spans it.
    for (const c_scene_path_node* n = low; n != high;) {
        const c_scene_path_link* up = ladder_from(n, 1.0f);
        const mm_vec3& a = n->position;
        const mm_vec3& b = up->target->position;
        if (b.y >= low_y) {
            *clear = a + (b - a) * ((low_y - a.y) / (b.y - a.y));
            return true;
        }
        n = up->target;
    }
    *clear = low->position;
    return true;
}

bool c_scene_character_walk::go_to(mm_vec3 point)
{
    motion = C_SCENE_CHARACTER_MOTION_GOING;
    goal = point;
    walking_pace = true;
    // Without a route the walk ends where the character stands.
    reached_point = position;
    turn_before_route = false;
    if (!walker.node || !walker.find_route(point, &route_plan, &stop_fraction, &turn_pending, &reached_point))
        return false;
    // The link the route stops on: its first, else the walker's own.
    const c_scene_path_link* stop = route_plan.count() ? route_plan[0] : walker.link;
    mm_vec3 clear;
    if (clear_of_ladder_head(stop, reached_point, &clear)) {
        goal = clear;
        reached_point = position;
        if (!walker.find_route(clear, &route_plan, &stop_fraction, &turn_pending, &reached_point))
            return false;
    }
    if (turn_pending && speed < TURN_SPEED)
        turn_around();
    turn_before_route = turn_pending;
    moving = true;
    return true;
}

bool c_scene_character_walk::go_to_end_of_link(const c_scene_path_node* end)
{
    if (!walker.node || !walker.link || (walker.link->target != end && walker.node != end) || speed >= TURN_SPEED)
        return false;
    // The route search's own answer for a goal on the walker's link: on to
    // its end, turned round first when that end lies behind.
    motion = C_SCENE_CHARACTER_MOTION_GOING;
    goal = end->position;
    reached_point = end->position;
    walking_pace = true;
    route_plan.clear();
    stop_fraction = 1.0f;
    if (walker.node == end)
        turn_around();
    turn_pending = false;
    turn_before_route = false;
    moving = true;
    return true;
}

float c_scene_character_walk::coast_from(float speed)
{
    // The motion step's braking: drag and braking off the speed, then a
    // move by what is left while it is above MOVE_SPEED.
    float coast = 0.0f;
    for (float s = speed * DRAG - BRAKING; s > MOVE_SPEED; s = s * DRAG - BRAKING)
        coast += s;
    return coast;
}

float c_scene_character_walk::slide_past(float distance, bool running) const
{
    // The motion step's pick-up from standing: drag, then the pace's
    // acceleration, moving by the speed reached, until the walk's end. The
    // speed settles at acceleration / (1 - DRAG), so a long walk takes few
    // hundred steps at most.
    const float acceleration =
        speed_multiplier * (running ? (playable ? RUN_ACCELERATION_PLAYABLE : RUN_ACCELERATION)
                                    : (playable ? WALK_ACCELERATION_PLAYABLE : WALK_ACCELERATION));
    float s = speed;
    float gone = 0.0f;
    for (int step = 0; step < 1000 && gone < distance; ++step) {
        s = s * DRAG + acceleration;
        gone += s;
    }
    return std::fmin(coast_from(s), distance);
}

mm_vec3 c_scene_character_walk::rest_after_walk(const mm_vec3& point, bool running) const
{
    // The order as walk_to and run_to give it (the walk under way called
    // off, so that one with no route to take stops), then the walk itself.
    c_scene_character_walk walk = *this;
    walk.motion = C_SCENE_CHARACTER_MOTION_STANDING;
    walk.moving = false;
    // A wait at a ladder is the hold of the walk under way; whether the new
    // one waits is decided afresh once it is ordered.
    walk.waits_at_ladder = false;
    walk.go_to(point);
    if (running)
        walk.walking_pace = false;
    return walk.come_to_rest();
}

mm_vec3 c_scene_character_walk::come_to_rest()
{
    // The character's step as it moves him: the motion, then what a climb
    // takes off his speed as he is posed. At rest he stays put: nothing
    // left to follow, no turn to plan again, too slow to move; or, waiting
    // at a ladder, too slow to move, where he stays until he is let on.
    if (!walker.node)
        return position;
    for (int step = 0; step < REPLAY_STEPS; ++step) {
        const bool done = !moving && !(turn_pending && motion == C_SCENE_CHARACTER_MOTION_GOING);
        if ((done || waits_at_ladder) && speed <= MOVE_SPEED)
            break;
        update_motion(nullptr, nullptr);
        slow_on_climbs();
    }
    return walker_position();
}

mm_vec3 c_scene_character_walk::resting_point() const
{
    if (moving || !walker.node)
        return position;
    c_scene_character_walk walk = *this;
    return walk.come_to_rest();
}

mm_vec3 c_scene_character_walk::comes_to_rest_at() const
{
    return moving ? goal : resting_point();
}

void c_scene_character_walk::turn_around()
{
    walker.reverse();
    on_turn_around();
    turn_pending = false;
    turn_before_route = false;
}

void c_scene_character_walk::slow_on_climbs()
{
    speed *= slowdown_on(walker.link, walking_pace);
}

void c_scene_character_object::on_turn_around()
{
    if (torch_on && torch_spot) {
        mm_mat3& rotation = torch_spot->camera.rotation;
        const float c = cosf(PI);
        const float s = sinf(PI);
        const mm_vec3 row0 = rotation.rows[0];
        const mm_vec3 row2 = rotation.rows[2];
        rotation.rows[0] = row0 * c - row2 * s;
        rotation.rows[2] = row0 * s + row2 * c;
    }
}

void c_scene_character_walk::update_motion(mm_context* context, c_scene_audio* audio)
{
    speed = paced(speed, moving && !turn_pending && !waits_at_ladder,
                  pick_up(walking_pace, walker.link, speed_multiplier, playable));

    if (turn_pending && speed < TURN_SPEED && motion == C_SCENE_CHARACTER_MOTION_GOING) {
        const bool walking = walking_pace;
        go_to(goal);
        if (!walking)
            walking_pace = false;
    }

    if (speed > MOVE_SPEED && walker.node) {
        const bool privilege = c_scene_character_has_door_privilege(type);
        if ((moving || !turn_pending) && !turn_before_route) {
            bool arrived = false;
            bool blocked = false;
            speed = walker.follow_route(context, audio, &route_plan, speed, stop_fraction, &arrived, &blocked,
                                        privilege);
            if (blocked) {
                turn_pending = true;
            } else if (arrived) {
                motion = C_SCENE_CHARACTER_MOTION_STANDING;
                moving = false;
            }
        } else if (walker.link) {
            speed = walker.advance(context, audio, walker.link->direction, speed, true, privilege);
        } else {
            speed = 0.0f;
        }
    } else if (motion == C_SCENE_CHARACTER_MOTION_GOING && !moving && !turn_pending) {
        // A walk that found no route (its goal lies where the character
        // stands) ends here, as it would through an empty route at speed.
        motion = C_SCENE_CHARACTER_MOTION_STANDING;
    }
    position = walker_position();
}

void c_scene_character_object::update_animation(mm_context* context, c_scene_audio* audio, c_scene_noise* noise,
                                                c_scene* scene)
{
    c_scene_character_visual& v = visual;
    if (motion == C_SCENE_CHARACTER_MOTION_CHOKING || motion == C_SCENE_CHARACTER_MOTION_CHOKED) {
        v.phase = uint16_t(v.phase + CHOKE_PHASE_STEP);
        v.anim_state = motion == C_SCENE_CHARACTER_MOTION_CHOKING ? C_SCENE_CHARACTER_ANIM_CHOKE
                                                                  : C_SCENE_CHARACTER_ANIM_STRUGGLE;
        return;
    }

    const c_scene_path_link* link = walker.link;
    if (v.anim_state != C_SCENE_CHARACTER_ANIM_LADDER && v.anim_state != C_SCENE_CHARACTER_ANIM_LADDER_TOP) {
        const int32_t cover = walker.node && !link ? walker.node->cover_type : 0;
        if (speed > RUN_ANIM_SPEED) {
            v.anim_state = C_SCENE_CHARACTER_ANIM_RUN;
        } else if (speed > WALK_ANIM_SPEED) {
            v.anim_state = C_SCENE_CHARACTER_ANIM_WALK;
        } else if (cover != 0) {
            // Wall-to-left and low-to-left cover face +x; the others -x.
            const bool face_plus_x = cover == 2 || cover == 4;
            if (walker.facing != face_plus_x)
                turn_around();
            v.anim_state = cover == 3 || cover == 4 ? C_SCENE_CHARACTER_ANIM_COVER_IDLE_LOW
                                                    : C_SCENE_CHARACTER_ANIM_COVER_IDLE_WALL;
        } else if (v.anim_state != C_SCENE_CHARACTER_ANIM_IDLE) {
            v.phase = 0;
            v.anim_state = C_SCENE_CHARACTER_ANIM_IDLE;
            v.idle_variant = mm_rand() % 3;
        }
    }

    if (link) {
        slow_on_climbs();
        switch (link->kind) {
        case C_SCENE_PATH_LINK_LADDER:
            v.anim_state = C_SCENE_CHARACTER_ANIM_LADDER;
            break;
        case C_SCENE_PATH_LINK_LADDER_TOP: {
            const float left = link->direction.y > 0.0f ? (1.0f - walker.fraction) * link->length
                                                        : walker.fraction * link->length;
            if (left < LADDER_TOP_LENGTH) {
                v.anim_state = C_SCENE_CHARACTER_ANIM_LADDER_TOP;
                v.phase = uint16_t(0xFFFF - c_scene_character_phase_of(left / LADDER_TOP_LENGTH * 65535.0f));
            } else {
                v.anim_state = C_SCENE_CHARACTER_ANIM_LADDER;
            }
            break;
        }
        case C_SCENE_PATH_LINK_RISING:
        case C_SCENE_PATH_LINK_FALLING: {
            const bool quick = speed > QUICK_STAIRS_SPEED;
            if (link->kind == C_SCENE_PATH_LINK_RISING)
                v.anim_state = quick ? C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP : C_SCENE_CHARACTER_ANIM_STAIRS_UP;
            else
                v.anim_state = quick ? C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_DOWN : C_SCENE_CHARACTER_ANIM_STAIRS_DOWN;
            break;
        }
        case C_SCENE_PATH_LINK_LEVEL:
            if (v.anim_state == C_SCENE_CHARACTER_ANIM_LADDER || v.anim_state == C_SCENE_CHARACTER_ANIM_LADDER_TOP)
                v.anim_state = C_SCENE_CHARACTER_ANIM_IDLE;
            break;
        default:
            break;
        }
    }

    if (crouch_timer > 0) {
        if (v.anim_state == C_SCENE_CHARACTER_ANIM_WALK)
            v.anim_state = C_SCENE_CHARACTER_ANIM_WALK_CROUCHED;
        else if (v.anim_state == C_SCENE_CHARACTER_ANIM_RUN)
            v.anim_state = C_SCENE_CHARACTER_ANIM_RUN_CROUCHED;
    }

    // Footsteps: the phase the step reaches, and how far the noise carries.
    const float y = position.y;
    uint16_t reached = 0;
    uint16_t phase_step = 0;
    float noise_factor = WALK_NOISE_FACTOR;
    switch (v.anim_state) {
    case C_SCENE_CHARACTER_ANIM_WALK:
    case C_SCENE_CHARACTER_ANIM_WALK_CROUCHED:
        phase_step = c_scene_character_phase_of(speed / WALK_CYCLE_SPEED * WALK_CYCLE_PHASE);
        reached = uint16_t(v.previous_phase + phase_step);
        break;
    case C_SCENE_CHARACTER_ANIM_RUN:
    case C_SCENE_CHARACTER_ANIM_RUN_CROUCHED:
        phase_step = c_scene_character_phase_of(speed / RUN_CYCLE_SPEED * RUN_CYCLE_PHASE);
        reached = uint16_t(v.previous_phase + phase_step);
        noise_factor = RUN_NOISE_FACTOR;
        break;
    case C_SCENE_CHARACTER_ANIM_STAIRS_DOWN:
        reached = c_scene_character_phase_of(fmodf(y, STAIR_HEIGHT) / STAIR_HEIGHT * -65535.0f);
        break;
    case C_SCENE_CHARACTER_ANIM_STAIRS_UP:
        reached = c_scene_character_phase_of(fmodf(y, STAIR_HEIGHT) / STAIR_HEIGHT * 65535.0f);
        break;
    case C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_DOWN:
        reached = c_scene_character_phase_of(fmodf(y, QUICK_STAIR_HEIGHT) / QUICK_STAIR_HEIGHT * -65535.0f);
        noise_factor = RUN_NOISE_FACTOR;
        break;
    case C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP:
        reached = c_scene_character_phase_of(fmodf(y, QUICK_STAIR_HEIGHT) / QUICK_STAIR_HEIGHT * 65535.0f);
        noise_factor = RUN_NOISE_FACTOR;
        break;
    default:
        break;
    }
    const bool stepping =
        v.anim_state >= C_SCENE_CHARACTER_ANIM_WALK && v.anim_state <= C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP;
    if (stepping) {
        const uint16_t p = v.previous_phase;
        if ((p <= FOOTSTEP_PHASE_1 && FOOTSTEP_PHASE_1 < reached) ||
            (p <= FOOTSTEP_PHASE_2 && FOOTSTEP_PHASE_2 < reached)) {
            audio->play_footstep(context, &position, link ? link->surface : 0);
            noise->add_noise(position.x, position.y, position.z, noise_multiplier * noise_factor, faction,
                             FOOTSTEP_NOISE_STRENGTH);
        }
    }

    if (v.anim_state == C_SCENE_CHARACTER_ANIM_IDLE) {
        if (v.phase > IDLE_VARIANT_PHASE)
            v.idle_variant = mm_rand() % 3;
        v.phase = uint16_t(v.phase + IDLE_PHASE_STEP);
    } else if (v.anim_state == C_SCENE_CHARACTER_ANIM_WALK || v.anim_state == C_SCENE_CHARACTER_ANIM_RUN ||
               v.anim_state == C_SCENE_CHARACTER_ANIM_WALK_CROUCHED ||
               v.anim_state == C_SCENE_CHARACTER_ANIM_RUN_CROUCHED) {
        v.phase = uint16_t(v.phase + phase_step);
    } else if (stepping) {
        v.phase = reached;
    } else if (v.anim_state == C_SCENE_CHARACTER_ANIM_LADDER) {
        v.phase = c_scene_character_phase_of(fmodf(y, LADDER_RUNG_HEIGHT) * 2.0f * 65535.0f);
    }

    if (torch_spot && !dead)
        throw_torch_spot(scene, noise);

    v.previous_phase = v.phase;
}

void c_scene_character_object::throw_torch_spot(c_scene* scene, c_scene_noise* noise)
{
    const mm_vec3 start = torch_spot->camera.position;
    const mm_vec3 end = start + torch_spot->camera.rotation.rows[2] * torch_spot->range;
    mm_vec3 hit = end;
    scene->physics.is_ray_blocked(mm_segment{start, end}, &hit);
    const mm_vec3 lit = start + (hit - start) * TORCH_SPOT_SHARE;
    noise->add_torch_spot(position.x, position.y, position.z, lit.x, lit.y, lit.z, faction);
}

void c_scene_character_object::update_weapon()
{
    ++frames_since_shot;
    const uint16_t step = visual.held_item == 1 ? PISTOL_DRAW_STEP : 0xFFFF;
    if (visual.held_item != wanted_item) {
        visual.draw_done = false;
        visual.draw_phase = visual.draw_phase > step ? uint16_t(visual.draw_phase - step) : 0;
        if (visual.draw_phase == 0) {
            visual.held_item = wanted_item;
            visual.draw_done = true;
        }
    } else {
        visual.draw_phase = 0xFFFF - visual.draw_phase > step ? uint16_t(visual.draw_phase + step) : 0xFFFF;
    }
}

bool c_scene_character_object::aim_at(mm_vec3 point)
{
    float dx = point.x - position.x;
    float dy = point.y - position.y - CHEST_HEIGHT;
    const float length = sqrtf(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    if (walker.facing != (dx >= 0.0f))
        turn_around();
    const float a = clamp((acosf(clamp(dy, -1.0f, 1.0f)) - PI / 2.0f) * AIM_SCALE, -1.0f, 1.0f);
    const int32_t target = c_scene_character_phase_of((a + 1.0f) * 0.5f * 65535.0f);
    const int32_t aim = visual.aim;
    const int32_t gap = abs(aim - target);
    if (gap < AIM_SNAP) {
        visual.aim = uint16_t(target);
        return true;
    }
    const int32_t step = gap / AIM_RATE + 1;
    visual.aim = uint16_t(aim < target ? aim + step : aim - step);
    return false;
}

c_scene_shot c_scene_character_object::aimed_shot()
{
    mm_transform muzzle;
    visual.get_muzzle_transform(&muzzle, walker.facing);
    const float g = -(float(visual.aim) / 65535.0f - 0.5f) * 2.0f;
    c_scene_shot shot;
    shot.shooter = this;
    shot.origin = muzzle.position;
    shot.direction = {cosf(g), sinf(g), 0.0f};
    if (!walker.facing)
        shot.direction.x = -shot.direction.x;
    return shot;
}

c_scene_shot* c_scene_character_object::fire(mm_context* context, c_scene_muzzle_flash* muzzle_flashes,
                                             c_scene_audio* audio, c_scene_noise* noise, c_scene_shot_list* shots)
{
    frames_since_shot = 0;
    mm_transform muzzle;
    visual.get_muzzle_transform(&muzzle, walker.facing);
    muzzle_flashes->spawn(context, muzzle);
    audio->handgun_fire[mm_rand() % 4].play_at(context, audio->listener_position.x, audio->listener_position.y,
                                                &position);
    noise->add_noise(position.x, position.y, position.z, SHOT_NOISE_RADIUS, faction, SHOT_NOISE_STRENGTH);

    c_scene_shot* shot = shots->add();
    *shot = aimed_shot();
    return shot;
}
