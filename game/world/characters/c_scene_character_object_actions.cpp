/*
 * Starts a character's actions and carries them forward one step at a time. A starter sets the
 * action with its target, stage or timer and often plans a movement with go_to; update_action then
 * watches motion, where standing means the movement is over, and moves the stage on.
 * Investigating, waiting and searching fall back to the patrol when they run out, while walking,
 * running, approaching and shooting end with no action. A take-down ties two characters together
 * through victim, so cancel_action has to release both.
 */
#include "game/world/characters/c_scene_character_object.h"

#include "game/app/c_app_data.h"
#include "game/world/routes/c_scene_route_object.h"
#include "platform/system/mm_random.h"

namespace {

// The frame counts below are steps of the same length: 300 is five seconds.
const float STEPS_PER_SECOND = 60.0f;
const int32_t INVESTIGATE_PAUSE = 160;
const int32_t LOOK_AROUND_FRAMES = 80;
const int32_t WAIT_FRAMES = 300;
const int32_t SEARCH_WAIT_FRAMES = 200;
const int32_t SEARCH_FRAMES = 2400;
const float SEARCH_HALF_WIDTH = 10.0f;
const float SEARCH_HALF_HEIGHT = 3.0f;
const float APPROACH_HALF_WIDTH = 6.0f;
const float APPROACH_HALF_HEIGHT = 1.0f;
const int32_t ORDER_THINK_DELAY = 10;
const int32_t TAKE_DOWN_FRAMES = 180;
const int32_t TAKE_DOWN_MILESTONE = 10;

} // namespace

void c_scene_character_object::cancel_action()
{
    // A victim still being choked is freed and runs to where the choker stands. After a completed
    // take-down victim is already null, so this is passed over.
    if (action == C_SCENE_CHARACTER_ACTION_TAKE_DOWN && victim && victim->motion == C_SCENE_CHARACTER_MOTION_CHOKED) {
        victim->cancel_action();
        victim->motion = C_SCENE_CHARACTER_MOTION_STANDING;
        victim->moving = false;
        victim->go_and_wait(position);
    }
    action = C_SCENE_CHARACTER_ACTION_NONE;
    motion = C_SCENE_CHARACTER_MOTION_STANDING;
    moving = false;
}

void c_scene_character_object::walk_to(mm_vec3 point)
{
    // Comes before go_to, since cancelling clears moving and would undo the movement just planned.
    cancel_action();
    action = C_SCENE_CHARACTER_ACTION_WALK_TO;
    action_target = point;
    go_to(point);
}

void c_scene_character_object::run_to(mm_vec3 point)
{
    cancel_action();
    action = C_SCENE_CHARACTER_ACTION_RUN_TO;
    action_target = point;
    go_to(point);
    // Set after go_to, as in every running start here.
    walking_pace = false;
}

void c_scene_character_object::start_patrol()
{
    // route_point_index is left alone, so a patrol broken off on the way to point 1 goes on with
    // point 2.
    action = C_SCENE_CHARACTER_ACTION_PATROL;
    action_stage = 0;
    action_timer = 0;
}

void c_scene_character_object::investigate(mm_vec3 point, bool run)
{
    action_target = point;
    investigate_running = run;
    if (action == C_SCENE_CHARACTER_ACTION_INVESTIGATE) {
        // In the first pause the new target waits for the pause to end.
        if (action_stage > 0) {
            // Also cuts short the look around at the old point: the character sets off again at
            // once, without a second pause.
            action_stage = 1;
            go_to(point);
        }
        return;
    }
    action = C_SCENE_CHARACTER_ACTION_INVESTIGATE;
    // The character first stands for 160 steps; update_action plans the walk when they are over.
    action_timer = INVESTIGATE_PAUSE;
    action_stage = 0;
    motion = C_SCENE_CHARACTER_MOTION_STANDING;
    moving = false;
}

void c_scene_character_object::go_and_wait(mm_vec3 point)
{
    action = C_SCENE_CHARACTER_ACTION_GO_AND_WAIT;
    action_stage = 0;
    action_target = point;
    go_to(point);
    walking_pace = false;
    think_delay = ORDER_THINK_DELAY;
}

void c_scene_character_object::take_down(c_scene_character_object* target)
{
    // Tested before any field changes, so a refused order leaves the current action running.
    if (visual.anim_state == C_SCENE_CHARACTER_ANIM_LADDER || visual.anim_state == C_SCENE_CHARACTER_ANIM_LADDER_TOP)
        return;
    action = C_SCENE_CHARACTER_ACTION_TAKE_DOWN;
    victim = target;
    // Zero marks a take-down that has not begun; update_action does the set-up when it sees it.
    action_timer = 0;
    motion = C_SCENE_CHARACTER_MOTION_STANDING;
    moving = false;
}

void c_scene_character_object::update_action(mm_context* context, c_app_data* app_data,
                                             c_scene_muzzle_flash* muzzle_flashes, c_scene_audio* audio,
                                             c_scene_noise* noise, c_scene_shot_list* shots)
{
    switch (action) {
    case C_SCENE_CHARACTER_ACTION_WALK_TO:
    case C_SCENE_CHARACTER_ACTION_RUN_TO:
        if (motion == C_SCENE_CHARACTER_MOTION_STANDING)
            action = C_SCENE_CHARACTER_ACTION_NONE;
        break;

    case C_SCENE_CHARACTER_ACTION_PATROL: {
        // A route without points ends the patrol as a missing one does.
        if (!patrol_route || !patrol_route->points.count()) {
            action = C_SCENE_CHARACTER_ACTION_NONE;
            break;
        }
        // Stage 0 picks the next point, stage 1 walks to it, stage 2 waits there.
        if (action_stage == 0) {
            const uint32_t count = patrol_route->points.count();
            // Also catches a negative index restored from a checkpoint.
            if (route_point_index < 0 || uint32_t(route_point_index) >= count)
                route_point_index = 0;
            const c_scene_route_point& point = patrol_route->points[uint32_t(route_point_index)];
            go_to(point.position);
            action_stage = 1;
            // Loaded on departure but counted down only in stage 2, after arrival. A wait of 2.5
            // gives 150 steps; fractions of a step are dropped.
            action_timer = int32_t(point.wait * STEPS_PER_SECOND);
            // May now equal the number of points; the range check at the next stage 0 turns it
            // back. With three points the index runs 0, 1, 2, then 3 becomes 0.
            ++route_point_index;
        } else if (action_stage == 1) {
            if (motion == C_SCENE_CHARACTER_MOTION_STANDING)
                action_stage = 2;
        } else if (action_stage == 2) {
            if (action_timer)
                --action_timer;
            else
                action_stage = 0;
        }
        break;
    }

    case C_SCENE_CHARACTER_ACTION_INVESTIGATE:
        if (action_stage == 0) {
            if (action_timer) {
                --action_timer;
            } else {
                action_stage = 1;
                // The target is read only now, so it is the latest one given during the pause.
                go_to(action_target);
                if (investigate_running)
                    walking_pace = false;
            }
        } else if (action_stage == 1) {
            if (motion == C_SCENE_CHARACTER_MOTION_STANDING) {
                action_stage = 2;
                moving = false;
                // Looks around for 80 steps at the point before the patrol resumes.
                action_timer = LOOK_AROUND_FRAMES;
            }
        } else if (action_stage == 2) {
            if (action_timer)
                --action_timer;
            else
                start_patrol();
        }
        break;

    case C_SCENE_CHARACTER_ACTION_GO_AND_WAIT:
        // Stage 0 is the way there, stage 1 the wait of 300 steps after it.
        if (action_stage == 1) {
            if (action_timer)
                --action_timer;
            else
                start_patrol();
        } else if (motion == C_SCENE_CHARACTER_MOTION_STANDING) {
            action_stage = 1;
            moving = false;
            action_timer = WAIT_FRAMES;
        }
        break;

    case C_SCENE_CHARACTER_ACTION_SEARCH:
        // Counts walking as well as waiting. The limit of 2400 is tested only when a wait ends, so
        // a search that passes it on the way still finishes that walk and its wait.
        ++search_frames;
        // The stages run 0 walking, 1 waiting, 2 choosing the next spot, then 0 again.
        if (action_stage == 1) {
            if (action_timer)
                --action_timer;
            else if (search_frames <= SEARCH_FRAMES)
                action_stage = 2;
            else
                start_patrol();
        } else if (action_stage == 2) {
            // Scaled to an offset either side of the target: r1 of 0.25 gives 5 - 10, so 5 to the
            // left, and r2 of 0.5 keeps the height. action_target itself stays, so the spots
            // remain around one centre instead of drifting.
            const float r1 = float(mm_rand()) / 32767.0f;
            const float r2 = float(mm_rand()) / 32767.0f;
            go_to({action_target.x + r1 * 2.0f * SEARCH_HALF_WIDTH - SEARCH_HALF_WIDTH,
                   action_target.y + r2 * 2.0f * SEARCH_HALF_HEIGHT - SEARCH_HALF_HEIGHT, action_target.z});
            action_stage = 0;
        } else if (motion == C_SCENE_CHARACTER_MOTION_STANDING) {
            action_stage = 1;
            moving = false;
            action_timer = SEARCH_WAIT_FRAMES;
        }
        break;

    case C_SCENE_CHARACTER_ACTION_APPROACH:
        // Ends the approach as soon as the character is within 6 in x and 1 in y, even with part
        // of the way left; z is not tested.
        if (position.x > action_target.x - APPROACH_HALF_WIDTH && position.x < action_target.x + APPROACH_HALF_WIDTH &&
            position.y > action_target.y - APPROACH_HALF_HEIGHT &&
            position.y < action_target.y + APPROACH_HALF_HEIGHT) {
            motion = C_SCENE_CHARACTER_MOTION_STANDING;
            moving = false;
            action = C_SCENE_CHARACTER_ACTION_NONE;
        }
        break;

    case C_SCENE_CHARACTER_ACTION_SHOOT:
        // Aiming may take several steps. The shot goes off in the step the aim arrives, and
        // cancelling right after keeps it to one.
        if (aim_at(action_target)) {
            fire(context, muzzle_flashes, audio, noise, shots);
            cancel_action();
        }
        break;

    case C_SCENE_CHARACTER_ACTION_TAKE_DOWN:
        if (action_timer == 0) {
            // The victim may have died between the order and this step.
            if (!victim || victim->dead) {
                cancel_action();
                break;
            }
            // Must precede the CHOKED motion below, because cancelling sets the victim's motion to
            // standing. It also ends a take-down the victim was carrying out himself.
            victim->cancel_action();
            motion = C_SCENE_CHARACTER_MOTION_CHOKING;
            moving = false;
            victim->motion = C_SCENE_CHARACTER_MOTION_CHOKED;
            victim->moving = false;
            // Puts the victim at the choker's own place on the path network.
            victim->walker = walker;
            speed = 0.0f;
            victim->speed = 0.0f;
            // The set-up step already counts as one of the 180, so the victim dies 179 steps after
            // it.
            action_timer = TAKE_DOWN_FRAMES;
        }
        --action_timer;
        if (action_timer == 0 && victim) {
            victim->kill(context, audio);
            // Forgotten before cancel_action, so that the release there cannot apply to the dead
            // victim.
            victim = nullptr;
            cancel_action();
            int32_t& choked = app_data->save_data.stats_guards_choked;
            ++choked;
            // Tested after the increment: the tenth take-down sets the milestone.
            if (choked == TAKE_DOWN_MILESTONE && !app_data->milestone_ten_chokes)
                app_data->milestone_ten_chokes = true;
        }
        break;

    default:
        break;
    }
}
