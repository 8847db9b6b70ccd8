// Dialogue playback: a sequence of the chapter script shown line by line in
// the dialogue panel, typed out by the printer with the speaker's name, the
// speaker's portrait lit, the line's voice played, up to three replies
// offered and jumps followed, each step reported to the usage events.
#include "game/states/game/c_application_state_game.h"

#include "game/records/c_dialogue_sequence.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>
#include <cstring>

namespace {

const uint32_t PORTRAIT_INVISIBLE = 0x00000000;
const uint32_t PORTRAIT_LIT = 0xffffffff;
const uint32_t PORTRAIT_UNLIT = 0xff555555;
const uint32_t PORTRAIT_WAITING = 0xff777777;
// The key a line carries in place of a speaker. It is compared before any text lookup, so it does
// not depend on the language.
const char* const NARRATOR = "narrator";
const char* const VOICE_FOLDER = "vo/";
// Reply panels across the dialogue box for two and for three replies.
const float TWO_REPLIES_X[2] = {-0.4494f, 0.4494f};
const float THREE_REPLIES_X[3] = {-0.8989f, 0.0f, 0.8989f};

// The party lead whose picture the left portrait shows: Lirenne in
// chapters 5 and 6, Brask elsewhere.
int32_t left_portrait_of(int32_t chapter)
{
    // The result is compared with a line's portrait number. In chapter 5 a line with portrait 1
    // lights the left picture and portrait 0 goes to the right; in chapter 4 it is the other way
    // round.
    return chapter == 5 || chapter == 6 ? 1 : 0;
}

void tint(mm_context* context, mm_ui_element_graphic* portrait, uint32_t colour)
{
    if (!portrait)
        return;
    // Setting the colour changes only the quad, so its buffer is queued afterwards to carry the
    // change to the GPU.
    portrait->quad.set_color(colour);
    context->queue_update(portrait->quad.buffer);
}

} // namespace

void c_application_state_game::start_dialogue(mm_context* context, c_app_data* app_data,
                                              c_dialogue_sequence* sequence)
{
    if (!sequence || !can_start_dialogue(context, app_data, sequence))
        return;
    // Both are set before show_line, which reads the sequence and may clear the flag again.
    dialogue_active = true;
    dialogue = sequence;
    if (dialogue_printer)
        dialogue_printer->clear(context);
    tint(context, portrait_left, PORTRAIT_WAITING);
    // Hidden until a line brings a right-hand speaker. Otherwise a first line spoken on the left
    // would show the previous sequence's last portrait, dimmed.
    if (portrait_right)
        portrait_right->visible = false;
    show_line(context, app_data, 0);
    app_data->track_dialog_start(context, sequence->name);
    // show_line may have ended a sequence without lines already.
    if (dialogue_active)
        show_panel(panel_dialogue);
    if (current_character) {
        current_character->cancel_action();
        current_character->speed = 0.0f;
        current_character->visual.anim_state = 0;
    }
}

// Every change of line comes through here, from the start, next_line and choose_reply. An index
// for which the sequence has no line is the normal way to end it.
void c_application_state_game::show_line(mm_context* context, c_app_data* app_data, int line_index)
{
    dialogue_line = line_index;
    if (!dialogue) {
        dialogue_active = false;
        show_panel(panel_hud);
        return;
    }
    const c_dialogue_line* line = dialogue->get_line(line_index);
    if (!line) {
        app_data->track_dialog_end(context, dialogue->name);
        dialogue_active = false;
        show_panel(panel_hud);
        // Called last, so that if it starts another sequence, the flag and panel set above do not
        // overwrite the new one's.
        on_dialogue_end(context, app_data, dialogue);
        return;
    }
    on_dialogue_line(context, app_data, dialogue, line_index);

    const c_local_table& texts = app_data->local_table;
    mm_string text;
    if (strcmp(line->character_name.data(), NARRATOR) == 0) {
        text = texts.get_text(line->dialogue.data());
        // Narration hides the portraits by colour and leaves the visible flag alone, so the right
        // picture can come back dimmed on the next line spoken from the left.
        tint(context, portrait_left, PORTRAIT_INVISIBLE);
        tint(context, portrait_right, PORTRAIT_INVISIBLE);
    } else {
        // The speaker's name is a key into the text table too, and goes through the same lookup as
        // the line itself.
        text = texts.get_text(line->character_name.data());
        text.append(":\n<1>");
        text += texts.get_text(line->dialogue.data());
        if (line->portrait == left_portrait_of(app_data->save_data.current_level)) {
            tint(context, portrait_left, PORTRAIT_LIT);
            tint(context, portrait_right, PORTRAIT_UNLIT);
        } else if (line->portrait < 0 || line->portrait >= int32_t(c_scene_ui_resources::PORTRAIT_COUNT)) {
            printf("c_game: sequence %s asks for portrait %d, which does not exist\n", dialogue->name.data(),
                   line->portrait);
            tint(context, portrait_left, PORTRAIT_UNLIT);
            if (portrait_right)
                portrait_right->visible = false;
        } else {
            tint(context, portrait_left, PORTRAIT_UNLIT);
            tint(context, portrait_right, PORTRAIT_LIT);
            if (portrait_right) {
                // The range test above keeps this sum inside the portrait materials. Portrait 3,
                // for example, takes PORTRAIT_FIRST + 3.
                portrait_right->quad.material =
                    scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + uint32_t(line->portrait));
                portrait_right->visible = true;
            }
        }
    }

    // A line without a recording leaves the voice before it playing.
    if (line->audio.length()) {
        // The voice lets go of the last recording before that recording's name is removed.
        // voice_name holds one name at a time, for the next line with a recording to remove.
        voice.release();
        if (voice_name)
            context->sound_device.remove_name(voice_name);
        mm_string file(VOICE_FOLDER);
        file += line->audio;
        voice_name = context->sound_device.find_or_add_name(file);
        context->sound_device.play(&voice, voice_name, false);
    }

    if (dialogue_printer)
        dialogue_printer->add_line(context, text);

    const int32_t replies[REPLY_COUNT] = {line->r1, line->r2, line->r3};
    for (int k = 0; k < REPLY_COUNT; ++k) {
        const c_dialogue_line* reply = dialogue->get_line(replies[k]);
        if (!reply || !reply_texts[k])
            continue;
        mm_string reply_text("<1>");
        reply_text += texts.get_text(reply->dialogue.data());
        reply_texts[k]->set_text(context, reply_text);
    }
    reply_count = line->reply_count();
    for (int k = 0; k < REPLY_COUNT; ++k) {
        mm_ui_element_composite* panel = reply_panels[k];
        if (!panel)
            continue;
        // Two replies use panels 0 and 1 at the narrower spacing and hide the third; three use
        // them all; a count of 0 hides every panel.
        panel->visible = (reply_count == 2 && k < 2) || reply_count == 3;
        if (reply_count == 2 && k < 2)
            panel->x = TWO_REPLIES_X[k];
        else if (reply_count == 3)
            panel->x = THREE_REPLIES_X[k];
    }
}

void c_application_state_game::next_line(mm_context* context, c_app_data* app_data)
{
    if (!dialogue)
        return;
    // While text is still being typed, a press only speeds up the printer; it takes another press
    // after that to move on.
    if (dialogue_printer && dialogue_printer->is_typing()) {
        dialogue_printer->pace = 0;
        app_data->track_dialog_accelerate(context, dialogue->name, dialogue_line);
        return;
    }
    scene.audio.dialogue_arrow.play(context);
    const c_dialogue_line* line = dialogue->get_line(dialogue_line);
    // A line with replies can only be left through choose_reply.
    if (!line || reply_count != 0)
        return;
    const int next = line->jump == -1 ? dialogue_line + 1 : line->jump;
    // Kept because show_line may end the sequence, and its end handler may put another in dialogue
    // before the event is reported.
    c_dialogue_sequence* playing = dialogue;
    show_line(context, app_data, next);
    app_data->track_dialog_next(context, playing->name, next);
}

void c_application_state_game::choose_reply(mm_context* context, c_app_data* app_data, int reply)
{
    if (!dialogue)
        return;
    scene.audio.dialogue_arrow.play(context);
    const c_dialogue_line* line = dialogue->get_line(dialogue_line);
    // Replies are numbered from 1, unlike the panels, which count from 0.
    if (!line || reply < 1 || reply > REPLY_COUNT)
        return;
    const int32_t chosen = reply == 1 ? line->r1 : reply == 2 ? line->r2 : line->r3;
    if (chosen == -1)
        return;
    // Reported before show_line, while dialogue still names the sequence that offered the reply.
    app_data->track_dialog_select(context, dialogue->name, chosen);
    show_line(context, app_data, chosen);
}
