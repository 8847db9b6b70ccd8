// c_scene_coin: one collectable coin of the level, placed by the game state
// at a "coin" marker. A coin can be seen and picked up only while a torch
// beam reaches it: each step the game state clears every lit flag, counts the
// cooldowns down and runs update_torch_light once per live torch.
//
// Held by value in the scene's coin array. element (the multibox with the
// collect button) belongs to the in-world layer, which outlives the coins of
// a level. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/math/mm_transform.h"

#include <cstdint>

class c_scene_light_spot;
class c_scene_physics;
class c_scene_ui_element_multibox;

struct c_scene_coin {
    // Steps the collect button stays shown after the coin was last lit.
    static const int32_t BUTTON_COOLDOWN = 60;

    c_scene_coin();

    // Lights every coin that is not taken and lies within the spot's range,
    // inside half its field of view across the floor plane and in clear view
    // of it; then advances the glint of every lit coin and drops the glint of
    // every other to 0. Draws two mm_rand values per lit coin.
    static void update_torch_light(mm_array<c_scene_coin>& coins, const c_scene_light_spot& spot,
                                   c_scene_physics& physics);

    bool lit;
    // The glint's turn and scale as rotation rows, and the coin's position.
    mm_transform transform;
    c_scene_ui_element_multibox* element;
    bool taken;
    int32_t index; // 0 to 19, the coin's bit in the chapter's saved coins
    float glint_angle; // radians
    float glint_level; // 0 to 1
    int32_t cooldown; // steps
};
