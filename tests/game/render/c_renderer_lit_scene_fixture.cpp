/*
 * Writes a small kit of textures and meshes, fills a scene with instances of them plus lights,
 * props, characters and coins, and sets a camera on the result. Positions follow from the loop
 * index alone, so the counts in c_renderer_lit_scene_size decide how far each row or grid grows.
 * One transform is reused for the successive meshes, with only its position changed between them.
 */
#include "tests/game/render/c_renderer_lit_scene_fixture.h"

#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/app/mm_context.h"

namespace {

const int32_t GROUP_CUT = 0x01;
const int32_t GROUP_SHROUD = 0x04;

// Boxes stand in rows of 49 across x, three deep in z, stacked up in y.
mm_vec3 box_place(uint32_t i)
{
    // The integer divisions pick the row and the layer. Box 150 has 150 % 49 = 3, 150 / 147 = 1
    // and (150 / 49) % 3 = 0, so it stands at (-42, 2, 0).
    return {-48.0f + float(i % 49) * 2.0f, float(i / 147) * 2.0f, float((i / 49) % 3) * 3.0f};
}

uint32_t flat_colour(int32_t, int32_t)
{
    return 0x808080u;
}

} // namespace

void c_renderer_write_lit_scene_files()
{
    using namespace mm_mesh_files;
    write_content("kit/stone_d.bmp", bmp_bytes(2, 2, flat_colour));
    write_content("kit/stone_n.bmp", bmp_bytes(2, 2, [](int32_t, int32_t) { return 0x8080FFu; }));
    // Column 0 is black and column 1 white, so the texture is split into two halves; only the
    // grille material names it.
    write_content("kit/grille_a.bmp", bmp_bytes(2, 2, [](int32_t x, int32_t) { return x ? 0xFFFFFFu : 0u; }));
    const material stone = {"kit/stone_d.bmp", "kit/stone_n.bmp", "", ""};
    const material grille = {"kit/stone_d.bmp", "kit/stone_n.bmp", "", "kit/grille_a.bmp"};
    write_content("kit/floor.mmm", mmm_bytes(1, {stone}, {{0, 0, 0, {-50, -1, 0}, {50, 0, 10}, {0, 0, 0}, "floor"}}));
    write_content("kit/box.mmm", mmm_bytes(1, {stone}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "box"}}));
    write_content("kit/wall.mmm",
                  mmm_bytes(1, {grille}, {{0, 0, 0, {0, 0, 0}, {2, 3, 0.2f}, {0, 0, 0}, "wall"}}));
    // A room: its cut outline and the shroud that hides it until it is
    // opened.
    write_content("kit/room.mmm", mmm_bytes(2, {stone},
                                            {{0, 0, GROUP_CUT, {0, 0, 0}, {4, 3, 4}, {0, 0, 0}, "outline"},
                                             {1, 0, GROUP_SHROUD, {0, 0, 0}, {4, 3, 4}, {0, 0, 0}, "shroud"}}));
    write_content("kit/door.mmm", mmm_bytes(1, {stone}, {{0, 0, 0, {0, 0, 0}, {1, 2, 0.1f}, {0, 0, 0}, "leaf"}}));
}

void c_renderer_build_lit_scene(mm_context* context, c_scene* scene, const c_renderer_lit_scene_size& size)
{
    mm_transform at;
    scene->meshes.add_mesh(context, mm_string("kit/floor.mmm"), at);
    for (uint32_t i = 0; i < size.boxes; ++i) {
        at.position = box_place(i);
        scene->meshes.add_mesh(context, mm_string("kit/box.mmm"), at);
    }
    for (uint32_t i = 0; i < size.alpha_walls; ++i) {
        // A row holds 24 walls, 4 apart, from x -47 to 45; wall 24 starts the next row at y 5.
        // Their z of 9 lies behind the deepest boxes at z 6.
        at.position = {-47.0f + float(i % 24) * 4.0f, 1.0f + float(i / 24) * 4.0f, 9.0f};
        scene->meshes.add_mesh(context, mm_string("kit/wall.mmm"), at);
    }
    at.position = {20.0f, 0.0f, 5.0f};
    scene->meshes.add_mesh(context, mm_string("kit/room.mmm"), at);

    scene->doors.add_door(context, mm_string("front"), mm_string("kit/door.mmm"), 0.0f, 0.0f, 1.0f);

    for (uint32_t i = 0; i < size.omnis; ++i) {
        c_scene_light_omni* omni = scene->lights.add_omni(context);
        // Ten lights to a row, 10 apart; light 10 starts the second row at y 7.
        omni->position = {-45.0f + float(i % 10) * 10.0f, 1.0f + float(i / 10) * 6.0f, 1.5f};
        omni->range = 6.0f;
        omni->color = {1.0f, 0.8f, 0.6f};
        // Indexing from x reads y as p[1], which relies on y directly following x in the position.
        const float* p = &omni->position.x;
        // The order is lowest x, highest x, lowest y, highest y, each 2 units beyond the range of
        // 6. The first light, at (-45, 1), gets -53, -37, -7 and 9.
        const float bounds[4] = {p[0] - 8.0f, p[0] + 8.0f, p[1] - 8.0f, p[1] + 8.0f};
        for (int k = 0; k < 4; ++k)
            omni->bounds[k] = bounds[k];
        omni->update_volume();
    }
    for (uint32_t i = 0; i < size.spots; ++i) {
        c_scene_light_spot* spot = scene->lights.add_spot(20.0f, 1.0f, context);
        // Eight spots to a row, 11 apart; spot 8 starts the second row at y 14.
        spot->camera.position = {-40.0f + float(i % 8) * 11.0f, 6.0f + float(i / 8) * 8.0f, -5.0f};
    }

    for (uint32_t i = 0; i < size.props; ++i)
        scene->anims.add_anim(-30.0f + float(i) * 6.0f, 0.0f, 2.0f);

    for (uint32_t i = 0; i < size.characters; ++i) {
        c_scene_path_node* node = scene->paths.add_node(-20.0f + float(i) * 3.0f, 0.0f, 0.5f);
        c_scene_character_object* character = scene->characters.create(node);
        character->walker.facing = i % 2 == 0;
        // The loop runs over characters, so a larger torch count has no further effect: 3
        // characters with 5 torches asked for carry 3.
        if (i < size.torches)
            character->set_torch(context, &scene->lights, true);
    }

    for (uint32_t i = 0; i < size.coins; ++i) {
        c_scene_coin* coin = scene->coins.add();
        coin->transform.position = {-10.0f + float(i) * 2.0f, 0.5f, 1.0f};
        coin->lit = i % 2 == 0;
    }
}

void c_renderer_lit_scene_view(mm_camera_perspective& camera, float aspect)
{
    camera.position = {0.0f, 14.0f, -60.0f};
    camera.fov = 1.0f;
    camera.near = 0.5f;
    camera.far = 256.0f;
    // Called after the position, the field of view and both planes are set. The far side of the
    // level at z 10 is 70 units along z from the camera, inside the far plane of 256.
    camera.update(aspect);
}
