// c_scene_route_point: one stop of a patrol route; a patrol waits there
// trunc(wait x 60) steps. A new point is all zero.
#pragma once

#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

struct c_scene_route_point {
    // "position", "wait".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 position;
    float wait = 0.0f; // seconds
};
