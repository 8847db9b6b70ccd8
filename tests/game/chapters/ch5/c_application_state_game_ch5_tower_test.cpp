// The cooling tower's arithmetic on a chapter state without a level: which
// pipes keep water for each set of closed valves, the fans' speeds, the
// control screen's frames, the fire light's flicker and the tower's burning
// state with stand-in lights, flames and loop.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/c_scene_position_flipbook.h"
#include "game/world/c_scene_sprite.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "platform/system/mm_random.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using ch5 = c_application_state_game_ch5;

// Checks the tower's rules on a bare chapter object, with no window or level, by filling its
// members and calling one step or update at a time. Closed valves decide which pipes have water,
// the pipes decide which fans run, and a tower with its three pipes dry burns. Lights, sprites,
// flames and the loop are local objects that the chapter reaches through plain pointers. The
// helper below must run before the pipe flow is updated, and it takes valve numbers from 1, so
// number 3 closes index 2.
void add_valves(ch5& c, std::initializer_list<int> closed)
{
    for (int i = 0; i < ch5::VALVE_COUNT; ++i)
        c.valves.add(new ch5::valve);
    for (int number : closed)
        c.valves[uint32_t(number - 1)]->closed = true;
}

} // namespace

TEST(c_application_state_game_ch5_tower, pipes_keep_water_through_one_ordered_pass)
{
    struct row {
        std::initializer_list<int> closed;
        bool water[3]; // pipes 1 to 3, which are also the three fans
        bool fire;
    };
    // The rows fit valves 1 to 3 feeding their pipes from the source, with valve 4 joining pipes 1
    // and 2, valve 5 pipes 1 and 3, and valve 6 pipes 2 and 3. One dry pipe lights no fire; it
    // takes three.
    const row rows[] = {
        {{}, {true, true, true}, false},
        {{1, 2, 3}, {false, false, false}, true},
        // Pipe 3 from the source, then pipes 1 and 2 from it through 5 and 6.
        {{1, 2, 4}, {true, true, true}, false},
        // Pipe 1 gets water from pipe 3 only in the last step, after the one
        // that would pass it on through valve 4 to pipe 2.
        {{1, 2, 6}, {true, false, true}, false},
        {{4, 5, 6}, {true, true, true}, false},
        {{1}, {true, true, true}, false},
    };
    for (const row& r : rows) {
        // A fresh chapter for each row, so neither valves nor an earlier fire carry over.
        ch5 c;
        add_valves(c, r.closed);
        c.update_pipe_flow();
        // An empty list has no first element to read, so 0 is printed for it.
        SCOPED_TRACE(::testing::Message() << "closed " << r.closed.size() << " starting with "
                                          << (r.closed.size() ? *r.closed.begin() : 0));
        EXPECT_TRUE(c.pipe_flow[0]);
        // Pipe 0 is the source and has no fan, so pipe n is matched with entry n - 1 of both the
        // expected water and the fans.
        for (int pipe = 1; pipe <= 3; ++pipe) {
            EXPECT_EQ(r.water[pipe - 1], c.pipe_flow[pipe]) << "pipe " << pipe;
            EXPECT_EQ(r.water[pipe - 1], c.fan_on[pipe - 1]) << "fan " << pipe;
        }
        EXPECT_EQ(r.fire, c.tower_on_fire);
    }
}

// Losing half a percent a tick fits the stopped fan: 0.995 to the power 138 is about 0.5007, which
// takes 8 down to about 4.006.
TEST(c_application_state_game_ch5_tower, a_running_fan_settles_at_10_and_a_stopped_one_halves_in_138_ticks)
{
    ch5 c;
    c.fan_on[0] = true;
    c.fan_on[1] = false;
    c.fan_speed[1] = 8.0f;
    for (int tick = 0; tick < 138; ++tick)
        c.step_fans();
    EXPECT_NEAR(4.0f, c.fan_speed[1], 0.05f);
    // Long enough for the running fan to close its gap to 10 to well below the tolerance.
    for (int tick = 0; tick < 4000; ++tick)
        c.step_fans();
    EXPECT_NEAR(10.0f, c.fan_speed[0], 1e-3f);
    const float angle = c.fan_angle[0];
    c.step_fans();
    // The step in angle is a hundredth of 9.95, which is the settled speed of 10 less its half
    // percent.
    EXPECT_NEAR(0.0995f, c.fan_angle[0] - angle, 1e-4f);
    EXPECT_NEAR(0.0f, c.fan_speed[2], 1e-6f);
}

// The frame is the tick count divided by 20, wrapped after three frames: 19 gives 0, 20 gives 1,
// 40 gives 2 and 60 is back at 0. Pipe 2 is kept dry to show the off sprite.
TEST(c_application_state_game_ch5_tower, the_screen_steps_a_frame_every_20_ticks_and_shows_dry_pipes_off)
{
    ch5 c;
    c_scene_sprite on[ch5::PIPE_COUNT][ch5::PIPE_FRAMES], off[ch5::PIPE_COUNT];
    for (int pipe = 0; pipe < ch5::PIPE_COUNT; ++pipe) {
        for (int frame = 0; frame < ch5::PIPE_FRAMES; ++frame)
            c.pipe_lights_on[pipe][frame] = &on[pipe][frame];
        c.pipe_lights_off[pipe] = &off[pipe];
        c.pipe_flow[pipe] = pipe != 2;
    }
    struct row {
        unsigned int ticks; // after this many steps
        int frame;
    };
    // The rows must stay in rising order, because the loop below only steps the counter onward
    // from the row before.
    for (const row& r : {row{19, 0}, row{20, 1}, row{39, 1}, row{40, 2}, row{60, 0}}) {
        while (c.pipe_light_ticks < r.ticks)
            c.step_pipe_lights();
        for (int pipe = 0; pipe < ch5::PIPE_COUNT; ++pipe) {
            for (int frame = 0; frame < ch5::PIPE_FRAMES; ++frame)
                EXPECT_EQ(pipe != 2 && frame == r.frame, on[pipe][frame].visible)
                    << "tick " << r.ticks << " pipe " << pipe << " frame " << frame;
            EXPECT_EQ(pipe == 2, off[pipe].visible) << "tick " << r.ticks << " pipe " << pipe;
        }
    }
}

// Gives lights, flames and loop a state opposite to the burning one, starts the fire and reads
// what changed, then samples the flicker.
TEST(c_application_state_game_ch5_tower, the_burning_tower_lights_up_and_its_light_flickers_within_its_band)
{
    ch5 c;
    c_scene_light_omni light_1, light_2, alarm_1, alarm_2, fire;
    c_scene_position_flipbook flames[ch5::FLAME_COUNT];
    c_scene_audio_ambient loop;
    alarm_1.color = {0.02f, 0.01f, 0.0f};
    alarm_2.color = {0.0f, 0.03f, 0.0f};
    light_2.range = 12.0f;
    loop.muted = true;
    c.cooling_light_1 = &light_1;
    c.cooling_light_2 = &light_2;
    c.cooling_alarm_1 = &alarm_1;
    c.cooling_alarm_2 = &alarm_2;
    c.fire_loop = &loop;
    for (int i = 0; i < ch5::FLAME_COUNT; ++i) {
        flames[i].enabled = false;
        c.flames[i] = &flames[i];
    }
    for (bool& on : c.fan_on)
        on = true;
    c.start_tower_fire();
    EXPECT_TRUE(c.tower_on_fire);
    EXPECT_TRUE(c.tobel_at_valves);
    EXPECT_FALSE(loop.muted);
    for (int i = 0; i < ch5::FLAME_COUNT; ++i) {
        EXPECT_TRUE(flames[i].enabled);
        EXPECT_FALSE(c.fan_on[i]);
    }
    // The alarm lights come out a hundred times brighter: 0.02 becomes 2 and 0.03 becomes 3.
    EXPECT_NEAR(2.0f, alarm_1.color.x, 1e-5f);
    EXPECT_NEAR(3.0f, alarm_2.color.y, 1e-5f);
    // Both cooling lights take their colour from the first alarm light.
    EXPECT_NEAR(0.8f, light_1.color.x, 1e-5f);
    // The green of 0.4 is 40 times the first alarm's 0.01; the second alarm's 0.03 would have
    // given 1.2.
    EXPECT_NEAR(0.4f, light_2.color.y, 1e-5f);
    EXPECT_EQ(0.0f, light_2.range);
    EXPECT_EQ(10.0f, light_1.range);

    c.fire_light = &fire;
    c.fire_light_colour = {2.0f, 1.0f, 0.5f};
    // A fixed seed makes the draws the same on each run, so the band checks cannot fail by chance.
    mm_srand(7);
    float low = 1.0f, high = 0.0f;
    for (int tick = 0; tick < 500; ++tick) {
        c.step_fire_light();
        // The base colour's red is 2, so half the red gives the factor. Green and blue must carry
        // the same factor, which changes the brightness and keeps the hue.
        const float factor = fire.color.x / 2.0f;
        EXPECT_NEAR(factor, fire.color.y, 1e-5f);
        EXPECT_NEAR(factor * 0.5f, fire.color.z, 1e-5f);
        low = factor < low ? factor : low;
        high = factor > high ? factor : high;
    }
    EXPECT_GE(low, 0.8f);
    EXPECT_LE(high, 1.0f);
    // Staying inside 0.8 to 1 would also be true of a light that never changed, so the lowest and
    // highest draws must come within 0.02 of the ends.
    EXPECT_LT(low, 0.82f) << "the draws span the band";
    EXPECT_GT(high, 0.98f);
}
