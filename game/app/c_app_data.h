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
// Main thread only.
#pragma once

#include "c_local_table.h"
#include "c_save_data.h"

#include <cstdint>

class mm_context;

class c_app_data {
public:
    c_app_data();
    c_app_data(const c_app_data&) = delete;
    c_app_data& operator=(const c_app_data&) = delete;

    // Deletes every message waiting in both queues; a message in flight and
    // its request stay.
    void purge_messages();

    bool change_state;
    int32_t next_state_id;
    c_local_table local_table;
    c_save_data save_data;
    // Set when the take-down counter reaches ten.
    bool milestone_ten_chokes;
    // Set when a hunt ends while no character of a faction other than 1 is
    // dead.
    bool milestone_no_losses;
};
