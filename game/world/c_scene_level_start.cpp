/*
 * Turns a freshly loaded scene into one ready to play. start walks the character stubs, the doors
 * and the position markers in turn, and makes or finishes the objects they stand for. Characters
 * are put on the nearest point of the path network before patrols and torches are given out. Coins
 * take their saved bit from the order of their markers, so reordering the markers of a level
 * changes what its saves mean.
 */
#include "game/world/c_scene_level_start.h"

#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "engine/core/mm_string.h"

#include <cstdio>
#include <cstring>

namespace {

// Each bought level adds this to the speed and takes it from the noise.
const float UPGRADE_STEP = 0.1f;

const char* const COIN_MARKER_TEXT = "coin";

} // namespace

int c_scene_level_start::upgrade_group_of(int32_t type)
{
    switch (type) {
    case C_SCENE_CHARACTER_BRASK:
        return 0;
    case C_SCENE_CHARACTER_TOBEL:
        return 1;
    case C_SCENE_CHARACTER_LIRENNE:
        return 2;
    default:
        return -1;
    }
}

void c_scene_level_start::start(mm_context* context, c_scene* scene) const
{
    scene->positions.collect_effect_areas();
    create_characters(context, scene);
    prepare_doors(context, scene);
    scene->paths.connect_cover_points();
    create_coins(scene, collected_coins);
    renewed_suspicion_count = 0;
}

void c_scene_level_start::create_characters(mm_context* context, c_scene* scene) const
{
    // Counts characters made rather than stubs read, so a stub that gets no character leaves no
    // gap in character_index.
    int32_t index = 0;
    for (mm_list<c_scene_character_stub*>::node* n = scene->characters.stubs.head(); n; n = n->next) {
        const c_scene_character_stub& stub = *n->payload;
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        mm_vec3 point = stub.position;
        scene->paths.find_nearest_link_point(stub.position.x, stub.position.y, stub.position.z, &link, &fraction,
                                             &point);
        // Without a network there is nowhere to stand.
        c_scene_character_object* character =
            scene->characters.create(link && link->opposite ? link->opposite->target : nullptr);
        // link is dereferenced below without another test, which relies on create giving no
        // character for a null target.
        if (!character)
            continue;
        character->walker.link = link;
        character->walker.fraction = fraction;
        character->position = point;
        character->character_index = index++;
        character->patrol_route = stub.route;
        // A link that runs towards negative x starts its walker with facing false; a direction.x
        // of exactly 0 keeps the facing that create gave.
        if (link->direction.x < 0.0f) {
            character->walker.facing = false;
            character->turn_around();
        }

        character->name = stub.name;
        character->type = stub.type;
        character->faction = c_scene_character_faction_of(stub.type);
        // Only the views fall back to the guard's here: type keeps the stub's raw value, even one
        // outside the table.
        const bool known = stub.type >= 0 && stub.type < C_SCENE_CHARACTER_TYPE_COUNT;
        const views& v = character_views[known ? stub.type : C_SCENE_CHARACTER_GUARD];
        character->visual.bind_animations(v.side, v.quarter, v.back);

        if (character->patrol_route)
            character->start_patrol();
        if (character->faction == c_scene_faction::guards)
            character->set_torch(context, &scene->lights, true);

        const int group = upgrade_group_of(stub.type);
        if (group >= 0) {
            // One step per level up to the cap: 3 levels add 0.3 and 7 levels add only 0.5. A
            // count of zero or less adds nothing.
            for (int32_t level = 0; level < speed_levels[group] && level < UPGRADE_LEVEL_CAP; ++level)
                character->speed_multiplier += UPGRADE_STEP;
            for (int32_t level = 0; level < sneak_levels[group] && level < UPGRADE_LEVEL_CAP; ++level)
                character->noise_multiplier -= UPGRADE_STEP;
        }
    }
}

void c_scene_level_start::prepare_doors(mm_context* context, c_scene* scene)
{
    for (uint32_t i = 0; i < scene->doors.doors.count(); ++i) {
        c_scene_door_object* door = scene->doors.doors[i];
        door->hatch_buttons = false;
        door->load_mesh(context);
        door->update_path_links();
        // Pivots 2 and 3 turn about z: hatches in a floor.
        if (door->pivot == 2 || door->pivot == 3)
            door->hatch_buttons = true;
        // add_default_box is told nothing about the door, so the body is stored first and
        // update_body then runs on it.
        door->body = scene->physics.add_default_box();
        door->update_body(&scene->physics);
        // The result is null when no shroud's box holds the point. The node belongs to the model,
        // so every placement of that mesh file shares it.
        if (door->is_shroud_0)
            door->shroud_0 = scene->meshes.find_node_at(door->shroud_pos_0.x, door->shroud_pos_0.y,
                                                        door->shroud_pos_0.z);
        if (door->is_shroud_1)
            door->shroud_1 = scene->meshes.find_node_at(door->shroud_pos_1.x, door->shroud_pos_1.y,
                                                        door->shroud_pos_1.z);
    }
}

uint32_t c_scene_level_start::create_coins(c_scene* scene, uint32_t collected)
{
    uint32_t made = 0;
    int32_t index = 0;
    const mm_owning_paged_array<c_scene_position_marker>& markers = scene->positions.markers;
    for (uint32_t i = 0; i < markers.count(); ++i) {
        const c_scene_position_marker* marker = markers[i];
        const char* name = marker->name.data();
        // The match is case-sensitive and may fall anywhere in the name: "old_coin_2" counts,
        // "Coin" does not.
        if (!name || !strstr(name, COIN_MARKER_TEXT))
            continue;
        // The limit counts coins already collected too, and keeps the shift below well inside 32
        // bits.
        if (index >= COIN_LIMIT) {
            printf("ERROR: coin not created (max 20)\n");
            continue;
        }
        // The index is used up before the collected test, so coins keep their bit from one visit
        // to the next: with collected 5 (bits 0 and 2) and three markers, only the second makes a
        // coin, and its index is 1.
        const int32_t coin_index = index++;
        if (collected & (1u << coin_index))
            continue;
        // This points into an array that holds coins by value, so it is used only until the next
        // add.
        c_scene_coin* coin = scene->coins.add();
        coin->transform.position = marker->transform.position;
        coin->index = coin_index;
        ++made;
    }
    return made;
}
