/*
 * Runs a character's step and handles its death, keys, torch and chat buttons. The step branches
 * on dead: a body plays its death pose and slides, while a living figure passes through motion,
 * weapon, animation and action. Both paths then join to place the overhead marker and warning bar,
 * which is why those pointers are tested for null each time. kill switches between the two paths
 * and resets the phase that the body's step counts up.
 */
#include "game/world/characters/c_scene_character_object.h"

#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_type.h"
#include "game/world/lights/c_scene_light.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "platform/system/mm_random.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// From phase 0 the death pose reaches its end on the 37th step: 36 steps give 64800, and the next
// one is held at 65535.
const uint16_t DEATH_PHASE_STEP = 1800;
const float SLIDE_SPEED = 0.05f;
const float SLIDE_SLOPE_MIN = -0.01f;
const uint16_t ANIM_CLOCK_STEP = 200;
const float OVERHEAD_RAISE = 0.2f;
// The floor over a figure is looked for from its chest up, as high as its
// marker's parts can stack.
const float CEILING_LOOK_FROM = c_scene_character_object::CEILING_LOOK_FROM;
const float CEILING_REACH = 6.0f;
const float WARNING_BAR_RAISE = 2.2f;

const float TORCH_RANGE = 18.0f;
const float TORCH_FOV = 1.0f;
const float TORCH_INTENSITY = 8.0f;
const mm_vec3 TORCH_OFFSET = {1.0f, 2.0f, 0.0f};
const float TORCH_NEAR = 0.2f;
const float TORCH_FAR = 16.0f;
const float GLOW_RANGE = 2.0f;
const float GLOW_INTENSITY = 6.0f;
const float GLOW_BOUNDS = 1000.0f;

} // namespace

c_scene_character_object::c_scene_character_object() = default;

float c_scene_character_object::distance_sq(const c_scene_character_object& other) const
{
    const mm_vec3 d = position - other.position;
    // Left squared to spare the root, so callers compare it with a squared limit.
    return mm_vec3_dot(d, d);
}

void c_scene_character_object::update(mm_context* context, c_app_data* app_data, c_scene_audio* audio,
                                      c_scene_noise* noise, c_scene* scene, c_scene_muzzle_flash* muzzle_flashes,
                                      c_scene_shot_list* shots)
{
    if (dead) {
        update_body(context, audio);
    } else {
        update_motion(context, audio);
        update_weapon();
        update_animation(context, audio, noise, scene);
        // The action runs last: it reads the motion state this step has left, and a movement it
        // plans first reaches update_motion in the next step.
        update_action(context, app_data, muzzle_flashes, audio, noise, shots);
    }

    if (overhead_element) {
        c_scene_ui_element_multibox* marker = overhead_element;
        // Only a marker that shows costs a ray.
        const bool shows = marker->status.box.alpha > 0 || marker->button_bar.box.alpha > 0 ||
                           marker->emoticon.box.alpha > 0 || marker->status.timer > 0 ||
                           marker->button_bar.buttons.count() > 0 || marker->is_emoticon_shown;
        // FLT_MAX stands for no ceiling; a marker that does not show, or a null scene, keeps it.
        mm_vec3 edge = {0.0f, FLT_MAX, 0.0f};
        if (shows && scene)
            scene->physics.find_ceiling({position.x, position.y + CEILING_LOOK_FROM, position.z}, CEILING_REACH,
                                        &edge);
        marker->ceiling = edge;
        // The marker marks the figure: nothing of any marker stands on its
        // head.
        marker->marked = c_scene_character_body::head_area(position);
        marker->is_marking = !dead;
        marker->set_position(position.x, position.y + OVERHEAD_RAISE, position.z);
    }
    if (warning_bar) {
        warning_bar->transform.position = {position.x, position.y + WARNING_BAR_RAISE, position.z};
        // The bar shows awareness only while the character is idle or on patrol. During any other
        // action the level stays 0, and it is still sent, so a bar filled earlier empties.
        uint8_t level = 0;
        if (action == C_SCENE_CHARACTER_ACTION_NONE || action == C_SCENE_CHARACTER_ACTION_PATROL) {
            const float scaled = awareness * 255.0f;
            // Awareness 0.5 gives 127; 1.0 and above give 255. Without the cap a larger value
            // would wrap in the byte and show a nearly empty bar.
            level = uint8_t(int32_t(scaled < 255.0f ? scaled : 255.0f));
        }
        warning_bar->set_level(context, level);
    }
    anim_clock = uint16_t(anim_clock + ANIM_CLOCK_STEP);
}

void c_scene_character_object::update_body(mm_context* context, c_scene_audio* audio)
{
    visual.anim_state = C_SCENE_CHARACTER_ANIM_DEATH;
    // Tested before adding, because the 16-bit sum would wrap and start the fall again. Once at
    // 0xFFFF the pose stays there.
    visual.phase = visual.phase >= 0xFFFF - DEATH_PHASE_STEP ? 0xFFFF : uint16_t(visual.phase + DEATH_PHASE_STEP);
    // The first 120 steps after death slide.
    const bool sliding = death_frames < SLIDE_FRAMES;
    // Counted after the test, so counts 0 to 119 slide and 120 is the first at rest.
    ++death_frames;
    if (!sliding || !walker.node)
        return;
    // This full step holds for a body on a node without a link; on a link the slope scales it.
    float distance = SLIDE_SPEED;
    if (walker.link) {
        // Positive when the link runs downhill. A direction.y of 0.5 gives -0.5: the walker is
        // reversed, the slope becomes 0.5 and the body moves 0.025 this step. On a level link the
        // distance is 0.
        float slope = -walker.link->direction.y;
        if (slope < SLIDE_SLOPE_MIN) {
            walker.reverse();
            slope = -slope;
        }
        distance = slope * SLIDE_SPEED;
    }
    walker.advance(context, audio, {0.0f, -1.0f, 0.0f}, distance, false, false);
    position = walker_position();
}

void c_scene_character_object::kill(mm_context* context, c_scene_audio* audio)
{
    // Must come while action and victim are still set: a figure killed in the middle of a
    // take-down thereby lets his victim go.
    cancel_action();
    // update_body only counts the phase upward, so without this reset the fall would begin
    // wherever the last animation stood.
    visual.phase = 0;
    dead = true;
    if (overhead_element) {
        overhead_element->is_finished = true;
        overhead_element = nullptr;
    }
    if (warning_bar) {
        warning_bar->is_finished = true;
        warning_bar = nullptr;
    }
    audio->bodyfall[mm_rand() % 3].play_at(context, audio->listener_position.x, audio->listener_position.y,
                                            &position);
    if (c_scene_character_cries_out(type))
        audio->play_pain_voice(context, &position, type);
}

bool c_scene_character_object::has_key(const mm_string& key_name) const
{
    for (uint32_t i = 0; i < keys.count(); ++i) {
        // The lengths are compared first, so memcmp stays inside both names and a name that merely
        // begins like a key does not match.
        if (keys[i].length() == key_name.length() && memcmp(keys[i].data(), key_name.data(), key_name.length()) == 0)
            return true;
    }
    return false;
}

void c_scene_character_object::add_key(const mm_string& key_name)
{
    *keys.add() = key_name;
}

void c_scene_character_object::set_torch(mm_context* context, c_scene_light* lights, bool on)
{
    // Lighting a lit torch again would overwrite both pointers and leave the first pair in the
    // light set with nobody to remove it.
    if (torch_on == on)
        return;
    torch_on = on;
    if (!on) {
        lights->remove_spot(context, torch_spot);
        lights->remove_omni(context, torch_glow);
        torch_spot = nullptr;
        torch_glow = nullptr;
        return;
    }
    torch_spot = lights->add_spot(TORCH_RANGE, TORCH_FOV, context);
    torch_spot->intensity = TORCH_INTENSITY;
    // Both lights start at the bare offset; the character's position is not added here.
    torch_spot->camera.position = TORCH_OFFSET;
    torch_spot->camera.near = TORCH_NEAR;
    torch_spot->camera.far = TORCH_FAR;
    // A quarter turn about y: the beam shines along +x.
    torch_spot->camera.rotation.rows[0] = {0.0f, 0.0f, -1.0f};
    torch_spot->camera.rotation.rows[1] = {0.0f, 1.0f, 0.0f};
    torch_spot->camera.rotation.rows[2] = {1.0f, 0.0f, 0.0f};

    torch_glow = lights->add_omni(context);
    torch_glow->position = TORCH_OFFSET;
    torch_glow->range = GLOW_RANGE;
    torch_glow->intensity = GLOW_INTENSITY;
    torch_glow->volume = false;
    // Bounds of 1000 either way reach far beyond the glow's range of 2.
    torch_glow->bounds[0] = -GLOW_BOUNDS;
    torch_glow->bounds[1] = GLOW_BOUNDS;
    torch_glow->bounds[2] = -GLOW_BOUNDS;
    torch_glow->bounds[3] = GLOW_BOUNDS;
    torch_glow->update_volume();
}

c_scene_ui_button_chat* c_scene_character_object::add_chat_button(mm_context* context, c_dialogue_sequence* dialogue)
{
    // An overhead element without resources also gives null.
    if (!overhead_element || !overhead_element->resources)
        return nullptr;
    c_scene_ui_button_chat* button = c_scene_ui_button_chat::create(
        context, &overhead_element->button_bar, overhead_element->resources, this, position, dialogue);
    // Reached only past the check above, so a refused call leaves chat_states as it was.
    chat_states.add(new int32_t(0));
    return button;
}
