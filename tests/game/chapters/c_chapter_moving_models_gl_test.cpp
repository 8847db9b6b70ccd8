// What moves in the chapters' levels (trains, lift cabins, cranes, the cart,
// the crucible, the fans: the model instances) never stands between the
// camera and a character, at any checkpoint of any chapter and while it
// moves; chapter 4's trains stay in the hall and carry their riders away;
// chapter 5's cart and crucible are in view from where Tobel works them.
//
// Sight is measured geometrically: the camera stands 17 in front of the
// play plane, 2 above the feet of the character it follows, and draws
// nothing nearer than 12; a character is hidden by a model when a line from
// such a camera to its body enters the box of one of the model's parts
// before reaching it. Whoever stands inside a part's box (a lift's rider, a
// train's passenger) is inside it, not behind it. Whether the cart and the
// crucible are drawn is seen in frames drawn with and without them.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/render/c_renderer_base.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"

#define GLFW_INCLUDE_NONE
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const float CAMERA_Z = -17.0f;
const float CAMERA_NEAR = 12.0f;
const float CAMERA_RISE = 2.0f;
const float CAMERA_FOV = 1.0f;
// The aspect of the narrowest window the game is played in (4:3).
const float NARROWEST_ASPECT = 4.0f / 3.0f;
// The cameras a character is seen from: following it, and following
// someone this far to either side.
const float CAMERA_SHIFTS[] = {-8.0f, 0.0f, 8.0f};
// The heights on a figure that must be seen: hips, chest, head.
const float BODY_HEIGHTS[] = {0.7f, 1.2f, 1.7f};
// Steps before the first look, and between looks while the world runs.
const int SETTLE_TICKS = 10;
const int LOOK_EVERY = 30;
const int RUN_TICKS = 120;
// The walkway's ends: a carriage's hall reaches this far past its last node.
const float HALL_MARGIN = 4.0f;
// A pixel shows a model when a channel differs by more than this (out of
// 255) between the frames drawn with and without it; a model is seen when
// at least MIN_SEEN_PIXELS do.
const int PIXEL_THRESHOLD = 8;
const int MIN_SEEN_PIXELS = 200;

struct box {
    mm_vec3 min, max;
};

box merged(const box& a, const box& b)
{
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}
const box NOTHING = {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};

// The world boxes of the instance's parts, each found by the render buffer
// the instance's draw item shares with it.
std::vector<box> part_boxes(const c_scene_mesh& meshes, const c_scene_mesh_model_instance* instance)
{
    std::vector<box> boxes;
    for (uint32_t d = 0; d < instance->opaque.count(); ++d) {
        const c_scene_draw_item& item = instance->opaque[d];
        for (auto* m = meshes.models.head(); m; m = m->next) {
            const auto& parts = m->payload->parts[0];
            for (uint32_t p = 0; p < parts.count(); ++p) {
                if (parts[p]->buffer != item.buffer)
                    continue;
                box b = NOTHING;
                for (int corner = 0; corner < 8; ++corner) {
                    const mm_vec3 local = {corner & 1 ? parts[p]->bounds_max.x : parts[p]->bounds_min.x,
                                           corner & 2 ? parts[p]->bounds_max.y : parts[p]->bounds_min.y,
                                           corner & 4 ? parts[p]->bounds_max.z : parts[p]->bounds_min.z};
                    const mm_vec3 w = instance->transform.position + local * instance->transform.rotation;
                    b = merged(b, {w, w});
                }
                boxes.push_back(b);
            }
        }
    }
    return boxes;
}

// The world box of one model instance, all its parts together.
box instance_box(const c_scene_mesh& meshes, const c_scene_mesh_model_instance* instance)
{
    box all = NOTHING;
    for (const box& b : part_boxes(meshes, instance))
        all = merged(all, b);
    return all;
}

// The parts of every visible model instance.
std::vector<box> moving_boxes(const c_scene_mesh& meshes)
{
    std::vector<box> boxes;
    for (uint32_t i = 0; i < meshes.model_instances.count(); ++i)
        if (meshes.model_instances[i]->visible)
            for (const box& b : part_boxes(meshes, meshes.model_instances[i]))
                boxes.push_back(b);
    return boxes;
}

bool inside(const box& b, const mm_vec3& p)
{
    return p.x > b.min.x && p.x < b.max.x && p.y >= b.min.y - 0.1f && p.y < b.max.y && p.z > b.min.z &&
           p.z < b.max.z;
}

// Whether the segment from a to b, where drawn (no nearer to the camera at
// a than its near plane), passes through the box.
bool crosses(const mm_vec3& a, const mm_vec3& b, const box& bx)
{
    float t0 = CAMERA_NEAR / (b.z - a.z); // the near plane
    float t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lo[3] = {bx.min.x, bx.min.y, bx.min.z};
    const float hi[3] = {bx.max.x, bx.max.y, bx.max.z};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-6f) {
            if (from[k] < lo[k] || from[k] > hi[k])
                return false;
            continue;
        }
        float u = (lo[k] - from[k]) / d[k];
        float v = (hi[k] - from[k]) / d[k];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    return t0 < t1;
}

std::string describe(const mm_vec3& p)
{
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// Every character standing behind a moving model, as "name at (..) behind
// (..)-(..)".
std::vector<std::string> hidden_characters(c_application_state_game& game)
{
    std::vector<std::string> hidden;
    const std::vector<box> boxes = moving_boxes(game.scene.meshes);
    for (auto* n = game.scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* c = n->payload;
        for (const box& b : boxes) {
            if (inside(b, c->position))
                continue;
            bool behind = false;
            for (float shift : CAMERA_SHIFTS)
                for (float height : BODY_HEIGHTS) {
                    const mm_vec3 eye = {c->position.x + shift, c->position.y + CAMERA_RISE, CAMERA_Z};
                    const mm_vec3 body = {c->position.x, c->position.y + height, c->position.z};
                    behind = behind || crosses(eye, body, b);
                }
            if (behind)
                hidden.push_back(std::string(c->name.data()) + " at " + describe(c->position) + " behind " +
                                 describe(b.min) + "-" + describe(b.max));
        }
    }
    return hidden;
}

// Whether every corner of the box is drawn by a camera following a
// character who stands at feet: beyond the near plane and inside the view.
bool in_view_from(const mm_vec3& feet, const box& b)
{
    const mm_vec3 eye = {feet.x, feet.y + CAMERA_RISE, CAMERA_Z};
    const float half_tan = std::tan(CAMERA_FOV * 0.5f);
    for (int corner = 0; corner < 8; ++corner) {
        const mm_vec3 p = {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                           corner & 4 ? b.max.z : b.min.z};
        const float depth = p.z - eye.z;
        if (depth <= CAMERA_NEAR || std::fabs(p.y - eye.y) > depth * half_tan ||
            std::fabs(p.x - eye.x) > depth * half_tan * NARROWEST_ASPECT)
            return false;
    }
    return true;
}

class c_chapter_moving_models_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // Looks, then runs the world, looking again every LOOK_EVERY steps,
    // until ticks have passed; every character found hidden fails with where.
    void look_while_running(const std::string& where, int ticks)
    {
        for (int t = 0;; t += LOOK_EVERY) {
            const std::vector<std::string> hidden = hidden_characters(*state);
            for (const std::string& h : hidden)
                ADD_FAILURE() << where << " step " << t << ": " << h;
            if (t >= ticks || !hidden.empty() || HasFatalFailure())
                return;
            tick(LOOK_EVERY);
        }
    }

    // The scene pass alone at the window's size, as the game state draws it,
    // from the camera following someone whose feet stand at feet.
    std::vector<uint8_t> draw_from(const mm_vec3& feet)
    {
        mm_context* c = context();
        state->camera.position = {feet.x, feet.y + CAMERA_RISE, CAMERA_Z};
        c->resource_queue.flush_updates();
        mm_window_system_glfw.begin_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
        state->camera.update(c->aspect);
        c->current_camera = &state->camera;
        c->current_material = nullptr;
        state->renderer->render(c, &state->scene, &state->camera, true);
        c->unbind_all();
        mm_window_system_glfw.end_frame();
        std::vector<uint8_t> rgb(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // The pixels that change when the models are left out of the frame.
    int pixels_of(const std::vector<c_scene_mesh_model_instance*>& models, const mm_vec3& feet)
    {
        const std::vector<uint8_t> with = draw_from(feet);
        for (c_scene_mesh_model_instance* m : models)
            m->visible = false;
        const std::vector<uint8_t> without = draw_from(feet);
        for (c_scene_mesh_model_instance* m : models)
            m->visible = true;
        int count = 0;
        for (size_t i = 0; i < with.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
                if (std::abs(int(with[i + k]) - int(without[i + k])) > PIXEL_THRESHOLD) {
                    ++count;
                    break;
                }
        return count;
    }
};

class c_chapter_moving_models_each_test : public c_chapter_moving_models_test,
                                          public ::testing::WithParamInterface<int32_t> {};

TEST_P(c_chapter_moving_models_each_test, no_character_stands_behind_a_moving_model_at_any_checkpoint)
{
    const int32_t level = GetParam();
    for (int32_t checkpoint = 0; checkpoint <= last_checkpoint(level); ++checkpoint) {
        enter_at(make_chapter(level), level, checkpoint);
        tick(SETTLE_TICKS);
        look_while_running("checkpoint " + std::to_string(checkpoint), RUN_TICKS);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(chapter, c_chapter_moving_models_each_test,
                         ::testing::Range(int32_t(1), int32_t(c_chapter_driver_test::CHAPTER_COUNT + 1)),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "chapter_" + std::to_string(info.param);
                         });

TEST_F(c_chapter_moving_models_test, chapter_4s_trains_stay_in_the_hall_behind_the_walkway_and_carry_their_riders)
{
    auto* ch4 = new c_application_state_game_ch4;
    enter_at(ch4, 4, 5);
    tick(SETTLE_TICKS);
    ASSERT_TRUE(ch4->train && ch4->underground_train && ch4->kovrin && ch4->vimsel);
    ASSERT_TRUE(ch4->train_departing);

    // Every carriage, moving or stabled, stands over the hall's floor and
    // behind the walkway's nodes.
    float west = 1e9f, east = -1e9f, walkway_z = -1e9f;
    for (uint32_t i = 0; i < ch4->scene.paths.nodes.count(); ++i) {
        const c_scene_path_node* node = ch4->scene.paths.nodes[i];
        if (node == ch4->train_node1 || node == ch4->train_node2)
            continue;
        west = std::min(west, node->position.x);
        east = std::max(east, node->position.x);
        walkway_z = std::max(walkway_z, node->position.z);
    }
    std::vector<box> carriages = {instance_box(ch4->scene.meshes, ch4->train),
                                  instance_box(ch4->scene.meshes, ch4->underground_train)};
    for (auto* n = ch4->scene.meshes.objects.head(); n; n = n->next) {
        const std::string file = n->payload->filename.data();
        if (file == "stn/train.mmm" || file == "stn/underground_train.mmm") {
            const mm_vec3 at = n->payload->transform.position;
            carriages.push_back({at + n->payload->model->bounds_min, at + n->payload->model->bounds_max});
        }
    }
    EXPECT_EQ(3u, carriages.size()) << "the departing train, the underground train and the stabled carriage";
    for (const box& b : carriages) {
        EXPECT_GE(b.min.x, west - HALL_MARGIN) << describe(b.min);
        EXPECT_LE(b.max.x, east + HALL_MARGIN) << describe(b.max);
        EXPECT_GT(b.min.z, walkway_z + 0.5f) << describe(b.min);
    }

    // Kovrin and Vimsel ride inside the departing train to its end, and
    // nobody on the walkway is behind either train on the way.
    const float kovrin_x = ch4->kovrin->position.x;
    const float vimsel_x = ch4->vimsel->position.x;
    int ticks = 0;
    for (; ch4->train_departing && ticks < 2000 && !HasFailure(); ticks += LOOK_EVERY) {
        const box train = instance_box(ch4->scene.meshes, ch4->train);
        EXPECT_TRUE(inside(train, ch4->kovrin->position)) << describe(ch4->kovrin->position);
        EXPECT_TRUE(inside(train, ch4->vimsel->position)) << describe(ch4->vimsel->position);
        for (const std::string& h : hidden_characters(*state))
            ADD_FAILURE() << "departure step " << ticks << ": " << h;
        tick(LOOK_EVERY);
    }
    EXPECT_FALSE(ch4->train_departing);
    EXPECT_NEAR(kovrin_x + ch4->train_offset, ch4->kovrin->position.x, 0.5f);
    EXPECT_NEAR(vimsel_x + ch4->train_offset, ch4->vimsel->position.x, 0.5f);

    // The ending: the underground train pulls in behind Brask and Lirenne.
    ch4->on_dialogue_end(context(), &app_data, ch4->dialogue7);
    for (ticks = 0; ticks < 570 && !HasFailure(); ticks += LOOK_EVERY) {
        for (const std::string& h : hidden_characters(*state))
            ADD_FAILURE() << "arrival step " << ticks << ": " << h;
        tick(LOOK_EVERY);
    }
}

TEST_F(c_chapter_moving_models_test, chapter_5s_cart_and_crucible_are_in_view_where_tobel_works_them)
{
    using ch5 = c_application_state_game_ch5;
    auto* c = new ch5;
    enter_at(c, 5, 2);
    // Stepped without the driver's small frames: the frames below are drawn
    // at the window's size.
    step(SETTLE_TICKS);
    load_queued();
    ASSERT_TRUE(c->cart && c->crucible);
    const mm_vec3 roller = c->points[ch5::POI_ROLLER_CONTROL]->position - mm_vec3{0.0f, 2.0f, 0.0f};
    const mm_vec3 lever = c->points[ch5::POI_CRUCIBLE_CONTROL]->position - mm_vec3{0.0f, 2.0f, 0.0f};
    // The cart where it starts and where it meets the zinc, every wheel, and
    // the crucible upright and tipped.
    box cart = instance_box(c->scene.meshes, c->cart);
    for (int i = 0; i < ch5::WHEEL_COUNT; ++i)
        cart = merged(cart, instance_box(c->scene.meshes, c->cart_wheels[i]));
    const float run = c->zinc_line_x - c->cart->transform.position.x;
    EXPECT_GT(run, 2.0f) << "the cart rolls a way the player sees";
    const box cart_at_zinc = {cart.min + mm_vec3{run, 0.0f, 0.0f}, cart.max + mm_vec3{run, 0.0f, 0.0f}};
    const box crucible = instance_box(c->scene.meshes, c->crucible);
    for (const mm_vec3& from : {roller, lever}) {
        EXPECT_TRUE(in_view_from(from, cart)) << "the cart at its start, from " << describe(from);
        EXPECT_TRUE(in_view_from(from, cart_at_zinc)) << "the cart at the zinc, from " << describe(from);
        EXPECT_TRUE(in_view_from(from, crucible)) << "the crucible, from " << describe(from);
    }
    // Drawn, not hidden behind the level: the frames with and without each
    // differ.
    std::vector<c_scene_mesh_model_instance*> cart_models = {c->cart};
    for (int i = 0; i < ch5::WHEEL_COUNT; ++i)
        cart_models.push_back(c->cart_wheels[i]);
    EXPECT_GE(pixels_of(cart_models, roller), MIN_SEEN_PIXELS) << "the cart, from the roller";
    EXPECT_GE(pixels_of({c->crucible}, lever), MIN_SEEN_PIXELS) << "the crucible, from its lever";
    c->crucible_tipping = true;
    for (int t = 0; t < 240; ++t)
        c->step_crucible(context(), &app_data);
    EXPECT_TRUE(in_view_from(lever, instance_box(c->scene.meshes, c->crucible))) << "the tipped crucible";
    EXPECT_GE(pixels_of({c->crucible}, lever), MIN_SEEN_PIXELS) << "the tipped crucible";
}

} // namespace
