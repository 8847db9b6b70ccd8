#include "engine/app/mm_application_base.h"
#include "engine/app/mm_application_host.h"
#include "tests/engine/app/mm_fake_window_fixture.h"
#include "engine/gpu/mm_texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A switch takes both fields: the flag asks for it and the id names the state to build, with 0 for
// none.
struct test_app_data {
    bool change_state = false;
    int next_state_id = 1;
};

// One ordered log for the stand-in window's calls and the application's.
std::vector<std::string>* g_log = nullptr;
uint32_t* g_now_ms = nullptr;

void log_line(const std::string& line)
{
    g_log->push_back(line);
}

// Hooks the tests set; each gets the state's id.
std::function<void(int, mm_context*, test_app_data*)> g_on_enter;
std::function<void(int, mm_context*, test_app_data*)> g_on_update;
std::function<void(int, mm_context*, test_app_data*, int)> g_on_key;
std::function<void(int)> g_on_ui_event;

struct test_resource : mm_resource {
    test_resource(const char* name, uint32_t load_ms = 0) : name(name), load_ms(load_ms) {}
    ~test_resource() override { log_line("delete " + name); }
    mm_string describe() const override { return mm_string(name.c_str()); }
    void load(mm_file_system&) override
    {
        // Moving the shared clock by load_ms stands for the time a load takes; the busy pass
        // measures its budget with it.
        log_line("load " + name);
        *g_now_ms += load_ms;
    }
    void unload() override { log_line("unload " + name); }

    std::string name;
    uint32_t load_ms;
};

using state_base = mm_application_state<test_app_data>;

struct test_state : state_base {
    explicit test_state(int id) : id(id) { log_line("new " + std::to_string(id)); }
    ~test_state() override { log_line("delete " + std::to_string(id)); }

    void enter(mm_context* context, test_app_data* data) override
    {
        log_line("enter " + std::to_string(id));
        if (g_on_enter)
            g_on_enter(id, context, data);
    }
    void exit(mm_context*, test_app_data*) override { log_line("exit " + std::to_string(id)); }
    void update(mm_context* context, test_app_data* data) override
    {
        log_line("update " + std::to_string(id));
        if (g_on_update)
            g_on_update(id, context, data);
    }
    void render(mm_context*, test_app_data*) override { log_line("render " + std::to_string(id)); }
    void on_key(mm_context* context, test_app_data* data, int key, int action) override
    {
        log_line("key " + std::to_string(key) + " " + std::to_string(action));
        if (g_on_key)
            g_on_key(id, context, data, key);
    }
    void on_mouse_move(mm_context*, test_app_data*, int dx, int dy, int wheel, int x, int y) override
    {
        log_line("move " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(wheel) + " " +
                 std::to_string(x) + " " + std::to_string(y));
    }
    void on_mouse_button(mm_context*, test_app_data*, int button, int action, int x, int y) override
    {
        log_line("button " + std::to_string(button) + " " + std::to_string(action) + " " + std::to_string(x) +
                 " " + std::to_string(y));
    }
    void on_char(mm_context*, test_app_data*, unsigned char character) override
    {
        log_line("char " + std::string(1, char(character)));
    }
    void on_gamepad(mm_context*, test_app_data*, const mm_gamepad_state* gamepad) override
    {
        log_line("gamepad " + std::to_string(gamepad->axis_count));
    }
    void on_gamepad_button(mm_context*, test_app_data*, int button, int action) override
    {
        log_line("gamepad_button " + std::to_string(button) + " " + std::to_string(action));
    }
    void on_ui_event(mm_context* context, test_app_data* data, int event_id) override
    {
        log_line("ui " + std::to_string(event_id));
        if (g_on_ui_event)
            g_on_ui_event(event_id);
    }

    int id;
};

struct test_app : mm_application_base<test_app_data> {
    state_type* create_first_state(mm_context*) override { return new test_state(1); }
    // Id 0 gives null, which the application takes as the end of the run.
    state_type* create_next_state() override
    {
        return app_data.next_state_id ? new test_state(app_data.next_state_id) : nullptr;
    }
    void update_busy(mm_context*) override { log_line("busy"); }
    void render(mm_context* context)
    {
        if (current_state.get())
            current_state->render(context, &app_data);
    }
};

void request_switch(test_app_data* data, int next)
{
    data->next_state_id = next;
    data->change_state = true;
}

class mm_application_base_test : public mm_fake_window_fixture {
protected:
    void SetUp() override
    {
        mm_fake_window_fixture::SetUp();
        g_log = &fake.calls;
        g_now_ms = &fake.now_ms;
        fake.now_ms = 1000;
    }

    void TearDown() override
    {
        mm_window_terminate(&host.context);
        // The hooks are globals and may refer to a test's local variables, as the user interface
        // event test's does, so they must not outlive the test.
        g_on_enter = nullptr;
        g_on_update = nullptr;
        g_on_key = nullptr;
        g_on_ui_event = nullptr;
        mm_fake_window_fixture::TearDown();
    }

    void start()
    {
        // A failed ASSERT here leaves only start(), not the calling test. The log is cleared
        // afterwards so that tests see none of the start-up calls.
        ASSERT_TRUE(host.init("application test"));
        fake.calls.clear();
    }

    // The log lines since the last call, then a fresh log.
    std::vector<std::string> take_log()
    {
        std::vector<std::string> lines;
        lines.swap(fake.calls);
        return lines;
    }

    int count_in(const std::vector<std::string>& lines, const std::string& line)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }

    mm_application_host<test_app> host;
};

using strings = std::vector<std::string>;

} // namespace

TEST_F(mm_application_base_test, init_shows_a_black_frame_and_enters_the_first_state)
{
    ASSERT_TRUE(host.init("application test"));
    EXPECT_EQ(take_log(), (strings{"init", "create_window", "make_context_current", "init_gl", "install_callbacks",
                                   "set_fixed_gl_state", "set_clear_colour_black", "clear_colour_and_depth",
                                   "swap_buffers", "set_clear_colour_black", "new 1", "enter 1"}));
    EXPECT_EQ(host.app.last_update_ms, 1000u);
    EXPECT_EQ(host.context.window_width, 1280u);
}

TEST_F(mm_application_base_test, init_fails_without_a_window_and_builds_no_state)
{
    fake.create_fails = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(host.init("application test"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "glfwOpenWindow() failed\n");
    EXPECT_EQ(host.app.current_state.get(), nullptr);
}

TEST_F(mm_application_base_test, fixed_steps_follow_the_clock)
{
    start();
    // Each pass: the clock, then the steps it runs and the whole millisecond
    // up to which steps have run. Steps fall due every 16 2/3 ms.
    const struct {
        const char* what;
        uint32_t now;
        int steps;
        uint32_t last;
    } passes[] = {
        {"17 ms: one step, the rest kept", 1017, 1, 1016},
        {"10 ms more: no step", 1027, 0, 1016},
        {"7 ms more: the second step", 1034, 1, 1033},
        {"50 ms from the start: the third, nothing left over", 1050, 1, 1050},
        {"exactly 100 ms: six steps", 1150, 6, 1150},
        {"a 5 s pause: six steps", 6150, 6, 6150},
        {"the clock goes back: six steps", 6000, 6, 6000},
        {"12 ms: kept", 6012, 0, 6000},
        {"17 ms: one step", 6017, 1, 6016},
        {"a jump to just before the wrap", 0xFFFFFFF0u, 6, 0xFFFFFFF0u},
        {"17 ms across the wrap: one step", 0x00000001u, 1, 0x00000000u},
    };
    // One step ends at 1016 2/3, noted as 1016; the remainder is kept, so the second falls due at
    // 1033 1/3 and the third at exactly 1050. A pass with more than six steps due runs six and
    // drops the rest, moving the mark to the clock. A clock set back looks like a huge unsigned
    // gap and ends the same way. Across the wrap, 0xFFFFFFF0 plus 17 is 1, and the step ends 16
    // 2/3 on, noted as 0.
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.what);
        fake.now_ms = pass.now;
        host.app.update(&host.context);
        strings lines = take_log();
        EXPECT_EQ(int(lines.size()), pass.steps);
        EXPECT_EQ(count_in(lines, "update 1"), pass.steps);
        EXPECT_EQ(host.app.last_update_ms, pass.last);
    }
}

// Game time keeps to the clock at any rate of passes: 60 steps in a second,
// fast passes running a step every few passes and slow ones several, up to
// the catch-up limit of six a pass.
TEST_F(mm_application_base_test, sixty_steps_a_second_at_any_rate_of_passes)
{
    const uint32_t run_ms = 10000;
    const struct {
        double every_ms;
        // At 150 ms a pass nine steps fall due but only six run, so 66 passes give 396 instead of
        // 600.
        int steps;
    } rates[] = {
        {1.0, 600}, {2.0, 600}, {4.0, 600}, {7.0, 600},  {8.0, 600},
        {10.0, 600}, {16.7, 600}, {33.0, 600}, {150.0, 6 * int(run_ms / 150)},
    };
    start();
    for (const auto& rate : rates) {
        SCOPED_TRACE(testing::Message() << "a pass every " << rate.every_ms << " ms");
        const uint32_t start_ms = 1000;
        fake.now_ms = start_ms;
        // Each rate begins again at 1000, earlier than where the last run ended; without a restart
        // that would count as the clock going back and run six steps at once.
        host.app.restart_update_clock();
        int steps = 0;
        for (int pass = 1;; ++pass) {
            const uint32_t at = start_ms + uint32_t(pass * rate.every_ms);
            if (at > start_ms + run_ms)
                break;
            fake.now_ms = at;
            host.app.update(&host.context);
            steps += count_in(take_log(), "update 1");
        }
        // The last pass may fall short of the ten seconds: at 7 ms it comes at 9996, where 599
        // steps are due.
        EXPECT_NEAR(steps, rate.steps, 1);
    }
}

TEST_F(mm_application_base_test, a_normal_pass_loads_what_the_update_queued_before_rendering)
{
    g_on_update = [](int, mm_context* context, test_app_data*) {
        context->queue_load(new test_resource("made by update"));
    };
    start();
    fake.now_ms += 17;
    EXPECT_TRUE(host.frame());
    EXPECT_EQ(take_log(), (strings{"poll_events", "update 1", "load made by update", "begin_frame", "render 1",
                                   "end_frame", "swap_buffers"}));
    EXPECT_EQ(host.context.resource_queue.loaded.count(), 1u);
}

TEST_F(mm_application_base_test, a_step_that_asks_for_a_switch_is_the_last_and_nothing_renders)
{
    g_on_update = [](int id, mm_context*, test_app_data* data) {
        static int steps = 0;
        if (id == 1 && ++steps == 2)
            request_switch(data, 2);
    };
    start();
    // Enough time for six steps; the second one asks for the switch, so the other four never run.
    fake.now_ms += 5000;
    EXPECT_TRUE(host.frame());
    // The new state is built before the old one is deleted, but the old one has exited by then.
    // The new state's enter comes last, when it is the only state left.
    EXPECT_EQ(take_log(), (strings{"poll_events", "update 1", "update 1", "busy", "exit 1", "new 2", "delete 1",
                                   "enter 2"}));
    // The request is cleared, or the next pass would switch again, and the clock mark is moved up
    // so the new state does not inherit overdue steps.
    EXPECT_FALSE(host.app.app_data.change_state);
    EXPECT_EQ(host.app.last_update_ms, fake.now_ms);
}

// A motion onto the window's centre may never be reported (the window system
// takes it for its own warp): a press there still lands where the cursor is.
TEST_F(mm_application_base_test, a_press_reads_the_cursor_where_no_motion_was_reported)
{
    start();
    fake.cursor_x = 640.0;
    fake.cursor_y = 360.0;
    fake.on_poll = [] {
        mm_input_on_cursor_pos(mm_fake_window_handle(), 352.0, 540.0);
        mm_input_on_mouse_button(mm_fake_window_handle(), 0, 1, 0);
        mm_input_on_mouse_button(mm_fake_window_handle(), 0, 0, 0);
    };
    host.dispatch_input(&host.app);
    EXPECT_EQ(take_log(), (strings{"poll_events", "move 640 360 0 640 360", "button 0 1 640 360",
                                   "button 0 0 640 360"}));
}

TEST_F(mm_application_base_test, input_is_delivered_in_the_fixed_order_with_the_dispatch_time_cursor)
{
    start();
    fake.joystick_present = 1;
    fake.axes = {0.25f, 0.5f};
    fake.buttons = {1};
    // The events arrive out of the order in which they are delivered, and the press comes before
    // the motion, yet both button lines carry the cursor's final 20, 30.
    fake.on_poll = [] {
        mm_input_on_char(nullptr, 'x');
        mm_input_on_mouse_button(nullptr, 0, 1, 0);
        mm_input_on_key(nullptr, 'K', 0, 1, 0);
        mm_input_on_cursor_pos(nullptr, 20.0, 30.0);
        mm_input_on_mouse_button(nullptr, 0, 0, 0);
        mm_input_on_scroll(nullptr, 0.0, 1.0);
        mm_input_on_key(nullptr, 'K', 0, 0, 0);
    };
    host.dispatch_input(&host.app);
    // Motion comes first, then mouse buttons, keys, gamepad buttons, characters and last the
    // gamepad's state; the press and release of a button or key keep their order of arrival.
    EXPECT_EQ(take_log(), (strings{"poll_events", "move 20 30 1 20 30", "button 0 1 20 30", "button 0 0 20 30",
                                   "key 75 1", "key 75 0", "gamepad_button 4 1", "char x", "gamepad 2"}));

    // Delivered input is gone; the cursor and the gamepad state stay.
    const mm_input& frame = host.context.input;
    EXPECT_EQ(frame.key_events.count() + frame.mouse_button_events.count() + frame.gamepad_button_events.count() +
                  frame.characters.count(),
              0u);
    EXPECT_EQ(frame.cursor_dx | frame.cursor_dy | frame.wheel, 0);
    EXPECT_EQ(frame.cursor_x, 20);
    EXPECT_EQ(frame.gamepad.buttons[4], 1);

    // Without motion and events only the gamepad state is handed on.
    fake.on_poll = nullptr;
    // The gamepad button is still held, but only a change makes an event, so just the state is
    // repeated.
    host.dispatch_input(&host.app);
    EXPECT_EQ(take_log(), (strings{"poll_events", "gamepad 2"}));
}

TEST_F(mm_application_base_test, a_busy_pass_works_the_queues_for_at_most_50_ms)
{
    start();
    struct budget_case {
        const char* what;
        uint32_t start;
        uint32_t load_ms;
        int resources;
        uint32_t loaded_resources;
        bool textures_loaded;
    };
    // The budget is checked before each load, not during it. With 20 ms loads the checks see 0, 20
    // and 40 ms, so three run, and at 60 the pass stops. Elapsed time is an unsigned difference,
    // so 0xFFFFFFE0 to 8 still reads as 40. Two loads of 10 ms leave time for the texture.
    const budget_case cases[] = {
        {"a load longer than the budget still runs, alone", 5000, 60, 2, 1, false},
        {"loads run until the budget is spent", 5000, 20, 4, 3, false},
        {"a wrapped clock counts on", 0xFFFFFFE0u, 20, 4, 3, false},
        {"textures follow the resources within the budget", 5000, 10, 2, 2, true},
    };
    for (const budget_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_context& context = host.context;
        context.resource_queue.release_all();
        // Released resources only wait for deletion, so the queue is stepped until it has nothing
        // left to do; otherwise the last case's unloads would mix with this one's work.
        while (context.resource_queue.step(context.file_system)) {
        }
        context.texture_queue.release_all();
        for (int i = 0; i < c.resources; ++i)
            context.queue_load(new test_resource("r", c.load_ms));
        context.get_texture(mm_file_system::ROOT_CONTENT, "missing.bmp");
        fake.now_ms = c.start;
        take_log();

        testing::internal::CaptureStdout();
        EXPECT_TRUE(host.frame());
        testing::internal::GetCapturedStdout();
        strings lines = take_log();
        EXPECT_EQ(context.resource_queue.loaded.count(), c.loaded_resources);
        EXPECT_EQ(context.texture_queue.loaded.count(), c.textures_loaded ? 1u : 0u);
        EXPECT_EQ(count_in(lines, "busy"), 1);
        // No input, no update, no render in a busy pass.
        EXPECT_EQ(count_in(lines, "poll_events"), 0);
        EXPECT_EQ(count_in(lines, "update 1"), 0);
        EXPECT_EQ(count_in(lines, "begin_frame"), 0);
    }
    host.context.texture_queue.release_all();
}

TEST_F(mm_application_base_test, a_switch_drops_waiting_loads_and_loads_the_next_state_in_busy_passes)
{
    // State 1 has one loaded resource and one still waiting when it asks for the switch, and each
    // of state 2's loads uses up a whole busy pass with its 60 ms.
    g_on_enter = [](int id, mm_context* context, test_app_data*) {
        if (id == 1)
            context->queue_load(new test_resource("one"));
        if (id == 2) {
            context->queue_load(new test_resource("two a", 60));
            context->queue_load(new test_resource("two b", 60));
        }
    };
    g_on_update = [](int id, mm_context* context, test_app_data* data) {
        if (id == 1) {
            context->queue_load(new test_resource("late"));
            request_switch(data, 2);
        }
    };
    start();
    EXPECT_TRUE(host.frame()); // busy: loads "one"
    EXPECT_EQ(take_log(), (strings{"load one", "busy"}));

    fake.now_ms += 17;
    EXPECT_TRUE(host.frame());
    // "late" was never loaded, so it is deleted at once without an unload. "one" is loaded and is
    // unloaded only in the next busy pass.
    EXPECT_EQ(take_log(), (strings{"poll_events", "update 1", "busy", "exit 1", "delete late", "new 2",
                                   "delete 1", "enter 2"}));

    // Typed while loading: it waits in the window system.
    fake.on_poll = [] { mm_input_on_key(nullptr, 'Q', 0, 1, 0); };
    EXPECT_TRUE(host.frame());
    EXPECT_EQ(take_log(), (strings{"unload one", "delete one", "load two a", "busy"}));
    EXPECT_TRUE(host.frame());
    EXPECT_EQ(take_log(), (strings{"load two b", "busy"}));
    // Both loads are done, so this pass polls again and the key waiting since the busy passes
    // arrives as its first input. Only these two lines are checked, as steps may follow.
    EXPECT_TRUE(host.frame());
    strings lines = take_log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "poll_events");
    EXPECT_EQ(lines[1], "key 81 1");
}

TEST_F(mm_application_base_test, next_state_0_ends_the_loop_after_the_old_state_exits)
{
    g_on_key = [](int, mm_context*, test_app_data* data, int) { request_switch(data, 0); };
    g_on_enter = [](int, mm_context* context, test_app_data*) { context->queue_load(new test_resource("kept")); };
    start();
    EXPECT_TRUE(host.frame());
    take_log();

    fake.on_poll = [] { mm_input_on_key(nullptr, 'Q', 0, 1, 0); };
    // Three steps are due, but the key handled before them asks for the switch, so no update or
    // render runs.
    fake.now_ms += 50;
    EXPECT_FALSE(host.frame());
    EXPECT_EQ(take_log(), (strings{"poll_events", "key 81 1", "busy", "exit 1", "delete 1"}));
    EXPECT_EQ(host.app.current_state.get(), nullptr);
    // The loaded resource has been handed over for release, but no further pass comes to unload
    // it.
    EXPECT_EQ(host.context.resource_queue.pending_releases.count(), 1u);
}

TEST_F(mm_application_base_test, a_close_request_ends_the_loop_with_the_state_current)
{
    start();
    fake.should_close = 1;
    // The pass is still finished, including its render, and the state is not exited here.
    EXPECT_FALSE(host.frame());
    ASSERT_NE(host.app.current_state.get(), nullptr);
    EXPECT_EQ(count_in(take_log(), "render 1"), 1);
}

TEST_F(mm_application_base_test, ui_events_reach_the_state_including_those_posted_meanwhile)
{
    struct ui_with_events {
        mm_paged_array<int> events;
    } ui;
    // Handling 7 posts 9 while the events are being gone through, so the dispatch must look at the
    // count anew instead of taking it at the start.
    g_on_ui_event = [&ui](int id) {
        if (id == 7)
            ui.events.add(9);
    };
    start();
    ui.events.add(7);
    ui.events.add(8);
    state_base* state = host.app.current_state.get();
    state->dispatch_ui_events(&host.context, &host.app.app_data, &ui);
    EXPECT_EQ(take_log(), (strings{"ui 7", "ui 8", "ui 9"}));
    EXPECT_EQ(ui.events.count(), 0u);
    // The list's storage is given back too, not just emptied.
    EXPECT_EQ(ui.events.slot_capacity(), 0u);
}
