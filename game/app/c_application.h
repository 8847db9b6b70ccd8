// c_application: the program's one application object, on the engine's
// application base. It owns the application data (in the base), the current
// state (in the base) and the loading bar; it picks the first state from
// data.xml, builds every following state from next_state_id, draws the
// loading bar while the resource queues are busy, and renders each normal
// frame, measuring the frame rate from it.
//
// At the end of every rendered frame, every loading frame and every state
// switch the analytics queues are tended (c_app_data::tend_messages): the
// main program deletes what waits, so only what is queued after the main
// loop has ended reaches the network (its exit sequence flushes it); the
// executable-relative program sends one message per queue at a time.
//
// State ids of next_state_id: 0 none (the main loop ends), 2 the editor,
// 3 the game (chapters 1..7 by current_level, the test scene for any other
// level), any other id the main menu. The editor lives in a library above
// this one, so the program entry hands its maker in through editor_maker.
//
// Main thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "game/app/c_loading_bar.h"
#include "engine/app/mm_application_base.h"

#include <cstdint>

// Frames per second of the last rendered frame; written only by
// c_application::render, 0 until two frames have been rendered.
extern int g_frames_per_second;

class c_application : public mm_application_base<c_app_data> {
public:
    using state_maker = state_type* (*)();

    c_application();

    // Loads data.xml, queues the start event, prepares the loading bar and
    // the language table, then: the saved jump's chapter, else the menu when
    // a language was chosen before, else the language choice. Never null.
    state_type* create_first_state(mm_context* context) override;
    // The state of next_state_id, or null for id 0. Built, not entered.
    state_type* create_next_state() override;
    // One loading-bar frame, then the queues are tended.
    void update_busy(mm_context* context) override;
    // Measures the frame rate, renders the current state, then tends the
    // queues.
    void render(mm_context* context);

    state_maker editor_maker; // builds state id 2; set by the program entry
    c_loading_bar loading_bar;

private:
    uint32_t m_previous_render_ms;
    bool m_rendered_before;
};
