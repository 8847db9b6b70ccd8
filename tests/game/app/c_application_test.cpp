/*
 * Checks how c_application picks its states and runs its frames: the state built for an id and
 * level, the first state chosen from data.xml, the frame rate measured between renders, and the
 * dropping of waiting messages. The fixture sets up a work folder, then a context, then the
 * application, and takes them down in reverse. The factory takes its id and level from app_data,
 * so both are set before it is called.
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
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_globals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

using state_type = c_application::state_type;

// An empty state with a type of its own, by which the factory test recognises what editor_maker
// returned.
struct editor_stand_in : state_type {
};

state_type* make_editor_stand_in()
{
    return new editor_stand_in;
}

// The application over a context without a window (the loading bar draws
// nothing), in a work folder whose user folder holds the data.xml a test
// writes.
class c_application_test : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        // What the context prints while it is built is captured and dropped, which keeps it out of
        // the test's output.
        testing::internal::CaptureStdout();
        context.reset(new mm_context);
        testing::internal::GetCapturedStdout();
        app.reset(new c_application);
        app->editor_maker = make_editor_stand_in;
        g_force_forward_render = false;
    }
    void TearDown() override
    {
        app.reset();
        context->window_terminated = true;
        context.reset();
        // These are globals, and loading a data.xml can turn the first one on, so both are cleared
        // for the next test.
        g_force_forward_render = false;
        right_to_left = false;
        mm_work_folder_test::TearDown();
    }

    void write_data_xml(const std::string& text)
    {
        // The result is ignored because the folder may exist from an earlier row. user_folder has
        // to end in a slash, as the file name is appended to it directly.
        mkdir(user_folder.c_str(), 0755);
        write_file(user_folder + "data.xml", text);
    }

    std::unique_ptr<mm_context> context;
    std::unique_ptr<c_application> app;
};

// Compares the exact dynamic type, so a class derived from S does not match. The null check has to
// come first, as typeid of a dereferenced null pointer throws.
template <typename S>
bool is(const state_type* state)
{
    return state && typeid(*state) == typeid(S);
}

// Id 2 goes through editor_maker, 3 gives a game state and 0 gives null; the other ids tried, 1, 5
// and -1, give the menu. For id 3 the levels 1 to 7 pick the chapter, while 0, 8 and -1 fall back
// to the tex state.
TEST_F(c_application_test, the_factory_builds_the_state_of_the_id)
{
    struct factory_case {
        int32_t id;
        int32_t level;
        bool (*check)(const state_type*);
    };
    const factory_case cases[] = {
        {1, 1, is<c_application_state_menu>},     {5, 1, is<c_application_state_menu>},
        {-1, 1, is<c_application_state_menu>},    {2, 1, is<editor_stand_in>},
        {3, 1, is<c_application_state_game_ch1>}, {3, 2, is<c_application_state_game_ch2>},
        {3, 3, is<c_application_state_game_ch3>}, {3, 4, is<c_application_state_game_ch4>},
        {3, 5, is<c_application_state_game_ch5>}, {3, 6, is<c_application_state_game_ch6>},
        {3, 7, is<c_application_state_game_ch7>}, {3, 0, is<c_application_state_game_tex>},
        {3, 8, is<c_application_state_game_tex>}, {3, -1, is<c_application_state_game_tex>},
    };
    for (const factory_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " level " << c.level);
        app->app_data.next_state_id = c.id;
        app->app_data.save_data.current_level = c.level;
        std::unique_ptr<state_type> state(app->create_next_state());
        EXPECT_TRUE(c.check(state.get())) << (state ? typeid(*state).name() : "null");
        // Every chapter and the test scene are game states.
        if (c.id == 3) {
            EXPECT_NE(nullptr, dynamic_cast<c_application_state_game*>(state.get()));
        }
    }
    app->app_data.next_state_id = 0;
    EXPECT_EQ(nullptr, app->create_next_state());
}

// The menu comes first if the file says that a language was set, in format 1, with an index within
// the tables: 12 passes, 99 and -1 do not. The remaining rows get the language state.
TEST_F(c_application_test, the_first_state_follows_data_xml)
{
    struct first_case {
        const char* name;
        const char* file; // null: no data.xml
        bool (*check)(const state_type*);
    };
    const first_case cases[] = {
        {"first start", nullptr, is<c_application_state_lang>},
        {"language chosen", "<data format_version=\"1\" lang=\"3\" is_lang_set=\"true\"/>",
         is<c_application_state_menu>},
        {"language chosen in an old format", "<data format_version=\"0\" is_lang_set=\"true\"/>",
         is<c_application_state_lang>},
        // A language index past the tables asks again rather than start a
        // menu without texts.
        {"language 99", "<data format_version=\"1\" lang=\"99\" is_lang_set=\"true\"/>",
         is<c_application_state_lang>},
        {"language -1", "<data format_version=\"1\" lang=\"-1\" is_lang_set=\"true\"/>",
         is<c_application_state_lang>},
        {"the last language", "<data format_version=\"1\" lang=\"12\" is_lang_set=\"true\"/>",
         is<c_application_state_menu>},
    };
    for (const first_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by the previous row would spoil a case that needs none.
        remove((user_folder + "data.xml").c_str());
        if (c.file)
            write_data_xml(c.file);
        // A new application for each row, so that no data loaded for one row carries over into the
        // next.
        c_application application;
        std::unique_ptr<state_type> state(application.create_first_state(context.get()));
        EXPECT_TRUE(c.check(state.get()));
        EXPECT_FALSE(application.app_data.change_state);
        // The next id is 1, the menu, even where the language state was returned.
        EXPECT_EQ(1, application.app_data.next_state_id);
    }
}

// The jump wins over the saved position: the file has current_level 1, but jump_level 3 and
// jump_checkpoint 2 take its place, and the next id becomes 3, the game.
TEST_F(c_application_test, a_saved_jump_starts_in_its_chapter_at_its_checkpoint)
{
    write_data_xml("<data format_version=\"1\" lang=\"2\" is_lang_set=\"true\" current_level=\"1\""
                   " force_forward_render=\"true\" jump_to_game=\"true\" jump_level=\"3\" jump_checkpoint=\"2\"/>");
    std::unique_ptr<state_type> state(app->create_first_state(context.get()));
    EXPECT_TRUE(is<c_application_state_game_ch3>(state.get()));
    EXPECT_EQ(3, app->app_data.save_data.current_level);
    EXPECT_EQ(2, app->app_data.save_data.current_checkpoint);
    EXPECT_EQ(3, app->app_data.next_state_id);
    EXPECT_FALSE(app->app_data.change_state);
    EXPECT_TRUE(g_force_forward_render);
}

uint32_t g_now_ms = 0;

// The rate is 1000 divided by the milliseconds since the last render, in whole numbers: 16 ms
// gives 62 and 1500 ms gives 0. With 0 ms there is nothing to divide by, so the old value stays.
TEST_F(c_application_test, the_frame_rate_comes_from_the_time_between_renders)
{
    mm_clock_set_source([] { return g_now_ms; });
    // No measured rate is negative, so -1 shows whether a render left the value alone.
    g_frames_per_second = -1;
    g_now_ms = 5000;
    app->render(context.get());
    EXPECT_EQ(-1, g_frames_per_second); // the first frame only notes the time
    app->render(context.get());
    EXPECT_EQ(-1, g_frames_per_second); // 0 ms: kept
    g_now_ms += 16;
    app->render(context.get());
    EXPECT_EQ(62, g_frames_per_second);
    g_now_ms += 1500;
    app->render(context.get());
    EXPECT_EQ(0, g_frames_per_second);
    mm_clock_set_source(nullptr);
    g_frames_per_second = 0;
}

TEST_F(c_application_test, waiting_messages_are_dropped_by_every_frame_and_switch)
{
    struct step {
        const char* name;
        void (*run)(c_application* app, mm_context* context);
    };
    const step steps[] = {
        {"render", [](c_application* app, mm_context* context) { app->render(context); }},
        {"busy frame", [](c_application* app, mm_context* context) { app->update_busy(context); }},
        {"switch",
         [](c_application* app, mm_context* context) {
             app->app_data.change_state = true;
             app->app_data.next_state_id = 1;
             EXPECT_FALSE(app->switch_state(context));
         }},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        c_app_data& data = app->app_data;
        // Both queues get two waiting messages and one in flight. Dropping concerns the waiting
        // ones alone, so the one in flight has to survive each step.
        for (mm_http_message_queue* queue : {&data.save_data.messages, &data.measurement_queue}) {
            queue->post(mm_string("h"), mm_string("a"));
            queue->post(mm_string("h"), mm_string("b"));
            queue->in_flight.reset(new mm_http_message(mm_string("h"), mm_string("in flight")));
        }
        s.run(app.get(), context.get());
        // The state entered by the switch may post its own events; the two
        // waiting before it are gone.
        for (mm_http_message_queue* queue : {&data.save_data.messages, &data.measurement_queue}) {
            for (auto* n = queue->pending.head(); n; n = n->next) {
                EXPECT_STRNE("a", n->payload->address.data());
                EXPECT_STRNE("b", n->payload->address.data());
            }
            ASSERT_NE(nullptr, queue->in_flight.get());
            EXPECT_STREQ("in flight", queue->in_flight->address.data());
        }
    }
}

} // namespace
