/*
 * Supplies level texts for loading tests, and helpers that pass text through a scene's own load
 * and save by way of files on disk. One text fills every section of a level; the damaged ones are
 * written out by hand or cut from that full text. Loading writes the text as a content file and
 * then reads it by the same path, while saving reads the written file back as bytes.
 */
#include "tests/game/world/c_scene_level_fixture.h"

#include "tests/engine/app/mm_unit_context_fixture.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

// The links agree in both directions: link 1 of node 0 names link 2 of node 1 as its opposite, and
// that one names link 1 of node 0. Anyone who adds or reorders links must keep these indices in
// step. Some elements leave parts out deliberately, such as the second box without a transform and
// the hatch without a position, so that loading also meets absent values.
const char* const c_scene_full_level = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <physics>
    <boxes>
      <box mass="2.5"><half_size x="1" y="2" z="3"/><transform 00="0" 01="1" 02="0" 10="-1" 11="0" 12="0" 20="0" 21="0" 22="1" x="4" y="5" z="6"/></box>
      <box mass="0"><half_size x="0.5" y="0.5" z="0.5"/></box>
    </boxes>
  </physics>
  <paths>
    <nodes>
      <node name="start" cover_type="1">
        <links>
          <link target_id="1" opposite_index="0" type="2"><normal x="1" y="0" z="0"/></link>
          <link target_id="1" opposite_index="2" type="3"/>
        </links>
        <position x="0" y="0" z="0"/>
      </node>
      <node name="middle" cover_type="0">
        <links>
          <link target_id="0" opposite_index="0" type="2"/>
          <link target_id="2" opposite_index="0" type="6"/>
          <link target_id="0" opposite_index="1" type="3"/>
        </links>
        <position x="4" y="0" z="3"/>
      </node>
      <node name="">
        <links><link target_id="1" opposite_index="1" type="6"/></links>
        <position x="4" y="3" z="0"/>
      </node>
    </nodes>
    <cover_points>
      <point type="2"><position x="1" y="2" z="3"/></point>
    </cover_points>
  </paths>
  <characters>
    <stubs>
      <stub route_index="1" type="0" name="guard_a"><position x="1" y="0" z="0"/></stub>
      <stub route_index="2" type="4" name="tobel"><position x="2" y="0" z="0"/></stub>
      <stub route_index="0" type="7" name="guard_b"/>
    </stubs>
  </characters>
  <routes>
    <routes>
      <route><points><point wait="1.5"><position x="1" y="0" z="0"/></point></points></route>
      <route><points><point wait="0"><position x="2" y="0" z="0"/></point><point wait="2"><position x="3" y="0" z="0"/></point></points></route>
    </routes>
  </routes>
  <meshes>
    <meshes>
      <mesh filename="levels/tnh/room.mmm"><transform 00="1" 01="0" 02="0" 10="0" 11="1" 12="0" 20="0" 21="0" 22="1" x="1" y="2" z="3"/></mesh>
      <mesh filename="levels/tnh/hall.mmm"/>
    </meshes>
  </meshes>
  <lights>
    <directional light_intensity="0.8" ambient_intensity="0.3" fog_intensity="0.5">
      <light_color x="1" y="0.9" z="0.8"/><ambient_color x="0.1" y="0.2" z="0.3"/><fog_color x="0.4" y="0.5" z="0.6"/>
    </directional>
    <spots>
      <spot fov="0.75" range="12" max_range="9" intensity="4" volume="false"><color x="1" y="1" z="0.5"/><transform x="1" y="8" z="2"/></spot>
    </spots>
    <omnis>
      <omni range="6" intensity="2" volume="true"><position x="3" y="2" z="1"/><bounds x="-1" y="1" z="-2" w="2"/><color x="0" y="1" z="0"/></omni>
    </omnis>
  </lights>
  <audio>
    <ambients>
      <ambient file_name="audio/ambience/jh_amb_rain_lp.wav"><inner_min x="-1" y="-1" z="0"/><inner_max x="1" y="1" z="0"/><outer_min x="-3" y="-3" z="0"/><outer_max x="3" y="3" z="0"/></ambient>
    </ambients>
  </audio>
  <positions>
    <positions>
      <position name="spawn"><position x="1" y="2" z="3" 00="1" 11="1" 22="1"/></position>
    </positions>
    <linear_areas>
      <area name="wind"><inner_min x="0" y="0" z="0"/><inner_max x="1" y="1" z="1"/><outer_min x="-1" y="-1" z="-1"/><outer_max x="2" y="2" z="2"/></area>
    </linear_areas>
    <horizontal_areas>
      <area name="roof"><min x="0" y="5" z="0"/><max x="10" y="6" z="10"/></area>
    </horizontal_areas>
  </positions>
  <doors>
    <doors>
      <door name="front" is_open="true" is_locked="false" is_peakable="true" filename="doors/door.mmm" pivot="1" node_0="0" node_1="1" is_shroud_0="true" is_shroud_1="false">
        <position 00="1" 11="1" 22="1" x="2" y="0" z="0"/><shroud_pos_0 x="1" y="1" z="1"/>
      </door>
      <door name="hatch" is_locked="true" filename="doors/hatch.mmm" pivot="3" node_0="2" node_1="1"/>
    </doors>
  </doors>
  <smoke>
    <effects>
      <effect filename="smoke.bmp" width="2" height="3" texture_aspect="1.5" scroll_speed="-0.5"><position x="1" y="1" z="1"/></effect>
    </effects>
  </smoke>
  <anims>
    <anims>
      <anim filename="props/fan.xml" scale="1.5" speed="40" flip="true"/>
    </anims>
  </anims>
</scene>
)";

void c_scene_load_text(mm_context* context, c_scene* scene, const std::string& path, const std::string& text)
{
    // The file has to exist before the load, which gets only the path. Whatever was stored under
    // that path is no longer what the scene reads.
    mm_unit_context::write_content(path, text);
    scene->load(context, path.c_str());
}

std::string c_scene_save_text(mm_context* context, c_scene* scene, const std::string& path)
{
    std::string full = "data/rom/" + path;
    // Each slash ends one folder name, so the folders are made from the outside in: data,
    // data/rom, data/rom/levels and so on. The file name follows the last slash and is not made a
    // folder. A folder that exists already makes mkdir fail, which does no harm here.
    for (size_t slash = full.find('/'); slash != std::string::npos; slash = full.find('/', slash + 1))
        mkdir(full.substr(0, slash).c_str(), 0755);
    scene->save(context, path.c_str());
    // Opened in binary mode, so that the text returned is byte for byte what the save wrote.
    FILE* f = fopen(("data/rom/" + path).c_str(), "rb");
    // A save that left no file gives this marker, which cannot be mistaken for an empty file,
    // whose text would be an empty string.
    if (!f)
        return "<missing>";
    std::string bytes;
    char block[4096];
    size_t n;
    // fread returns the number of bytes it got, and only that many are appended; the last block is
    // usually shorter than 4096, and 0 ends the loop.
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes.append(block, n);
    fclose(f);
    return bytes;
}

// Each pair holds a name for the case, to be shown when it fails, and the text of the level.
std::vector<std::pair<std::string, std::string>> c_scene_corrupt_levels()
{
    const std::string full = c_scene_full_level;
    // The numbers sit at the edges of their types: 2147483648 is one more than a signed 32-bit
    // integer holds, 4294967296 becomes 0 if cut to 32 bits, and 1e39 is beyond the largest float,
    // about 3.4e38. The negative case includes the smallest 32-bit integer, which has no positive
    // counterpart.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not XML", "this is not a level \x01\x02\xff"},
        {"another root", "<data><physics><boxes><box mass=\"1\"/></boxes></physics></data>"},
        {"a section twice", "<scene><routes><routes><route/></routes></routes><routes><routes><route/><route/>"
                            "</routes></routes></scene>"},
        {"negative indices", "<scene><paths><nodes><node><links><link target_id=\"-2\" opposite_index=\"-7\"/>"
                             "</links></node></nodes></paths><characters><stubs><stub route_index=\"-1\"/></stubs>"
                             "</characters><routes><routes><route/></routes></routes><doors><doors><door "
                             "node_0=\"-5\" node_1=\"-2147483648\"/></doors></doors></scene>"},
        {"indices past 32 bits", "<scene><paths><nodes><node><links><link target_id=\"2147483648\" "
                                 "opposite_index=\"4294967296\"/></links></node></nodes></paths><characters><stubs>"
                                 "<stub route_index=\"2147483648\"/></stubs></characters><doors><doors><door "
                                 "node_0=\"2147483648\" node_1=\"99999999999\"/></doors></doors></scene>"},
        {"indices that are not numbers", "<scene><paths><nodes><node><links><link target_id=\"one\" "
                                         "opposite_index=\"x\"/></links></node></nodes></paths><characters><stubs>"
                                         "<stub route_index=\"\"/></stubs></characters><doors><doors><door "
                                         "node_0=\"zero\"/></doors></doors></scene>"},
        {"values that are not finite",
         "<scene><physics><boxes><box mass=\"nan\"><half_size x=\"inf\" y=\"1e39\" z=\"-inf\"/><transform x=\"nan\" "
         "00=\"1e39\"/></box></boxes></physics><paths><nodes><node><links><link target_id=\"1\" opposite_index=\"0\"/>"
         "</links><position x=\"nan\" y=\"inf\" z=\"1e39\"/></node><node><links><link target_id=\"0\" "
         "opposite_index=\"0\"/></links><position x=\"1e39\" y=\"-1e39\" z=\"nan\"/></node></nodes></paths>"
         "<audio><ambients><ambient file_name=\"a.wav\"><inner_min x=\"nan\" y=\"inf\"/><outer_max x=\"1e39\"/>"
         "</ambient></ambients></audio><smoke><effects><effect scroll_speed=\"-nan\" width=\"inf\"/></effects></smoke>"
         "</scene>"},
    };
    // The XML declaration is 38 characters long, so the cut at 38 leaves it alone and the cut at
    // 39 adds only its line break. Taking 2 from the end removes the line break and the last
    // bracket, which leaves the root's closing tag unfinished; taking 12 ends inside the closing
    // tag of the anims section.
    for (size_t cut : {size_t(1), size_t(10), size_t(38), size_t(39), size_t(60), size_t(200), size_t(517),
                       size_t(1000), full.size() / 2, full.size() - 40, full.size() - 12, full.size() - 2})
        cases.push_back({"cut at " + std::to_string(cut), full.substr(0, cut)});

    return cases;
}
