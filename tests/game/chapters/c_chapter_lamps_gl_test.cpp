// Every chapter's lamps over its walkways, as the program draws them: the
// party stands under each lamp in turn, side by side straight below it on
// the walkway, and no pixel of a torso clips to white: none has two
// channels at the top of its range, nor one with every channel over
// WASHED_OUT; either way the coat's own colour is gone. A lamp with no
// walkway under it (a light in the air) is passed by.
//
// A light the story swings while anyone may stand in it (chapters 2 and
// 5's fire alarms) is looked at again at its brightest, under every lamp within its
// reach.
//
// The level is loaded once a chapter, at its last checkpoint (with the
// lamps the story has lit by then); the party is placed on the network
// under each lamp, the camera over the current member as the game places
// it, and one frame of FRAME_W x FRAME_H is drawn and read back.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/lights/c_scene_light_omni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int FRAME_W = 320;
const int FRAME_H = 180;
// A walkway under a lamp lies within this far below it, and within this
// far of it along x.
const float LAMP_HEIGHT_MOST = 4.0f;
const float LAMP_ASIDE_MOST = 1.0f;
// The torso's middle over the feet, and how far either side of it the
// pixels are read, in pixels.
const float TORSO_RISE = 1.2f;
const int TORSO_REACH = 1;
// A channel at or over this is at the top of its range; a pixel with two
// such channels, or with one and every channel over WASHED_OUT, has lost
// its colour toward white.
const int FULL = 254;
const int WASHED_OUT = 191;
// The figures stand this far apart around the spot under a lamp.
const float MEMBER_SPACING = 0.6f;
// Past the end of the title card's longest timing.
const int TITLE_OVER = 1000;
// Steps after a member is placed, for his figure to take its pose.
const int POSE_STEPS = 2;

using ch2 = c_application_state_game_ch2;
using ch5 = c_application_state_game_ch5;

// A light the story changes, brought to the state looked at: bring sets it
// there as the chapter does (called again before each frame, once the
// figures have taken their pose) and returns it, or null when the level
// has none.
struct changed_light {
    int32_t chapter;
    const char* what;
    c_scene_light_omni* (*bring)(c_application_state_game* state, mm_context* context);
};

// A chapter's fire alarm rung with the chapter's own step from its first
// tick to its last, to find the tick at which its light is brightest; it
// is left there. Null when the level has no alarm light.
template <typename Chapter>
c_scene_light_omni* alarm_at_its_peak(Chapter* c, mm_context* context, int ticks)
{
    if (!c->alarm_light)
        return nullptr;
    int peak = 0;
    float brightest = 0.0f;
    for (int t = ticks; t > 1; --t) {
        c->alarm_ticks = t;
        c->step_alarm(context);
        if (c->alarm_light->intensity > brightest) {
            brightest = c->alarm_light->intensity;
            peak = t;
        }
    }
    c->alarm_ticks = peak;
    c->step_alarm(context);
    return c->alarm_light;
}

const changed_light CHANGED_LIGHTS[] = {
    {2, "with the fire alarm ringing at its peak",
     [](c_application_state_game* state, mm_context* context) -> c_scene_light_omni* {
         return alarm_at_its_peak(static_cast<ch2*>(state), context, ch2::ALARM_TICKS);
     }},
    {5, "with the fire alarm ringing at its peak",
     [](c_application_state_game* state, mm_context* context) -> c_scene_light_omni* {
         ch5* c = static_cast<ch5*>(state);
         if (c->alarm_light)
             c->pull_alarm();
         return alarm_at_its_peak(c, context, int(ch5::ALARM_TICKS));
     }},
};

class c_chapter_lamps : public c_chapter_driver_test, public testing::WithParamInterface<int32_t> {
protected:
    // The pixel of point in a frame of FRAME_W x FRAME_H, rows from the
    // bottom as they are read back.
    bool frame_pixel(const mm_vec3& point, int* x, int* y) const
    {
        int wx = 0;
        int wy = 0;
        if (!pixel_of(point, &wx, &wy))
            return false;
        *x = wx * FRAME_W / WINDOW_WIDTH;
        *y = (WINDOW_HEIGHT - 1 - wy) * FRAME_H / WINDOW_HEIGHT;
        return true;
    }
};

} // namespace

TEST_P(c_chapter_lamps, under_every_lamp_over_a_walkway_no_figure_torso_clips_to_white)
{
    if (!window)
        GTEST_SKIP() << "no display";
    const int32_t chapter = GetParam();
    party_deaths_fail = false;
    enter_at(make_chapter(chapter), chapter, last_checkpoint(chapter));
    // The chapter's title card, black over the whole frame, is over.
    state->title_ticks = TITLE_OVER;
    step(POSE_STEPS);
    ASSERT_FALSE(state->title_showing) << "the title card still covers the frame";
    std::vector<c_scene_character_object*> party;
    for (auto* n = state->party.head(); n; n = n->next)
        party.push_back(n->payload);
    ASSERT_FALSE(party.empty()) << "no member to stand under the lamps";
    std::vector<mm_vec3> lamps;
    for (auto* n = state->scene.lights.omnis.head(); n; n = n->next)
        lamps.push_back(n->payload->position);
    int looked = 0;
    std::vector<std::string> white;
    // The party straight under the lamp at lamp, when a walkway lies under
    // it, looked at in one frame; bring, when given, sets the changed light
    // just before the frame is drawn.
    auto look_under = [&](const mm_vec3& lamp, const changed_light* changed) {
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        mm_vec3 under = lamp;
        state->scene.paths.find_nearest_link_point(lamp.x, lamp.y - LAMP_HEIGHT_MOST * 0.5f, 0.0f, &link, &fraction,
                                                   &under);
        if (!link || under.y > lamp.y || lamp.y - under.y > LAMP_HEIGHT_MOST ||
            std::fabs(under.x - lamp.x) > LAMP_ASIDE_MOST)
            return;
        // The figures side by side around the spot under the lamp.
        auto place_party = [&] {
            for (size_t i = 0; i < party.size(); ++i) {
                const float aside = (float(i) - 0.5f * float(party.size() - 1)) * MEMBER_SPACING;
                state->place_character(party[i], under + mm_vec3{aside, 0.0f, 0.0f});
            }
        };
        place_party();
        for (c_scene_character_object* member : party)
            member->cancel_action();
        step(POSE_STEPS);
        place_party();
        if (changed)
            changed->bring(state.get(), context());
        state->place_camera(context());
        const std::vector<unsigned char> frame = draw_frame(FRAME_W, FRAME_H);
        for (c_scene_character_object* member : party) {
            int cx = 0;
            int cy = 0;
            if (!frame_pixel(member->position + mm_vec3{0.0f, TORSO_RISE, 0.0f}, &cx, &cy))
                continue;
            ++looked;
            for (int y = cy - TORSO_REACH; y <= cy + TORSO_REACH; ++y)
                for (int x = cx - TORSO_REACH; x <= cx + TORSO_REACH; ++x) {
                    if (x < 0 || y < 0 || x >= FRAME_W || y >= FRAME_H)
                        continue;
                    const unsigned char* p = &frame[(size_t(y) * FRAME_W + size_t(x)) * 3];
                    const int full = int(p[0] >= FULL) + int(p[1] >= FULL) + int(p[2] >= FULL);
                    if (full == 0 || (full == 1 && std::min({p[0], p[1], p[2]}) <= WASHED_OUT))
                        continue;
                    char line[200];
                    std::snprintf(line, sizeof line,
                                  "%s under the lamp at (%.2f, %.2f, %.2f)%s%s: torso pixel (%d, %d, %d)",
                                  member->name.data(), lamp.x, lamp.y, lamp.z, changed ? " " : "",
                                  changed ? changed->what : "", p[0], p[1], p[2]);
                    white.push_back(line);
                    y = cy + TORSO_REACH;
                    break;
                }
        }
    };
    for (const mm_vec3& lamp : lamps)
        look_under(lamp, nullptr);
    for (const changed_light& changed : CHANGED_LIGHTS) {
        if (changed.chapter != chapter)
            continue;
        const c_scene_light_omni* light = changed.bring(state.get(), context());
        ASSERT_TRUE(light) << "no light " << changed.what;
        const int looked_before = looked;
        for (const mm_vec3& lamp : lamps)
            if ((lamp - light->position).length() <= light->range)
                look_under(lamp, &changed);
        EXPECT_GT(looked, looked_before) << "no lamp over a walkway within reach of the light " << changed.what;
    }
    for (const std::string& w : white)
        std::printf("chapter %d: %s\n", chapter, w.c_str());
    std::printf("chapter %d: %d torsos under lamps over a walkway looked at\n", chapter, looked);
    EXPECT_TRUE(white.empty()) << white.size() << " torsos drawn white (listed above)";
    EXPECT_GT(looked, 0) << "no lamp over a walkway";
}

INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_lamps, testing::Range(1, c_chapter_driver_test::CHAPTER_COUNT + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });
