// c_scene_path_node: one named point of the path network with the links
// leaving it.
//
// The node owns its outgoing links and lists them in link order, the order
// the level file keeps; a removal moves the last link pointer into the freed
// place. A node of a network lives in the network's node blocks and makes
// its links in the network's link blocks (link_pool), so a level's nodes and
// links lie in file order; a node made on its own (new, or held by value)
// makes each link on the heap. Either way the node frees its links itself
// (free_link), and delete gives a node back to where it came from.
//
// search_record is set only while a route search runs, and then points at
// the node's own search_slot, so a search finds a node and its record in the
// same lines. The search table (search_link) repeats what the search reads
// of the first links; the node and the network keep it in step whenever a
// link is added, taken, read, joined or measured. Cover types: 0 none, 1
// wall to right, 2 wall to left, 3 low to right, 4 low to left. Main thread
// only.
#pragma once

#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_search_record.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_block_pool.h"
#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_scene_ui_element_button_cover;

class c_scene_path_node : public mm_pooled<c_scene_path_node> {
public:
    // Links are made on the heap until link_pool is set.
    c_scene_path_node();
    // Deletes the links still held; their opposites are the caller's
    // concern (the network unlinks pairs before it deletes a node).
    ~c_scene_path_node();
    c_scene_path_node(const c_scene_path_node&) = delete;
    c_scene_path_node& operator=(const c_scene_path_node&) = delete;

    // "links" of "link" (reading appends new links), "position", "name",
    // "cover_type".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Every link's geometry from this node, and every opposite's from its
    // target.
    void update_links();
    // classify_ladder_top of every link from this node, in link order.
    void classify_ladders();
    // The first link to node, or null.
    c_scene_path_link* find_link_to(const c_scene_path_node* node) const;
    // "wall to right", "wall to left", "low to right", "low to left";
    // "unknown" for any other type, 0 included.
    mm_string get_cover_type_name() const;

    // Appends a link owned by this node.
    c_scene_path_link* add_link();
    // Takes link i out of the list (the last link moves into its place) and
    // hands it to the caller, who frees it with free_link.
    c_scene_path_link* take_link_at(uint32_t i);
    // Frees a link this node made and no longer lists.
    void free_link(c_scene_path_link* link);

    // Refills the search table from the links (see search_link).
    void refresh_search_links();
    // Copies link's target and length into its search table entry, if it
    // has one; called by every change of either.
    void refresh_search_link(const c_scene_path_link* link);
    // Opens or closes link, one of this node's, to walkers with no door on
    // it, keeping its search table entry in step.
    void set_passable(c_scene_path_link* link, bool passable);

    // What the route search reads comes first: the node's search fields and
    // position share the first line, the link list and the search table the
    // next ones (nodes in a network's blocks start on a line).
    mm_vec3 position;
    int32_t cover_type;
    c_scene_path_search_record* search_record;
    // Storage for search_record while a search runs.
    c_scene_path_search_record search_slot;
    mm_array<c_scene_path_link*> links;
    // The search table: target and length of the first links, copied so the
    // route search reads them without loading each link; the target is null
    // for a link nobody may walk (c_scene_path_link::walkable). Entry i serves
    // only while search_link[i] is links[i]; an entry that went stale
    // through a direct edit of links is passed by and the link read
    // instead. Null entries are unused.
    static const uint32_t SEARCH_LINKS = 4;
    c_scene_path_link* search_link[SEARCH_LINKS];
    float search_length[SEARCH_LINKS];
    c_scene_path_node* search_target[SEARCH_LINKS];
    mm_string name;
    // The game state's marker of a cover node, owned by its in-world layer;
    // null elsewhere.
    c_scene_ui_element_button_cover* cover_button = nullptr;
    // Where the node makes its links; null for the heap. Set by the network
    // that holds the node, and outlives it.
    mm_block_pool* link_pool = nullptr;
};
