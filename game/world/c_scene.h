// c_scene: the world of one level. Every container of level content and
// every live simulation object lives in one of its seventeen members, built
// in declaration order and destroyed in reverse.
//
// The level file (root "scene") is read and written by serialize alone, so
// the sections, their order and the index fix-ups between them are written
// down once. Reading appends to the containers: load only into an empty
// scene (fresh, or after clear). A file that cannot be read leaves the scene
// as it was, without a message.
//
// The scene builds its physics world first and frees it last, and hears of
// every path node and link pair the network frees while editing, so that
// nothing of the scene keeps pointing at them.
//
// Life of a scene: built with its owner (a state or the editor), init on the
// owner's entry, filled by load (or by the editor and the chapter scripts),
// one update per fixed 16 ms step, clear when the owner leaves the level,
// destroyed with the owner. The scene reports nothing itself. Main thread
// only.
#pragma once

#include "game/world/props/c_scene_anim.h"
#include "game/world/audio/c_scene_audio.h"
#include "game/world/characters/c_scene_character.h"
#include "game/world/c_scene_coin.h"
#include "game/world/doors/c_scene_door.h"
#include "game/world/characters/c_scene_entity.h"
#include "game/world/lights/c_scene_light.h"
#include "game/world/machinery/c_scene_machinery.h"
#include "game/world/c_scene_mesh.h"
#include "game/world/c_scene_muzzle_flash.h"
#include "game/world/noise/c_scene_noise.h"
#include "game/world/c_scene_path.h"
#include "game/world/c_scene_path_removal_hook.h"
#include "game/world/c_scene_physics.h"
#include "game/world/c_scene_position.h"
#include "game/world/routes/c_scene_route.h"
#include "game/world/props/c_scene_smoke.h"
#include "game/world/c_scene_sprite.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

class c_app_data;
class mm_context;

class c_scene : private c_scene_path_removal_hook {
public:
    c_scene();
    ~c_scene() override;
    c_scene(const c_scene&) = delete;
    c_scene& operator=(const c_scene&) = delete;

    // The resources of a scene about to be used: the lights' shadow and tint
    // resources, the main light's shadow view (bounds -15..15, turned 45
    // degrees about x and then 15 degrees about y), the sound bank and the
    // muzzle flash material.
    void init(mm_context* context);
    // Reads the level file at path from the content archive, then the
    // content folder (root 1).
    void load(mm_context* context, const mm_string& path);
    // Writes the level file at path into the content folder (root 3); false
    // when it could not be written (the archive prints why).
    bool save(mm_context* context, const mm_string& path);
    // The eleven sections in file order, with the fix-ups: stub routes and
    // door nodes become indices before writing and come back after reading.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    // Empties the scene for a new level, sprites and splashes included, so
    // that a load afterwards gives the scene a fresh one would have.
    void clear(mm_context* context);
    // One world step: the characters (guard behaviour only when guards is
    // set) and their shots, one physics step of 1/60 s, the doors, smoke,
    // props, muzzle flashes, machinery, lights and flipbooks.
    void update(mm_context* context, c_app_data* app_data, bool guards);

    c_scene_physics physics;
    c_scene_path paths;
    c_scene_character characters;
    c_scene_route routes;
    c_scene_mesh meshes;
    c_scene_light lights;
    c_scene_audio audio;
    c_scene_position positions;
    c_scene_entity entities;
    c_scene_door doors;
    c_scene_smoke smoke;
    c_scene_anim anims;
    c_scene_noise noise;
    c_scene_muzzle_flash muzzle_flashes;
    c_scene_machinery machinery;
    mm_array<c_scene_coin> coins;
    // Paged, so a sprite stays where it was made: chapter scripts keep the
    // pointers add_sprite hands out until the scene is cleared.
    mm_paged_array<c_scene_sprite> sprites;

private:
    void removing_links(c_scene_path_link* link, c_scene_path_link* opposite) override;
    // Doors standing at the node lose it.
    void removing_node(c_scene_path_node* node) override;
};
