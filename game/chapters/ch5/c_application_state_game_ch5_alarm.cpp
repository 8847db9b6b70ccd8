// Chapter 5's fire alarm and the workers' evacuation.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/chapters/c_chapter_helpers.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "platform/system/mm_random.h"

#include <cmath>
#include <cstdio>

namespace {

// Runs an alarm that can be pulled again once it has rung out, and sends the workers to the exits.
// Set-up finds the light, the loop and the workers; offer_alarm puts up the button, and pull_alarm
// takes it down and starts both the ringing and the evacuation. From then on step_alarm and
// step_evacuation count one tick per call on separate counters, so the workers stop getting orders
// long before the bell falls silent and the button returns.
const char* const ALARM_LOOP = "audio/misc/jh_alarm_lp.wav";
// The alarm button's own record, out of everyone's reach.
const mm_vec3 ALARM_TRIGGER_CENTRE = {0.0f, -1000.0f, 0.0f};

} // namespace

void c_application_state_game_ch5::setup_alarm(mm_context* context)
{
    alarm_light = nullptr;
    if (c_scene_entity_object* alarm = points[POI_FIRE_ALARM])
        alarm_light = scene.lights.find_nearest_omni(alarm->position.x, alarm->position.y, alarm->position.z);
    trigger_fire_alarm = nullptr;
    alarm_ticks = 0;
    alarm_loop = scene.audio.find_ambient(mm_string(ALARM_LOOP));
    // The loop is silenced by muting rather than stopped, so pulling the alarm has just to clear
    // this flag.
    if (alarm_loop)
        alarm_loop->muted = true;
    else
        printf("c_scene_audio: unable to find ambient %s\n", ALARM_LOOP);
}

void c_application_state_game_ch5::setup_workers()
{
    workers.clear();
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        if (character->type != WORKER_TYPE)
            continue;
        *workers.add() = character;
        // About half the workers, by chance, are turned from the way the level faces them.
        if (mm_rand() % 2 == 0)
            character->turn_around();
    }
    workers_leaving = false;
    evacuation_ticks = last_evacuation_order = 0;
    exit_left = get_position(mm_string("exit_left"));
    exit_right = get_position(mm_string("exit_right"));
}

void c_application_state_game_ch5::offer_alarm(mm_context* context)
{
    c_scene_entity_object* alarm = points[POI_FIRE_ALARM];
    if (!alarm || !alarm->element)
        return;
    trigger_fire_alarm = add_entity_trigger(context, alarm,
                                            scene_ui.resources.material(c_scene_ui_resources::ICON_ALARM),
                                            BUTTON_REACH);
    trigger_fire_alarm->centre = ALARM_TRIGGER_CENTRE;
}

void c_application_state_game_ch5::pull_alarm()
{
    trigger_fire_alarm = nullptr;
    c_chapter_helpers::clear_buttons(points[POI_FIRE_ALARM]);
    alarm_ticks = ALARM_TICKS;
    if (alarm_loop)
        alarm_loop->muted = false;
    workers_leaving = true;
}

void c_application_state_game_ch5::step_evacuation()
{
    if (!workers_leaving)
        return;
    ++evacuation_ticks;
    // With an interval of 30 the orders fall on ticks 31, 62, 93 and so on up to 589, at most 19
    // before the cut-off at tick 601. The worker is drawn at random, so one may be ordered twice
    // and another not at all. The count test keeps the modulo from dividing by zero.
    if (evacuation_ticks - last_evacuation_order > EVACUATION_INTERVAL && workers.count()) {
        c_scene_character_object* worker = workers[uint32_t(mm_rand()) % workers.count()];
        const float middle = (exit_left.x + exit_right.x) * 0.5f;
        // Each stops beside those already at the exit or bound for it,
        // as a clicked walker does, rather than inside them.
        worker->walk_to(order_goal(worker, worker->position.x < middle ? exit_left : exit_right));
        last_evacuation_order = evacuation_ticks;
    }
    if (evacuation_ticks > EVACUATION_TICKS)
        workers_leaving = false;
}

void c_application_state_game_ch5::step_alarm(mm_context* context)
{
    if (alarm_ticks == 0)
        return;
    --alarm_ticks;
    if (alarm_ticks == 0) {
        if (alarm_light)
            alarm_light->intensity = ALARM_LIGHT_REST;
        offer_alarm(context);
        if (alarm_loop)
            alarm_loop->muted = true;
        return;
    }
    // The sine repeats about every 25 ticks and swings the intensity between 1.7 and 41.7; its low
    // end is the resting value.
    if (alarm_light)
        alarm_light->intensity = ALARM_LIGHT_BASE + ALARM_LIGHT_SWING * sinf(ALARM_LIGHT_RATE * float(alarm_ticks));
}
