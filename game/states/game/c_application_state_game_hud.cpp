// The game state's HUD: the four panels and their elements, the UI events
// their buttons send, the title card and bottom notice steps, and the frame's
// drawing order.
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_ui_element_scene_words.h"
#include "game/render/c_renderer_base.h"
#include "game/ui/c_ui_element_blinking_image.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_move_order.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_character_object.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_highlight.h"
#include "engine/ui/mm_ui_element_text.h"
#include "engine/ui/mm_ui_widget.h"

namespace {

// Packed 0xAABBGGRR.
const uint32_t WHITE = 0xffffffffu;
// Only the alpha byte is set, so step_title_card can fade this colour by writing a bare alpha <<
// 24 and still get pure black.
const uint32_t BLACK = 0xff000000u;
const uint32_t DIM = 0xaa000000u; // a third of what lies behind still shows
const uint32_t SHADE = 0x7f000000u; // the dialogue's clickable strips
const uint32_t HIGHLIGHT_TEXT = 0xfffce07eu; // the bold slot of the info and card texts

const float PANEL_SIZE = 2.0f; // a panel spans the screen's height
const float BUTTON_SIZE = 0.1f;
const float TOOLBAR_SPACING = 0.2f;
const float TOOLBAR_Y = -0.9f;
const float COMPANION_Y = -0.7f; // a toolbar button's gamepad hint sits above it
const float INFO_TEXT_SCALE = 0.0011f;
const float CARD_TEXT_SCALE = 0.00096f;
const float CARD_TEXT_X = -0.2f;
const float CARD_TEXT_Y = -0.4f;
const float CARD_BACKING_MARGIN = 0.02f;
const uint32_t CARD_BACKING = 0xe6000000u; // text over it keeps 3:1 whatever lies behind
// The notice's y is alpha / 255 - 1.8, so it runs from -1.8 to -0.8. Its text, at 0.2 within it,
// moves from -1.6, under the screen's edge at -1, up to -0.6.
const float NOTICE_HIDDEN_Y = -1.8f; // below the bottom edge; alpha 255 lifts it by 1
// The reply boxes are 0.8689 wide, so this spacing leaves a gap of 0.03 between neighbours.
const float REPLY_SPACING = 0.8989f;
const float REPLY_Y = -0.75f;
const float REPLY_ICON_Y = 0.2f;
const float REPLY_ICON_Y_GAMEPAD = 0.34f; // room for the pad button's letter
const float REPLY_TEXT_DROP_GAMEPAD = 0.08f;
const float PORTRAIT_EDGE = 0.05f; // the portraits' texture coordinates run from here to 1 minus it

// 255 is not a multiple of 8: 31 steps reach 248, and the 32nd is clamped. Both directions in
// step_notice need that clamp.
const int FADE_STEP = 8; // alpha per step: 0 to 255 in 32 steps

// A text block's top left corner sits at its position.
const int ANCHOR_TOP_LEFT = 0;

// The title card's two timings: the backdrop stays black up to its fade's
// start and is hidden from its end; the text fades between its two; the card
// ends when both are over.
struct title_timing {
    int backdrop_from;
    int backdrop_to;
    int text_from;
    int text_to;
};
// Here the backdrop clears first and the title then fades over the running game, ending at step
// 600. In the long timing the text goes first, over black, and the backdrop's end at 800 closes
// the card.
const title_timing TITLE_NORMAL = {100, 300, 400, 600};
const title_timing TITLE_LONG = {600, 800, 200, 400};

// 255 up to from, falling to 0 at to.
int fade_alpha(int ticks, int from, int to)
{
    // The two early returns keep the fraction below between 0 and 1, and also keep the division
    // from ever seeing from equal to to.
    if (ticks <= from)
        return 255;
    if (ticks >= to)
        return 0;
    // With from 100, to 300 and ticks 200, half the span is gone: 0.5 * 255 is 127.5, cut to 127.
    return int((1.0f - float(ticks - from) / float(to - from)) * 255.0f);
}

mm_ui_element_composite* new_composite(float x, float y, float width, float height)
{
    mm_ui_element_composite* composite = new mm_ui_element_composite;
    composite->x = x;
    composite->y = y;
    composite->width = width;
    composite->height = height;
    return composite;
}

// Hands the child back with its own type, so build_hud can create an element, attach it and store
// it in a typed field in one expression. The order of these calls is the drawing order within a
// panel.
template <typename T>
T* add(mm_ui_element_composite* parent, T* child)
{
    parent->add_child(child);
    return child;
}

mm_ui_element_graphic* add_graphic(mm_context* context, mm_ui_element_composite* parent, float x, float y,
                                   float width, float height, mm_material* material, uint32_t colour = WHITE)
{
    mm_ui_element_graphic* graphic = add(parent, new mm_ui_element_graphic(x, y, width, height, context, material));
    if (colour != WHITE)
        mm_ui_recolor(context, graphic->quad, colour);
    return graphic;
}

// A block of text in three font slots chosen by its markup: regular (white),
// bold (highlighted) and italic (white), from its top left corner.
mm_ui_element_text* add_rich_text(mm_context* context, mm_ui_element_composite* parent, float x, float y,
                                  float width, float scale, mm_font* regular, mm_font* bold, mm_font* italic)
{
    mm_ui_element_text* text = add(parent, new mm_ui_element_text(x, y, width, 0.1f, context, regular, ""));
    // The constructor makes slot 0 and is given no scale, so it is set here to match the two slots
    // added next.
    text->text.slots[0].scale = scale;
    text->text.add_slot(bold, HIGHLIGHT_TEXT, scale);
    text->text.add_slot(italic, WHITE, scale);
    text->text.anchor = ANCHOR_TOP_LEFT;
    return text;
}

// A push image in one flat colour that stays so while pressed.
c_ui_element_button_push_image* add_shade_button(mm_context* context, mm_ui_element_composite* parent, float x,
                                                 float y, float width, float height, mm_material* material,
                                                 int event)
{
    c_ui_element_button_push_image* button =
        add(parent, new c_ui_element_button_push_image(x, y, width, height, context, material, event));
    // The two colour fields cover presses and releases; the quad itself is recoloured as well so
    // that the strip has its shade before any press.
    button->normal_color = SHADE;
    button->pressed_color = SHADE;
    mm_ui_recolor(context, button->quad, SHADE);
    return button;
}

void crop_portrait(mm_context* context, mm_ui_element_graphic* portrait)
{
    // Drops a twentieth of the texture at each edge, so the middle 90 percent is stretched over
    // the whole portrait. The buffer update must follow, since it is what passes on the changed
    // coordinates.
    portrait->quad.set_uvs(PORTRAIT_EDGE, 1.0f - PORTRAIT_EDGE, PORTRAIT_EDGE, 1.0f - PORTRAIT_EDGE);
    context->queue_update(portrait->quad.buffer);
}

} // namespace

// Builds every panel once and leaves the HUD showing. Several steps depend on earlier ones:
// show_message needs the notice's three elements, the pause highlight needs button_resume, and
// layout_toolbar needs the filled slots. The gamepad or mouse look of hints, arrows and replies is
// chosen here from gamepad_mode and is not revisited by the other methods of the HUD.
void c_application_state_game::build_hud(mm_context* context, c_app_data* app_data)
{
    const c_local_table& table = app_data->local_table;
    mm_font* regular = &font_regular.font;
    mm_font* bold = &font_bold.font;
    mm_font* italic = &font_italic.font;
    c_scene_ui_resources& icons = scene_ui.resources;

    // All four panels cover the same centred area, so they would overlap if shown together;
    // show_panel keeps that from happening.
    panel_hud = add(&ui, new_composite(0.0f, 0.0f, PANEL_SIZE, PANEL_SIZE));
    panel_info = add(&ui, new_composite(0.0f, 0.0f, PANEL_SIZE, PANEL_SIZE));
    panel_dialogue = add(&ui, new_composite(0.0f, 0.0f, PANEL_SIZE, PANEL_SIZE));
    panel_pause = add(&ui, new_composite(0.0f, 0.0f, PANEL_SIZE, PANEL_SIZE));

    // The HUD panel, back to front.
    objective = add(panel_hud, new c_ui_element_objective(context, &material_dropper, &material_color, regular));
    // The in-world text bubbles: over the in-world buttons and the
    // objective's marker, under the rest of the HUD.
    add(panel_hud, new c_ui_element_scene_words(&scene_ui, &camera));
    move_order = add(panel_hud, new c_ui_element_move_order(context, &material_dropper));
    // The screen's left edge is at -aspect, so the button's centre sits 0.1 inside it. It is not
    // one of the toolbar slots, so layout_toolbar never moves it.
    button_pause = add(panel_hud, new c_ui_element_button_push_image(0.1f - context->aspect, TOOLBAR_Y, BUTTON_SIZE,
                                                                     BUTTON_SIZE, context, &material_menu02,
                                                                     EVENT_PAUSE));
    // The x of 0 given to this and the next two buttons is a placeholder: layout_toolbar spreads
    // them out at the end.
    toggle_run = add(panel_hud, new c_ui_element_button_toggle_image(0.0f, TOOLBAR_Y, BUTTON_SIZE, BUTTON_SIZE, context,
                                                                     &material_walk, &material_run, EVENT_RUN,
                                                                     EVENT_WALK));
    toggle_torch = add(panel_hud, new c_ui_element_button_toggle_image(0.0f, TOOLBAR_Y, BUTTON_SIZE, BUTTON_SIZE,
                                                                       context, &material_torchoff, &material_torchon,
                                                                       EVENT_TORCH_ON, EVENT_TORCH_OFF));
    button_cycle = add(panel_hud, new c_ui_element_button_push_image(
                                      0.0f, TOOLBAR_Y, BUTTON_SIZE, BUTTON_SIZE, context,
                                      icons.material(c_scene_ui_resources::ICON_CYCLE), EVENT_NEXT_CHARACTER));
    // With a gamepad, X works the torch and Y the next character: their
    // buttons show it above them.
    mm_ui_element* torch_hint = nullptr;
    mm_ui_element* cycle_hint = nullptr;
    if (gamepad_mode) {
        torch_hint = add_graphic(context, panel_hud, 0.0f, COMPANION_Y, BUTTON_SIZE, BUTTON_SIZE, &material_pad_x);
        cycle_hint = add_graphic(context, panel_hud, 0.0f, COMPANION_Y, BUTTON_SIZE, BUTTON_SIZE, &material_pad_y);
    }
    // The slots hold plain pointers to elements, so entries from an earlier build must not stay.
    // The order of adding is the order from left to right.
    hud_slots.clear();
    *hud_slots.add() = {toggle_run, nullptr};
    *hud_slots.add() = {toggle_torch, torch_hint};
    *hud_slots.add() = {button_cycle, cycle_hint};

    card = add(panel_hud, new_composite(0.0f, CARD_HIDDEN_Y, PANEL_SIZE, PANEL_SIZE));
    card->visible = false;
    card_portrait = add_graphic(context, card, 0.0f, -0.2f, 0.4f, 0.4f,
                                icons.material(c_scene_ui_resources::PORTRAIT_FIRST));
    // Added before the text so that it is drawn behind it. Its size stays zero until
    // fit_card_backing measures the text.
    card_backing = add_graphic(context, card, CARD_TEXT_X, CARD_TEXT_Y, 0.0f, 0.0f, &material_color, CARD_BACKING);
    card_text = add_rich_text(context, card, CARD_TEXT_X, CARD_TEXT_Y, 0.35f, CARD_TEXT_SCALE, regular, bold, italic);

    notice = add(panel_hud, new_composite(0.0f, NOTICE_HIDDEN_Y, PANEL_SIZE, PANEL_SIZE));
    notice_icon = add_graphic(context, notice, 0.0f, 0.4f, BUTTON_SIZE, BUTTON_SIZE, &material_checkpoint);
    notice_box = add_graphic(context, notice, 0.0f, 0.205f, 0.0f, 0.0f, &material_color, BLACK);
    notice_text = add(notice, new mm_ui_element_text(0.0f, 0.2f, 0.35f, 0.1f, context, bold, ""));
    // Laid out with the checkpoint's text, but not shown until a message is.
    show_message(context, &material_checkpoint, table.get_text("LOC_INSTRUCTION_GAME_CHECKPOINT"));
    // show_message has just set the count to NOTICE_TICKS; without this reset step_notice would
    // slide the notice in and play its sound as the chapter begins.
    notice_ticks = 0;

    // Comes after the toolbar, card and notice so that it covers them, and before the title text
    // so that the text stays readable on it. hud_covered reads this quad's alpha to decide whether
    // a press may reach the controls beneath.
    title_backdrop = add_graphic(context, panel_hud, 0.0f, 0.0f, 8.0f, 8.0f, &material_color, BLACK);
    mm_string title;
    // The string is still empty here and is passed for show_title to fill, so this call must come
    // before the text element is made from it.
    show_title(context, app_data, &title);
    title_text = add(panel_hud, new mm_ui_element_text(0.0f, 0.0f, 3.0f, 1.0f, context, &font_title.font, title));

    // The information panel.
    add_graphic(context, panel_info, 0.0f, 0.0f, 1.8f, 1.0f, &material_color, DIM);
    info_text = add_rich_text(context, panel_info, -0.1f, 0.45f, 0.9f, INFO_TEXT_SCALE, regular, bold, italic);
    // The plain colour material only holds the place; show_tutorial puts the page's first frame on
    // the quad.
    info_picture = add_graphic(context, panel_info, -0.5f, 0.1f, 0.7f, 0.7f, &material_color);
    // A dark strip under its white label, as the dialogue's.
    info_continue = add(panel_info, new mm_ui_element_button_push(0.0f, -0.375f, 0.6f, 0.12f, context, &material_color,
                                                                  bold, table.get_text("LOC_INSTRUCTION_TUTORIAL_CONTINUE"),
                                                                  0, EVENT_CONTINUE));
    info_continue->normal_color = SHADE;
    info_continue->pressed_color = SHADE;
    mm_ui_recolor(context, info_continue->quad, SHADE);

    // The dialogue panel; its playback fills it.
    dialogue_backdrop = add_graphic(context, panel_dialogue, 0.0f, 0.0f, 8.0f, 8.0f, &material_color, BLACK);
    dialogue_backdrop->visible = false;
    // The strip reaches 1.3333 to either side, which is also where the portraits' outer edges lie
    // (1.0833 + 0.25), so a click on a portrait falls within the strip too.
    dialogue_next_button = add_shade_button(context, panel_dialogue, 0.0f, 0.75f, 2.667f, 0.5f, &material_color,
                                            EVENT_NEXT_LINE);
    // Chapters 5 and 6 are told from Lirenne's side.
    const int32_t level = app_data->save_data.current_level;
    // The || binds before the ?:, so levels 5 and 6 both add 1 to the first portrait's index and
    // every other level adds 0.
    const uint32_t left_portrait = c_scene_ui_resources::PORTRAIT_FIRST + (level == 5 || level == 6 ? 1 : 0);
    portrait_left = add_graphic(context, panel_dialogue, -1.0833f, 0.75f, 0.5f, 0.5f, icons.material(left_portrait));
    portrait_right = add_graphic(context, panel_dialogue, 1.0833f, 0.75f, 0.5f, 0.5f,
                                 icons.material(c_scene_ui_resources::PORTRAIT_FIRST));
    crop_portrait(context, portrait_left);
    crop_portrait(context, portrait_right);
    dialogue_printer = add(panel_dialogue, new c_ui_element_vidi_printer(-0.09f, 0.92f, 1.4f, 0.5f, context, regular,
                                                                         bold, italic, false));
    dialogue_next_arrow = add(panel_dialogue, new c_ui_element_blinking_image(
                                                  0.73f, 0.58f, 0.15f, 0.15f, context,
                                                  gamepad_mode ? &material_pad_a : &material_nextarrow,
                                                  gamepad_mode ? &material_pad_a_h : &material_nextarrowbloom));
    dialogue_next_arrow->visible = false;
    // The rows must keep the order X, Y, B, because on_gamepad_button sends the first, second and
    // third reply for those buttons. Each row is the normal image and the one it blinks with.
    mm_material* const reply_pads[REPLY_COUNT][2] = {{&material_pad_x, &material_pad_x_h},
                                                     {&material_pad_y, &material_pad_y_h},
                                                     {&material_pad_b, &material_pad_b_h}};
    for (int i = 0; i < REPLY_COUNT; ++i) {
        // Using i - 1 centres exactly three boxes, at -0.8989, 0 and 0.8989. Another REPLY_COUNT
        // would need a different offset, more pad rows and more cases in on_ui_event.
        mm_ui_element_composite* reply = add(panel_dialogue,
                                             new_composite(REPLY_SPACING * float(i - 1), REPLY_Y, 0.8689f, 0.5f));
        reply_panels[i] = reply;
        // The button goes in first so that the icon and the text are drawn over its shade. The
        // reply events are consecutive numbers, which lets the index pick the event.
        reply_buttons[i] = add_shade_button(context, reply, 0.0f, 0.0f, 0.8689f, 0.5f, &material_color,
                                            EVENT_REPLY_1 + i);
        add(reply, new c_ui_element_blinking_image(0.0f, gamepad_mode ? REPLY_ICON_Y_GAMEPAD : REPLY_ICON_Y, 0.15f,
                                                   0.15f, context,
                                                   gamepad_mode ? reply_pads[i][0] : &material_nextarrow,
                                                   gamepad_mode ? reply_pads[i][1] : &material_nextarrowbloom));
        // The text is 0.7689 wide in a box of 0.8689 and starts at -0.3844, which leaves a margin
        // of about 0.05 on both sides.
        reply_texts[i] = add_rich_text(context, reply, -0.3844f,
                                       0.15f - (gamepad_mode ? REPLY_TEXT_DROP_GAMEPAD : 0.0f), 0.7689f,
                                       INFO_TEXT_SCALE, regular, bold, italic);
    }

    // The pause menu.
    add_graphic(context, panel_pause, 0.0f, 0.0f, 4.0f, 4.0f, &material_color, DIM);
    // Each row carries the address of the field that receives its button, so the loop fills
    // button_menu, button_restart and button_resume. Their order from left to right must match the
    // row in navigate_pause, which steps through them by index.
    const struct {
        float x;
        mm_material* material;
        int event;
        const char* label;
        c_ui_element_button_push_image** button;
    } choices[] = {
        {-0.8f, &material_menu, EVENT_MAIN_MENU, "LOC_INSTRUCTION_MAIN_MENU", &button_menu},
        {0.0f, &material_restart, EVENT_RESTART, "LOC_INSTRUCTION_RESTART", &button_restart},
        {0.8f, &material_resume, EVENT_RESUME, "LOC_INSTRUCTION_RESUME", &button_resume},
    };
    for (const auto& choice : choices) {
        *choice.button = add(panel_pause, new c_ui_element_button_push_image(choice.x, 0.1f, BUTTON_SIZE, BUTTON_SIZE,
                                                                             context, choice.material, choice.event));
        add(panel_pause, new mm_ui_element_text(choice.x, -0.1f, 0.5f, 0.1f, context, regular,
                                                table.get_text(choice.label)));
    }
    // Must follow the loop, which is what assigns button_resume. The highlight's target is also
    // the menu's selection: navigate_pause moves it and the gamepad's A button acts on it.
    pause_highlight = add(panel_pause, new mm_ui_element_highlight(0.3f, 0.2f, button_resume, context, &material_glow));
    pause_highlight->visible = gamepad_mode;

    layout_toolbar();
    show_panel(panel_hud);
}

// Makes exactly one panel visible, or none when given null. The visible panel also decides where
// input goes and whether the title card and notice advance. It does not touch level_running, so
// callers that stop or restart the level set that themselves.
void c_application_state_game::show_panel(mm_ui_element_composite* panel)
{
    for (mm_ui_element_composite* each : {panel_hud, panel_info, panel_dialogue, panel_pause}) {
        // A panel that does not exist yet is skipped, which allows calls before build_hud has made
        // them all.
        if (each)
            each->visible = each == panel;
    }
}

// Centres the visible toolbar buttons and closes the gaps left by hidden ones. It has to run again
// whenever a slot's button is shown or hidden, since positions are computed only here.
void c_application_state_game::layout_toolbar()
{
    // The total is counted in a pass of its own because even the first button's position depends
    // on how many are shown.
    int shown = 0;
    for (uint32_t i = 0; i < hud_slots.count(); ++i)
        shown += hud_slots[i].button->visible ? 1 : 0;
    int place = 0;
    for (uint32_t i = 0; i < hud_slots.count(); ++i) {
        const hud_slot& slot = hud_slots[i];
        // Done before hidden buttons are skipped, otherwise the hint of a hidden button would stay
        // on screen.
        if (slot.companion)
            slot.companion->visible = slot.button->visible;
        if (!slot.button->visible)
            continue;
        // Three shown buttons land at -0.2, 0 and 0.2, two at -0.1 and 0.1, and a single one at 0.
        const float x = (float(place) - float(shown - 1) * 0.5f) * TOOLBAR_SPACING;
        slot.button->x = x;
        slot.button->y = TOOLBAR_Y;
        if (slot.companion) {
            slot.companion->x = x;
            slot.companion->y = COMPANION_Y;
        }
        ++place;
    }
}

void c_application_state_game::show_tutorial(mm_context* context, mm_material* frame_a, mm_material* frame_b,
                                             const mm_string& text)
{
    show_panel(panel_info);
    info_frame_a = frame_a;
    info_frame_b = frame_b;
    info_picture->quad.material = frame_a;
    info_ticks = 0;
    info_text->set_text(context, text);
    // The level stays stopped until EVENT_CONTINUE sets this back to true. Escape cannot leave the
    // page, because on_key returns early while this panel shows.
    level_running = false;
}

void c_application_state_game::show_message(mm_context* context, mm_material* icon, const mm_string& text)
{
    // Restarts the full count even if a notice is already up. notice_alpha is left alone, so a
    // notice that is fully raised changes its content in place, without sliding or sounding again.
    notice_ticks = NOTICE_TICKS;
    notice_icon->quad.material = icon;
    notice_text->set_text(context, text);
    // Measured after set_text so that the box follows the new text: 0.01 wider on each side, and a
    // tenth lower than the text's height.
    mm_ui_set_rect(context, notice_box->quad, notice_text->text.width + 0.02f, notice_text->text.height * 0.9f, BLACK);
}

// Has to be called after the card's text changes, because the size is taken from the text as it
// then stands.
void c_application_state_game::fit_card_backing(mm_context* context)
{
    if (!card_backing || !card_text)
        return;
    // The text hangs from its top left corner; the backing is centred.
    const float width = card_text->text.width + 2.0f * CARD_BACKING_MARGIN;
    const float height = card_text->text.height + 2.0f * CARD_BACKING_MARGIN;
    // For a text 0.3 wide and 0.1 high the backing is 0.34 by 0.14. Its x becomes -0.2 - 0.02 +
    // 0.17 = -0.05 and its y -0.4 + 0.02 - 0.07 = -0.45, which is the text's own middle.
    card_backing->x = CARD_TEXT_X - CARD_BACKING_MARGIN + width * 0.5f;
    card_backing->y = CARD_TEXT_Y + CARD_BACKING_MARGIN - height * 0.5f;
    mm_ui_set_rect(context, card_backing->quad, width, height, CARD_BACKING);
}

void c_application_state_game::step_title_card(mm_context* context)
{
    // The card stands still behind the pause menu, as the prologue holding
    // it does: resuming shows it as it was when the game was paused.
    if (!title_showing || (panel_pause && panel_pause->visible))
        return;
    // The mouse and gamepad handlers compare this same count with INPUT_START_TICKS, so advancing
    // it also opens play to input. Both timings end well past that value, so the count does not
    // stop short of it.
    ++title_ticks;
    const title_timing& timing = title_long ? TITLE_LONG : TITLE_NORMAL;
    if (title_ticks >= timing.backdrop_to) {
        title_backdrop->visible = false;
    } else {
        // In the normal timing step 100 still gives 255 and step 101 gives 253. From that step
        // hud_covered is false and presses reach the HUD through the thinning black.
        const uint32_t alpha = uint32_t(fade_alpha(title_ticks, timing.backdrop_from, timing.backdrop_to));
        mm_ui_recolor(context, title_backdrop->quad, alpha << 24);
    }
    title_text->text.set_alpha(context, uint8_t(fade_alpha(title_ticks, timing.text_from, timing.text_to)));
    // Either part may finish last: the text at 600 in the normal timing, the backdrop at 800 in
    // the long one. The text element stays visible at alpha 0 until then.
    if (title_ticks >= timing.text_to && title_ticks >= timing.backdrop_to) {
        title_text->visible = false;
        title_showing = false;
    }
}

// Moves the notice one step up while its count runs and one step down after it. Needs build_hud to
// have run, as panel_hud is used without a null check.
void c_application_state_game::step_notice(mm_context* context)
{
    // With another panel in front neither the count nor the slide moves, so a message interrupted
    // by the pause menu keeps its remaining time.
    if (!panel_hud->visible)
        return;
    if (notice_ticks > 0) {
        // The count includes the rise, so a notice starting from the bottom spends its first 32
        // steps sliding in.
        --notice_ticks;
        if (notice_alpha < 255) {
            notice_alpha = notice_alpha + FADE_STEP > 255 ? 255 : notice_alpha + FADE_STEP;
            // Tested inside the branch that raises the alpha, so the sound plays once, on the step
            // the notice arrives, and not on each step it stays up.
            if (notice_alpha == 255)
                scene.audio.dialogue_arrow.play(context);
        }
    } else {
        // The comparison comes before the subtraction to stop at 0: from 255, 31 steps lead to 7,
        // and the next one gives 0.
        notice_alpha = notice_alpha < FADE_STEP ? 0 : notice_alpha - FADE_STEP;
    }
    notice->y = float(notice_alpha) / 255.0f + NOTICE_HIDDEN_Y;
}

// Gamepad presses in the dialogue, the tutorial page and the pause menu call this directly with
// the same events the buttons send, so both kinds of input have the same effect.
void c_application_state_game::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    switch (event_id) {
    case EVENT_RUN:
    case EVENT_WALK:
        if (current_character) {
            // The two flags are set as opposites. on_mouse_button reads run_selected to turn a
            // click into a run or a walk, while the stick decides by how far it is pushed.
            current_character->run_selected = event_id == EVENT_RUN;
            current_character->walking_pace = event_id == EVENT_WALK;
        }
        break;
    case EVENT_TORCH_ON:
    case EVENT_TORCH_OFF:
        if (current_character)
            current_character->set_torch(context, &scene.lights, event_id == EVENT_TORCH_ON);
        break;
    case EVENT_CONTINUE:
        // Undoes show_tutorial: the HUD returns and the level runs again.
        show_panel(panel_hud);
        level_running = true;
        break;
    case EVENT_NEXT_CHARACTER:
        next_party_member(context, app_data, true);
        break;
    case EVENT_NEXT_LINE:
        next_line(context, app_data);
        break;
    case EVENT_REPLY_1:
    case EVENT_REPLY_1 + 1:
    case EVENT_REPLY_1 + 2:
        // choose_reply counts from 1, so the third button's event, EVENT_REPLY_1 + 2, becomes 3.
        choose_reply(context, app_data, event_id - EVENT_REPLY_1 + 1);
        break;
    case EVENT_RESUME:
        scene.audio.hud_pause.play(context);
        show_panel(panel_hud);
        break;
    case EVENT_RESTART:
        // The chapter starts again from its beginning, whatever checkpoint
        // was reached.
        scene.audio.hud_pause.play(context);
        // The checkpoint is cleared before the state change is requested. next_state_id is not
        // written here, unlike for the main menu, so the change uses the value it already holds.
        app_data->save_data.clear_checkpoint();
        app_data->change_state = true;
        break;
    case EVENT_MAIN_MENU:
        scene.audio.hud_pause.play(context);
        app_data->next_state_id = 1;
        app_data->change_state = true;
        break;
    case EVENT_PAUSE:
        // Checked before the sound, so a request made while the state is closing passes silently.
        // Escape is ignored at that time too.
        if (is_closing())
            break;
        scene.audio.hud_pause.play(context);
        show_panel(panel_pause);
        break;
    default:
        break;
    }
}

// Draws from back to front: the scene, the in-world markers, then the UI over both. A missing
// renderer leaves out only the scene.
void c_application_state_game::render(mm_context* context, c_app_data* app_data)
{
    // Entered only when another camera was current. The material noted under that camera is
    // forgotten with it, so the next draw does not take it as already set for this one.
    if (context->current_camera != &camera) {
        camera.update(context->aspect);
        context->current_camera = &camera;
        context->current_material = nullptr;
    }
    if (renderer)
        renderer->render(context, &scene, &camera, true);
    // While paused the in-world buttons are not drawn; their text bubbles
    // come with the HUD (c_ui_element_scene_words).
    if (panel_hud && panel_hud->visible)
        scene_ui.render_markers(context);
    ui.draw(context);
}
