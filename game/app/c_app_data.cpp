#include "c_app_data.h"

c_app_data::c_app_data()
    : change_state(false), next_state_id(1), milestone_ten_chokes(false), milestone_no_losses(false)
{
}

void c_app_data::purge_messages()
{
    save_data.messages.pending.delete_all();
    measurement_queue.pending.delete_all();
}
