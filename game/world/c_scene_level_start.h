// c_scene_level_start: the world's part of starting a level that has just
// been loaded: the wind and splash areas collected; one character per stub
// on the path network with its name, type, faction, views, patrol, torch and
// saved upgrades; every door's leaf, links, body, hatch flag and shroud
// nodes; the cover points connected; a coin at every "coin" marker not yet
// collected; the suspicion count back to 0.
//
// What needs an interface (bubbles, buttons, cover markers) is the game
// state's, which adds it afterwards with each character's random animation
// clock. The views belong to the caller and must outlive the scene's
// characters. start runs once on a loaded scene. Main thread only.
#pragma once

#include "game/world/characters/c_scene_character_type.h"

#include <cstdint>

class c_scene;
class mm_context;
class mm_model;

class c_scene_level_start {
public:
    enum : int {
        UPGRADE_GROUPS = 3,
        // Levels beyond this buy nothing more.
        UPGRADE_LEVEL_CAP = 5,
        // Coin indices are bits of a 32-bit saved value; a chapter uses 20.
        COIN_LIMIT = 20,
    };

    struct views {
        mm_model* side = nullptr;
        mm_model* quarter = nullptr;
        mm_model* back = nullptr;
    };

    // The upgrade group of a character type (0 Brask, 1 Tobel, 2 Lirenne),
    // -1 for the types that take no upgrade.
    static int upgrade_group_of(int32_t type);
    // Appends a coin at every marker whose name contains "coin", in marker
    // order, each taking the next index; an index whose bit of collected is
    // set makes no coin. Markers past COIN_LIMIT indices are reported and
    // make nothing. Returns the number of coins made.
    static uint32_t create_coins(c_scene* scene, uint32_t collected);

    void start(mm_context* context, c_scene* scene) const;
    void create_characters(mm_context* context, c_scene* scene) const;
    static void prepare_doors(mm_context* context, c_scene* scene);

    // The views of each type; a type outside the table uses the guard's.
    views character_views[C_SCENE_CHARACTER_TYPE_COUNT];
    // Bought levels per upgrade group.
    int32_t speed_levels[UPGRADE_GROUPS] = {};
    int32_t sneak_levels[UPGRADE_GROUPS] = {};
    // The level's saved coin bits: bit i set, coin i was collected.
    uint32_t collected_coins = 0;
};
