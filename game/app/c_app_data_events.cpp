// c_app_data: the usage events.
#include "game/app/c_app_data.h"

#include "game/app/c_analytics_config.h"
#include "game/app/c_application.h"
#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_globals.h"
#include "platform/system/mm_platform_program.h"

#include <cstdio>

namespace {

// The helpers here wrap plain names in an mm_string; the overload for plain text values ends in
// this one.
void add_param(mm_http_message* message, const char* name, const mm_string& value)
{
    message->add_param(mm_string(name), value);
}

void add_param(mm_http_message* message, const char* name, const char* value)
{
    add_param(message, name, mm_string(value));
}

void add_param_int(mm_http_message* message, const char* name, int32_t value)
{
    message->add_param_int(mm_string(name), value);
}

// "<chapter>_<checkpoint>", as "3_2".
mm_string chapter_checkpoint_text(int32_t chapter, int32_t checkpoint)
{
    // Two 32-bit numbers of up to 11 characters, the underscore and the terminator need 24 bytes,
    // so nothing is cut off.
    char text[32];
    snprintf(text, sizeof text, "%d_%d", chapter, checkpoint);
    return mm_string(text);
}

void add_performance(mm_http_message* message)
{
    // Both globals are read when the event is posted, so the fields describe that moment and not
    // the whole stay in a menu or level.
    add_param_int(message, "fps", g_frames_per_second);
    add_param(message, "forward_render", g_force_forward_render ? "1" : "0");
}

// The measurement fields of an event hit: "t" event, "ec", "ea" and "el".
void add_event_fields(mm_http_message* hit, const char* category, const char* action, const mm_string& label)
{
    add_param(hit, "t", "event");
    add_param(hit, "ec", category);
    add_param(hit, "ea", action);
    add_param(hit, "el", label);
}

// No slash is put between host and path, so path must bring its own leading one.
mm_string url(const char* host, const char* path)
{
    mm_string address("http://");
    address.append(host);
    address.append(path);
    return address;
}

} // namespace

mm_string c_app_data::get_platform_id()
{
    return mm_string(mm_platform_get_platform_id());
}

mm_string c_app_data::get_elapsed_text() const
{
    // A clock set back to before install_time gives "0" and not a negative count. With
    // install_time 1000 and now 1090 the text is "90"; 32 bits of seconds last about 68 years.
    const int64_t now = mm_time_s();
    if (now <= save_data.install_time)
        return mm_string("0");
    // The difference is narrowed to 32 bits before it is printed.
    return format_int(int32_t(now - save_data.install_time));
}

mm_string c_app_data::format_int(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator, which fits.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return mm_string(text);
}

// The returned message is already in the queue. Callers add their own fields to it at once and
// must not keep the pointer, since tend_messages may delete or send it.
mm_http_message* c_app_data::post_event(int32_t event_id)
{
    mm_owning_list<mm_http_message>& waiting = save_data.messages.pending;
    // The test runs before the new event is posted: with 100 waiting nothing is removed, with 101
    // the head goes. At most one is removed per call, so a longer list is not cut back to the
    // limit.
    if (waiting.count() > C_ANALYTICS_MAKER_QUEUE_LIMIT)
        waiting.delete_at(waiting.head());
    mm_http_message* message =
        save_data.messages.post(mm_string(C_ANALYTICS_MAKER_HOST), url(C_ANALYTICS_MAKER_HOST, C_ANALYTICS_MAKER_PATH));
    add_param(message, "uid", save_data.uuid);
    add_param(message, "platform_id", get_platform_id());
    add_param(message, "version", C_ANALYTICS_VERSION);
    add_param(message, "elapsed", get_elapsed_text());
    // The event carries the index as it was before the increment below: at 41 this message says 41
    // and the next one 42.
    add_param_int(message, "event_index", save_data.event_index);
    add_param_int(message, "event_id", event_id);
    ++save_data.event_index;
    return message;
}

// Leaves "t" unset, so each caller must add the hit type itself, directly or through
// add_event_fields. As with post_event, the hit is already queued when it is returned.
mm_http_message* c_app_data::post_measurement_hit(mm_context* context)
{
    mm_http_message* hit = measurement_queue.post(mm_string(C_ANALYTICS_MEASUREMENT_HOST),
                                                  url(C_ANALYTICS_MEASUREMENT_HOST, C_ANALYTICS_MEASUREMENT_PATH));
    add_param(hit, "v", "1");
    add_param(hit, "tid", C_ANALYTICS_PROPERTY_ID);
    // The same uuid goes into the maker events as "uid", so both kinds of message carry one
    // identifier.
    add_param(hit, "cid", save_data.uuid);
    add_param(hit, "an", C_ANALYTICS_APPLICATION_NAME);
    add_param(hit, "av", C_ANALYTICS_VERSION);
    // Two unsigned 32-bit sizes, the x and the terminator need at most 22 bytes; a window of 1280
    // by 720 gives "1280x720".
    char size[32];
    snprintf(size, sizeof size, "%ux%u", context->window_width, context->window_height);
    add_param(hit, "sr", size);
    return hit;
}

// The hit is an event without category, action or label: it carries "sc" instead, with "start"
// here and "end" in track_end.
void c_app_data::track_start(mm_context* context)
{
    post_event(1);
    mm_http_message* hit = post_measurement_hit(context);
    add_param(hit, "t", "event");
    add_param(hit, "sc", "start");
}

void c_app_data::track_end(mm_context* context)
{
    post_event(2);
    mm_http_message* hit = post_measurement_hit(context);
    add_param(hit, "t", "event");
    add_param(hit, "sc", "end");
}

void c_app_data::track_menu_enter(mm_context* context)
{
    // The language is sent counting from 1, so a lang of 0 arrives as 1.
    add_param_int(post_event(5), "lang", save_data.lang + 1);
    mm_http_message* hit = post_measurement_hit(context);
    add_param(hit, "t", "screenview");
    add_param(hit, "cd", "menu");
}

void c_app_data::track_menu_exit(mm_context* context)
{
    // Leaving the menu posts a maker event alone, with the performance fields and no measurement
    // hit.
    add_performance(post_event(6));
}

void c_app_data::track_game_enter(mm_context* context, int32_t chapter, int32_t checkpoint)
{
    // The maker event keeps chapter and checkpoint as two fields, while the hit joins them into
    // one screen name: 3 and 2 become "3_2".
    mm_http_message* event = post_event(21);
    add_param_int(event, "chapter_id", chapter);
    add_param_int(event, "checkpoint", checkpoint);
    mm_http_message* hit = post_measurement_hit(context);
    add_param(hit, "t", "screenview");
    add_param(hit, "cd", chapter_checkpoint_text(chapter, checkpoint));
}

// Only the maker event records the exit; the measurement side sees just the screen view from
// track_game_enter.
void c_app_data::track_game_exit(mm_context* context, int32_t chapter, int32_t checkpoint)
{
    mm_http_message* event = post_event(22);
    add_param_int(event, "chapter_id", chapter);
    add_param_int(event, "checkpoint", checkpoint);
}

void c_app_data::track_dialog_start(mm_context* context, const mm_string& dialogue_name)
{
    mm_http_message* event = post_event(14);
    add_param(event, "dialogue_name", dialogue_name);
    // Of the dialog events, only this one carries the performance fields.
    add_performance(event);
    add_event_fields(post_measurement_hit(context), "dialog", "start", dialogue_name);
}

void c_app_data::track_dialog_next(mm_context* context, const mm_string& dialogue_name, int32_t index)
{
    // Event ids do not follow the order of the operations: next is 17, select 16 and end 15. Check
    // the number when copying one of these blocks.
    mm_http_message* event = post_event(17);
    add_param(event, "dialogue_name", dialogue_name);
    add_param_int(event, "sequence_index", index);
    mm_http_message* hit = post_measurement_hit(context);
    add_event_fields(hit, "dialog", "next", dialogue_name);
    // The index travels in both messages, as "sequence_index" in the event and as "ev" in the hit.
    add_param_int(hit, "ev", index);
}

void c_app_data::track_dialog_select(mm_context* context, const mm_string& dialogue_name, int32_t index)
{
    mm_http_message* event = post_event(16);
    add_param(event, "dialogue_name", dialogue_name);
    add_param_int(event, "sequence_index", index);
    mm_http_message* hit = post_measurement_hit(context);
    add_event_fields(hit, "dialog", "select", dialogue_name);
    add_param_int(hit, "ev", index);
}

void c_app_data::track_dialog_end(mm_context* context, const mm_string& dialogue_name)
{
    add_param(post_event(15), "dialogue_name", dialogue_name);
    add_event_fields(post_measurement_hit(context), "dialog", "end", dialogue_name);
}

void c_app_data::track_dialog_accelerate(mm_context* context, const mm_string& dialogue_name, int32_t index)
{
    mm_http_message* event = post_event(24);
    add_param(event, "dialogue_name", dialogue_name);
    add_param_int(event, "sequence_index", index);
    // Unlike next and select, this hit has no "ev"; the index is in the maker event only.
    add_event_fields(post_measurement_hit(context), "dialog", "accelerate", dialogue_name);
}

void c_app_data::track_level_complete(mm_context* context, int32_t chapter)
{
    add_param_int(post_event(26), "chapter_id", chapter);
    // The hit's label is text, so the chapter is formatted for it, while the event takes the
    // number itself.
    add_event_fields(post_measurement_hit(context), "level", "complete", format_int(chapter));
}

// Posts a measurement hit only, so event_index does not advance and nothing is added to the stored
// messages.
void c_app_data::track_character_move(mm_context* context, const mm_string& character_name)
{
    add_event_fields(post_measurement_hit(context), "character", "move", character_name);
}

void c_app_data::track_checkpoint_save(mm_context* context, int32_t chapter, int32_t checkpoint)
{
    mm_http_message* event = post_event(7);
    add_param_int(event, "chapter_id", chapter);
    add_param_int(event, "checkpoint", checkpoint);
    // A save also reports performance; track_checkpoint_fail sends the same chapter and checkpoint
    // fields without it.
    add_performance(event);
    add_event_fields(post_measurement_hit(context), "checkpoint", "save",
                     chapter_checkpoint_text(chapter, checkpoint));
}

void c_app_data::track_checkpoint_fail(mm_context* context, int32_t chapter, int32_t checkpoint)
{
    mm_http_message* event = post_event(25);
    add_param_int(event, "chapter_id", chapter);
    add_param_int(event, "checkpoint", checkpoint);
    add_event_fields(post_measurement_hit(context), "checkpoint", "fail",
                     chapter_checkpoint_text(chapter, checkpoint));
}
