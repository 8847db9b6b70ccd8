/*
 * Turns the saved data and next_state_id into state objects, and does the drawing for each busy or
 * normal frame. create_first_state has to run first: it loads the save data from which
 * create_next_state takes its chapter number, and it prepares the loading bar that update_busy
 * draws. Both creators hand back a new object and keep no pointer to it. Only the frame timing is
 * carried from one render call to the next.
 */
#include "game/app/c_application.h"

#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/states/game/c_application_state_game_tex.h"
#include "game/states/c_application_state_lang.h"
#include "game/states/c_application_state_menu.h"
#include "platform/system/mm_clock.h"
#include "engine/core/mm_globals.h"

#include <cassert>
#include <cstdio>

int g_frames_per_second = 0;

namespace {

enum : int32_t {
    STATE_NONE = 0,
    STATE_MENU = 1,
    STATE_EDITOR = 2,
    STATE_GAME = 3,
};

using state_type = c_application::state_type;

// Gives every chapter constructor the same plain function type, so that one table can hold them by
// index.
template <typename S>
state_type* make_state()
{
    return new S;
}

// Chapters 1..7 in order.
state_type* (*const k_chapter_makers[])() = {
    make_state<c_application_state_game_ch1>, make_state<c_application_state_game_ch2>,
    make_state<c_application_state_game_ch3>, make_state<c_application_state_game_ch4>,
    make_state<c_application_state_game_ch5>, make_state<c_application_state_game_ch6>,
    make_state<c_application_state_game_ch7>,
};
const uint32_t k_chapter_count = sizeof k_chapter_makers / sizeof k_chapter_makers[0];
static_assert(k_chapter_count == 7, "c_application: one maker per chapter 1..7");

} // namespace

c_application::c_application() : editor_maker(nullptr), m_previous_render_ms(0), m_rendered_before(false) {}

state_type* c_application::create_first_state(mm_context* context)
{
    c_save_data& save = app_data.save_data;
    save.load(context);
    app_data.track_start(context);
    loading_bar.init(context);
    // The language comes from the save data, so this has to follow save.load.
    app_data.local_table.load(&context->file_system, uint32_t(save.lang));
    if (save.jump_to_game) {
        g_force_forward_render = save.force_forward_render;
        // Set before create_next_state, which reads current_level to choose the chapter: a
        // jump_level of 3 builds chapter 3.
        save.current_level = save.jump_level;
        save.current_checkpoint = save.jump_checkpoint;
        app_data.next_state_id = STATE_GAME;
        return create_next_state();
    }
    if (save.is_lang_set)
        return new c_application_state_menu;
    return new c_application_state_lang;
}

state_type* c_application::create_next_state()
{
    switch (app_data.next_state_id) {
    case STATE_NONE:
        return nullptr;
    case STATE_EDITOR:
        assert(editor_maker && "c_application: the program entry sets editor_maker before the first switch");
        // Where NDEBUG removes the assert, this test keeps a null maker from being called.
        if (editor_maker)
            return editor_maker();
        printf("c_application: no editor in this program\n");
        return new c_application_state_menu;
    case STATE_GAME: {
        // Unsigned arithmetic folds both bounds into one test: level 1 gives index 0 and level 7
        // index 6, while level 0 wraps to 4294967295 and fails the test just as level 8 does.
        const uint32_t chapter = uint32_t(app_data.save_data.current_level) - 1;
        if (chapter < k_chapter_count)
            return k_chapter_makers[chapter]();
        return new c_application_state_game_tex;
    }
    default:
        return new c_application_state_menu;
    }
}

void c_application::update_busy(mm_context* context)
{
    loading_bar.draw(context);
    app_data.tend_messages();
}

void c_application::render(mm_context* context)
{
    const uint32_t now = mm_clock_ms();
    // The first frame has no earlier one to measure from, so elapsed becomes 0 and the rate is
    // left alone.
    if (!m_rendered_before) {
        m_previous_render_ms = now;
        m_rendered_before = true;
    }
    const uint32_t elapsed = now - m_previous_render_ms;
    // Two frames within one millisecond would divide by zero, so the last rate stays. 16 ms gives
    // 62; anything over 1000 ms gives 0.
    if (elapsed != 0)
        g_frames_per_second = int(1000u / elapsed);
    m_previous_render_ms = now;
    if (current_state.get())
        current_state->render(context, &app_data);
    app_data.tend_messages();
}
