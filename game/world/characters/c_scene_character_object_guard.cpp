/*
 * Decides, step by step, what a guard perceives and how he reacts to it. update_guard_ai looks
 * over the scene's characters, adds what is heard to the guard's awareness, then moves alert_level
 * between calm, suspicious, alarmed, hunting and searching. The level carries over to the next
 * step, where it sets sight range and width of view and picks the reactions open to him. Movement
 * goes out as investigate, patrol or search orders, and a level usually ends once its action is no
 * longer under way. would_see asks the same sight question about a bare point without changing the
 * guard.
 */
#include "game/world/characters/c_scene_character_object.h"

#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/characters/c_scene_character.h"
#include "game/world/noise/c_scene_noise.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_resources.h"
#include "platform/system/mm_random.h"

#include <cmath>

// Counts the times a guard who is already suspicious is sent on to a fresh noise; the first
// suspicion is not counted.
int32_t renewed_suspicion_count = 0;

namespace {

// Taken off per thinking step, and only while calm: a full meter of 1 needs about 1000 such steps
// to empty.
const float AWARENESS_DECAY = 0.001f;
const float CALM_SIGHT_RANGE = 6.0f;
const float ALERT_SIGHT_RANGE = 10.8f;
// Cosines of the half cone of view across the floor plane.
const float CALM_VIEW_DOT = 0.5f;
// A lower cosine is a wider cone: 0.5 gives 60 degrees to either side, 0.25 about 75.
const float ALERT_VIEW_DOT = 0.25f;
// Closer than this, a party member is seen whichever way the guard faces.
const float TOUCH_DISTANCE_SQ = 0.5f;
// Compared with how far ahead the body lies in world units, clamped to 0..1, not with a cosine. A
// calm guard needs it more than 0.4 ahead; the alert limit lies below the clamp's 0, so a body
// behind him passes too.
const float CALM_BODY_VIEW = 0.4f;
const float ALERT_BODY_VIEW = -0.1f;
const float SIGHT_RATE = 0.02f;
const float EYE_HEIGHT = 1.5f;
const float CHEST_HEIGHT = 1.5f;
const float BODY_HEIGHT = 0.5f;
const int32_t ICON_FRAMES = 40;
const int32_t SHOT_INTERVAL = 60;
const int32_t SHOT_THINK_DELAY = 10;
const int32_t SEARCH_THINK_DELAY = 10;
const int32_t PISTOL = 1;

// Whether a character standing on a cover node is hidden from a guard facing
// this way: cover types 2 and 4 hide from a guard facing +x, 1 and 3 from one
// facing -x.
bool is_covered(const c_scene_character_object& other, bool guard_faces_plus_x)
{
    // Without a node there is no cover, so the character counts as exposed.
    const c_scene_path_node* node = other.walker.node;
    int32_t cover = node ? node->cover_type : 0;
    if (guard_faces_plus_x)
        return cover == 2 || cover == 4;
    return cover == 1 || cover == 3;
}

bool is_ray_clear(c_scene* scene, const mm_vec3& from, const mm_vec3& to)
{
    mm_vec3 hit;
    return !scene->physics.is_ray_blocked(mm_segment{from, to}, &hit);
}

// Whether a party member at d from a guard facing facing_x (distance_sq
// its square, within sight range) is in his view: ahead within the cone,
// or close enough to be felt unless cover hides him from a calm guard.
// along is how far ahead he stands, as a cosine.
bool in_view(const mm_vec3& d, float distance_sq, float facing_x, bool alerted, bool covered, float* along)
{
    // Someone standing on the guard's own spot is in no direction.
    *along = distance_sq > 0.0f ? d.x / std::sqrt(distance_sq) * facing_x : 0.0f;
    // Cover matters only in the second test, within about 0.71 units (the root of 0.5); it does
    // not hide anyone inside the cone.
    return *along > (alerted ? ALERT_VIEW_DOT : CALM_VIEW_DOT) ||
           (distance_sq < TOUCH_DISTANCE_SQ && (alerted || !covered));
}

float raised_awareness(float awareness, float distance_sq, float along, float range)
{
    // The share of the range that the other stands ahead, squared, so the gain grows with
    // distance. At 3 units straight ahead with a range of 6, seen is 0.5 and the meter gains 0.25
    // * 0.02 = 0.005. Squaring also makes a negative along, from someone close behind, count as a
    // gain.
    float seen = std::sqrt(distance_sq) * along / range;
    float raised = awareness + seen * seen * SIGHT_RATE;
    // The cap also pulls a meter that hearing had pushed above 1 back down to 1.
    return raised < 1.0f ? raised : 1.0f;
}

// The question mark while suspicious or searching, the exclamation mark
// while alarmed or hunting, each shown for another 40 steps; nothing calm.
void show_alert_icon(c_scene_character_object* guard)
{
    c_scene_ui_element_multibox* element = guard->overhead_element;
    if (!element)
        return;
    uint32_t icon;
    switch (guard->alert_level) {
    case C_SCENE_CHARACTER_ALERT_CALM:
        element->is_emoticon_shown = false;
        element->emoticon_timer = 0;
        return;
    case C_SCENE_CHARACTER_ALERT_SUSPICIOUS:
    case C_SCENE_CHARACTER_ALERT_SEARCHING:
        icon = c_scene_ui_resources::ICON_QUESTION;
        break;
    case C_SCENE_CHARACTER_ALERT_ALARMED:
    case C_SCENE_CHARACTER_ALERT_HUNTING:
        icon = c_scene_ui_resources::ICON_EXCLAMATION;
        break;
    default:
        return;
    }
    // Without resources the icon keeps its former material but is still shown and timed.
    if (element->resources)
        element->emoticon.icon.material = element->resources->material(icon);
    element->is_emoticon_shown = true;
    element->emoticon_timer = ICON_FRAMES;
}

void holster_pistol(c_scene_character_object* guard)
{
    // The aim is reset only when an item was wanted, so repeated calls leave it alone. Clearing
    // wanted_item starts the change; update_weapon lowers the weapon over its own steps before
    // held_item follows.
    if (guard->wanted_item) {
        guard->wanted_item = 0;
        guard->visual.aim = c_scene_character_visual::AIM_HOLSTERED;
    }
}

bool is_anyone_lost(const c_scene_character* characters)
{
    for (mm_list<c_scene_character_object*>::node* n = characters->objects.head(); n; n = n->next) {
        if (n->payload->dead && n->payload->faction != c_scene_faction::guards)
            return true;
    }
    return false;
}

// Sends the guard, alarmed or hunting, to look at point at a run; he stops
// a body apart from whoever stands there.
void hunt_toward(const c_scene_character* characters, c_scene_character_object* guard, const mm_vec3& point)
{
    guard->investigate(characters->guard_stop(*guard, point, true), true);
}

} // namespace

// Runs one thinking step: timers, then sight, then hearing, then the reaction for the current
// level. The order matters, since hearing adds to the meter that sight has just raised and the
// reaction needs the results of both.
void c_scene_character_object::update_guard_ai(mm_context* context, c_app_data* app_data,
                                               c_scene_character* characters, c_scene_character_object* guard,
                                               c_scene* scene, c_scene_noise* noise,
                                               c_scene_muzzle_flash* muzzle_flashes, c_scene_audio* audio,
                                               c_scene_shot_list* shots)
{
    if (guard->dead)
        return;
    // A delay of 10 skips ten whole calls and the eleventh thinks again. Sight, hearing, decay and
    // the frame counters all stand still meanwhile.
    if (guard->think_delay) {
        --guard->think_delay;
        return;
    }
    // Tested after the delay, so a pending delay still runs down while he is choked.
    if (guard->motion == C_SCENE_CHARACTER_MOTION_CHOKED)
        return;

    // Taken once, before any reaction, so the whole step is judged by the level the guard came in
    // with.
    const bool alerted = guard->alert_level != C_SCENE_CHARACTER_ALERT_CALM;
    if (alerted) {
        ++guard->alert_frames;
    } else {
        guard->awareness = guard->awareness - AWARENESS_DECAY > 0.0f ? guard->awareness - AWARENESS_DECAY : 0.0f;
        guard->alert_frames = 0;
    }
    ++guard->ai_frames;

    const float range = alerted ? ALERT_SIGHT_RANGE : CALM_SIGHT_RANGE;
    const float range_sq = range * range;
    const bool faces_plus_x = guard->walker.facing;
    const float facing_x = faces_plus_x ? 1.0f : -1.0f;
    const mm_vec3 eye = {guard->position.x, guard->position.y + EYE_HEIGHT, guard->position.z};

    // Sight: the last in list order of those seen is the one acted on.
    c_scene_character_object* target = nullptr;
    c_scene_character_object* body = nullptr;
    for (mm_list<c_scene_character_object*>::node* n = characters->objects.head(); n; n = n->next) {
        c_scene_character_object* other = n->payload;
        if (other == guard)
            continue;
        const mm_vec3 d = other->position - guard->position;
        const float distance_sq = mm_vec3_dot(d, d);

        if (other->playable && !other->dead && other->faction == c_scene_faction::party) {
            float along = 0.0f;
            if (!(distance_sq < range_sq) ||
                !in_view(d, distance_sq, facing_x, alerted, is_covered(*other, faces_plus_x), &along))
                continue;
            const mm_vec3 chest = {other->position.x, other->position.y + CHEST_HEIGHT, other->position.z};
            if (!is_ray_clear(scene, eye, chest))
                continue;
            // Each visible member raises the meter in turn, though only the last becomes the
            // target.
            guard->awareness = raised_awareness(guard->awareness, distance_sq, along, range);
            target = other;
        } else if (other->faction == c_scene_faction::guards && other->dead) {
            float along = d.x * facing_x;
            // Here along is a distance ahead clamped to 0..1, unlike the cosine for party members:
            // a body 0.7 ahead gives 0.7, one 3 ahead gives 1.
            along = along < 0.0f ? 0.0f : (along > 1.0f ? 1.0f : along);
            const bool noticed = along > (alerted ? ALERT_BODY_VIEW : CALM_BODY_VIEW) && distance_sq < range_sq &&
                                 (alerted || !is_covered(*other, faces_plus_x));
            if (!noticed)
                continue;
            const mm_vec3 remains = {other->position.x, other->position.y + BODY_HEIGHT, other->position.z};
            if (!is_ray_clear(scene, eye, remains))
                continue;
            guard->awareness = raised_awareness(guard->awareness, distance_sq, along, range);
            body = other;
        }
    }

    // Hearing and torch light; only hearing may push the meter above 1.
    const mm_vec3 facing = {facing_x, 0.0f, 0.0f};
    // Both calls below work on the same point and level, so the reaction has one place to go to,
    // whether a noise or a torch spot drew him.
    mm_vec3 heard_point = guard->position;
    float heard_level = 0.0f;
    noise->listen(guard->position, facing, guard->faction, heard_point, heard_level);
    noise->watch_torch_spots(scene->physics, guard->position, facing, guard->faction, heard_point, heard_level);
    guard->awareness += heard_level;
    // Both halves are needed: a meter left above 1 does not count as hearing in a silent step.
    // With 0.6 on the meter, a level of 0.5 makes 1.1 and is heard, while 0.3 only adds up.
    const bool heard = guard->awareness > 1.0f && heard_level > 0.0f;

    // Shows the level from before this step's reaction; a change made below appears at the next
    // thinking step.
    show_alert_icon(guard);
    switch (guard->alert_level) {
    case C_SCENE_CHARACTER_ALERT_CALM:
        // A calm guard with nothing to do is put back on patrol first, so an alarm or suspicion
        // raised below overrides the patrol.
        if (guard->action == C_SCENE_CHARACTER_ACTION_NONE)
            calm_down(guard);
        // Sight alarms at once, whatever the meter says, and wins over any noise.
        if (target)
            become_alarmed(context, target->position, guard, audio);
        else if (heard)
            become_suspicious(context, heard_point, guard, audio);
        break;

    case C_SCENE_CHARACTER_ALERT_SUSPICIOUS:
        // Once the investigation is over he calms down, and anything seen in this step is left for
        // the next one to judge with calm senses.
        if (guard->action != C_SCENE_CHARACTER_ACTION_INVESTIGATE) {
            calm_down(guard);
        } else if (target) {
            become_alarmed(context, target->position, guard, audio);
        } else if (body) {
            start_search(body->position, guard);
        } else if (heard) {
            become_suspicious(context, heard_point, guard, audio);
            ++renewed_suspicion_count;
        }
        break;

    case C_SCENE_CHARACTER_ALERT_ALARMED:
        // He waits until the pistol is fully drawn. New sights and noises are not acted on
        // meanwhile, so the hunt starts toward the point that raised the alarm.
        if (guard->visual.held_item == PISTOL && guard->visual.draw_phase == c_scene_character_visual::DRAW_PHASE_DONE) {
            hunt_toward(characters, guard, guard->last_known_point);
            guard->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
        }
        break;

    case C_SCENE_CHARACTER_ALERT_HUNTING:
        if (guard->action != C_SCENE_CHARACTER_ACTION_INVESTIGATE) {
            holster_pistol(guard);
            calm_down(guard);
            // Set when a hunt ends while no character outside the guards' faction lies dead;
            // nothing here clears it again.
            if (!is_anyone_lost(characters) && !app_data->milestone_no_losses)
                app_data->milestone_no_losses = true;
        }
        // The hunt may have just ended above; what the guard sees or hears
        // in this step still sends it on.
        if (target) {
            guard->last_known_point = target->position;
            const int32_t state = guard->visual.anim_state;
            const bool on_ladder = state == C_SCENE_CHARACTER_ANIM_LADDER || state == C_SCENE_CHARACTER_ANIM_LADDER_TOP;
            // fire sets frames_since_shot to 0 and update_weapon counts it up. Until it passes 60,
            // or while he is on a ladder, the guard chases instead of aiming.
            if (guard->frames_since_shot > SHOT_INTERVAL && !on_ladder) {
                const mm_vec3 chest = {target->position.x, target->position.y + CHEST_HEIGHT, target->position.z};
                // aim_at turns him to the target and closes only part of the gap per call, so
                // several steps may pass before it returns true and the shot goes off.
                if (guard->aim_at(chest)) {
                    guard->fire(context, muzzle_flashes, audio, noise, shots);
                    guard->think_delay = SHOT_THINK_DELAY;
                }
            } else {
                hunt_toward(characters, guard, guard->last_known_point);
            }
        } else if (heard) {
            guard->last_known_point = heard_point;
            hunt_toward(characters, guard, guard->last_known_point);
        }
        break;

    case C_SCENE_CHARACTER_ALERT_SEARCHING:
        // While the search lasts, nothing seen or heard changes his course; he only calms down
        // after it.
        if (guard->action != C_SCENE_CHARACTER_ACTION_SEARCH) {
            holster_pistol(guard);
            calm_down(guard);
        }
        break;

    default:
        break;
    }
}

// update_guard_ai makes the same choice for itself, so the two must change together.
float c_scene_character_object::sight_range() const
{
    return alert_level != C_SCENE_CHARACTER_ALERT_CALM ? ALERT_SIGHT_RANGE : CALM_SIGHT_RANGE;
}

// Uses the guard's present level and facing but passes no cover, and leaves the meter untouched.
// With feet 2 ahead and 4 up, the distance is about 4.47 and the cosine 0.447: outside a calm
// guard's cone, inside an alerted one's.
bool c_scene_character_object::would_see(c_scene* scene, const mm_vec3& feet) const
{
    const bool alerted = alert_level != C_SCENE_CHARACTER_ALERT_CALM;
    const float range = sight_range();
    const mm_vec3 d = feet - position;
    const float distance_sq = mm_vec3_dot(d, d);
    float along = 0.0f;
    if (!(distance_sq < range * range) ||
        !in_view(d, distance_sq, walker.facing ? 1.0f : -1.0f, alerted, false, &along))
        return false;
    const mm_vec3 eye = {position.x, position.y + EYE_HEIGHT, position.z};
    return is_ray_clear(scene, eye, {feet.x, feet.y + CHEST_HEIGHT, feet.z});
}

void c_scene_character_object::become_suspicious(mm_context* context, mm_vec3 point, c_scene_character_object* guard,
                                                 c_scene_audio* audio)
{
    // Tested before the level is set below, so the voice plays on entering suspicion and not again
    // at each renewed noise.
    if (guard->alert_level != C_SCENE_CHARACTER_ALERT_SUSPICIOUS)
        audio->guard_suspicious[mm_rand() % 3].play_at(context, audio->listener_position.x,
                                                       audio->listener_position.y, &guard->position);
    guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
    guard->last_known_point = point;
    guard->investigate(point, false);
    holster_pistol(guard);
}

void c_scene_character_object::become_alarmed(mm_context* context, mm_vec3 point, c_scene_character_object* guard,
                                              c_scene_audio* audio)
{
    guard->alert_level = C_SCENE_CHARACTER_ALERT_ALARMED;
    guard->last_known_point = point;
    // Drops the patrol or investigation under way, since the alarmed level gives no movement order
    // until the pistol is ready.
    guard->cancel_action();
    if (guard->wanted_item != PISTOL) {
        guard->wanted_item = PISTOL;
        guard->visual.aim = c_scene_character_visual::AIM_LEVEL;
    }
    audio->guard_alert[mm_rand() % 3].play_at(context, audio->listener_position.x, audio->listener_position.y,
                                              &guard->position);
}

// Leaves awareness and weapon as they are, so a caller ending a hunt or search holsters first. A
// meter of 1.3 takes about 300 calm steps to fall back to 1, and until then even a faint noise
// counts as heard.
void c_scene_character_object::calm_down(c_scene_character_object* guard)
{
    guard->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
    guard->start_patrol();
}

void c_scene_character_object::start_search(mm_vec3 point, c_scene_character_object* guard)
{
    guard->alert_level = C_SCENE_CHARACTER_ALERT_SEARCHING;
    // The searching level lasts only as long as this action, so both are set together, with stage
    // and frame count starting from zero.
    guard->action = C_SCENE_CHARACTER_ACTION_SEARCH;
    guard->action_stage = 0;
    guard->search_frames = 0;
    guard->action_target = point;
    guard->go_to(point);
    guard->think_delay = SEARCH_THINK_DELAY;
}
