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
// Along the walkway, at 640 x 360 with each renderer, the current character
// is set down every few units of each link a party walks (its stairs and
// ladders included; doorways and the cabins of lifts are left out) and
// must stand out from its surround there too, the camera kept where it
// follows the character. The level is entered once, at its start, and
// nothing is stepped between the spots: only the figure and the camera move.
//
// With MM_CHAPTER_FRAMES naming a folder, each pair of frames is written
// there as chN_cpK_<renderer>.ppm and chN_cpK_<renderer>_without.ppm, and
// the walkway's as chN_walk_X_Y_<renderer>.ppm (X and Y the spot's, in
// tenths of a unit) and chN_walk_X_Y_<renderer>_without.ppm.
#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/render/c_renderer_base.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/machinery/c_scene_lift.h"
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
#include <functional>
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
// The walkway's frames: a quarter of the pixels, with the surround's
// distances and the least silhouette scaled to match.
const int WALK_FRAME_WIDTH = 640;
const int WALK_FRAME_HEIGHT = 360;
// Spots along each floor link: its length divided into pieces of about
// this many units, a spot in the middle of each.
const float WALK_SPACING = 4.0f;

// Walkway spots left out, each with the reason; a spot within this many
// units of one is left out.
const float EXCLUDED_NEAR = 0.5f;
struct excluded_spot {
    int32_t level;
    mm_vec3 at;
    const char* why;
};
const excluded_spot WALKWAY_EXCLUDED[] = {
    {2, {-17.6f, -5.5f, 0.0f},
     "on the reservoir's bed, under water from the level's start until the party drains it: the figure is seen "
     "through the water there, which dims it and what is behind it alike"},
    {2, {-21.9f, -5.5f, 0.0f}, "on the reservoir's bed, as above"},
    {5, {-59.0f, 0.0f, 0.0f},
     "on the stretch off the level's west edge where the story parks figures out of play (pos_off_screen): no "
     "way leads there from the walkways"},
};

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

// The silhouette is searched in box; the surround may reach past it. A
// frame shrink times narrower than the window measures its surround at
// distances shrink times smaller.
character_figures measure_character(const frame& with, const frame& without, const rect& box, int shrink = 1)
{
    character_figures out;
    const int surround_near = std::max(1, SURROUND_NEAR / shrink);
    const int surround_far = std::max(surround_near, SURROUND_FAR / shrink);
    const rect area = clipped(box.x0 - surround_far, box.y0 - surround_far, box.x1 + surround_far,
                              box.y1 + surround_far, with);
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
    const int far = surround_far + 1;
    std::vector<int> across(in.size(), far), distance(in.size(), far);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dx = -surround_far; dx <= surround_far; ++dx) {
                const int sx = x + dx;
                if (sx >= 0 && sx < w && in[size_t(y) * size_t(w) + size_t(sx)])
                    across[size_t(y) * size_t(w) + size_t(x)] =
                        std::min(across[size_t(y) * size_t(w) + size_t(x)], std::abs(dx));
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -surround_far; dy <= surround_far; ++dy) {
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
            } else if (distance[i] >= surround_near && distance[i] <= surround_far) {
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

// Spots every few units along each link, each pair of links once, ladders
// included. Links through a doorway and links into a lift's cabin or out of
// its doorway to the landing are left out: a figure there stands in the
// door's leaf or by the cabin's walls, against its lit inside.
std::vector<mm_vec3> walkway_spots(c_scene& scene)
{
    std::vector<const c_scene_path_node*> cabins;
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        cabins.insert(cabins.end(), {lift->cabin_node_a, lift->reference_node, lift->cabin_node_b});
        for (uint32_t i = 0; i < lift->floors.count(); ++i)
            for (const c_scene_path_node* doorway : {lift->floors[i].door_node, lift->floors[i].far_node})
                if (doorway)
                    cabins.push_back(doorway);
    }
    auto in_cabin = [&](const c_scene_path_node* node) {
        return std::find(cabins.begin(), cabins.end(), node) != cabins.end();
    };
    std::vector<mm_vec3> spots;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        const c_scene_path_node* node = scene.paths.nodes[i];
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            const c_scene_path_link* link = node->links[j];
            if (std::less<const c_scene_path_link*>()(link->opposite, link))
                continue;
            if (link->door || in_cabin(node) || in_cabin(link->target))
                continue;
            const mm_vec3 from = node->position;
            const mm_vec3 along = link->target->position - from;
            const int pieces = std::max(1, int(std::lround(along.length() / WALK_SPACING)));
            for (int k = 0; k < pieces; ++k)
                spots.push_back(from + along * ((float(k) + 0.5f) / float(pieces)));
        }
    }
    return spots;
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
    // loop's frame begin and end, at the context's window size.
    frame render_scene(c_renderer_base* renderer)
    {
        mm_context* c = context();
        c->resource_queue.flush_updates();
        frame f;
        f.width = int(c->window_width);
        f.height = int(c->window_height);
        mm_window_system_glfw.begin_frame(c->window_width, c->window_height);
        state->camera.update(c->aspect);
        c->current_camera = &state->camera;
        c->current_material = nullptr;
        mm_srand(FRAME_SEED);
        renderer->render(c, &state->scene, &state->camera, true);
        c->unbind_all();
        mm_window_system_glfw.end_frame();
        std::vector<uint8_t> rows(size_t(f.width) * size_t(f.height) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        f.rgb.resize(rows.size());
        const size_t row = size_t(f.width) * 3;
        for (int y = 0; y < f.height; ++y)
            std::copy_n(&rows[size_t(f.height - 1 - y) * row], row, &f.rgb[size_t(y) * row]);
        return f;
    }

    // The scene's characters, in list order.
    std::vector<c_scene_character_object*> scene_characters()
    {
        std::vector<c_scene_character_object*> all;
        for (auto* n = state->scene.characters.objects.head(); n; n = n->next)
            all.push_back(n->payload);
        return all;
    }
    void set_scene_characters(const std::vector<c_scene_character_object*>& characters)
    {
        auto& list = state->scene.characters.objects;
        list.remove_all();
        for (c_scene_character_object* c : characters)
            list.add(c);
    }

    // The scene's characters drawn without one of them; the list's order is
    // kept for the frame after.
    frame render_without(c_renderer_base* renderer, c_scene_character_object* hidden)
    {
        const std::vector<c_scene_character_object*> all = scene_characters();
        std::vector<c_scene_character_object*> others;
        for (c_scene_character_object* c : all)
            if (c != hidden)
                others.push_back(c);
        set_scene_characters(others);
        frame f = render_scene(renderer);
        set_scene_characters(all);
        return f;
    }

    // The frame the renderer draws now with every character, and without
    // figure; written under stem when MM_CHAPTER_FRAMES asks for them. The
    // forward renderer's frame sets the colour the window is cleared to
    // before the next: the level's own fog, once it has drawn one.
    void render_pair(c_renderer_base* renderer, bool forward, c_scene_character_object* figure,
                     const std::string& stem, frame* with, frame* without)
    {
        if (forward)
            render_scene(renderer);
        *with = render_scene(renderer);
        *without = render_without(renderer, figure);
        if (const char* folder = std::getenv("MM_CHAPTER_FRAMES")) {
            write_ppm(std::string(folder) + "/" + stem + ".ppm", *with);
            write_ppm(std::string(folder) + "/" + stem + "_without.ppm", *without);
        }
    }

    // The character's box on screen, clipped to the frame; empty when it
    // lies behind the camera.
    rect screen_box(const mm_vec3& at, const frame& f) const
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        if (!pixel_of({at.x - BOX_HALF_WIDTH, at.y + BOX_ABOVE, at.z}, &left, &top) ||
            !pixel_of({at.x + BOX_HALF_WIDTH, at.y - BOX_BELOW, at.z}, &right, &bottom))
            return {0, 0, -1, -1};
        return clipped(left, top, right, bottom, f);
    }

    // The current character and the floor under it, in the frame the
    // renderer draws now.
    void check_frame(const chapter_levels& chapter, int32_t checkpoint, const char* name, c_renderer_base* renderer,
                     bool forward)
    {
        SCOPED_TRACE(name);
        c_scene_character_object* current = state->current_character;
        ASSERT_NE(nullptr, current);
        frame with, without;
        render_pair(renderer, forward, current,
                    "ch" + std::to_string(chapter.level) + "_cp" + std::to_string(checkpoint) + "_" + name, &with,
                    &without);

        const mm_vec3 at = current->position;
        int feet_x = 0, feet_y = 0, wall_top = 0, wall_bottom = 0, unused = 0;
        ASSERT_TRUE(pixel_of(at, &feet_x, &feet_y));
        ASSERT_TRUE(pixel_of({at.x, at.y + WALL_HIGH, at.z}, &unused, &wall_top));
        ASSERT_TRUE(pixel_of({at.x, at.y + WALL_LOW, at.z}, &unused, &wall_bottom));
        const rect box = screen_box(at, with);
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

    // The two renderers are made once per chapter, as the state makes them
    // when the light choice falls on each, and kept: a renderer draws
    // whatever scene it is handed, and the software driver then compiles
    // their programs once per chapter instead of once per entry. What the
    // forward choice changes in a model's graphics (the sign of its
    // tangents) is lost on the levels' flat normal maps.
    void take_renderers()
    {
        if (deferred)
            return;
        deferred.reset(state->renderer);
        g_force_forward_render = true;
        state->renderer = nullptr;
        state->make_renderer(context());
        forward.reset(state->renderer);
        state->renderer = nullptr;
        g_force_forward_render = false;
        load_queued();
    }

    // The level entered at checkpoint, settled.
    void enter_settled(const chapter_levels& chapter, int32_t checkpoint)
    {
        g_force_forward_render = false;
        enter_at(chapter.make(), chapter.level, checkpoint);
        step(SETTLE_STEPS);
        take_renderers();
    }

    // One checkpoint's start, drawn by the deferred renderer and by the
    // forward one. The level is entered afresh for each checkpoint.
    void check_start(const chapter_levels& chapter, int32_t checkpoint)
    {
        SCOPED_TRACE(testing::Message() << "chapter " << chapter.level << " checkpoint " << checkpoint);
        enter_settled(chapter, checkpoint);
        check_frame(chapter, checkpoint, "deferred", deferred.get(), false);
        check_frame(chapter, checkpoint, "forward", forward.get(), true);
        leave();
    }

    // The window's size for the frames to come; the deferred renderer's
    // buffers follow it.
    void resize_frames(int width, int height)
    {
        mm_context* c = context();
        c->window_width = c->framebuffer_width = uint32_t(width);
        c->window_height = c->framebuffer_height = uint32_t(height);
        deferred->update(c);
        load_queued();
    }

    // The current character set down at every walkway spot, in small
    // frames of both renderers; the camera moves across and up with it,
    // keeping the place it follows the character from.
    void check_walkway(const chapter_levels& chapter)
    {
        SCOPED_TRACE(testing::Message() << "chapter " << chapter.level << " walkway");
        enter_settled(chapter, 0);
        c_scene_character_object* figure = state->current_character;
        ASSERT_NE(nullptr, figure);
        const uint32_t window_width = context()->window_width, window_height = context()->window_height;
        resize_frames(WALK_FRAME_WIDTH, WALK_FRAME_HEIGHT);
        const int shrink = WINDOW_WIDTH / WALK_FRAME_WIDTH;
        const size_t min_silhouette = MIN_SILHOUETTE / size_t(shrink * shrink);

        const struct {
            const char* name;
            c_renderer_base* renderer;
            bool forward;
        } renderers[] = {{"deferred", deferred.get(), false}, {"forward", forward.get(), true}};
        const std::vector<mm_vec3> spots = walkway_spots(state->scene);
        // A renderer puts a torch in its holder's hand as it draws the
        // holder: one frame with everyone first, so that the torches of
        // those left out below shine from where they stand, not from where
        // the torches were made.
        render_scene(deferred.get());
        // The figure alone: whoever else stands near a spot is not what the
        // figure is seen against.
        const std::vector<c_scene_character_object*> everyone = scene_characters();
        set_scene_characters({figure});
        float lowest = 1e9f;
        std::string lowest_at;
        // One renderer through every spot, then the other: the forward one
        // sets its clear colour once for all of them.
        for (const auto& r : renderers) {
            bool cleared = !r.forward;
            for (const mm_vec3& spot : spots) {
                const auto excluded = std::find_if(std::begin(WALKWAY_EXCLUDED), std::end(WALKWAY_EXCLUDED),
                                                   [&](const excluded_spot& e) {
                                                       return e.level == chapter.level &&
                                                              (e.at - spot).length() < EXCLUDED_NEAR;
                                                   });
                if (excluded != std::end(WALKWAY_EXCLUDED))
                    continue;
                const mm_vec3 from = figure->position;
                state->place_character(figure, spot);
                // Across and up with the figure, never nearer or farther:
                // the game's camera keeps its depth wherever the walkway
                // turns.
                state->camera.position.x += figure->position.x - from.x;
                state->camera.position.y += figure->position.y - from.y;
                state->reveal_party_shrouds();
                const mm_vec3 at = figure->position;
                char stem[96];
                snprintf(stem, sizeof stem, "ch%d_walk_%d_%d_%s", chapter.level, int(std::lround(at.x * 10.0f)),
                         int(std::lround(at.y * 10.0f)), r.name);
                frame with, without;
                render_pair(r.renderer, !cleared, figure, stem, &with, &without);
                cleared = true;
                const rect box = screen_box(at, with);
                if (box.empty()) {
                    ADD_FAILURE() << figure->name.data() << " is off screen at " << stem;
                    continue;
                }
                const character_figures measured = measure_character(with, without, box, shrink);
                if (measured.contrast < lowest) {
                    lowest = measured.contrast;
                    lowest_at = stem;
                }
                EXPECT_GE(measured.silhouette_pixels, min_silhouette) << figure->name.data() << " is not drawn at " << stem;
                EXPECT_GE(measured.contrast, MIN_CHARACTER_CONTRAST)
                    << figure->name.data() << " against its surround at " << stem << " (" << measured.silhouette
                    << " on " << measured.surround << ")";
            }
        }
        set_scene_characters(everyone);
        printf("chapter %d walkway: %s at %zu spots, least contrast %.2f at %s\n", chapter.level, figure->name.data(),
               spots.size(), double(lowest), lowest_at.c_str());
        resize_frames(int(window_width), int(window_height));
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

TEST_P(c_chapter_levels, the_current_character_stands_out_all_along_the_walkway)
{
    if (!window)
        GTEST_SKIP() << "no display";
    check_walkway(*GetParam());
}

// One case per chapter, so that CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(every_chapter, c_chapter_levels, testing::ValuesIn(CHAPTERS_BY_ADDRESS),
                         [](const testing::TestParamInfo<const chapter_levels*>& info) {
                             return "chapter_" + std::to_string(info.param->level);
                         });
