// Character model files for the world's tests: the three views of a fixture
// figure ("characters/<folder>/side0.xml", "quarter0.xml", "back0.xml") with
// every clip, node and graphic the character visual looks up, written with
// the model file builders; switches leave out the torch arm, one wind clip
// or the pistol draw.
//
// Nodes of every view, in file order (z as written; the model negates it):
//   0 root          no graphic  children 1, 2, 3
//   1 body          "body"      (0, 1, 0)
//   2 legs          "legs"      (0, 0, 0.1)
//   3 arm           "arm"       (0.2, 1.5, -0.1)  children 4, 5, 6
//   4 pistol_hand   "pistol"    (0.4, 0, 0)       children 7 (side and quarter)
//   5 holster       "pistol"    (-0.2, -0.6, 0)   "pistol_holstered" from the
//                                                 side, "pistol_holster" from
//                                                 the quarter, "holster" from
//                                                 the back
//   6 beam          no graphic  (0.5, 0, 0)       "torch" in the back view
//   7 pistol_muzzle no graphic  (0.3, 0.1, 0)     side and quarter only
// Graphics: "body", "legs", "arm", "blank", "pistol"; one material.
// Pose 0 "stand" puts every node where it stands; pose 1 "ready" is the same
// with the legs at x 0.5.
//
// Base clips move the legs to a mark of their own (legs_mark) and lift them
// by 0.1 from frame 0 to frame 1000. "draw"/"pistol_draw" turn the arm from
// 0 at frame 0 to 1.2 at frame 60000 and show the pistol in the hand from
// frame 30000; "aim"/"pistol_aim" turn the arm from -1 at 0 to 1 at 65534;
// the quarter's pistol clips stand on pose 1. "torch_aim" adds 0.5 to the
// arm's angle; "wind_left" and "wind_right" add -0.02 and 0.02 to the
// body's x.
#pragma once

#include "tests/engine/model/mm_model_files_fixture.h"

#include <string>
#include <vector>

namespace c_scene_character_files {

using namespace mm_model_files;

enum character_view { SIDE, QUARTER, BACK };

struct character_options {
    bool torch_aim = true;
    bool side_wind_right = true;
    bool draw = true;
};

inline std::string view_path(const std::string& folder, character_view v)
{
    static const char* const names[] = {"side0.xml", "quarter0.xml", "back0.xml"};
    return "characters/" + folder + "/" + names[v];
}

// The base clips of each view, in the order their legs marks count.
inline const std::vector<std::string>& base_clip_names(character_view v)
{
    static const std::vector<std::string> side = {"walk",         "run",         "walk_crouched",
                                                  "run_crouched", "stairs_down", "stairs_up",
                                                  "run_DownStairQuick", "run_UpstairsQuick"};
    static const std::vector<std::string> quarter = {"idle_01",      "idle_02", "idle_03", "cover_idle01",
                                                     "cover_idle02", "death",   "choke",   "struggle"};
    static const std::vector<std::string> back = {"ladder", "ladder_top"};
    return v == SIDE ? side : v == QUARTER ? quarter : back;
}

// The legs' x that a base clip holds: distinct across all three views.
inline float legs_mark(character_view v, const std::string& clip)
{
    const std::vector<std::string>& names = base_clip_names(v);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == clip)
            return 0.01f * float(1 + int(v) * 10 + int(i));
    }
    return 0.0f;
}

enum : int { NODE_ROOT, NODE_BODY, NODE_LEGS, NODE_ARM, NODE_HAND, NODE_HOLSTER, NODE_BEAM, NODE_MUZZLE };
enum : int { GRAPHIC_BODY, GRAPHIC_LEGS, GRAPHIC_ARM, GRAPHIC_BLANK, GRAPHIC_PISTOL };

inline std::string view_xml(character_view v, const character_options& options = {})
{
    const bool armed = v != BACK;
    const char* holster = v == SIDE ? "pistol_holstered" : v == QUARTER ? "pistol_holster" : "holster";
    std::string text = list_xml("materials", material_xml("characters/fixture/body_d.bmp"));
    text += list_xml("graphics", graphic_xml("body", 0, -0.3f, 0, 0.3f, 0.8f) +
                                     graphic_xml("legs", 0, -0.3f, -1, 0.3f, 0) +
                                     graphic_xml("arm", 0, 0, -0.1f, 0.5f, 0.1f) +
                                     graphic_xml("blank", 0, 0, 0, 0, 0) +
                                     graphic_xml("pistol", 0, 0, 0, 0.3f, 0.1f));
    std::string nodes = node_xml("root", 65535, "-1", {1, 2, 3}, {0, 0, 0, 0}) +
                        node_xml("body", GRAPHIC_BODY, "0", {}, {0, 1, 0, 0}) +
                        node_xml("legs", GRAPHIC_LEGS, "0", {}, {0, 0, 0.1f, 0}) +
                        node_xml("arm", GRAPHIC_ARM, "0", {4, 5, 6}, {0.2f, 1.5f, -0.1f, 0}) +
                        node_xml("pistol_hand", GRAPHIC_PISTOL, "3", armed ? std::vector<int>{7} : std::vector<int>{},
                                 {0.4f, 0, 0, 0}) +
                        node_xml(holster, GRAPHIC_PISTOL, "3", {}, {-0.2f, -0.6f, 0, 0}) +
                        node_xml(v == BACK ? "torch" : "beam", 65535, "3", {}, {0.5f, 0, 0, 0});
    if (armed)
        nodes += node_xml("pistol_muzzle", 65535, "4", {}, {0.3f, 0.1f, 0, 0});
    text += list_xml("nodes", nodes);

    std::vector<pose_entry> stand = {{NODE_ROOT, {0, 0, 0, 0}},    {NODE_BODY, {0, 1, 0, 0}},
                                     {NODE_LEGS, {0, 0, 0.1f, 0}}, {NODE_ARM, {0.2f, 1.5f, -0.1f, 0}},
                                     {NODE_HAND, {0.4f, 0, 0, 0}}, {NODE_HOLSTER, {-0.2f, -0.6f, 0, 0}},
                                     {NODE_BEAM, {0.5f, 0, 0, 0}}};
    if (armed)
        stand.push_back({NODE_MUZZLE, {0.3f, 0.1f, 0, 0}});
    std::vector<pose_entry> ready = stand;
    ready[NODE_LEGS].f.x = 0.5f;
    text += list_xml("poses", pose_xml("stand", stand) + pose_xml("ready", ready));

    std::string clips;
    for (const std::string& name : base_clip_names(v)) {
        const float mark = legs_mark(v, name);
        clips += anim_xml(name, 0, {{NODE_LEGS, {{0, {mark, 0, 0, 0}}, {1000, {mark, 0.1f, 0, 0}}}}}, {});
    }
    if (armed) {
        const int pose = v == QUARTER ? 1 : 0;
        const std::vector<graphic_track> show_pistol = {
            {NODE_HAND, {{0, GRAPHIC_BLANK}, {30000, GRAPHIC_PISTOL}}},
            {NODE_HOLSTER, {{0, GRAPHIC_PISTOL}, {30000, GRAPHIC_BLANK}}}};
        const transform_track draw_arm = {NODE_ARM, {{0, {0, 0, 0, 0}}, {60000, {0, 0, 0, 1.2f}}}};
        const transform_track aim_arm = {NODE_ARM, {{0, {0, 0, 0, -1}}, {65534, {0, 0, 0, 1}}}};
        if (options.draw || v == QUARTER)
            clips += anim_xml(v == SIDE ? "draw" : "pistol_draw", pose, {draw_arm}, show_pistol);
        clips += anim_xml(v == SIDE ? "aim" : "pistol_aim", pose, {aim_arm},
                          {{NODE_HAND, {{0, GRAPHIC_PISTOL}}}, {NODE_HOLSTER, {{0, GRAPHIC_BLANK}}}});
        if (options.torch_aim)
            clips += anim_xml("torch_aim", 0, {{NODE_ARM, {{0, {0, 0, 0, 0.5f}}}}}, {});
        clips += anim_xml("wind_left", 0, {{NODE_BODY, {{0, {-0.02f, 0, 0, 0}}}}}, {});
        if (options.side_wind_right || v != SIDE)
            clips += anim_xml("wind_right", 0, {{NODE_BODY, {{0, {0.02f, 0, 0, 0}}}}}, {});
    }
    text += list_xml("graphs", clips);
    return text;
}

} // namespace c_scene_character_files
