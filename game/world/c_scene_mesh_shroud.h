// A shroud: a node of a loaded mesh file that covers a room until the room is
// revealed. Drawn as flat geometry while visible; it carries no textures.
//
// Owned by its c_scene_mesh_model, which every placement of the file shares,
// so hiding a shroud hides it in each of them. Doors keep plain pointers to
// the shrouds beside them. Main thread.
#pragma once

#include "game/world/c_scene_mesh_part.h"

class c_scene_mesh_shroud : public c_scene_mesh_part {
public:
    bool visible = true;
};
