/*
 * Checks what the tracking calls of c_app_data put into its two message queues: maker events in
 * save_data.messages and hits in measurement_queue. The main test prepares a record with known
 * values, calls one tracking method under a fixed clock and compares the fields of the message at
 * the head of each queue. The other tests cover the body made from an event, the limit on waiting
 * events and the elapsed seconds.
 */
#include "game/app/c_app_data.h"

#include "game/app/c_application.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "platform/system/mm_clock.h"
#include "engine/core/mm_globals.h"
#include "engine/net/mm_http_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using fields = std::vector<std::pair<std::string, std::string>>;

// The fixture's clock returns this, so a test moves time by assigning it. With an install time of
// 1000, the 1100 set before each test gives the elapsed value 100.
int64_t g_now_s = 0;

// Copies the parameters in stored order, so comparing two lists checks the order as well as names
// and values.
fields fields_of(const mm_http_message* message)
{
    fields out;
    for (uint32_t i = 0; i < message->params.count(); ++i)
        out.emplace_back(message->params[i].first.data(), message->params[i].second.data());
    return out;
}

// head is taken by value, so the common list a caller passes stays unchanged for the next case.
fields joined(fields head, const fields& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const char* const k_uuid = "0123ABCD-4567-89EF-0123-456789ABCDEF";

class c_app_data_events : public ::testing::Test {
protected:
    void SetUp() override
    {
        mm_time_set_source([] { return g_now_s; });
        g_now_s = 1100;
        // These globals and the window size come back in the fields: fps 30, forward_render 1 and
        // sr 1280x720.
        g_frames_per_second = 30;
        g_force_forward_render = true;
        unit.context.window_width = 1280;
        unit.context.window_height = 720;
    }
    void TearDown() override
    {
        // The clock source and the globals outlive the test, so they are put back for the tests
        // that follow in the same process.
        mm_time_set_source(nullptr);
        g_frames_per_second = 0;
        g_force_forward_render = false;
    }

    // A record as a first start leaves it, with known values.
    static void prepare(c_app_data& data)
    {
        // The reset comes first so that it cannot undo the values set below.
        data.save_data.reset();
        data.save_data.uuid.assign(k_uuid);
        data.save_data.install_time = 1000;
        data.save_data.event_index = 41;
    }

    mm_unit_context unit;
};

TEST_F(c_app_data_events, each_event_posts_its_fields_in_order)
{
    // The blanks and the ampersand show that the queued fields hold the raw text, with no escaping
    // yet. The lambdas below refer to this string, so it has to stay alive while they run.
    const mm_string name("a b&c");
    struct event_case {
        const char* name;
        std::function<void(c_app_data&, mm_context*)> track;
        int event_id; // 0: no maker event
        fields maker;
        bool hit;
        fields measurement;
    };
    // An event_id of 0 or a false hit means that the queue in question is expected to stay empty,
    // so the list beside it is empty too. The order within a list matters. Accelerating a dialogue
    // gives its index to the maker event, while the hit has no ev field.
    const event_case cases[] = {
        {"start", [](c_app_data& d, mm_context* c) { d.track_start(c); }, 1, {}, true,
         {{"t", "event"}, {"sc", "start"}}},
        {"end", [](c_app_data& d, mm_context* c) { d.track_end(c); }, 2, {}, true, {{"t", "event"}, {"sc", "end"}}},
        {"menu enter", [](c_app_data& d, mm_context* c) { d.track_menu_enter(c); }, 5, {{"lang", "3"}}, true,
         {{"t", "screenview"}, {"cd", "menu"}}},
        {"menu exit", [](c_app_data& d, mm_context* c) { d.track_menu_exit(c); }, 6,
         {{"fps", "30"}, {"forward_render", "1"}}, false, {}},
        {"game enter", [](c_app_data& d, mm_context* c) { d.track_game_enter(c, 3, 2); }, 21,
         {{"chapter_id", "3"}, {"checkpoint", "2"}}, true, {{"t", "screenview"}, {"cd", "3_2"}}},
        {"game exit", [](c_app_data& d, mm_context* c) { d.track_game_exit(c, 3, 2); }, 22,
         {{"chapter_id", "3"}, {"checkpoint", "2"}}, false, {}},
        {"dialogue start", [&](c_app_data& d, mm_context* c) { d.track_dialog_start(c, name); }, 14,
         {{"dialogue_name", "a b&c"}, {"fps", "30"}, {"forward_render", "1"}}, true,
         {{"t", "event"}, {"ec", "dialog"}, {"ea", "start"}, {"el", "a b&c"}}},
        {"dialogue next", [&](c_app_data& d, mm_context* c) { d.track_dialog_next(c, name, 4); }, 17,
         {{"dialogue_name", "a b&c"}, {"sequence_index", "4"}}, true,
         {{"t", "event"}, {"ec", "dialog"}, {"ea", "next"}, {"el", "a b&c"}, {"ev", "4"}}},
        {"dialogue select", [&](c_app_data& d, mm_context* c) { d.track_dialog_select(c, name, 4); }, 16,
         {{"dialogue_name", "a b&c"}, {"sequence_index", "4"}}, true,
         {{"t", "event"}, {"ec", "dialog"}, {"ea", "select"}, {"el", "a b&c"}, {"ev", "4"}}},
        {"dialogue end", [&](c_app_data& d, mm_context* c) { d.track_dialog_end(c, name); }, 15,
         {{"dialogue_name", "a b&c"}}, true, {{"t", "event"}, {"ec", "dialog"}, {"ea", "end"}, {"el", "a b&c"}}},
        {"dialogue accelerate", [&](c_app_data& d, mm_context* c) { d.track_dialog_accelerate(c, name, 4); }, 24,
         {{"dialogue_name", "a b&c"}, {"sequence_index", "4"}}, true,
         {{"t", "event"}, {"ec", "dialog"}, {"ea", "accelerate"}, {"el", "a b&c"}}},
        {"level complete", [](c_app_data& d, mm_context* c) { d.track_level_complete(c, 3); }, 26,
         {{"chapter_id", "3"}}, true, {{"t", "event"}, {"ec", "level"}, {"ea", "complete"}, {"el", "3"}}},
        {"character move", [](c_app_data& d, mm_context* c) { d.track_character_move(c, mm_string("Anna")); }, 0,
         {}, true, {{"t", "event"}, {"ec", "character"}, {"ea", "move"}, {"el", "Anna"}}},
        {"checkpoint save", [](c_app_data& d, mm_context* c) { d.track_checkpoint_save(c, 3, 2); }, 7,
         {{"chapter_id", "3"}, {"checkpoint", "2"}, {"fps", "30"}, {"forward_render", "1"}}, true,
         {{"t", "event"}, {"ec", "checkpoint"}, {"ea", "save"}, {"el", "3_2"}}},
        {"checkpoint fail", [](c_app_data& d, mm_context* c) { d.track_checkpoint_fail(c, 3, 2); }, 25,
         {{"chapter_id", "3"}, {"checkpoint", "2"}}, true,
         {{"t", "event"}, {"ec", "checkpoint"}, {"ea", "fail"}, {"el", "3_2"}}},
    };
    // A new row needs this number raised too, and a row lost by accident stops the build.
    static_assert(sizeof cases / sizeof cases[0] == 15, "one case per event");
    const fields measurement_common = {{"v", "1"},  {"tid", "UA-61807246-3"}, {"cid", k_uuid},
                                       {"an", "VanteelOsketh"}, {"av", "7"}, {"sr", "1280x720"}};
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row puts the index back to 41 and starts with empty queues, so a
        // count of exactly 1 can be expected.
        c_app_data data;
        prepare(data);
        c.track(data, &unit.context);
        if (c.event_id) {
            // Built inside the loop because event_id differs by row. The event carries the index
            // as it was before the call, 41, and leaves 42 behind.
            const fields maker_common = {{"uid", k_uuid},     {"platform_id", "1"}, {"version", "7"},
                                         {"elapsed", "100"},  {"event_index", "41"},
                                         {"event_id", std::to_string(c.event_id)}};
            // ASSERT ends the test here on an empty queue, as the next line dereferences its head.
            ASSERT_EQ(1u, data.save_data.messages.pending.count());
            const mm_http_message* event = data.save_data.messages.pending.head()->payload;
            EXPECT_STREQ("127.0.0.1", event->host.data());
            EXPECT_STREQ("http://127.0.0.1/analytics/push.php", event->address.data());
            EXPECT_EQ(joined(maker_common, c.maker), fields_of(event));
            EXPECT_EQ(42, data.save_data.event_index);
        } else {
            // Without a maker event the index must stay too, or the numbering would get gaps.
            EXPECT_EQ(0u, data.save_data.messages.pending.count());
            EXPECT_EQ(41, data.save_data.event_index);
        }
        if (c.hit) {
            ASSERT_EQ(1u, data.measurement_queue.pending.count());
            const mm_http_message* hit = data.measurement_queue.pending.head()->payload;
            EXPECT_STREQ("127.0.0.1", hit->host.data());
            EXPECT_STREQ("http://127.0.0.1/collect", hit->address.data());
            EXPECT_EQ(joined(measurement_common, c.measurement), fields_of(hit));
        } else {
            EXPECT_EQ(0u, data.measurement_queue.pending.count());
        }
    }
}

// The event stores uid first, while the body lists the names alphabetically, with event_id before
// event_index.
TEST_F(c_app_data_events, a_game_enter_event_goes_out_with_its_fields_ordered_by_name)
{
    c_app_data data;
    prepare(data);
    data.track_game_enter(&unit.context, 3, 2);
    const mm_http_message* event = data.save_data.messages.pending.head()->payload;
    mm_http_request request(event->host, event->address);
    for (uint32_t i = 0; i < event->params.count(); ++i)
        request.add_param(event->params[i].first, event->params[i].second);
    EXPECT_STREQ("chapter_id=3&checkpoint=2&elapsed=100&event_id=21&event_index=41&platform_id=1"
                 "&uid=0123ABCD-4567-89EF-0123-456789ABCDEF&version=7",
                 request.make_body().data());
}

TEST_F(c_app_data_events, at_most_101_maker_events_wait)
{
    // The two starting counts lie on either side of the limit. With 100 waiting, one more makes
    // 101 and the oldest stays; with 101 waiting, the oldest goes and the second becomes the head.
    for (uint32_t waiting : {100u, 101u}) {
        SCOPED_TRACE(waiting);
        c_app_data data;
        prepare(data);
        for (uint32_t i = 0; i < waiting; ++i)
            data.post_event(9);
        const mm_http_message* oldest = data.save_data.messages.pending.head()->payload;
        const mm_http_message* second = data.save_data.messages.pending.head()->next->payload;
        data.post_event(9);
        EXPECT_EQ(101u, data.save_data.messages.pending.count());
        EXPECT_EQ(waiting == 101 ? second : oldest, data.save_data.messages.pending.head()->payload);
        // Dropping an event does not give its number back: 101 + 1 posts take the index from 41 to
        // 143.
        EXPECT_EQ(int32_t(41 + waiting + 1), data.save_data.event_index);
    }
}

// A clock at or before the install time gives 0. Otherwise the 64-bit difference is narrowed to 32
// bits: 2147483647 - (-5) = 2147483652, which wraps to -2147483644. The times have to be compared
// before the narrowing, or this last row would give 0.
TEST_F(c_app_data_events, elapsed_counts_whole_seconds_after_the_install_only)
{
    struct elapsed_case {
        int64_t install_time;
        int64_t now;
        const char* text;
    };
    const elapsed_case cases[] = {
        {1000, 900, "0"},
        {1000, 1000, "0"},
        {1000, 1100, "100"},
        {0, (int64_t(1) << 32) + 5, "5"}, // narrowed to 32 bits
        {-5, 2147483647, "-2147483644"},
    };
    for (const elapsed_case& c : cases) {
        SCOPED_TRACE(c.text);
        c_app_data data;
        data.save_data.install_time = c.install_time;
        g_now_s = c.now;
        EXPECT_STREQ(c.text, data.get_elapsed_text().data());
    }
}

} // namespace
