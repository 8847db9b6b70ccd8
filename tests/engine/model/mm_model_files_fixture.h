// Model files for the model and model instance tests, written as text the
// way the content tools write them: the three views of a guard character
// (side, quarter and back) using every list, node field and track kind the
// model file has, a prop without poses, and the small builders the
// broken-file tests use.
//
// The guard, nodes in file order (z as written; the model stores it negated):
//   0 root   no graphic       parent -1  children 1, 2, 3
//   1 torso  graphic torso    parent 0   children 4      (0, 1, 0.1)
//   2 head   graphic head     parent 0                   (0, 2, 0.2)
//   3 arm    graphic arm      parent 0                   (0.3, 1.2, arm z by view)
//   4 hand   no graphic       parent 1                   (0.5, 0, 0)
// Poses "stand" (every node, as the nodes stand but the arm turned 0.25) and
// "crouch" (torso and head); animations
// "walk" (pose 0: arm and torso tracks, a head graphic track that blinks at
// frame 15) and "idle" (pose 1: head track).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace mm_model_files {

inline std::string num(float value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

struct frame {
    float x, y, z, rotation;
};

inline std::string frame_xml(const char* element, const frame& f)
{
    return "<" + std::string(element) + " x=\"" + num(f.x) + "\" y=\"" + num(f.y) + "\" z=\"" + num(f.z) +
           "\" rotation=\"" + num(f.rotation) + "\"/>";
}

inline std::string material_xml(const std::string& texture)
{
    return "<material texture_file_name=\"" + texture + "\"/>\n";
}

// Corners v0..v3 at (x0, y0), (x1, y0), (x1, y1), (x0, y1), z 0; texture
// coordinates t0..t3 at the matching corners of the unit square.
inline std::string graphic_xml(const std::string& name, int material_index, float x0, float y0, float x1, float y1)
{
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::string text = "<graphic name=\"" + name + "\" material_index=\"" + std::to_string(material_index) + "\">";
    for (int k = 0; k < 4; ++k)
        text += "<v" + std::to_string(k) + " x=\"" + num(corners[k][0]) + "\" y=\"" + num(corners[k][1]) +
                "\" z=\"0\"/>";
    for (int k = 0; k < 4; ++k)
        text += "<t" + std::to_string(k) + " x=\"" + num(coords[k][0]) + "\" y=\"" + num(coords[k][1]) + "\"/>";
    return text + "</graphic>\n";
}

// parent as text so that a test can leave it out ("") or write any value.
inline std::string node_xml(const std::string& name, int graphic_index, const std::string& parent,
                            const std::vector<int>& children, const frame& f)
{
    std::string text = "<node name=\"" + name + "\" graphic_index=\"" + std::to_string(graphic_index) + "\"";
    if (!parent.empty())
        text += " parent_index=\"" + parent + "\"";
    text += ">" + frame_xml("transform", f) + "<children>";
    for (int child : children)
        text += "<index value=\"" + std::to_string(child) + "\"/>";
    return text + "</children></node>\n";
}

struct pose_entry {
    int node_index;
    frame f;
};

inline std::string pose_xml(const std::string& name, const std::vector<pose_entry>& entries)
{
    std::string text = "<pose name=\"" + name + "\"><transforms>";
    for (const pose_entry& e : entries)
        text += "<transform node_index=\"" + std::to_string(e.node_index) + "\">" + frame_xml("transform", e.f) +
                "</transform>";
    return text + "</transforms></pose>\n";
}

struct key {
    int frame_index;
    frame f;
};

struct transform_track {
    int node_index;
    std::vector<key> keys;
};

struct graphic_key {
    int frame_index;
    int graphic_index; // -1: a value without an "object" element
};

struct graphic_track {
    int node_index;
    std::vector<graphic_key> keys;
};

inline std::string anim_xml(const std::string& name, int pose_index, const std::vector<transform_track>& tracks,
                            const std::vector<graphic_track>& graphic_tracks)
{
    std::string text = "<graph name=\"" + name + "\" pose_index=\"" + std::to_string(pose_index) + "\"><transforms>";
    for (const transform_track& t : tracks) {
        text += "<graph node_index=\"" + std::to_string(t.node_index) + "\"><values>";
        for (const key& k : t.keys)
            text += "<value index=\"" + std::to_string(k.frame_index) + "\">" + frame_xml("value", k.f) + "</value>";
        text += "</values></graph>";
    }
    text += "</transforms><graphics>";
    for (const graphic_track& t : graphic_tracks) {
        text += "<graph node_index=\"" + std::to_string(t.node_index) + "\"><values>";
        for (const graphic_key& k : t.keys) {
            text += "<value index=\"" + std::to_string(k.frame_index) + "\">";
            if (k.graphic_index >= 0)
                text += "<object graphic_index=\"" + std::to_string(k.graphic_index) + "\"/>";
            text += "</value>";
        }
        text += "</values></graph>";
    }
    return text + "</graphics></graph>\n";
}

inline std::string list_xml(const char* plural, const std::string& items)
{
    return "<" + std::string(plural) + ">\n" + items + "</" + plural + ">\n";
}

enum view { VIEW_SIDE, VIEW_QUARTER, VIEW_BACK };

inline const char* view_file(view v)
{
    static const char* const files[] = {"characters/guard/side0.xml", "characters/guard/quarter0.xml",
                                        "characters/guard/back0.xml"};
    return files[v];
}

// The arm's z as written: in front of the body from the side and the
// quarter, behind it from the back.
inline float arm_z(view v)
{
    return v == VIEW_BACK ? 0.3f : -0.1f;
}

inline std::string guard_view_xml(view v)
{
    const float width = v == VIEW_QUARTER ? 0.8f : 1.0f;
    std::string text = list_xml("materials", material_xml("characters/guard/body_d.bmp") +
                                                 material_xml("characters/guard/head_d.bmp"));
    text += list_xml("graphics", graphic_xml("torso", 0, -0.5f * width, 0, 0.5f * width, 1) +
                                     graphic_xml("head", 1, -0.25f, 0, 0.25f, 0.5f) +
                                     graphic_xml("arm", 0, -0.1f, -0.5f, 0.1f, 0) +
                                     graphic_xml("head_blink", 1, -0.25f, 0, 0.25f, 0.5f));
    text += list_xml("nodes", node_xml("root", 65535, "-1", {1, 2, 3}, {0, 0, 0, 0}) +
                                  node_xml("torso", 0, "0", {4}, {0, 1, 0.1f, 0}) +
                                  node_xml("head", 1, "0", {}, {0, 2, 0.2f, 0}) +
                                  node_xml("arm", 2, "0", {}, {0.3f, 1.2f, arm_z(v), 0}) +
                                  node_xml("hand", 65535, "1", {}, {0.5f, 0, 0, 0}));
    text += list_xml("poses",
                     pose_xml("stand", {{0, {0, 0, 0, 0}},
                                        {1, {0, 1, 0.1f, 0}},
                                        {2, {0, 2, 0.2f, 0}},
                                        {3, {0.3f, 1.2f, arm_z(v), 0.25f}},
                                        {4, {0.5f, 0, 0, 0}}}) +
                         pose_xml("crouch", {{1, {0, 0.6f, 0.1f, 0}}, {2, {0.1f, 1.5f, 0.2f, 0.1f}}}));
    text += list_xml("graphs",
                     anim_xml("walk", 0,
                              {{3, {{0, {0, 0, 0, -0.5f}}, {10, {0.1f, 0, 0, 0.5f}}, {20, {0, 0, 0, -0.5f}}}},
                               {1, {{0, {0, 0, 0, 0}}, {10, {0, 0.05f, 0, 0}}}}},
                              {{2, {{0, 1}, {7, -1}, {15, 3}}}}) +
                         anim_xml("idle", 1, {{2, {{0, {0, 0, 0, 0}}, {30, {0, 0.02f, 0, 0}}}}}, {}));
    return text;
}

// A fan: one blade turning once over 60 frames; no poses at all.
inline const char* prop_file()
{
    return "props/fan.xml";
}

inline std::string prop_xml()
{
    return list_xml("materials", material_xml("props/fan_d.bmp")) +
           list_xml("graphics", graphic_xml("blade", 0, -1, -0.1f, 1, 0.1f)) +
           list_xml("nodes", node_xml("blade", 0, "-1", {}, {0, 3, 0, 0})) +
           list_xml("graphs", anim_xml("spin", 0, {{0, {{0, {0, 0, 0, 0}}, {60, {0, 0, 0, 6.2831855f}}}}}, {}));
}

} // namespace mm_model_files
