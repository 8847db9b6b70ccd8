// c_app_data: the application's data record, handed to every state with each
// call: the switch request, the language table, the saved record and the
// analytics queues, with the tracking operations that fill those queues.
//
// A state asks for a switch by setting next_state_id and then change_state;
// the next switch builds that state (c_application::create_next_state) and
// clears the flag. The record owns its table, the saved record (with the
// stored maker messages) and the measurement queue; it lives inside the
// application from construction to the end of the program. The two
// milestone flags are set once by the world and never saved.
//
// Usage events (c_app_data_events.cpp): each track_ operation builds a maker
// event (on save_data.messages, stored with data.xml), a measurement hit (on
// measurement_queue, never stored) or both, maker event first. Posting never
// fails for the caller; delivery is the queues' business.
//
// Main thread only.
#pragma once

#include "game/records/c_local_table.h"
#include "game/records/c_save_data.h"
#include "engine/net/mm_http_message.h"
#include "engine/net/mm_http_message_queue.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_context;

class c_app_data {
public:
    c_app_data();
    c_app_data(const c_app_data&) = delete;
    c_app_data& operator=(const c_app_data&) = delete;

    // Between frames, for both queues, what the program's platform set does
    // (mm_platform_tend_message_queue): the main program deletes every
    // waiting message, leaving the message in flight and its request; the
    // executable-relative program sends or polls one message.
    void tend_messages();

    // Analytics helpers.
    static mm_string get_platform_id();
    // Whole seconds from install_time to now ("%d"); "0" unless now is later.
    mm_string get_elapsed_text() const;
    static mm_string format_int(int32_t value);
    // A new maker event with the common fields, queued; the oldest waiting
    // event goes first when more than 100 wait. event_index advances.
    mm_http_message* post_event(int32_t event_id);
    // A new measurement hit with the common fields (the window size among
    // them), queued.
    mm_http_message* post_measurement_hit(mm_context* context);

    // The events; chapter and checkpoint are sent as "%d".
    void track_start(mm_context* context);
    void track_end(mm_context* context);
    void track_menu_enter(mm_context* context);
    void track_menu_exit(mm_context* context);
    void track_game_enter(mm_context* context, int32_t chapter, int32_t checkpoint);
    void track_game_exit(mm_context* context, int32_t chapter, int32_t checkpoint);
    void track_dialog_start(mm_context* context, const mm_string& dialogue_name);
    void track_dialog_next(mm_context* context, const mm_string& dialogue_name, int32_t index);
    void track_dialog_select(mm_context* context, const mm_string& dialogue_name, int32_t index);
    void track_dialog_end(mm_context* context, const mm_string& dialogue_name);
    void track_dialog_accelerate(mm_context* context, const mm_string& dialogue_name, int32_t index);
    void track_level_complete(mm_context* context, int32_t chapter);
    void track_character_move(mm_context* context, const mm_string& character_name);
    void track_checkpoint_save(mm_context* context, int32_t chapter, int32_t checkpoint);
    void track_checkpoint_fail(mm_context* context, int32_t chapter, int32_t checkpoint);

    bool change_state;
    int32_t next_state_id;
    c_local_table local_table;
    c_save_data save_data;
    mm_http_message_queue measurement_queue;
    // Set when the take-down counter reaches ten.
    bool milestone_ten_chokes;
    // Set when a hunt ends while no character of a faction other than 1 is
    // dead.
    bool milestone_no_losses;
};
