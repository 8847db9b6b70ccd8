/*
 * Sets the record's start values, with state 1 next, and passes both message queues to the
 * platform's tending call.
 */
#include "game/app/c_app_data.h"

#include "platform/system/mm_platform_program.h"

c_app_data::c_app_data()
    : change_state(false), next_state_id(1), milestone_ten_chokes(false), milestone_no_losses(false)
{
}

void c_app_data::tend_messages()
{
    mm_platform_tend_message_queue(&save_data.messages);
    mm_platform_tend_message_queue(&measurement_queue);
}
