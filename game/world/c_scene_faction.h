// c_scene_faction: which side a character, a noise or a torch beam belongs
// to. Stored as a 32-bit integer; a type of its own so that a faction is
// never passed where a radius or a strength is meant.
#pragma once

#include <cstdint>

enum class c_scene_faction : int32_t {
    party = 0, // the player's characters
    guards = 1, // guards and their allies; also any character type outside the table
    bystanders = 2, // noises and beams of this faction are noticed by nobody
};
