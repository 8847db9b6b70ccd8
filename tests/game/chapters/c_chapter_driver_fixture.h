// The chapter test driver: plays a chapter's game state through the game's
// own input, with no player. Members are chosen with the cycle button's
// event, characters walk by left clicks on the ground, in-world buttons are
// pressed by a click at their pixel, dialogues finish through the dialogue
// panel's events (Next, and the first reply when replies are offered) and
// tutorials through Continue. Nothing here sets a member, flag or position.
//
// Every call has a tick budget and returns false (with a test failure
// saying what it waited for) when it runs out, so a walkthrough fails
// instead of hanging; a party member's death fails the test at once. The
// checkpoints written to data.xml are read back after each step that wrote
// the file, in order, into saved_checkpoints.
#pragma once

#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "engine/math/mm_vec3.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class c_scene_ui_button;
class c_scene_ui_element;

// The seeds a walkthrough is played with: 0 (played exactly), then 1 to
// MM_WALKTHROUGH_SEEDS (3 when it is not set).
std::vector<uint32_t> walkthrough_seeds();

class c_chapter_driver_test : public c_application_state_game_fixture {
public:
    // The chapters the program plays, 1 to 7.
    static const int32_t CHAPTER_COUNT = 7;

protected:
    // The budgets a call gets unless it is given one. A walk gets
    // WALK_TICKS and twice the steps its way along the network takes at
    // the walker's walking pace (WALK_PACE a step, times the walker's
    // speed multiplier).
    static const int WALK_TICKS = 3000;
    static constexpr float WALK_PACE = 0.025f;
    static const int PRESS_TICKS = 1500;
    static const int DIALOGUE_TICKS = 6000;

    // Sets the saved level and checkpoint as data.xml would hold them, then
    // enters state.
    void enter_at(c_application_state_game* state, int32_t level, int32_t checkpoint);

    // The last checkpoint chapter level resumes at.
    static int32_t last_checkpoint(int32_t level);
    // A new state of chapter level, as the program makes it.
    static c_application_state_game* make_chapter(int32_t level);

    // One step of the program's main loop (update, the queues loaded), with
    // a frame drawn after every FRAME_EVERY-th step; then a death checked
    // and data.xml read back when it changed. The program draws one frame a
    // pass and runs as many fixed steps a pass as are due, up to six; where
    // a frame takes longer than a step, as under a software renderer, it
    // runs several, and six where a frame takes 100 ms or more: FRAME_EVERY
    // is that most, the program on a slow software renderer. The step and
    // the frame see a FRAME_WIDTH x FRAME_HEIGHT window (the window's shape,
    // a fraction of its pixels); clicks between them are given in the whole
    // window's pixels, a pointer finer than the frame. Drawing is what
    // places each muzzle, so guards' shots fly from their pistols here as in
    // play.
    void tick(int count = 1);
    // Cleared by a test that lets guards shoot the party and watches what
    // follows: a member's death then no longer fails it.
    bool party_deaths_fail = true;
    static const int FRAME_EVERY = 6;
    static const int FRAME_WIDTH = 64;
    static const int FRAME_HEIGHT = 36;
    // Steps until done holds, at most budget steps.
    bool wait_for(const std::function<bool()>& done, int budget, const char* what);

    // The window pixel whose picking segment passes through point; false
    // when it lies behind the camera.
    bool pixel_of(const mm_vec3& point, int* x, int* y) const;
    // The same in a frame of width x height pixels (draw_frame's), rows
    // from the top.
    bool pixel_of(const mm_vec3& point, int width, int height, int* x, int* y) const;
    void click(int x, int y);

    // The cycle button until the named member is current.
    bool select(const char* name, int budget = 10);
    // Clicks on the ground until the current character stands within
    // reach of the network point nearest the named position (or point); a
    // point off screen is walked to in on-screen legs. A tutorial shown on
    // the way ends the walk (the level waits for it). A budget of 0 is the
    // walk's own (see WALK_TICKS).
    //
    // The walk ends where the game leads the click on the spot: once the
    // walker has come to rest after it, he must stand where the route of
    // his order ends, read back from him (at the spot clicked, or the free
    // place the game chose instead, his giving way included); else the
    // walk fails, saying where it ended and where the click led. A spot
    // beside a shut door is taken on the walker's side of it.
    // A click on the spot that a button's bubble takes, or a talk or a
    // scene that stops the walk, leaves the walk to them; a route into a
    // shut door's way ends at the door's node.
    bool walk_to(const char* position_name, int budget = 0);
    bool walk_to_point(const mm_vec3& point, const char* what, int budget = 0);
    // Clicks on a floor that carries its riders (a platform, say), drawn
    // between the network points end_1 and end_2, and walks there as
    // walk_to_point does: exactly, at its middle; under a seed, anywhere
    // along it short of its edges. The walk has arrived once the walker
    // stands still where the click led, which must lie on that floor.
    bool walk_onto(const mm_vec3& end_1, const mm_vec3& end_2, const char* what, int budget = 0);
    // Waits for the element's bar to show fully, clicks the button's
    // pixel, then steps until performed holds (by default: the order is
    // carried out, or a dialogue has started).
    bool press(c_scene_ui_element* element, c_scene_ui_button* button, int budget = PRESS_TICKS,
               const std::function<bool()>& performed = nullptr);
    // The first button of the element's bar.
    bool press_first(c_scene_ui_element* element, int budget = PRESS_TICKS);
    // Next until the playing dialogue ends, reply 1 whenever offered.
    bool finish_dialogue(int budget = DIALOGUE_TICKS);
    // Continue on the information panel when it shows.
    bool dismiss_tutorial(int budget = 300);
    // Holds the crane arrow of control on the crane control's bar until done
    // holds, then lets it go. The arrow is pressed afresh every
    // CRANE_HOLD_TICKS: held longer, the left button aims and the camera
    // drifts toward the pointer, until the arrows fade and their release
    // would be lost.
    bool hold_crane_arrow(c_scene_ui_element* crane_control, int control, const std::function<bool()>& done,
                          const char* what);
    static const int CRANE_HOLD_TICKS = 30;
    static const int CRANE_TICKS = 1200;

    // Plays as a player rather than exactly: every walk is clicked at a
    // pixel drawn from what stands there (a figure within WALK_JITTER of the
    // spot along its floor, anywhere on its height between CLICK_HEIGHT_LOW
    // and CLICK_HEIGHT_HIGH above its feet, on the plane the game picks on;
    // a floor anywhere along it as drawn, at its own depth) and ends where
    // that click leads, whatever reach the test asked for; every button is
    // clicked somewhere on its disc; and choose() varies the choices a
    // chapter leaves free. Seed 0 plays exactly: walks at the pixel the
    // game leads to the spot itself, the first of every choice.
    // It also turns the marker check on (markers_checked).
    void play_seed(uint32_t seed);
    // While set, every talk's end and every walk's end (the driver's and
    // those the story makes, which no click of the driver began) is
    // followed, once the layout has settled, by the markers' rule
    // (c_chapter_marker_check): a break fails the test, naming the moment.
    bool markers_checked = false;
    static const int MARKER_SETTLE_STEPS = 3;
    // One of 0 to n - 1, drawn from the seed (0 when playing exactly).
    int choose(int n);
    // The items in an order drawn from the seed (as given when exact).
    template <typename T>
    std::vector<T> in_any_order(std::vector<T> items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[size_t(choose(int(i)))]);
        return items;
    }
    // A left click on the ground at the network point nearest point: at
    // the pixel the game leads to that point, or, under a seed, anywhere a
    // player would click for that spot.
    bool click_ground(const mm_vec3& point);
    // Clicks on the ground at point, and again whenever the current
    // character has come to rest, until done holds (a trigger's talk that
    // stops the walk on the way, say). A budget of 0 is the walk's own.
    bool walk_until(const mm_vec3& point, const std::function<bool()>& done, const char* what, int budget = 0);
    static constexpr float WALK_JITTER = 0.35f;
    static constexpr float CLICK_HEIGHT_LOW = 0.4f;
    static constexpr float CLICK_HEIGHT_HIGH = 1.6f;
    // A floor is clicked this far inside its ends.
    static constexpr float FLOOR_CLICK_INSET = 0.1f;
    // A walk ends where its click led when the walker comes to rest within
    // the way he slides on while he brakes from his pace (walking or
    // running) past the point where he arrived, and as far again as a
    // route may aim short of a link's end (he stops on the end node then:
    // ROUTE_END_SNAP of the link).
    static constexpr float WALK_BRAKING_REACH = 0.15f;
    static constexpr float RUN_BRAKING_REACH = 0.8f;
    static constexpr float ROUTE_END_SNAP = 0.01f;
    static constexpr float BUTTON_JITTER = 0.35f;

    std::vector<int32_t> saved_checkpoints;

    // One door as the party meets it: locked, its own buttons offered (on a
    // bar that shows), open.
    struct door_state {
        std::string name;
        bool locked = false;
        bool offered = false;
        bool open = false;
    };
    std::vector<door_state> door_states() const;
    // Every door as the play had it where each checkpoint it saved takes up
    // again on resuming: once the talk that saved it has ended, or at once
    // when none plays. Kept while record_doors_at_checkpoints is set.
    bool record_doors_at_checkpoints = false;
    std::map<int32_t, std::vector<door_state>> doors_at_checkpoints;
    // Each checkpoint of doors_at_checkpoints resumed in a fresh state of
    // chapter level: every door is locked, offers its buttons and stands
    // open as the play left it. A door the party may open and shut itself
    // (unlocked, its buttons offered, on both sides) is the party's: its
    // open or shut is not part of a checkpoint.
    void expect_resumed_doors_as_played(int32_t level);
    // Reach of a walk's arrival.
    float arrival_reach = 0.3f;

    // The budget of a walk to point: budget when it is given, else
    // WALK_TICKS and twice the steps the current character's way there
    // takes at his walking pace.
    int walk_budget(const mm_vec3& point, int budget);

private:
    // Uniform in [low, high], or mid-way when playing exactly.
    float draw(float low, float high);
    // The window pixel to click for a walk to spot, a point of the network:
    // exactly, the pixel the game leads to spot itself (a unit above it on
    // the plane it picks on); under a seed, height above spot on that plane,
    // or, for a floor (drawn), height above spot at its own depth, on the
    // floor as drawn.
    bool aim(const mm_vec3& spot, float height, bool drawn, int* x, int* y) const;
    // The walk of walk_to_point and walk_onto: to the network point spot,
    // onto the floor from floor[0] to floor[1] when floor is given.
    bool walk(const mm_vec3& spot, const mm_vec3* floor, const char* what, int budget);
    // Whether the walker at rest stands where his order led (and on floor,
    // when given); a test failure naming what otherwise.
    bool ended_where_led(const char* what, const mm_vec3* floor);
    void read_checkpoint_file();
    uint32_t m_seed = 0;
    std::mt19937 m_random;
    long long m_saved_stamp = -1;
    bool m_doors_pending = false;
    int m_steps = 0;
    // The marker check's watch over talks and walks.
    void watch_markers();
    int m_last_click_step = -1000;
    bool m_was_talking = false;
    bool m_was_walking = false;
    bool m_walk_scripted = false;
    int m_marker_countdown = -1;
    std::string m_marker_moment;
    std::string m_talk_name;
};
