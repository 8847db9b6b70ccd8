// Every chapter's level as a player first sees it at each checkpoint, at
// 1280 x 720 with each renderer: the character the player controls stands
// out from what is around it, and the floor under its feet from the wall
// above the floor's edge.
//
// Only the scene pass is drawn (no title card, HUD or in-world buttons over
// it), twice: with the current character and without it. The pixels that
// differ inside the character's screen box are its silhouette; the pixels 4
// to 12 away from the silhouette (in the larger of the two axes) are its
// surround. The floor strip lies just under the feet; the wall strip lies
// behind the character's body between knee and chest height, which is the
// wall just above the floor's edge where the level has a back wall, and the
// background where it has none. Contrasts are ratios of mean relative
// luminance, (L1 + 0.05) / (L2 + 0.05).
//
// With MM_CHAPTER_FRAMES naming a folder, each pair of frames is written
// there as chN_cpK_<renderer>.ppm and chN_cpK_<renderer>_without.ppm.
#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/render/c_renderer_base.h"
#include "game/world/characters/c_scene_character_object.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"
#include "engine/core/mm_globals.h"
#include "platform/system/mm_random.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "tests/game/render/c_contrast.h"

#define GLFW_INCLUDE_NONE
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const float MIN_CHARACTER_CONTRAST = 3.0f;
const float MIN_FLOOR_CONTRAST = 1.5f;
// Steps after entering: the camera takes its place on the first.
const int SETTLE_STEPS = 10;
// Both frames of a pair draw the same film noise and light dither.
const uint32_t FRAME_SEED = 7;
// A pixel belongs to the silhouette when a channel differs by more than
// this (out of 255) between the two frames.
const int SILHOUETTE_THRESHOLD = 8;
const int SURROUND_NEAR = 4;
const int SURROUND_FAR = 12;
// The character's box around its position, in world units: wide enough for
// a stride or a raised arm, tall enough for the head.
const float BOX_HALF_WIDTH = 0.8f;
const float BOX_BELOW = 0.3f;
const float BOX_ABOVE = 2.4f;
// The strips: floor rows start this many pixels under the feet; the wall
// strip spans these heights above the feet; both reach this many pixels
// either side of the feet, the half width of a standing figure.
const int FLOOR_FIRST_ROW = 3;
const int FLOOR_LAST_ROW = 12;
const float WALL_LOW = 0.6f;
const float WALL_HIGH = 1.6f;
const int STRIP_HALF_WIDTH = 6;
// Fewer silhouette pixels than this means the character is not in view.
const size_t MIN_SILHOUETTE = 50;

struct chapter_levels {
    int32_t level;
    int32_t checkpoints; // 0 to checkpoints - 1
    c_application_state_game* (*make)();
};

template <typename T>
c_application_state_game* make_chapter()
{
    return new T;
}

const chapter_levels CHAPTERS[] = {
    {1, 6, make_chapter<c_application_state_game_ch1>}, {2, 9, make_chapter<c_application_state_game_ch2>},
    {3, 7, make_chapter<c_application_state_game_ch3>}, {4, 6, make_chapter<c_application_state_game_ch4>},
    {5, 6, make_chapter<c_application_state_game_ch5>}, {6, 6, make_chapter<c_application_state_game_ch6>},
    {7, 3, make_chapter<c_application_state_game_ch7>},
};

const chapter_levels* const CHAPTERS_BY_ADDRESS[] = {&CHAPTERS[0], &CHAPTERS[1], &CHAPTERS[2], &CHAPTERS[3],
                                                    &CHAPTERS[4], &CHAPTERS[5], &CHAPTERS[6]};
static_assert(std::size(CHAPTERS_BY_ADDRESS) == std::size(CHAPTERS), "one case per chapter");

void PrintTo(const chapter_levels* c, std::ostream* out)
{
    *out << "chapter " << c->level;
}

// A frame read back, top row first.
struct frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

struct rect {
    int x0, y0, x1, y1; // inclusive, clipped to the frame
    bool empty() const { return x1 < x0 || y1 < y0; }
};

rect clipped(int x0, int y0, int x1, int y1, const frame& f)
{
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, f.width - 1), std::min(y1, f.height - 1)};
}

float mean_luminance(const frame& f, const rect& r)
{
    double sum = 0.0;
    size_t count = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x, ++count)
            sum += float(c_relative_luminance(f.at(x, y)));
    return count ? float(sum / double(count)) : 0.0f;
}

struct character_figures {
    size_t silhouette_pixels = 0;
    float silhouette = 0.0f;
    float surround = 0.0f;
    float contrast = 0.0f;
};

// The silhouette is searched in box; the surround may reach past it.
character_figures measure_character(const frame& with, const frame& without, const rect& box)
{
    character_figures out;
    const rect area = clipped(box.x0 - SURROUND_FAR, box.y0 - SURROUND_FAR, box.x1 + SURROUND_FAR,
                              box.y1 + SURROUND_FAR, with);
    const int w = area.x1 - area.x0 + 1, h = area.y1 - area.y0 + 1;
    std::vector<uint8_t> in(size_t(w) * size_t(h), 0);
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const uint8_t* a = with.at(x, y);
            const uint8_t* b = without.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > SILHOUETTE_THRESHOLD)
                    in[size_t(y - area.y0) * size_t(w) + size_t(x - area.x0)] = 1;
        }
    // Distance to the silhouette in the larger of the two axes, by a row
    // pass and a column pass.
    const int far = SURROUND_FAR + 1;
    std::vector<int> across(in.size(), far), distance(in.size(), far);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dx = -SURROUND_FAR; dx <= SURROUND_FAR; ++dx) {
                const int sx = x + dx;
                if (sx >= 0 && sx < w && in[size_t(y) * size_t(w) + size_t(sx)])
                    across[size_t(y) * size_t(w) + size_t(x)] =
                        std::min(across[size_t(y) * size_t(w) + size_t(x)], std::abs(dx));
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -SURROUND_FAR; dy <= SURROUND_FAR; ++dy) {
                const int sy = y + dy;
                if (sy >= 0 && sy < h)
                    distance[size_t(y) * size_t(w) + size_t(x)] =
                        std::min(distance[size_t(y) * size_t(w) + size_t(x)],
                                 std::max(across[size_t(sy) * size_t(w) + size_t(x)], std::abs(dy)));
            }
    double silhouette = 0.0, surround = 0.0;
    size_t surround_pixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float l = float(c_relative_luminance(with.at(area.x0 + x, area.y0 + y)));
            if (in[i]) {
                silhouette += l;
                ++out.silhouette_pixels;
            } else if (distance[i] >= SURROUND_NEAR && distance[i] <= SURROUND_FAR) {
                surround += l;
                ++surround_pixels;
            }
        }
    if (out.silhouette_pixels)
        out.silhouette = float(silhouette / double(out.silhouette_pixels));
    if (surround_pixels)
        out.surround = float(surround / double(surround_pixels));
    out.contrast = float(c_contrast_ratio(out.silhouette, out.surround));
    return out;
}

void write_ppm(const std::string& path, const frame& f)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return;
    fprintf(file, "P6\n%d %d\n255\n", f.width, f.height);
    fwrite(f.rgb.data(), 1, f.rgb.size(), file);
    fclose(file);
}

class c_chapter_levels : public c_chapter_driver_test, public testing::WithParamInterface<const chapter_levels*> {
protected:
    void TearDown() override
    {
        // Before the context goes: the renderers' GL objects go with them.
        deferred.reset();
        forward.reset();
        c_chapter_driver_test::TearDown();
    }

    // The scene pass alone, as the game state draws it, between the main
    // loop's frame begin and end.
    frame render_scene(c_renderer_base* renderer)
    {
        mm_context* c = context();
        c->resource_queue.flush_updates();
        mm_window_system_glfw.begin_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
        state->camera.update(c->aspect);
        c->current_camera = &state->camera;
        c->current_material = nullptr;
        mm_srand(FRAME_SEED);
        renderer->render(c, &state->scene, &state->camera, true);
        c->unbind_all();
        mm_window_system_glfw.end_frame();
        frame f;
        f.width = WINDOW_WIDTH;
        f.height = WINDOW_HEIGHT;
        std::vector<uint8_t> rows(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        f.rgb.resize(rows.size());
        const size_t row = size_t(WINDOW_WIDTH) * 3;
        for (int y = 0; y < WINDOW_HEIGHT; ++y)
            std::copy_n(&rows[size_t(WINDOW_HEIGHT - 1 - y) * row], row, &f.rgb[size_t(y) * row]);
        return f;
    }

    // The scene's characters drawn without one of them; the list's order is
    // kept for the frame after.
    frame render_without(c_renderer_base* renderer, c_scene_character_object* hidden)
    {
        auto& list = state->scene.characters.objects;
        std::vector<c_scene_character_object*> all;
        for (auto* n = list.head(); n; n = n->next)
            all.push_back(n->payload);
        list.remove_all();
        for (c_scene_character_object* c : all)
            if (c != hidden)
                list.add(c);
        frame f = render_scene(renderer);
        list.remove_all();
        for (c_scene_character_object* c : all)
            list.add(c);
        return f;
    }

    // The current character and the floor under it, in the frame the
    // renderer draws now.
    void check_frame(const chapter_levels& chapter, int32_t checkpoint, const char* name, c_renderer_base* renderer,
                     bool forward)
    {
        SCOPED_TRACE(name);
        c_scene_character_object* current = state->current_character;
        ASSERT_NE(nullptr, current);
        // The forward renderer's frame sets the colour the window is cleared
        // to before the next: the level's own fog, once it has drawn one.
        if (forward)
            render_scene(renderer);
        const frame with = render_scene(renderer);
        const frame without = render_without(renderer, current);
        if (const char* folder = std::getenv("MM_CHAPTER_FRAMES")) {
            const std::string stem = std::string(folder) + "/ch" + std::to_string(chapter.level) + "_cp" +
                                     std::to_string(checkpoint) + "_" + name;
            write_ppm(stem + ".ppm", with);
            write_ppm(stem + "_without.ppm", without);
        }

        const mm_vec3 at = current->position;
        int left = 0, right = 0, top = 0, bottom = 0, feet_x = 0, feet_y = 0, wall_top = 0, wall_bottom = 0, unused = 0;
        ASSERT_TRUE(pixel_of({at.x - BOX_HALF_WIDTH, at.y + BOX_ABOVE, at.z}, &left, &top));
        ASSERT_TRUE(pixel_of({at.x + BOX_HALF_WIDTH, at.y - BOX_BELOW, at.z}, &right, &bottom));
        ASSERT_TRUE(pixel_of(at, &feet_x, &feet_y));
        ASSERT_TRUE(pixel_of({at.x, at.y + WALL_HIGH, at.z}, &unused, &wall_top));
        ASSERT_TRUE(pixel_of({at.x, at.y + WALL_LOW, at.z}, &unused, &wall_bottom));
        const rect box = clipped(left, top, right, bottom, with);
        ASSERT_FALSE(box.empty()) << current->name.data() << " is off screen";

        const character_figures figure = measure_character(with, without, box);
        const rect floor_strip = clipped(feet_x - STRIP_HALF_WIDTH, feet_y + FLOOR_FIRST_ROW,
                                         feet_x + STRIP_HALF_WIDTH, feet_y + FLOOR_LAST_ROW, without);
        const rect wall_strip =
            clipped(feet_x - STRIP_HALF_WIDTH, wall_top, feet_x + STRIP_HALF_WIDTH, wall_bottom, without);
        const float floor = mean_luminance(without, floor_strip);
        const float wall = mean_luminance(without, wall_strip);
        const float floor_contrast = float(c_contrast_ratio(floor, wall));
        printf("chapter %d checkpoint %d %-8s %-8s at (%.1f, %.1f) character %.2f (%.3f on %.3f, %zu px)  floor %.2f (%.3f "
               "under %.3f)\n",
               chapter.level, checkpoint, name, current->name.data(), double(at.x), double(at.y),
               double(figure.contrast),
               double(figure.silhouette), double(figure.surround), figure.silhouette_pixels,
               double(floor_contrast), double(floor), double(wall));

        EXPECT_GE(figure.silhouette_pixels, MIN_SILHOUETTE) << current->name.data() << " is not drawn";
        EXPECT_GE(figure.contrast, MIN_CHARACTER_CONTRAST) << current->name.data() << " against its surround";
        EXPECT_GE(floor_contrast, MIN_FLOOR_CONTRAST) << "the floor under " << current->name.data();
    }

    // One checkpoint's start, drawn by the deferred renderer and by the
    // forward one. The level is entered afresh for each checkpoint, but the
    // two renderers are made once, on the first, as the state makes them
    // when the light choice falls on each, and kept: a renderer draws
    // whatever scene it is handed, and the software driver then compiles
    // their programs once per chapter instead of once per checkpoint. What
    // the forward choice changes in a model's graphics (the sign of its
    // tangents) is lost on the levels' flat normal maps.
    void check_start(const chapter_levels& chapter, int32_t checkpoint)
    {
        SCOPED_TRACE(testing::Message() << "chapter " << chapter.level << " checkpoint " << checkpoint);
        g_force_forward_render = false;
        enter_at(chapter.make(), chapter.level, checkpoint);
        step(SETTLE_STEPS);
        if (!deferred) {
            deferred.reset(state->renderer);
            g_force_forward_render = true;
            state->renderer = nullptr;
            state->make_renderer(context());
            forward.reset(state->renderer);
            state->renderer = nullptr;
            g_force_forward_render = false;
            load_queued();
        }
        check_frame(chapter, checkpoint, "deferred", deferred.get(), false);
        check_frame(chapter, checkpoint, "forward", forward.get(), true);
        leave();
    }

    std::unique_ptr<c_renderer_base> deferred, forward;
};

} // namespace

TEST_P(c_chapter_levels, the_current_character_and_the_floor_stand_out_at_every_checkpoint_start)
{
    if (!window)
        GTEST_SKIP() << "no display";
    for (int32_t checkpoint = 0; checkpoint < GetParam()->checkpoints; ++checkpoint)
        check_start(*GetParam(), checkpoint);
}

// One case per chapter, so that CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_levels, testing::ValuesIn(CHAPTERS_BY_ADDRESS),
                         [](const testing::TestParamInfo<const chapter_levels*>& info) {
                             return "chapter_" + std::to_string(info.param->level);
                         });
