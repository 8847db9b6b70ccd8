/*
 * Starts a walker off the network, facing +x until placed.
 */
#include "game/world/c_scene_path_walker.h"

c_scene_path_walker::c_scene_path_walker() : node(nullptr), link(nullptr), fraction(0.0f), facing(true)
{
}
