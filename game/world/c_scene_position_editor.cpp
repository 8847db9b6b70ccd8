// The level editor's operations on markers and areas.
#include "game/world/c_scene_position.h"

#include "engine/app/mm_context.h"

#include <cfloat>

namespace {

// Colours are packed with alpha in the top byte and red in the lowest: 0xff0000ff is opaque red,
// 0xffff0000 opaque blue.
const uint32_t SELECTED_COLOUR = 0xffffffff;
const uint32_t AXIS_COLOURS[3] = {0xff0000ff, 0xff00ff00, 0xffff0000}; // x red, y green, z blue
const uint32_t INNER_COLOUR = 0xff8888ff;
const uint32_t INNER_SELECTED_COLOUR = 0xff0000ff;
const uint32_t OUTER_COLOUR = 0xff88ffff;
const uint32_t OUTER_SELECTED_COLOUR = 0xff00ffff;
const uint32_t HORIZONTAL_COLOUR = 0xffff00ff;
const uint32_t HORIZONTAL_SELECTED_COLOUR = 0xffff88ff;

mm_vec3 centre_of(const mm_vec3& min, const mm_vec3& max)
{
    return (min + max) * 0.5f;
}

mm_vec3 marker_point(const c_scene_position_marker& marker)
{
    return marker.transform.position;
}

// The pick point is the centre of the inner box alone; the outer box plays no part.
mm_vec3 linear_area_point(const c_scene_position_linear_area& area)
{
    return centre_of(area.inner_min, area.inner_max);
}

mm_vec3 horizontal_area_point(const c_scene_position_horizontal_area& area)
{
    return centre_of(area.min, area.max);
}

// Scans the whole list and measures from the segment to the one point that point_of gives for each
// item, not to its drawn shape. There is no cut-off, so a list with items yields one however far
// off it lies. An empty list gives null and leaves distance_sq at FLT_MAX, which loses any
// comparison with a finite distance.
template <typename T, typename POINT>
T* pick_nearest(const mm_owning_paged_array<T>& list, const mm_segment& segment, float& distance_sq, POINT point_of)
{
    distance_sq = FLT_MAX;
    T* nearest = nullptr;
    for (uint32_t i = 0; i < list.count(); ++i) {
        const float d = segment.distance_sq(point_of(*list[i]));
        // The first item is taken whatever its distance; after that the strict comparison keeps
        // the earlier of two equally near items.
        if (!nearest || d < distance_sq) {
            nearest = list[i];
            distance_sq = d;
        }
    }
    return nearest;
}

// Finds the item by address, not by name, and does nothing when it is not listed. Once deleted the
// item is gone, so callers must drop their own pointers to it.
template <typename T>
void delete_listed(mm_owning_paged_array<T>& list, T* item)
{
    for (uint32_t i = 0; i < list.count(); ++i) {
        if (list[i] == item) {
            list.delete_at(i);
            return;
        }
    }
}

} // namespace

// The list owns the new marker and the returned pointer is only for use. The rotation stays as
// mm_transform sets it up, and the name is not compared with those already listed.
c_scene_position_marker* c_scene_position::add_marker(const mm_string& name, float x, float y, float z)
{
    c_scene_position_marker* marker = new c_scene_position_marker;
    marker->name = name;
    marker->transform.position = {x, y, z};
    return markers.add(marker);
}

// Both boxes are centred on the point and flat in z, one unit apart on each side in x and y. At
// (5, 3, 0) the inner box spans x 4 to 6 and y 2 to 4, the outer x 3 to 7 and y 1 to 5.
c_scene_position_linear_area* c_scene_position::add_linear_area(const mm_string& name, float x, float y, float z)
{
    c_scene_position_linear_area* area = new c_scene_position_linear_area;
    area->name = name;
    area->inner_min = {x - 1.0f, y - 1.0f, z};
    area->inner_max = {x + 1.0f, y + 1.0f, z};
    area->outer_min = {x - 2.0f, y - 2.0f, z};
    area->outer_max = {x + 2.0f, y + 2.0f, z};
    return linear_areas.add(area);
}

// The point is the middle of the box's low z edge, and the box is flat in y: (5, 3, 0) gives min
// (4, 3, 0) and max (6, 3, 2).
c_scene_position_horizontal_area* c_scene_position::add_horizontal_area(const mm_string& name, float x, float y,
                                                                        float z)
{
    c_scene_position_horizontal_area* area = new c_scene_position_horizontal_area;
    area->name = name;
    area->min = {x - 1.0f, y, z};
    area->max = {x + 1.0f, y, z + 2.0f};
    return horizontal_areas.add(area);
}

void c_scene_position::remove_marker(c_scene_position_marker* marker)
{
    delete_listed(markers, marker);
}

void c_scene_position::remove_linear_area(c_scene_position_linear_area* area)
{
    // A wind area collected from it must not outlive it.
    for (uint32_t i = 0; i < wind_areas.count();) {
        // After a removal the next entry to test sits at i, so i advances only when nothing was
        // removed.
        if (wind_areas[i] == area)
            wind_areas.remove_at(i);
        else
            ++i;
    }
    delete_listed(linear_areas, area);
}

void c_scene_position::remove_horizontal_area(c_scene_position_horizontal_area* area)
{
    delete_listed(horizontal_areas, area);
}

c_scene_position_marker* c_scene_position::pick_marker(const mm_segment& segment, float& distance_sq) const
{
    return pick_nearest(markers, segment, distance_sq, marker_point);
}

c_scene_position_linear_area* c_scene_position::pick_linear_area(const mm_segment& segment, float& distance_sq) const
{
    return pick_nearest(linear_areas, segment, distance_sq, linear_area_point);
}

c_scene_position_horizontal_area* c_scene_position::pick_horizontal_area(const mm_segment& segment,
                                                                         float& distance_sq) const
{
    return pick_nearest(horizontal_areas, segment, distance_sq, horizontal_area_point);
}

// Selection is matched by address, so a null pointer simply leaves that kind without a highlight.
void c_scene_position::draw_editor(mm_context* context, const c_scene_position_marker* selected_marker,
                                   const c_scene_position_linear_area* selected_linear_area,
                                   const c_scene_position_horizontal_area* selected_horizontal_area) const
{
    for (uint32_t i = 0; i < markers.count(); ++i) {
        const c_scene_position_marker& marker = *markers[i];
        const bool selected = &marker == selected_marker;
        for (int axis = 0; axis < 3; ++axis) {
            // Each row of the rotation is drawn as a line through the marker, one row length to
            // either side. An unrotated marker at x 5 has its red line from 4 to 6. A selected
            // marker loses its axis colours, as all three lines turn white.
            const mm_vec3& direction = marker.transform.rotation.rows[axis];
            context->draw_line(marker.transform.position - direction, marker.transform.position + direction,
                               selected ? SELECTED_COLOUR : AXIS_COLOURS[axis]);
        }
    }
    for (uint32_t i = 0; i < linear_areas.count(); ++i) {
        const c_scene_position_linear_area& area = *linear_areas[i];
        const bool selected = &area == selected_linear_area;
        context->draw_box(area.inner_min, area.inner_max, selected ? INNER_SELECTED_COLOUR : INNER_COLOUR);
        context->draw_box(area.outer_min, area.outer_max, selected ? OUTER_SELECTED_COLOUR : OUTER_COLOUR);
    }
    for (uint32_t i = 0; i < horizontal_areas.count(); ++i) {
        const c_scene_position_horizontal_area& area = *horizontal_areas[i];
        const bool selected = &area == selected_horizontal_area;
        context->draw_box(area.min, area.max, selected ? HORIZONTAL_SELECTED_COLOUR : HORIZONTAL_COLOUR);
    }
}
