// Each chapter played at random through the game's own input, from each
// checkpoint it resumes at in turn: clicks on the ground, at other figures'
// feet (now and then left there a while) and near the in-world markers, on
// the in-world buttons (hold buttons held a while) and on the HUD's
// buttons, the switch button, the run and torch toggles, talks and
// tutorials clicked through, pause and resume, with frames drawn in a
// small viewport so every button and marker is rendered. A
// failure, a death or the chapter's end asks for the state again and is
// answered as the program does: the chapter is entered anew at the saved
// checkpoint.
//
// It passes when the sanitizers report nothing and after every step there
// is a current party member, a pending order has its action and performer,
// the objective's label stands whole on screen, and no two living figures
// but guards (nor two wandering passengers) that have been at rest a while
// stand with their bodies meeting, unless the later to come was put there
// by the story (a checkpoint's or a talk's places, a train's seats), one
// of them holds to a ladder or both are off stage; and no figure that has
// been at rest a while stands with his body through a floor: on a
// ladder's top stretch closer under its head than his height and the
// floor's depth, or with his head (on a ladder, his raised hand) in a
// floor over him.
//
// The seeds are fixed, so every run plays the same; MM_RANDOM_PLAY_SEED and
// MM_RANDOM_PLAY_STEPS (steps per chapter) play another or a longer game.
// The seed and the chapter are printed before the play (a sanitizer's abort
// shows them) and in every failure.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/states/game/c_party_standing.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_physics.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_type.h"
#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "platform/system/mm_random.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

const int STEPS = 2000;
const uint32_t SEED = 20240601u;
// The frame is drawn this small: the cost of a step is the game's, not the
// software renderer's.
const int VIEW_WIDTH = 320;
const int VIEW_HEIGHT = 180;
// In one step out of ACT_EVERY on average the player does something; a
// frame is drawn every RENDER_EVERY steps (a bar takes more steps than
// that to fade in, so every shown button is drawn).
const uint32_t ACT_EVERY = 4;
const int RENDER_EVERY = 3;
const int MOUSE_LEFT = 0;
const int MOUSE_RIGHT = 1;
const int KEY_ESCAPE = 256;
// A click at a figure's feet lands up to FEET_JITTER_STEPS steps of
// FEET_JITTER beside them.
const int FEET_JITTER_STEPS = 4;
const float FEET_JITTER = 0.1f;
// One in WAIT_AFTER_ONE_IN such clicks, the player does nothing for
// WAIT_STEPS steps.
const uint32_t WAIT_AFTER_ONE_IN = 3;
const int WAIT_STEPS = 90;
// Steps two figures stand at rest before their bodies may no longer meet:
// time for one of them to set off stepping aside.
const int REST_STEPS = 30;
// The depth of a floor a ladder comes up through, and how high over his
// feet a climber's hand reaches as he holds to the rungs.
const float FLOOR_DEPTH = 0.2f;
const float CLIMB_REACH = 2.2f;
// A figure this near under a ladder's head stands on it.
const float AT_HEAD = 0.01f;
// Further in one step than anyone walks: put there, not walked.
const float PLACED_JUMP = 0.5f;
// Less than this in one step, a figure has not moved.
const float STILL_MOVE = 0.0001f;
// Those the story has left the play stand off stage, this near the level's
// off-stage place, out of everyone's sight and way.
const char* const OFF_STAGE = "pos_off_screen";
const float OFF_STAGE_REACH = 3.0f;

uint32_t env_or(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    return uint32_t(std::strtoul(text, nullptr, 10));
}

// The player's own generator, apart from the game's.
struct lcg {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
    bool chance(uint32_t one_in) { return below(one_in) == 0; }
};

class c_chapter_random_play_test : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        mm_context& c = *context();
        c.window_width = c.framebuffer_width = VIEW_WIDTH;
        c.window_height = c.framebuffer_height = VIEW_HEIGHT;
        c.aspect = float(VIEW_WIDTH) / float(VIEW_HEIGHT);
        glViewport(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    }

    void enter_checkpoint(int32_t checkpoint)
    {
        const int32_t level = GetParam();
        enter_at(make_chapter(level), level, checkpoint);
        held_button = -1;
        held_ticks = 0;
        idle_steps = 0;
        entered_checkpoint = checkpoint;
        watched.clear();
        reported.clear();
        // Looked up quietly: most levels have no off-stage place.
        has_off_stage = false;
        const auto& markers = state->scene.positions.markers;
        for (uint32_t i = 0; i < markers.count() && !has_off_stage; ++i)
            if (std::string(markers[i]->name.data()) == OFF_STAGE) {
                has_off_stage = true;
                off_stage = markers[i]->transform.position;
            }
    }

    // A press now and the release after ticks steps (at once for 0).
    void press_at(int button, int x, int y, int ticks)
    {
        release_held();
        state->on_mouse_move(context(), &app_data, x - last_x, y - last_y, 0, x, y);
        last_x = x;
        last_y = y;
        state->on_mouse_button(context(), &app_data, button, 1, x, y);
        if (ticks == 0) {
            state->on_mouse_button(context(), &app_data, button, 0, x, y);
            return;
        }
        held_button = button;
        held_ticks = ticks;
    }
    void release_held()
    {
        if (held_button < 0)
            return;
        state->on_mouse_button(context(), &app_data, held_button, 0, last_x, last_y);
        held_button = -1;
    }

    bool random_pixel_near(const mm_vec3& point, int* x, int* y)
    {
        if (!pixel_of(point, x, y))
            return false;
        *x += int(rng.below(41)) - 20;
        *y += int(rng.below(41)) - 20;
        return *x >= 0 && *y >= 0 && *x < VIEW_WIDTH && *y < VIEW_HEIGHT;
    }

    void click_in_world_button()
    {
        mm_array<c_scene_ui_focus_entry> list;
        state->scene_ui.collect_buttons(list);
        if (!list.count())
            return;
        const c_scene_ui_focus_entry& entry = list[rng.below(list.count())];
        mm_vec3 at = entry.position;
        if (entry.button)
            at.y += 0.5f;
        int x = 0;
        int y = 0;
        if (!pixel_of(at, &x, &y))
            return;
        // Hold buttons (the crane's arrows) want a long press now and then.
        press_at(MOUSE_LEFT, x, y, rng.chance(3) ? int(rng.below(90)) : 0);
    }

    void walk_toward_marker()
    {
        uint32_t count = 0;
        for (auto* n = state->scene_ui.elements.head(); n; n = n->next)
            ++count;
        if (!count)
            return;
        uint32_t pick = rng.below(count);
        auto* n = state->scene_ui.elements.head();
        while (pick--)
            n = n->next;
        int x = 0;
        int y = 0;
        const mm_vec3 p = n->payload->transform.position;
        if (random_pixel_near({p.x, p.y, 1.0f}, &x, &y))
            press_at(MOUSE_LEFT, x, y, 0);
    }

    // A click on the ground at another figure's feet, or a little beside
    // them: where the walker would stand inside him were nobody to mind.
    void walk_onto_figure()
    {
        uint32_t count = 0;
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next)
            count += n->payload != state->current_character && !n->payload->dead;
        if (!count)
            return;
        uint32_t pick = rng.below(count);
        const c_scene_character_object* c = nullptr;
        for (auto* n = state->scene.characters.objects.head(); n && !c; n = n->next)
            if (n->payload != state->current_character && !n->payload->dead && pick-- == 0)
                c = n->payload;
        const float beside = float(int(rng.below(2 * FEET_JITTER_STEPS + 1)) - FEET_JITTER_STEPS) * FEET_JITTER;
        int x = 0;
        int y = 0;
        if (!c || !pixel_of({c->position.x + beside, c->position.y + 1.0f, 1.0f}, &x, &y) || x < 0 || y < 0 ||
            x >= VIEW_WIDTH || y >= VIEW_HEIGHT)
            return;
        press_at(MOUSE_LEFT, x, y, 0);
        // Now and then the player leaves him there a while: long enough for
        // both to come to rest and be seen standing.
        if (rng.chance(WAIT_AFTER_ONE_IN))
            idle_steps = WAIT_STEPS;
    }

    void click_hud_button()
    {
        mm_paged_array<mm_ui_button_position*> list;
        state->ui.collect_buttons(&list, &state->ui);
        if (list.count()) {
            const mm_ui_button_position* b = list[rng.below(list.count())];
            const int x = int((b->x / state->ui.width + 0.5f) * float(VIEW_WIDTH));
            const int y = int((0.5f - b->y / state->ui.height) * float(VIEW_HEIGHT));
            press_at(MOUSE_LEFT, x, y, 0);
        }
        for (uint32_t i = 0; i < list.count(); ++i)
            delete list[i];
    }

    void act()
    {
        using game = c_application_state_game;
        ++actions;
        if (state->dialogue_active && !rng.chance(4)) {
            const int replies = state->reply_count;
            state->on_ui_event(context(), &app_data,
                               replies > 0 ? game::EVENT_REPLY_1 + int(rng.below(uint32_t(replies)))
                                           : game::EVENT_NEXT_LINE);
            return;
        }
        if (state->panel_info && state->panel_info->visible && !rng.chance(4)) {
            state->on_ui_event(context(), &app_data, game::EVENT_CONTINUE);
            return;
        }
        if (state->panel_pause && state->panel_pause->visible && !rng.chance(3)) {
            if (rng.chance(2))
                state->on_ui_event(context(), &app_data, game::EVENT_RESUME);
            else
                state->on_key(context(), &app_data, KEY_ESCAPE, 1);
            return;
        }
        switch (rng.below(12)) {
        case 0:
        case 1:
            press_at(MOUSE_LEFT, int(rng.below(VIEW_WIDTH)), int(rng.below(VIEW_HEIGHT)), 0);
            break;
        case 2:
        case 3:
            if (rng.chance(2))
                walk_onto_figure();
            else
                walk_toward_marker();
            break;
        case 4:
        case 5:
        case 6:
            click_in_world_button();
            break;
        case 7:
            click_hud_button();
            break;
        case 8:
            state->on_ui_event(context(), &app_data, game::EVENT_NEXT_CHARACTER);
            break;
        case 9:
            state->on_ui_event(context(), &app_data, rng.chance(2) ? game::EVENT_RUN : game::EVENT_WALK);
            break;
        case 10:
            state->on_ui_event(context(), &app_data, rng.chance(2) ? game::EVENT_TORCH_ON : game::EVENT_TORCH_OFF);
            break;
        default:
            if (rng.chance(2))
                state->on_ui_event(context(), &app_data, game::EVENT_PAUSE);
            else if (rng.chance(2))
                state->on_key(context(), &app_data, KEY_ESCAPE, 1);
            else
                press_at(MOUSE_RIGHT, int(rng.below(VIEW_WIDTH)), int(rng.below(VIEW_HEIGHT)), int(rng.below(30)));
            break;
        }
    }

    // What must hold after every step.
    void check_consistent()
    {
        if (state->party.head()) {
            ASSERT_NE(nullptr, state->current_character) << "no current character";
            bool in_party = false;
            for (auto* n = state->party.head(); n; n = n->next)
                in_party = in_party || n->payload == state->current_character;
            EXPECT_TRUE(in_party) << state->current_character->name.data() << " leads outside the party";
        }
        if (state->pending_active) {
            ASSERT_NE(nullptr, state->pending_action) << "a pending order without its action";
            ASSERT_NE(nullptr, state->pending_performer) << "a pending order without a performer";
        }
        const c_ui_element_objective* o = state->objective;
        if (o && o->active && o->label.width > 0.001f) {
            const float aspect = context()->aspect;
            const float cx = o->x + o->label_offset.x;
            const float cy = o->y + o->label_offset.y;
            ASSERT_TRUE(std::isfinite(cx) && std::isfinite(cy)) << "the objective's label is at no place";
            const float half = o->label.width / 2.0f;
            if (half < aspect) {
                EXPECT_GE(cx - half, -aspect - 0.02f) << "the objective's label is cut on the left";
                EXPECT_LE(cx + half, aspect + 0.02f) << "the objective's label is cut on the right";
            }
            EXPECT_GE(cy, -1.0f) << "the objective's label is below the screen";
            EXPECT_LE(cy, 1.0f) << "the objective's label is above the screen";
        }
    }

    // The party, its companions, everyone the story walks and the
    // passengers: all but the guards, whom a member walks up to for a
    // take-down.
    static bool kept_apart(const c_scene_character_object* c)
    {
        return !c->dead && !c_scene_character_is_guard(c->type);
    }
    // Passengers wander by their own rule, each to his next stop, and do
    // not keep apart from one another.
    static bool wanderers(const c_scene_character_object* a, const c_scene_character_object* b)
    {
        return a->type == C_SCENE_CHARACTER_PASSENGER && b->type == C_SCENE_CHARACTER_PASSENGER;
    }
    static bool on_ladder(const c_scene_character_object* c)
    {
        const c_scene_path_link* link = c->walker.link;
        return link && link->is_ladder();
    }

    // How c stands through a floor, else empty: on a ladder's top stretch
    // too near under its head, or with his head (holding to a ladder, his
    // raised hand) in the floor over him.
    std::string through_floor(const c_scene_character_object* c) const
    {
        if (on_ladder(c) && c->walker.link->opposite) {
            // The ladder's head: up its links as far as they go.
            const c_scene_path_link* link = c->walker.link;
            const c_scene_path_node* top =
                link->direction.y > 0.0f ? link->target : link->opposite->target;
            for (bool up = true; up;) {
                up = false;
                for (uint32_t i = 0; i < top->links.count() && !up; ++i) {
                    const c_scene_path_link* l = top->links[i];
                    up = l->is_ladder() && l->target->position.y > top->position.y;
                    if (up)
                        top = l->target;
                }
            }
            const float under = top->position.y - c->position.y;
            if (under > AT_HEAD && under < c_scene_character_body::FIGURE_HEIGHT + FLOOR_DEPTH)
                return "stands on a ladder " + std::to_string(under) + " under its head";
        }
        const float reach = on_ladder(c) ? CLIMB_REACH : c_scene_character_body::FIGURE_HEIGHT;
        const float look_from = c_scene_character_object::CEILING_LOOK_FROM;
        mm_vec3 edge;
        if (state->scene.physics.find_ceiling({c->position.x, c->position.y + look_from, c->position.z},
                                              reach - look_from, &edge))
            return "reaches into the floor over him at " + std::to_string(edge.y);
        return "";
    }

    // How each watched figure came to where it stands, and since when it
    // rests there.
    struct watch {
        mm_vec3 last;
        long arrived = 0;
        bool placed = true;
        int rest_steps = 0;
    };

    void check_bodies_apart(int step_number)
    {
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next) {
            const c_scene_character_object* c = n->payload;
            if (!kept_apart(c) ||
                (has_off_stage && (c->position - off_stage).length() < OFF_STAGE_REACH)) {
                watched.erase(c);
                continue;
            }
            auto found = watched.find(c);
            if (found == watched.end()) {
                watch w;
                w.last = c->position;
                w.arrived = step_number;
                found = watched.emplace(c, w).first;
            }
            watch& w = found->second;
            const float moved = (c->position - w.last).length();
            w.last = c->position;
            if (moved > PLACED_JUMP) {
                w.placed = true;
                w.arrived = step_number;
                w.rest_steps = 0;
            } else if (c->moving) {
                // Put somewhere on his way, he stands where the story put
                // him until he takes a step.
                w.placed = w.placed && moved <= STILL_MOVE;
                w.arrived = step_number;
                w.rest_steps = 0;
            } else if (moved > STILL_MOVE || c->speed >= c_party_standing::STILL_SPEED) {
                // Braking, or carried by what he stands on.
                w.arrived = step_number;
                w.rest_steps = 0;
            } else {
                ++w.rest_steps;
            }
        }
        for (const auto& w : watched) {
            if (w.second.rest_steps != REST_STEPS)
                continue;
            const std::string fault = through_floor(w.first);
            if (!fault.empty())
                ADD_FAILURE() << "checkpoint " << entered_checkpoint << " step " << step_number << ": "
                              << w.first->name.data() << " at " << w.first->position.x << ", "
                              << w.first->position.y << ", " << w.first->position.z << " " << fault;
        }
        for (auto a = watched.begin(); a != watched.end(); ++a)
            for (auto b = std::next(a); b != watched.end(); ++b) {
                if (a->second.rest_steps < REST_STEPS || b->second.rest_steps < REST_STEPS)
                    continue;
                const c_scene_character_object* first = a->first;
                const c_scene_character_object* second = b->first;
                if (wanderers(first, second) || on_ladder(first) || on_ladder(second) ||
                    !c_scene_character_body::stand_inside(first->position, second->position))
                    continue;
                // The later to come chose his spot; one the story put there
                // stands where it wants him.
                const watch& later = a->second.arrived > b->second.arrived ? a->second : b->second;
                if (later.placed)
                    continue;
                const auto key = std::make_tuple(std::min(first, second), std::max(first, second),
                                                 a->second.arrived, b->second.arrived);
                if (!reported.insert(key).second)
                    continue;
                ADD_FAILURE() << "checkpoint " << entered_checkpoint << " step " << step_number << ": "
                              << first->name.data() << " at " << first->position.x << ", " << first->position.y
                              << ", " << first->position.z << " and " << second->name.data() << " at "
                              << second->position.x << ", " << second->position.y << ", " << second->position.z
                              << " stand inside one another";
            }
    }

    lcg rng{0};
    int32_t entered_checkpoint = 0;
    bool has_off_stage = false;
    mm_vec3 off_stage;
    std::map<const c_scene_character_object*, watch> watched;
    std::set<std::tuple<const c_scene_character_object*, const c_scene_character_object*, long, long>> reported;
    int held_button = -1;
    int held_ticks = 0;
    int idle_steps = 0;
    int last_x = VIEW_WIDTH / 2;
    int last_y = VIEW_HEIGHT / 2;
    long actions = 0;
};

TEST_P(c_chapter_random_play_test, plays_at_random_from_every_checkpoint_without_a_fault)
{
    const int32_t level = GetParam();
    const uint32_t seed = env_or("MM_RANDOM_PLAY_SEED", SEED + uint32_t(level));
    const int steps = int(env_or("MM_RANDOM_PLAY_STEPS", STEPS));
    const int32_t checkpoints = last_checkpoint(level) + 1;
    const int leg = steps / checkpoints + 1;
    const std::string where = "chapter " + std::to_string(level) + " seed " + std::to_string(seed);
    SCOPED_TRACE(where + " (MM_RANDOM_PLAY_SEED=" + std::to_string(seed) +
                 " MM_RANDOM_PLAY_STEPS=" + std::to_string(steps) + " replays it)");
    fprintf(stderr, "random play: %s, %d steps\n", where.c_str(), steps);
    rng.state = seed;
    mm_srand(seed);

    int restarts = 0;
    int played = 0;
    for (int32_t checkpoint = 0; checkpoint < checkpoints && played < steps; ++checkpoint) {
        enter_checkpoint(checkpoint);
        for (int i = 0; i < leg && played < steps; ++i, ++played) {
            SCOPED_TRACE("step " + std::to_string(played));
            if (idle_steps > 0)
                --idle_steps;
            else if (rng.chance(ACT_EVERY))
                act();
            step();
            if (held_button >= 0 && --held_ticks <= 0)
                release_held();
            if (played % RENDER_EVERY == 0)
                render();
            check_consistent();
            check_bodies_apart(played);
            if (HasFatalFailure())
                return;
            if (app_data.change_state) {
                // As the program does: the chapter again, at the saved
                // checkpoint (the next chapter or the menu is this one again).
                app_data.change_state = false;
                const int32_t saved = app_data.save_data.current_level == level
                                          ? app_data.save_data.current_checkpoint
                                          : checkpoint;
                leave();
                enter_checkpoint(saved);
                ++restarts;
            }
        }
        leave();
    }
    fprintf(stderr, "random play: %s: %ld actions in %d steps, %d restarts\n", where.c_str(), actions, played,
            restarts);
}

INSTANTIATE_TEST_SUITE_P(chapters, c_chapter_random_play_test,
                         testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "ch" + std::to_string(info.param);
                         });

} // namespace
