// Chapter 1's story: the checkpoints it resumes at, the checks and effects
// of its talks, its position triggers and key, and its per-tick steps (the
// prologue, the bell, the ambient ramp and the blackout).
#include "game/chapters/ch1/c_application_state_game_ch1.h"

#include "game/app/c_game_globals.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/records/c_dialogue_sequence.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_widget.h"
#include "platform/system/mm_random.h"

#include <cstring>

namespace {

using ch1 = c_application_state_game_ch1;
using helpers = c_chapter_helpers;

const float CHAT_REACH = 2.0f;
// Much shorter than CHAT_REACH, so the caller has to stand right at the telephone box.
const float PHONE_BOX_REACH = 0.75f;
const float TRIGGER_RADIUS = 2.0f;
// The library key's objective points at the key itself, not above a head.
const float KEY02_RAISE = 1.6f;
const float GROUND_RAISE = 0.0f;
// The backdrop's line of "tunnick3" at which Brask is knocked out.
const int KNOCKOUT_LINE = 11;
const int BELL_MIN_TICKS = 1200;
const int BELL_RANGE_TICKS = 600;
// The ambient light rises from nothing to the level's own value between
// these camera x.
const float AMBIENT_DARK_X = -70.0f;
// update_level divides by this, so it must not be 0. The ramp runs from x -70 to x -60.
const float AMBIENT_RAMP_WIDTH = 10.0f;
// The title card's long form stays at full black until the prologue
// counter reaches PROLOGUE_TITLE_END.
const int TITLE_HOLD_TICKS = 450;
const unsigned PROLOGUE_TITLE_END = 3000;
// A zero-based index into PROLOGUE_LINE_TICKS: entry 5 is tick 2430, when the player gets control
// back while the prologue is still running.
const unsigned PROLOGUE_INPUT_LINE = 5;
// This must stay above the last entry of PROLOGUE_LINE_TICKS, or the lines after it are never
// typed.
const unsigned PROLOGUE_END = 3830;
const unsigned BLACKOUT_OPAQUE_TICKS = 180;
const unsigned BLACKOUT_FADE_TICKS = 240;
const uint32_t OPAQUE_BLACK = 0xff000000;
// Used as the modulus for picking a sound from scene.audio.bodyfall, so it must not exceed the
// number of sounds there.
const int BODY_FALL_COUNT = 3;

bool is(const c_dialogue_sequence* dialogue, const ch1* chapter, ch1::dialogue_id id)
{
    // The null test matters: a talk the script lacks has a null entry in dialogues, and a null
    // dialogue would otherwise compare equal to it.
    return dialogue && dialogue == chapter->dialogues[id];
}

void chat_on(mm_context* context, ch1* chapter, ch1::point_id point, ch1::dialogue_id dialogue, int icon,
             float reach)
{
    if (chapter->points[point] && chapter->dialogues[dialogue])
        c_scene_ui_button_chat::create_for_entity(context, chapter->points[point], chapter->dialogues[dialogue],
                                                  chapter->scene_ui.resources.material(icon), reach);
}

// This button hangs on Tunnick himself rather than on a point of interest, which is why
// can_start_dialogue clears it by a separate path.
void chat_with_tunnick(mm_context* context, ch1* chapter)
{
    if (chapter->tunnick && chapter->dialogues[ch1::TUNNICK1])
        chapter->tunnick->add_chat_button(context, chapter->dialogues[ch1::TUNNICK1]);
}

void tutorial(mm_context* context, c_app_data* app_data, ch1* chapter, const char* key, ch1::picture a,
              ch1::picture b)
{
    // The tutorial pictures are left out altogether once a gamepad is in use.
    if (g_gamepad_used)
        return;
    chapter->show_tutorial(context, &chapter->pictures[a], &chapter->pictures[b],
                           app_data->local_table.get_text(key));
}

void show_button(mm_ui_element* button, bool shown)
{
    if (button)
        button->visible = shown;
}

// Leaves current_character alone, unlike the end of TUNNICK1, which also hands control to Tunnick.
void join_party(ch1* chapter)
{
    if (!chapter->tunnick)
        return;
    chapter->tunnick->playable = true;
    chapter->party.add(chapter->tunnick);
}

void place(ch1* chapter, c_scene_character_object* character, const mm_vec3& point)
{
    if (character)
        chapter->place_character(character, point);
}

// Stores the new trigger through id so that on_trigger can recognise it. The name comes from the
// table that also fills positions, so an objective shown at the same position_id marks the
// trigger's own place.
void add_trigger(ch1* chapter, c_scene_position_trigger** id, ch1::position_id position)
{
    *id = chapter->scene.positions.add_trigger(mm_string(ch1::POSITION_NAMES[position]), TRIGGER_RADIUS);
}

// Shared by the end of the blackout and by checkpoint 5, so that playing on and resuming offer the
// same step.
void key_on_tower(mm_context* context, c_app_data* app_data, ch1* chapter)
{
    helpers::show_objective(chapter, context, app_data, chapter->points[ch1::KEY03],
                            "LOC_INSTRUCTION_CH1_INSPECT_KEY");
    chat_on(context, chapter, ch1::KEY03, ch1::TOWER1, c_scene_ui_resources::ICON_KEY, CHAT_REACH);
}

// Shared by the end of TUNNICK1 and by checkpoint 3. The key carries the name "librarydoor", which
// on_key_added waits for to open the next step.
void library_key(mm_context* context, c_app_data* app_data, ch1* chapter)
{
    helpers::show_objective(chapter, context, app_data, chapter->positions[ch1::AT_KEY02], KEY02_RAISE,
                            "LOC_INSTRUCTION_CH1_GET_LIBRARY_KEY");
    chapter->add_key(context, mm_string("key02"), mm_string("librarydoor"));
}

} // namespace

// Rebuilds the state the story has when it saves that number: places, party, objective, and the
// button or trigger that leads on. A change to a story step below that saves a checkpoint has to
// be matched here. Any other number changes nothing.
void c_application_state_game_ch1::setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint)
{
    switch (checkpoint) {
    case 0:
        // Only gamepad play hides the run button; the end of BARTENDER1 shows it again under the
        // same test.
        if (g_gamepad_used)
            show_button(toggle_run, false);
        show_button(toggle_torch, false);
        show_button(button_cycle, false);
        // The story hands these over later: Lirenne's door after the phone talk, the two hatches
        // after the talk with Lirenne.
        for (int door : {START_HATCH1, START_HATCH2, LIRENNE_DOOR})
            helpers::keep_door_shut(doors[door]);
        chat_on(context, this, BARTENDER, BARTENDER1, c_scene_ui_resources::ICON_CHAT, CHAT_REACH);
        scene.lights.directional.ambient_intensity = 0.0f;
        prologue = true;
        title_long = true;
        input_locked = true;
        helpers::show_objective(this, context, app_data, points[BARTENDER], "LOC_INSTRUCTION_CH1_SPEAK_BARTENDER");
        break;
    case 1:
    case 2:
        show_button(button_cycle, false);
        place(this, brask, positions[checkpoint == 1 ? AT_RESTAURANT_ALLEY : AT_CHECKPOINT_2]);
        chat_with_tunnick(context, this);
        // Checkpoint 2 is saved by this very trigger, so only a resume at 1 still needs it.
        if (checkpoint == 1)
            back_entrance_trigger = scene.positions.add_trigger(mm_string("back_entrance"), TRIGGER_RADIUS);
        helpers::show_objective(this, context, app_data, tunnick, "LOC_INSTRUCTION_CH1_MEET_TUNNICK");
        break;
    case 3:
        place(this, brask, positions[AT_CHECKPOINT_2]);
        library_key(context, app_data, this);
        join_party(this);
        break;
    case 4:
        place(this, brask, positions[AT_CHECKPOINT_3_BRASK]);
        place(this, tunnick, positions[AT_CHECKPOINT_3_TUNNICK]);
        helpers::show_objective(this, context, app_data, points[CLOCK_TOWER], "LOC_INSTRUCTION_CH1_GO_CLOCK_TOWER");
        chat_on(context, this, CLOCK_TOWER, TUNNICK3, c_scene_ui_resources::ICON_EXAMINE, CHAT_REACH);
        join_party(this);
        break;
    // Matches the state after the blackout: Brask alone at the clock tower, Tunnick back in the
    // cellar and not joined to the party.
    case 5:
        if (points[CLOCK_TOWER])
            place(this, brask, get_position(mm_string(POINT_NAMES[CLOCK_TOWER])));
        key_on_tower(context, app_data, this);
        place(this, tunnick, positions[AT_RESTAURANT_CELLAR]);
        break;
    default:
        break;
    }
}

// The near tests come first, so a refused talk keeps its button and objective and can be tried
// again. Once they pass, the talk is taken as started and its one-time button is used up. Talks in
// neither table start freely.
bool c_application_state_game_ch1::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    // Talks that need both characters near their point of interest.
    const struct {
        dialogue_id dialogue;
        point_id point;
    } together[] = {{TUNNICK2, FEDERALDOCUMENTS}, {TUNNICK3, CLOCK_TOWER}};
    for (const auto& t : together)
        if (is(dialogue, this, t.dialogue) &&
            !helpers::both_near(this, context, app_data, brask, tunnick, points[t.point]))
            return false;

    // The talks whose start uses up their button.
    const struct {
        dialogue_id dialogue;
        int point; // POINT_COUNT: Tunnick's own marker
    } used[] = {
        {BARTENDER1, BARTENDER}, {BRASKROOM1, PHONE},  {LIRENNEROOM1, LIRENNE},      {TUNNICK1, POINT_COUNT},
        {TUNNICK2, FEDERALDOCUMENTS}, {TUNNICK3, CLOCK_TOWER}, {TOWER1, KEY03}, {PHONEBOX1, PHONEBOX},
    };
    for (const auto& u : used) {
        if (!is(dialogue, this, u.dialogue))
            continue;
        // The objective stays hidden during the talk; the step that follows shows the next one.
        // After TUNNICK3 that is only when the blackout has run out.
        if (objective)
            objective->active = false;
        if (u.point == POINT_COUNT)
            helpers::clear_buttons(tunnick);
        else
            helpers::clear_buttons(points[u.point]);
        // Answering the phone stops its ring.
        if (u.dialogue == BRASKROOM1 && telephone_ring)
            telephone_ring->muted = true;
    }
    return true;
}

void c_application_state_game_ch1::on_dialogue_line(mm_context* context, c_app_data* app_data,
                                                    c_dialogue_sequence* dialogue, int line_index)
{
    // Line indices count from 0, so this is the twelfth line. The backdrop shown here stays up
    // until the end of the talk hides it.
    if (is(dialogue, this, TUNNICK3) && line_index == KNOCKOUT_LINE && dialogue_backdrop)
        dialogue_backdrop->visible = true;
}

// Each branch arms the next step of the chain, with its objective, button, trigger or door, so a
// talk whose branch is skipped leaves the story waiting. The optional talks match no branch and
// change nothing.
void c_application_state_game_ch1::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    if (is(dialogue, this, BARTENDER1)) {
        helpers::show_objective(this, context, app_data, points[PHONE], "LOC_INSTRUCTION_CH1_ANSWER_PHONE");
        chat_on(context, this, PHONE, BRASKROOM1, c_scene_ui_resources::ICON_CHAT, CHAT_REACH);
        if (g_gamepad_used)
            show_button(toggle_run, true);
        layout_toolbar();
        tutorial(context, app_data, this, "LOC_INSTRUCTION_TUTORIAL_RUNNING", TUT_WALK, TUT_RUN);
        if (telephone_ring)
            telephone_ring->muted = false;
    } else if (is(dialogue, this, BRASKROOM1)) {
        helpers::show_objective(this, context, app_data, points[LIRENNE], "LOC_INSTRUCTION_CH1_MEET_LIRENNE");
        chat_on(context, this, LIRENNE, LIRENNEROOM1, c_scene_ui_resources::ICON_CHAT, CHAT_REACH);
        helpers::give_door_to_party(this, context, doors[LIRENNE_DOOR]);
    } else if (is(dialogue, this, LIRENNEROOM1)) {
        helpers::show_objective(this, context, app_data, positions[AT_RESTAURANT_CELLAR], GROUND_RAISE,
                                "LOC_INSTRUCTION_CH1_ACCESS_BASEMENT");
        // The hatches given to the party below are the way on, and reaching this trigger brings up
        // Tunnick's chat button.
        add_trigger(this, &cellar_trigger, AT_RESTAURANT_CELLAR);
        helpers::give_door_to_party(this, context, doors[START_HATCH1]);
        helpers::give_door_to_party(this, context, doors[START_HATCH2]);
    } else if (is(dialogue, this, TUNNICK1)) {
        library_key(context, app_data, this);
        // can_start_dialogue already cleared these when the talk began; clearing again does no
        // harm if none are left.
        helpers::clear_buttons(tunnick);
        if (tunnick) {
            tunnick->playable = true;
            current_character = tunnick;
            party.add(tunnick);
        }
        step_character_card();
        // Resuming at 3 repeats the library key and Tunnick's joining, but starts with Brask in
        // control instead of Tunnick.
        save_checkpoint(context, app_data, 3);
        tutorial(context, app_data, this, "LOC_INSTRUCTION_TUTORIAL_SWITCHING_CHARACTERS", TUT_SWITCH_1,
                 TUT_SWITCH_2);
        show_button(button_cycle, true);
        layout_toolbar();
    } else if (is(dialogue, this, TUNNICK2)) {
        helpers::show_objective(this, context, app_data, points[CLOCK_TOWER], "LOC_INSTRUCTION_CH1_GO_CLOCK_TOWER");
        chat_on(context, this, CLOCK_TOWER, TUNNICK3, c_scene_ui_resources::ICON_EXAMINE, CHAT_REACH);
        save_checkpoint(context, app_data, 4);
    } else if (is(dialogue, this, TUNNICK3)) {
        if (dialogue_backdrop)
            dialogue_backdrop->visible = false;
        // Only starts the effect. The key's objective, its button and checkpoint 5 wait until
        // update_level has finished the fade, so the player sees none of them while the screen is
        // black.
        blackout = true;
        blackout_ticks = 0;
        // Tunnick leaves the party and is moved under cover of the black screen, to the same spot
        // where checkpoint 5 puts him.
        if (tunnick) {
            remove_from_party(context, app_data, tunnick, false);
            place(this, tunnick, positions[AT_RESTAURANT_CELLAR]);
        }
        if (brask) {
            const mm_vec3& ear = scene.audio.listener_position;
            // The remainder picks one of sounds 0 to 2, played at Brask's position as heard from
            // the listener's x and y.
            scene.audio.bodyfall[mm_rand() % BODY_FALL_COUNT].play_at(context, ear.x, ear.y, &brask->position);
        }
    } else if (is(dialogue, this, TOWER1)) {
        helpers::show_objective(this, context, app_data, positions[AT_SEWER_ENTRANCE], GROUND_RAISE,
                                "LOC_INSTRUCTION_CH1_ACCESS_SEWERS");
        add_trigger(this, &sewer_trigger, AT_SEWER_ENTRANCE);
        // The key goes to whoever is in control at the end of the talk, and fits the door that
        // setup_level locked.
        if (current_character)
            current_character->add_key(mm_string("sewerdoor"));
    } else if (is(dialogue, this, PHONEBOX1)) {
        chapter_complete = true;
        complete_ticks = 0;
    }
}

void c_application_state_game_ch1::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // Triggers not armed yet are null members, so a null trigger would match the first of them and
    // run its step.
    if (!trigger)
        return;
    if (trigger == cellar_trigger) {
        helpers::show_objective(this, context, app_data, tunnick, "LOC_INSTRUCTION_CH1_MEET_TUNNICK");
        chat_with_tunnick(context, this);
        // The alley trigger exists only once the cellar has been reached, so the sneaking tutorial
        // and checkpoint 1 cannot come before Tunnick's chat button.
        add_trigger(this, &alley_trigger, AT_RESTAURANT_ALLEY);
        show_button(toggle_torch, true);
        layout_toolbar();
        tutorial(context, app_data, this, "LOC_INSTRUCTION_TUTORIAL_TORCH", TUT_TORCH_OFF, TUT_TORCH_ON);
    } else if (trigger == alley_trigger) {
        tutorial(context, app_data, this, "LOC_INSTRUCTION_TUTORIAL_SNEAKING", TUT_COVER_1, TUT_COVER_2);
        save_checkpoint(context, app_data, 1);
        // The same trigger that setup_checkpoint makes for checkpoint 1, so the run to checkpoint
        // 2 works alike after a resume.
        back_entrance_trigger = scene.positions.add_trigger(mm_string("back_entrance"), TRIGGER_RADIUS);
    } else if (trigger == back_entrance_trigger) {
        save_checkpoint(context, app_data, 2);
    } else if (trigger == sewer_trigger) {
        // No checkpoint is saved here or at the end of TOWER1, so a resume from this part goes
        // back to checkpoint 5 and the key on the tower.
        helpers::show_objective(this, context, app_data, points[PHONEBOX], "LOC_INSTRUCTION_CH1_CALL_HELP");
        chat_on(context, this, PHONEBOX, PHONEBOX1, c_scene_ui_resources::ICON_CHAT, PHONE_BOX_REACH);
    }
}

void c_application_state_game_ch1::on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name)
{
    // Compares with the door name given to add_key in library_key. strcmp returns 0 for equal
    // text, so every other key leaves here.
    if (strcmp(key_name.data(), "librarydoor") != 0)
        return;
    helpers::show_objective(this, context, app_data, points[FEDERALDOCUMENTS], "LOC_INSTRUCTION_CH1_FIND_DOCUMENTS");
    chat_on(context, this, FEDERALDOCUMENTS, TUNNICK2, c_scene_ui_resources::ICON_EXAMINE, CHAT_REACH);
}

// Runs the chapter's timed effects, all counted in calls of this method. The bell and the ambient
// ramp run on every call, the prologue and the blackout only while their flags are set.
void c_application_state_game_ch1::update_level(mm_context* context, c_app_data* app_data)
{
    if (prologue) {
        // Raised before the comparisons, so the line at 500 is typed on the 500th update of the
        // prologue.
        ++prologue_ticks;
        // A title count above 450 is pulled back to 450 on each tick, which holds the card. From
        // prologue tick 3000 on it may run past that value.
        if (title_ticks > TITLE_HOLD_TICKS && prologue_ticks < PROLOGUE_TITLE_END)
            title_ticks = TITLE_HOLD_TICKS;
        for (unsigned line = 0; line < PROLOGUE_LINE_COUNT; ++line) {
            if (prologue_ticks != PROLOGUE_LINE_TICKS[line])
                continue;
            if (dialogues[PROLOGUE])
                helpers::type_line(this, context, app_data, prologue_box,
                                   dialogues[PROLOGUE]->get_line(int(line)));
            // Kept outside the test for the dialogue, so the player gets control back even when
            // the script lacks the prologue.
            if (line == PROLOGUE_INPUT_LINE)
                input_locked = false;
        }
        if (prologue_ticks == PROLOGUE_END) {
            // The box is hidden, not deleted, because panel_hud holds it as a child.
            if (prologue_box)
                prologue_box->visible = false;
            prologue = false;
        }
    }

    if (bell_ticks == 0) {
        // The remainder is 0 to 599, so the next wait is 1200 to 1799 ticks.
        bell_ticks = BELL_MIN_TICKS + mm_rand() % BELL_RANGE_TICKS;
        bell.play(context);
    } else {
        --bell_ticks;
    }

    // At camera x -65 this is (-65 + 70) / 10 = 0.5, so half the level's ambient light. Clamping
    // keeps it at 0 left of -70 and at 1 right of -60. It follows the camera both ways and
    // overwrites whatever ambient value was set before.
    float share = (camera.position.x - AMBIENT_DARK_X) / AMBIENT_RAMP_WIDTH;
    share = share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share;
    scene.lights.directional.ambient_intensity = saved_ambient * share;

    if (blackout && title_backdrop) {
        ++blackout_ticks;
        title_backdrop->visible = true;
        // The count is already 1 here on the first pass, so the screen is fully black for ticks 1
        // to 180, fades from 181 to 419 and is finished at 420.
        if (blackout_ticks <= BLACKOUT_OPAQUE_TICKS) {
            mm_ui_recolor(context, title_backdrop->quad, OPAQUE_BLACK);
        } else if (blackout_ticks < BLACKOUT_OPAQUE_TICKS + BLACKOUT_FADE_TICKS) {
            // At tick 300 this is 1 - 120 / 240 = 0.5. Times 255 and cut to a whole number that
            // gives 127, shifted into the top byte as the alpha: 0x7f000000, a half-transparent
            // black.
            const float left = 1.0f - float(blackout_ticks - BLACKOUT_OPAQUE_TICKS) / float(BLACKOUT_FADE_TICKS);
            mm_ui_recolor(context, title_backdrop->quad, uint32_t(left * 255.0f) << 24);
        } else {
            // Clearing the flag first makes this branch run once per blackout. The key's step is
            // set up before checkpoint 5 is saved, and resuming at 5 sets up the same step.
            blackout = false;
            mm_ui_recolor(context, title_backdrop->quad, 0);
            title_backdrop->visible = false;
            key_on_tower(context, app_data, this);
            save_checkpoint(context, app_data, 5);
        }
    }
}
