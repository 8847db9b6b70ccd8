// Small path networks built in code for the path tests and benchmarks, and a
// check of the network's pairing invariant.
#pragma once

#include "game/world/c_scene_path.h"
#include "game/world/c_scene_path_removal_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every link's opposite leads back to it and lies in its target; no node
// holds a search record.
::testing::AssertionResult c_scene_path_is_paired(const c_scene_path& path);

// A width x height grid of nodes one unit apart in x and y (row by row),
// each joined to its right and upper neighbour.
void c_scene_path_build_grid(c_scene_path& path, uint32_t width, uint32_t height);

// Records what the network announces; while announced, every link must still
// be whole (ASan reports it otherwise).
class c_scene_path_recording_hook : public c_scene_path_removal_hook {
public:
    void removing_links(c_scene_path_link* link, c_scene_path_link* opposite) override;
    void removing_node(c_scene_path_node* node) override;

    std::vector<std::pair<c_scene_path_link*, c_scene_path_link*>> pairs;
    std::vector<c_scene_path_node*> nodes;
};
