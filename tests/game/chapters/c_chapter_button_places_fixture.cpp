/*
 * Answers geometric and path-network questions for the button test, which chains them. The node
 * nearest a button's point starts a bounded shortest-path walk, and the nodes reached are then
 * filtered by floor and by bar visibility. Nothing here keeps state or changes the scene.
 */
#include "tests/game/chapters/c_chapter_button_places_fixture.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/doors/c_scene_door_object.h"

#include <cstdio>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

bool c_chapter_button_places::stands_on_floor(const c_scene_path_node* node)
{
    for (uint32_t k = 0; k < node->links.count(); ++k)
        if (node->links[k]->kind == C_SCENE_PATH_LINK_LEVEL)
            return true;
    return false;
}

bool c_chapter_button_places::bar_shows_from(const mm_vec3& bar, const mm_vec3& feet)
{
    const float camera_y = feet.y + CAMERA_RAISE;
    const float dx = bar.x - feet.x;
    const float dy = bar.y - camera_y;
    // The height limits cut into the circle: a bar 2.5 below the camera uses 6.25 of the 28,
    // leaving about 4.66 sideways. Depth is ignored.
    return dx * dx + dy * dy <= BAR_SHOWS_SQ && bar.y >= camera_y - BAR_BELOW_CAMERA &&
           bar.y <= camera_y + BAR_ABOVE_CAMERA;
}

std::map<const c_scene_path_node*, float> c_chapter_button_places::walkable_from(const c_scene_path_node* start,
                                                                                  float budget)
{
    std::map<const c_scene_path_node*, float> walked = {{start, 0.0f}};
    using entry = std::pair<float, const c_scene_path_node*>;
    // std::greater puts the shortest length on top, so nodes are expanded in order of distance.
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> open;
    open.push({0.0f, start});
    while (!open.empty()) {
        const entry e = open.top();
        open.pop();
        // A node is pushed again when a shorter way is found; its older, longer entry is dropped
        // here.
        if (e.first > walked[e.second])
            continue;
        for (uint32_t k = 0; k < e.second->links.count(); ++k) {
            const c_scene_path_link* l = e.second->links[k];
            // On a link with a door only the lock counts; passable is not consulted.
            const bool usable = l->door ? !l->door->is_locked : l->passable;
            const float length = e.first + l->length;
            // A length equal to budget is still accepted.
            if (!usable || length > budget)
                continue;
            auto found = walked.find(l->target);
            if (found == walked.end() || length < found->second) {
                walked[l->target] = length;
                open.push({length, l->target});
            }
        }
    }
    return walked;
}

std::string c_chapter_button_places::where(const mm_vec3& p)
{
    char text[64];
    snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
    return text;
}

const c_scene_path_node* c_chapter_button_places::node_nearest(const c_scene& scene, const mm_vec3& point)
{
    const c_scene_path_node* best = nullptr;
    float best_sq = 1e30f;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        const c_scene_path_node* n = scene.paths.nodes[i];
        const mm_vec3 d = n->position - point;
        const float sq = d.x * d.x + d.y * d.y;
        // Strict comparison keeps the earliest node on a tie, such as two differing only in z.
        // With no nodes the result is null, which callers must check.
        if (sq < best_sq) {
            best_sq = sq;
            best = n;
        }
    }
    return best;
}
