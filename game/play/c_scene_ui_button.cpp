/*
 * Shared press, release and highlight handling for the icon buttons. press and release drive the
 * virtual on_press and activate, where subclasses queue their orders through post, while the
 * highlight timer decides when the icon returns to white.
 */
#include "game/play/c_scene_ui_button.h"

#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_widget.h"

c_scene_ui_button::c_scene_ui_button(mm_context* context, mm_material* material)
{
    mm_ui_init_rect(context, quad, material, SIZE, SIZE, COLOR_WHITE);
}

void c_scene_ui_button::update_availability(int current_character_type)
{
    is_available = !is_bound || current_character_type == character_type;
}

// The highlight comes before on_press so that a subclass can replace it with a longer one.
void c_scene_ui_button::press(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    set_highlight(context, HIGHLIGHT_TICKS, COLOR_TINT);
    on_press(context, actions);
    is_pressed = true;
}

void c_scene_ui_button::release(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    // A hold button keeps is_pressed set here, because its activate tests and clears it.
    if (!is_hold) {
        is_pressed = false;
        set_highlight(context, HIGHLIGHT_TICKS, COLOR_TINT);
    }
    activate(context, actions);
}

void c_scene_ui_button::count_down_highlight(mm_context* context)
{
    // The recolour happens once, on the step from 1 to 0; an idle timer stays at 0.
    if (highlight_timer > 0 && --highlight_timer == 0)
        mm_ui_recolor(context, quad, COLOR_WHITE);
}

void c_scene_ui_button::stop_highlight(mm_context* context)
{
    if (highlight_timer > 0)
        set_highlight(context, 0, COLOR_WHITE);
}

void c_scene_ui_button::set_highlight(mm_context* context, int frames, uint32_t colour)
{
    highlight_timer = frames;
    mm_ui_recolor(context, quad, colour);
}

c_scene_ui_action* c_scene_ui_button::post(mm_list<c_scene_ui_action*>& actions, int type)
{
    c_scene_ui_action* action = actions.add(new c_scene_ui_action);
    action->type = type;
    return action;
}
