// A scene's whole contents as text, for comparing two scenes: the level file
// it saves, then one line per container that the file does not hold (live
// characters, run-time lists, bodies in the physics world, octree items,
// coins and sprites), with its count. Two scenes that give the same text
// hold the same things in the same order.
#pragma once

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"

#include <string>

// Saves the scene as data/rom/<path> on the way (the scene's stub routes and
// door nodes are indexed as any save does).
std::string c_scene_contents(mm_context* context, c_scene* scene, const std::string& path);
