// The forward frame through the GL call recorder, over a context without GL:
// the materials' programs are taken out (binding uploads nothing), frame
// buffers and textures get distinct names so the recorder tells them apart.
#include "game/render/c_renderer_forward.h"
#include "tests/game/render/c_renderer_forward_scene_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "tests/engine/gpu/mm_gl_recorder_fixture.h"
#include "engine/model/mm_model.h"
#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_material.h"
#include "engine/model/mm_model_node_instance.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_texture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 16 to 9, the same ratio as the 64 x 36 window that SetUp gives the context.
const float VIEW_ASPECT = 1280.0f / 720.0f;

// Holds a renderer, a scene and a camera that stay usable without GL. Tests either fill a
// c_renderer_forward_frame by hand and call single passes, or build the kit's scene and render it
// whole, then read the recorder's calls.
class c_renderer_forward_test : public c_world_test {
protected:
    // The ranges don't overlap, so a number in a recorded call points to one object: with three
    // spots the frame buffers are 10 to 12 and their maps 500 to 502. No name is 0, which stands
    // for the window or for a texture not yet uploaded.
    enum : uint32_t {
        MAIN_SHADOW = 1,
        FIRST_SPOT = 10,
        FIRST_SPOT_MAP = 500,
        COLOR = 100,
        NORMAL = 101,
        ALPHA = 102,
    };

    void SetUp() override
    {
        c_world_test::SetUp();
        context()->window_width = 64;
        context()->window_height = 36;
        context()->aspect = VIEW_ASPECT;
        renderer.init(context());
        mm_material* materials[] = {&renderer.shadow, &renderer.shadow_alpha, &renderer.flat, &renderer.scene,
            &renderer.scene_alpha, &renderer.scene_add, &renderer.scene_rain, &renderer.scene_cone,
            &renderer.scene_water, &renderer.reflection};
        // Cleared after init, so that whatever init put there is gone before the first draw binds
        // a material.
        for (mm_material* material : materials)
            material->program = nullptr;
        renderer.scene.extended = nullptr;
        renderer.scene_alpha.extended = nullptr;
        // The main light's map needs a name other than 0, or its bind would look like the
        // window's.
        renderer.shadow_frame->frame_buffer = MAIN_SHADOW;
        c_renderer_lit_scene_view(view, VIEW_ASPECT);
    }

    void TearDown() override
    {
        // Draws can leave the context pointing at the camera, a material of the renderer or a
        // buffer, all owned by this fixture. The pointers are cleared before those members are
        // destroyed.
        context()->current_camera = nullptr;
        context()->current_material = nullptr;
        context()->current_render_buffer = nullptr;
    }

    // The kit's scene in format 117, its textures named as if uploaded and
    // each spot's frame buffer and map named by its place.
    void build_lit_scene(const c_renderer_lit_scene_size& size)
    {
        // The files come before the scene, so that the build finds the format-117 meshes and not
        // the position-only ones.
        c_renderer_write_forward_lit_scene_files();
        c_renderer_build_lit_scene(context(), &scene, size);
        const std::pair<const char*, uint32_t> names[] = {
            {"kit/stone_d.bmp", COLOR}, {"kit/stone_n.bmp", NORMAL}, {"kit/grille_a.bmp", ALPHA}};
        // A texture whose name is 0 counts as still loading and its items are skipped, so without
        // these names the lit kit would not be drawn.
        for (const auto& n : names)
            context()->get_texture(mm_file_system::ROOT_CONTENT, n.first)->texture = n.second;
        uint32_t i = 0;
        // The place in the list gives both names: the third spot gets frame buffer 12 and map 502.
        // Tests subtract the first name to get the place back.
        for (auto* node = scene.lights.spots.head(); node; node = node->next, ++i) {
            node->payload->shadow_frame_buffer->frame_buffer = FIRST_SPOT + i;
            node->payload->shadow_target->texture = FIRST_SPOT_MAP + i;
        }
    }

    mm_render_buffer* buffer(uint32_t mask, uint32_t index_count)
    {
        // The index count doubles as the buffer's identity, since it is what the recorder shows of
        // a draw. The fixture keeps ownership, and the returned pointer stays good when the vector
        // grows because only the unique_ptr moves.
        buffers.emplace_back(new mm_render_buffer(mask, 4, index_count));
        return buffers.back().get();
    }

    mm_texture* texture(uint32_t name)
    {
        // Made directly and not through the context, so each call gives a separate object although
        // the paths are equal. A name of 0 makes one that is still loading.
        textures.emplace_back(new mm_texture(mm_file_system::ROOT_CONTENT, mm_string("t.bmp")));
        textures.back()->texture = name;
        return textures.back().get();
    }

    // The index counts drawn between the first call that starts with from
    // and the next one that starts with to (the end when to is empty).
    static std::vector<int> draws_between(
        const std::vector<std::string>& calls, const std::string& from, const std::string& to)
    {
        std::vector<int> draws;
        // With an empty from, the first call already counts.
        bool inside = from.empty();
        for (const std::string& call : calls) {
            if (!inside) {
                // rfind at position 0 tests for a prefix. The opening call itself is stepped over,
                // so to may be a prefix of from: "bind_frame_buffer 10" to "bind_frame_buffer "
                // covers one pass up to the next bind.
                inside = call.rfind(from, 0) == 0;
                continue;
            }
            if (!to.empty() && call.rfind(to, 0) == 0)
                break;
            // The prefix is 15 characters long, so the count starts at index 15: "draw_triangles
            // 33" gives 33.
            if (call.rfind("draw_triangles ", 0) == 0)
                draws.push_back(std::stoi(call.substr(15)));
        }
        return draws;
    }

    c_renderer_forward renderer;
    c_scene scene;
    mm_camera_perspective view;
    // These own what buffer() and texture() hand out; the frames in the tests hold plain pointers
    // to it.
    std::vector<std::unique_ptr<mm_render_buffer>> buffers;
    std::vector<std::unique_ptr<mm_texture>> textures;
};

int count_of(const std::vector<std::string>& calls, const std::string& line)
{
    // Compares whole lines, unlike draws_between, so "bind_frame_buffer 1" does not count
    // "bind_frame_buffer 10".
    int n = 0;
    for (const std::string& call : calls)
        n += call == line ? 1 : 0;
    return n;
}

} // namespace

// Each pass draws only what its program can read: cut geometry of format 1,
// lit items of format 117 with every texture uploaded, additive items and
// particles of format 5. Index counts tell the buffers apart.
TEST_F(c_renderer_forward_test, each_pass_skips_other_formats_and_textures_not_yet_uploaded)
{
    mm_texture* color = texture(COLOR);
    mm_texture* normal = texture(NORMAL);
    mm_texture* alpha = texture(ALPHA);
    // An object with name 0, which is a different case from a null pointer; the rows below try
    // both.
    mm_texture* loading = texture(0);
    c_renderer_forward_frame frame;
    struct cut_row {
        uint32_t mask;
        uint32_t indices;
    };
    // A readable buffer comes last, after two unreadable ones, so a pass that stopped at the first
    // mismatch instead of stepping over it would lose the 12.
    for (const cut_row& row : {cut_row{1, 3}, cut_row{5, 6}, cut_row{117, 9}, cut_row{1, 12}}) {
        c_scene_mesh_draw_entry* entry = frame.cut.add();
        entry->buffer = buffer(row.mask, row.indices);
    }
    struct lit_row {
        uint32_t mask;
        uint32_t indices;
        mm_texture* color;
        mm_texture* normal;
        mm_texture* alpha;
    };
    // Each row between the first and the last breaks one condition: the format, the colour
    // texture's name, the normal texture's name, and a normal texture that is null. The null alpha
    // texture must not keep 15 and 30 from being drawn.
    const lit_row opaque[] = {
        {117, 15, color, normal, nullptr},
        {5, 18, color, normal, nullptr},
        {117, 21, loading, normal, nullptr},
        {117, 24, color, loading, nullptr},
        {117, 27, color, nullptr, nullptr},
        {117, 30, color, normal, nullptr},
    };
    // Only the first row is complete; the others break the alpha texture's name, the format and
    // the colour texture's name in turn.
    const lit_row alphas[] = {
        {117, 33, color, normal, alpha},
        {117, 36, color, normal, loading},
        {1, 39, color, normal, alpha},
        {117, 42, loading, normal, alpha},
    };
    for (const lit_row& row : opaque)
        *frame.opaque.add() = {mm_transform(), buffer(row.mask, row.indices), row.color, row.normal, row.alpha, {}};
    for (const lit_row& row : alphas)
        *frame.alpha.add() = {mm_transform(), buffer(row.mask, row.indices), row.color, row.normal, row.alpha, {}};
    const cut_row additive[] = {{5, 45}, {117, 48}, {1, 51}, {5, 54}};
    const cut_row particles[] = {{1, 57}, {5, 60}};
    for (const cut_row& row : additive)
        *frame.additive.add() = {mm_transform(), buffer(row.mask, row.indices), color};
    for (const cut_row& row : particles)
        *frame.particles.add() = {mm_transform(), buffer(row.mask, row.indices), color};

    // Created after the setup, so the list holds the calls of the two passes alone.
    mm_gl_recorder gl;
    renderer.draw_lit(context(), &scene, &view, frame);
    renderer.draw_effects(context(), &scene, &view, frame);
    std::vector<int> drawn;
    for (const std::string& call : gl.calls) {
        if (call.rfind("draw_triangles ", 0) == 0)
            drawn.push_back(std::stoi(call.substr(15)));
    }
    // 8 of the 20 items remain: 3 and 12 from the cut, 15 and 30 opaque, 33 alpha, 45 and 54
    // additive, 60 from the particles. The comparison also fixes this order of the passes.
    const std::vector<int> expected = {3, 12, 15, 30, 33, 45, 54, 60};
    EXPECT_EQ(expected, drawn);
}

TEST_F(c_renderer_forward_test, update_scrolls_the_rain_and_wraps_it_at_32)
{
    // The result fits a step of 0.04: 31.98 + 0.04 = 32.02, less 32 is 0.02. A reset to 0 at the
    // limit would fail, while the tolerance covers float rounding near 32.
    renderer.scene_rain.height_offset = 31.98f;
    renderer.update(context());
    EXPECT_NEAR(0.02f, renderer.scene_rain.height_offset, 1e-5f);
}

TEST_F(c_renderer_forward_test, each_visible_spot_map_is_bound_once_and_draws_only_its_casters)
{
    c_renderer_lit_scene_size size;
    size.boxes = 12;
    size.spots = 3;
    size.alpha_walls = 4;
    build_lit_scene(size);

    mm_gl_recorder gl;
    renderer.render(context(), &scene, &view, true);

    std::vector<uint32_t> spot_binds;
    // Keeps the spots' binds in the order they were made and drops the main light's map and the
    // window.
    for (uint32_t name : gl.frame_buffers) {
        if (name >= FIRST_SPOT && name < FIRST_SPOT + 3)
            spot_binds.push_back(name);
    }
    ASSERT_FALSE(spot_binds.empty()) << "the kit's spots face the level";
    // A map bound twice would be listed twice here and counted as 2 both times.
    for (size_t i = 0; i < spot_binds.size(); ++i)
        EXPECT_EQ(1, count_of(gl.calls, "bind_frame_buffer " + std::to_string(spot_binds[i])));
    EXPECT_EQ(int(spot_binds.size()), count_of(gl.calls, "viewport 0 0 256 256")) << "one 256 x 256 map a spot";

    // Each spot's map holds what its own frustum sees: the same casters
    // collect_casters lists, none of other formats.
    c_renderer_forward_frame frame;
    // Prepares a second frame from the same scene and view to learn what the rendered one should
    // hold. Its spots must come in the order of the binds, as the two are matched by index below.
    renderer.prepare_frame(context(), &scene, &view, frame);
    ASSERT_EQ(spot_binds.size(), frame.spots.count());
    for (uint32_t s = 0; s < frame.spots.count(); ++s) {
        renderer.collect_casters(&scene, frame.spots[s]);
        // Opaque casters go before alpha ones because the lists are compared in draw order.
        std::vector<int> expected;
        for (uint32_t i = 0; i < frame.spots[s].opaque_casters.count(); ++i)
            expected.push_back(int(frame.spots[s].opaque_casters[i].buffer->indices.count()));
        for (uint32_t i = 0; i < frame.spots[s].alpha_casters.count(); ++i)
            expected.push_back(int(frame.spots[s].alpha_casters[i].buffer->indices.count()));
        const std::string from = "bind_frame_buffer " + std::to_string(spot_binds[s]);
        EXPECT_EQ(expected, draws_between(gl.calls, from, "bind_frame_buffer ")) << "spot " << s;
        // Without this, a spot that lists nothing and draws nothing would pass the comparison
        // above.
        EXPECT_FALSE(expected.empty()) << "spot " << s << " sees some of the level";
    }
}

TEST_F(c_renderer_forward_test, only_spots_with_their_volume_flag_draw_a_cone)
{
    c_renderer_lit_scene_size size;
    size.spots = 3;
    build_lit_scene(size);
    uint32_t i = 0;
    // Turns the cone off for the middle spot and on for the first and third.
    for (auto* node = scene.lights.spots.head(); node; node = node->next, ++i)
        node->payload->volume = i != 1;

    mm_gl_recorder gl;
    renderer.render(context(), &scene, &view, true);

    // The cone pass binds each cone's spot map on unit 1.
    std::vector<std::string> cones;
    // The bound c + 1 keeps the look at the following call inside the list, also when no call was
    // recorded.
    for (size_t c = 0; c + 1 < gl.calls.size(); ++c) {
        if (gl.calls[c] == "active_texture 1" && gl.calls[c + 1].rfind("bind_texture ", 0) == 0) {
            // The texture name is the last word of the call. The range check drops other textures
            // bound on unit 1, and a map such as 502 becomes "2".
            uint32_t name = uint32_t(std::stoul(gl.calls[c + 1].substr(gl.calls[c + 1].rfind(' ') + 1)));
            if (name >= FIRST_SPOT_MAP && name < FIRST_SPOT_MAP + 3)
                cones.push_back(std::to_string(name - FIRST_SPOT_MAP));
        }
    }
    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    std::vector<std::string> expected;
    for (uint32_t s = 0; s < frame.spots.count(); ++s) {
        // Spots outside the view are not in the frame, so the expected list has the visible ones
        // with the flag on, in frame order.
        c_scene_light_spot* spot = frame.spots[s].spot;
        if (spot->volume)
            expected.push_back(std::to_string(spot->shadow_target->texture - FIRST_SPOT_MAP));
    }
    EXPECT_EQ(expected, cones);
    // One flag of three is off, so two spots in view mean at least one cone and the expected list
    // can't be empty.
    EXPECT_GE(frame.spots.count(), 2u) << "a spot with and one without a cone in view";
}

TEST_F(c_renderer_forward_test, the_frame_sets_the_fog_background_once_and_ends_in_the_state_the_next_expects)
{
    c_renderer_lit_scene_size size;
    size.spots = 2;
    build_lit_scene(size);
    c_scene_light_directional& sun = scene.lights.directional;
    sun.fog_color = {0.8f, 0.4f, 0.2f};
    sun.fog_intensity = 0.5f;

    mm_gl_recorder gl;
    renderer.render(context(), &scene, &view, false);

    int clear_colours = 0;
    for (const std::string& call : gl.calls)
        clear_colours += call.rfind("clear_color ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, clear_colours) << "no later clear may change the background";
    // 0.8 x 0.5 / 4 = 0.1, which is 25.5 of 255 and rounds to 26; green gives 12.75 and so 13,
    // blue 6.375 and so 6. Being the first call, it comes before the shadow map is bound and
    // cleared.
    EXPECT_EQ("clear_color 26 13 6 255", gl.calls.front()) << "a quarter of the fog colour times its intensity";
    // Differs from the state at the first and last binds below in the third field alone: blending
    // is on when the frame ends.
    EXPECT_EQ("1 1 1 1 0 302/303 0", gl.state.text());
    // Stops the test here if nothing was bound, since front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(gl.frame_buffers.empty());
    EXPECT_EQ(MAIN_SHADOW, gl.frame_buffers.front());
    EXPECT_EQ(0u, gl.frame_buffers.back()) << "the window last";
    // Shadow maps without blending, the window with the depth test and
    // writes on.
    EXPECT_EQ("1 1 0 1 0 302/303 0", gl.states_at_binds.front());
    EXPECT_EQ("1 1 0 1 0 302/303 0", gl.states_at_binds.back());
}

// Root and pivot nodes carry no graphic, and a graphic may lack its
// material: the model pass and the spot map pass step over both and draw
// the rest.
TEST_F(c_renderer_forward_test, model_elements_without_a_graphic_or_material_are_skipped)
{
    mm_xml_archive xml(false);
    mm_model_material material(xml, nullptr);
    // All three textures have names other than 0, so a skipped element can't be put down to a
    // texture still loading.
    material.texture = texture(COLOR);
    material.normal_texture = texture(NORMAL);
    material.alpha_texture = texture(ALPHA);
    mm_model_graphic with_material(context(), xml, nullptr);
    mm_model_graphic without_material(context(), xml, nullptr);
    with_material.material = &material;
    // 9 marks the graphic that must not be drawn; the 6 expected below comes from the other
    // graphic's own buffer.
    without_material.buffer = buffer(117, 9);
    mm_model_node_instance root, drawn, bare;
    bare.graphic = &without_material;
    drawn.graphic = &with_material;
    mm_model_draw_list list;
    // The drawable element sits between the two to skip, so from either end of the list a pass
    // must step over one to reach it.
    list.insert(0.0f, &root);
    list.insert(1.0f, &drawn);
    list.insert(2.0f, &bare);

    c_renderer_forward_frame frame;
    frame.models.add()->draw_list = &list;
    // Filled by hand in place of prepare_frame, so the spot needs no place in the view and its map
    // holds just this model list.
    c_renderer_forward_draw_lists* spot_lists = frame.spots.add();
    spot_lists->spot = scene.lights.add_spot(10.0f, 1.0f, context());
    // The search for the spot map's draws below starts at the bind of this name, 10.
    spot_lists->spot->shadow_frame_buffer->frame_buffer = FIRST_SPOT;
    spot_lists->models.add()->draw_list = &list;

    mm_gl_recorder gl;
    renderer.draw_lit(context(), &scene, &view, frame);
    EXPECT_EQ(std::vector<int>({6}), draws_between(gl.calls, "", "")) << "the model pass";
    // Read before the spot map is drawn, as that pass may set its own culling.
    EXPECT_FALSE(gl.state.cull) << "models are seen from both sides";
    // Drops the model pass's draws, so that the next check sees the spot map's calls alone.
    gl.calls.clear();
    renderer.draw_spot_shadow(context(), &scene, *spot_lists);
    EXPECT_EQ(std::vector<int>({6}), draws_between(gl.calls, "bind_frame_buffer 10", "")) << "the spot map";
}
