// Chapter 7's story: the checkpoint table, which talks may start and what
// their ends change, the triggers and the ending's timeline.
#include "game/chapters/ch7/c_application_state_game_ch7.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_widget.h"

namespace {

using ch7 = c_application_state_game_ch7;
using helpers = c_chapter_helpers;

// Doubles as the radius of the intro and building triggers in setup_checkpoint.
const float BUTTON_REACH = 2.0f;
const char* const OBJECTIVE_KEY = "LOC_INSTRUCTION_CH2_INVESTIGATE";
// The mood that silences every mood loop.
const int32_t SILENT_MOOD = 3;

// One resumable checkpoint: the places where the two characters start and the talk whose end is
// replayed.
struct checkpoint_place {
    int32_t checkpoint;
    const char* brask_at;
    const char* lirenne_at;
    ch7::dialogue_id replayed;
};
// can_start_dialogue saves these numbers as the talk in the same row starts, so a resumed game
// takes up the story after that talk, without playing it again.
const checkpoint_place CHECKPOINTS[] = {
    {1, "cp_building_b", "cp_building_l", ch7::DIALOGUE2},
    {2, "cp_dome_b", "cp_dome_l", ch7::DIALOGUE3},
};

// The ending's timeline in ticks of end_ticks.
const unsigned int BLACK_OUT_TICK = 1;
const unsigned int PLACE_TICK = 400;
// The ramps exclude both of their end ticks, which are handled as exact black or clear steps of
// their own.
const unsigned int FADE_IN_START = 700;
const unsigned int FADE_IN_END = 1000;
const unsigned int FADE_OUT_START = 3400;
const unsigned int FADE_OUT_END = 3700;
const uint32_t OPAQUE_BLACK = 0xff000000u;

// Black with alpha share x 255, truncated.
uint32_t black(float share) { return uint32_t(share * 255.0f) << 24; }

} // namespace

// Each falls between FADE_IN_END and FADE_OUT_START, so the lines are typed while the scene is in
// full view. Keep them there when changing the timeline, and in the order of the sequence's lines.
const unsigned int c_application_state_game_ch7::FINAL_LINE_TICKS[FINAL_LINE_COUNT] = {1300, 1800, 2700, 3200};
const unsigned int c_application_state_game_ch7::END_COMPLETE_TICK = 4500;

// Checkpoint 0 is a fresh start and is the only one that gets the intro and building triggers; the
// later ones begin beyond those talks.
void c_application_state_game_ch7::setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint)
{
    if (checkpoint == 0) {
        trigger_intro = scene.positions.add_trigger(mm_string("trigger_intro"), BUTTON_REACH);
        trigger_building = scene.positions.add_trigger(mm_string("trigger_building"), BUTTON_REACH);
        return;
    }
    for (const checkpoint_place& c : CHECKPOINTS) {
        if (c.checkpoint != checkpoint)
            continue;
        if (brask)
            place_character_at(brask, mm_string(c.brask_at));
        if (lirenne)
            place_character_at(lirenne, mm_string(c.lirenne_at));
        // For checkpoint 2 this takes Lirenne out of the party again, which works because
        // setup_level has already added her.
        on_dialogue_end(context, app_data, dialogues[c.replayed]);
    }
}

void c_application_state_game_ch7::hide_objective()
{
    if (objective)
        objective->active = false;
}

// Besides answering, this prepares the talk: it saves, hides the objective and removes the used
// buttons. Refusals must therefore come before any of these changes.
bool c_application_state_game_ch7::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    if (!dialogue)
        return false;
    if (dialogue == dialogues[DIALOGUE2])
        save_checkpoint(context, app_data, 1);
    if (dialogue == dialogues[DIALOGUE3]) {
        // Returns before anything has changed, so the button and the objective remain and the talk
        // can be tried again once both are near.
        if (!helpers::both_near(this, context, app_data, brask, lirenne, points[DOME_ROOM]))
            return false;
        hide_objective();
        helpers::clear_buttons(points[DOME_ROOM]);
        save_checkpoint(context, app_data, 2);
    }
    if (dialogue == dialogues[DIALOGUE4]) {
        hide_objective();
        helpers::clear_buttons(points[OSZLAN]);
        if (scene.audio.active_mood != SILENT_MOOD)
            scene.audio.active_mood = SILENT_MOOD;
    }
    if (dialogue == dialogues[DIALOGUE5]) {
        hide_objective();
        // The button for DIALOGUE5 hangs on the character himself, not on points[OSZLAN], whose
        // button started DIALOGUE4.
        helpers::clear_buttons(oszlan);
    }
    return true;
}

// Runs both when a talk really ends and when setup_checkpoint replays its end, so it must not rely
// on the talk having been played in this session.
void c_application_state_game_ch7::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
    // Also keeps a talk that the script lacks, a null entry in dialogues, from matching in the
    // comparisons below.
    if (!dialogue)
        return;
    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    // Each row reads: when ended is over, mark point as the objective and offer next there.
    // DIALOGUE2 thus leads to the dome room and DIALOGUE3 to Oszlan.
    const struct {
        dialogue_id ended;
        point_id point;
        dialogue_id next;
    } next_points[] = {{DIALOGUE2, DOME_ROOM, DIALOGUE3}, {DIALOGUE3, OSZLAN, DIALOGUE4}};
    for (const auto& n : next_points) {
        if (dialogue != dialogues[n.ended])
            continue;
        helpers::show_objective(this, context, app_data, points[n.point], OBJECTIVE_KEY);
        if (points[n.point] && dialogues[n.next])
            c_scene_ui_button_chat::create_for_entity(context, points[n.point], dialogues[n.next], examine,
                                                      BUTTON_REACH);
    }
    if (dialogue == dialogues[DIALOGUE3] && lirenne) {
        remove_from_party(context, app_data, lirenne, true);
        lirenne->faction = c_scene_faction::bystanders;
        lirenne->playable = false;
    }
    // Hands control to update_level, which walks both men into the car while boarding is set.
    // Input stays locked until the car arrives.
    if (dialogue == dialogues[DIALOGUE4]) {
        input_locked = true;
        boarding = true;
        brask_walk = true;
        if (brask) {
            brask->faction = c_scene_faction::bystanders;
            brask->crouch_timer = 0;
        }
    }
    // update_level runs the timeline from its next tick on. Input is not given back, as the ending
    // leads out of the chapter.
    if (dialogue == dialogues[DIALOGUE5]) {
        ending = true;
        input_locked = true;
    }
}

void c_application_state_game_ch7::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
    // Needed for the table below: used or not yet made triggers are null there, and a null
    // argument would match them.
    if (!trigger)
        return;
    // Holds the addresses of the members, not their values, so that the matching one can be set to
    // null. A trigger is thus matched only once, even if it fires again.
    const struct {
        c_scene_position_trigger** id;
        dialogue_id dialogue;
    } table[] = {
        {&trigger_pause_1, CABLECARPAUSE1}, {&trigger_pause_2, CABLECARPAUSE2}, {&trigger_final, DIALOGUE5},
        {&trigger_intro, DIALOGUE1},        {&trigger_building, DIALOGUE2},
    };
    for (const auto& row : table) {
        if (*row.id != trigger)
            continue;
        start_dialogue(context, app_data, dialogues[row.dialogue]);
        *row.id = nullptr;
        return;
    }
}

// Called once per tick with t rising by one. The exact-tick steps set a state and the two ramps
// recolour the fade in between, so the screen runs from black to clear, through the four lines,
// and back to black.
void c_application_state_game_ch7::step_ending(mm_context* context, c_app_data* app_data, unsigned int t)
{
    auto colour = [this, context](uint32_t c) {
        if (end_fade)
            mm_ui_recolor(context, end_fade->quad, c);
    };
    if (t == BLACK_OUT_TICK) {
        colour(OPAQUE_BLACK);
        for (mm_ui_element_composite* panel : {panel_hud, panel_info, panel_dialogue, panel_pause})
            if (panel)
                panel->visible = false;
        if (end_panel)
            end_panel->visible = true;
    }
    // The screen has been black since BLACK_OUT_TICK, so the jump to the final places goes unseen.
    // The two get opposite facings.
    if (t == PLACE_TICK) {
        if (end_fade)
            end_fade->visible = true;
        if (brask) {
            place_character_at(brask, mm_string("end_b"));
            brask->walker.facing = false;
        }
        if (lirenne) {
            place_character_at(lirenne, mm_string("end_l"));
            lirenne->walker.facing = true;
        }
    }
    // Covers ticks 701 to 999. At 850 the share is 1 - 150 / 300 = 0.5, which gives an alpha of
    // 127.
    if (t > FADE_IN_START && t < FADE_IN_END)
        colour(black(1.0f - float(t - FADE_IN_START) / float(FADE_IN_END - FADE_IN_START)));
    if (t == FADE_IN_END) {
        // The fade is hidden as well as cleared, so the ramp below has to make it visible again.
        colour(0);
        if (end_fade)
            end_fade->visible = false;
    }
    for (int i = 0; i < FINAL_LINE_COUNT; ++i)
        if (t == FINAL_LINE_TICKS[i])
            show_final_line(context, app_data, i);
    // The same ramp reversed: at 3475 the share is 75 / 300 = 0.25 and the alpha 63.
    if (t > FADE_OUT_START && t < FADE_OUT_END) {
        if (end_fade)
            end_fade->visible = true;
        colour(black(float(t - FADE_OUT_START) / float(FADE_OUT_END - FADE_OUT_START)));
    }
    // The ramp's last tick, 3699, only reaches an alpha of 254, so full black is set explicitly.
    if (t == FADE_OUT_END) {
        colour(OPAQUE_BLACK);
        if (end_fade)
            end_fade->visible = true;
    }
    // Comes 800 ticks after the screen has gone fully black.
    if (t == END_COMPLETE_TICK) {
        chapter_complete = true;
        complete_ticks = 0;
    }
}

void c_application_state_game_ch7::show_final_line(mm_context* context, c_app_data* app_data, int index)
{
    c_dialogue_sequence* final_lines = dialogues[FINALDIALOGUE7];
    if (!final_lines || !end_printer)
        return;
    helpers::type_line(this, context, app_data, end_printer, final_lines->get_line(index));
}

bool c_application_state_game_ch7::is_closing() const
{
    // ending is set as soon as DIALOGUE5 is over, well before chapter_complete, so the chapter
    // counts as closing through the whole timeline.
    return ending || c_application_state_game::is_closing();
}
