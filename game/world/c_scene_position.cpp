/*
 * Loads the level's named places and runs the triggers and effects tied to them. serialize has to
 * come first: add_trigger looks names up among the markers, and collect_effect_areas picks areas
 * by name prefix. get_wind_weight and update_splashes then work only from what was collected, not
 * from the full area lists. Triggers are consumed as points reach them, splashes expire by age,
 * and flipbooks stay until clear.
 */
#include "game/world/c_scene_position.h"

#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_quad.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t FLIPBOOK_MASK = mm_vertex_format::POSITION | mm_vertex_format::COORD0;
const uint16_t FLIPBOOK_INDICES[6] = {1, 0, 3, 3, 2, 1};
// Used for both width and height of a cell, so the atlas needs as many rows as columns.
const float CELL_SIZE = 1.0f / float(c_scene_position_flipbook::ATLAS_COLUMNS);
const int32_t SPLASH_FRAMES = 80; // spread over an area of 1 square unit

// Compares just the prefix's own bytes, case included: "wind" and "window" both begin with "wind",
// "Wind" does not.
bool begins_with(const mm_string& text, const char* prefix)
{
    return strncmp(text.data(), prefix, strlen(prefix)) == 0;
}

bool box_outside(const mm_vec3& min, const mm_vec3& max, const mm_array<mm_plane>& planes)
{
    for (uint32_t p = 0; p < planes.count(); ++p) {
        const mm_plane& plane = planes[p];
        const mm_vec3 far = {plane.normal.x > 0.0f ? max.x : min.x, plane.normal.y > 0.0f ? max.y : min.y,
                             plane.normal.z > 0.0f ? max.z : min.z};
        if (plane.d > mm_vec3_dot(plane.normal, far))
            return true;
    }
    return false;
}

// Frames between splashes for a ground area in square units: fewer for
// bigger areas. A box given from max to min counts by its size; so does one
// too big (or not a number) for a whole count, which splashes every frame.
int32_t splash_period(float area)
{
    const float size = fabsf(area);
    if (!(size < float(SPLASH_FRAMES)))
        return 0;
    // The + 1 keeps the divisor from being 0: an area of 0.5 gives 80 / 1 = 80, 3.5 gives 80 / 4 =
    // 20, and 79.9 gives 80 / 80 = 1.
    return SPLASH_FRAMES / int32_t(uint32_t(size) + 1);
}

float random_fraction()
{
    return float(mm_rand()) / float(MM_RAND_MAX);
}

void set_flipbook_cell(mm_render_buffer* quad, uint32_t cell)
{
    const uint32_t column = cell % c_scene_position_flipbook::ATLAS_COLUMNS;
    // Cells are numbered from the top row down, so cell 0 lies in row 7 and the cell one full row
    // later in row 6. A cell past the eighth row would make this negative.
    const int32_t row = 7 - int32_t(cell / c_scene_position_flipbook::ATLAS_COLUMNS); // rows count from the bottom
    mm_quad setter;
    setter.buffer = quad;
    setter.set_uvs(float(column) * CELL_SIZE, float(column + 1) * CELL_SIZE, float(row) * CELL_SIZE,
                   float(row + 1) * CELL_SIZE);
}

} // namespace

void c_scene_position::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Both kinds of area use the element name "area"; the enclosing list name tells them apart.
    // Each list reads its records into its own pool.
    bind_object_list(archive, element, "positions", "position", markers,
                     read_default_into<c_scene_position_marker>(m_marker_pool));
    bind_object_list(archive, element, "linear_areas", "area", linear_areas,
                     read_default_into<c_scene_position_linear_area>(m_linear_area_pool));
    bind_object_list(archive, element, "horizontal_areas", "area", horizontal_areas,
                     read_default_into<c_scene_position_horizontal_area>(m_horizontal_area_pool));
}

bool c_scene_position::find(const mm_string& name, mm_transform& transform) const
{
    for (uint32_t i = 0; i < markers.count(); ++i) {
        if (strcmp(markers[i]->name.data(), name.data()) == 0) {
            transform = markers[i]->transform;
            return true;
        }
    }
    printf("c_scene_position : unable to find position \"%s\"\n", name.data());
    return false;
}

c_scene_position_trigger* c_scene_position::add_trigger(const mm_string& name, float radius)
{
    mm_transform marker;
    if (!find(name, marker))
        return nullptr;
    c_scene_position_trigger* trigger = new c_scene_position_trigger;
    // The position is copied, so the trigger does not follow a marker that is moved later.
    trigger->centre = marker.position;
    trigger->radius_sq = radius * radius;
    return triggers.add(trigger);
}

// held must be null or a trigger already out of the list, since it is deleted here. Ownership of
// the reached trigger passes to the caller through held.
bool c_scene_position::take_reached_trigger(const mm_vec3& point, c_scene_position_trigger*& held)
{
    for (auto* n = triggers.head(); n; n = n->next) {
        c_scene_position_trigger* trigger = n->payload;
        const mm_vec3 offset = point - trigger->centre;
        // Compares squares to avoid a root: radius 2 stores 4, and a point exactly 2 away fails 4
        // > 4. A radius of 0 therefore never fires.
        if (!(trigger->radius_sq > mm_vec3_dot(offset, offset)))
            continue;
        delete held;
        held = trigger;
        // Unlinks the node without deleting the trigger, which held now owns; delete_at would
        // leave held dangling.
        triggers.remove_at(n);
        return true;
    }
    return false;
}

// Matches by address, so a trigger already handed out by take_reached_trigger is not found and
// stays with its holder.
void c_scene_position::remove_trigger(c_scene_position_trigger* trigger)
{
    for (auto* n = triggers.head(); n; n = n->next) {
        if (n->payload == trigger) {
            triggers.delete_at(n);
            return;
        }
    }
}

void c_scene_position::collect_effect_areas()
{
    for (uint32_t i = 0; i < linear_areas.count(); ++i)
        if (begins_with(linear_areas[i]->name, "wind"))
            wind_areas.add(linear_areas[i]);
    for (uint32_t i = 0; i < horizontal_areas.count(); ++i) {
        const c_scene_position_horizontal_area& area = *horizontal_areas[i];
        if (!begins_with(area.name, "splash"))
            continue;
        // The emitter copies the box, so later edits to the area do not reach it. Its countdown of
        // 0 makes it spawn on the first frame it is in view.
        c_scene_position_splash_emitter* emitter = splash_emitters.add();
        emitter->min = area.min;
        emitter->max = area.max;
        emitter->area = (area.max.z - area.min.z) * (area.max.x - area.min.x);
        emitter->period = splash_period(emitter->area);
        emitter->countdown = 0;
    }
}

float c_scene_position::get_wind_weight(float x, float y) const
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < wind_areas.count(); ++i) {
        const c_scene_position_linear_area& a = *wind_areas[i];
        // Strict comparisons keep the divisions below sound: a point past the outer edge but short
        // of the inner one means the two edges differ, so no divisor is 0.
        if (!(a.outer_min.x < x && x < a.outer_max.x && a.outer_min.y < y && y < a.outer_max.y))
            continue;
        // Each axis contributes its own factor. With outer 0 to 10 and inner 4 to 6 on both axes,
        // x = 2 gives 2 / 4 = 0.5, and y = 2 as well brings w to 0.25.
        float w = 1.0f;
        if (x < a.inner_min.x)
            w = (x - a.outer_min.x) / (a.inner_min.x - a.outer_min.x);
        if (x > a.inner_max.x)
            w *= (a.outer_max.x - x) / (a.outer_max.x - a.inner_max.x);
        if (y < a.inner_min.y)
            w *= (y - a.outer_min.y) / (a.inner_min.y - a.outer_min.y);
        if (y > a.inner_max.y)
            w *= (a.outer_max.y - y) / (a.outer_max.y - a.inner_max.y);
        sum += w;
    }
    if (sum > 1.0f)
        return 1.0f;
    return sum < 0.0f ? 0.0f : sum;
}

void c_scene_position::update_splashes(const mm_array<mm_plane>& planes)
{
    for (uint32_t i = 0; i < splash_emitters.count(); ++i) {
        c_scene_position_splash_emitter& emitter = splash_emitters[i];
        // An emitter out of view keeps its countdown frozen and resumes from there.
        if (box_outside(emitter.min, emitter.max, planes))
            continue;
        if (emitter.countdown > 0) {
            --emitter.countdown;
            continue;
        }
        // The next period visible frames only count down, so splashes come every period + 1
        // visible frames; period 0 spawns on each one.
        emitter.countdown = emitter.period;
        const float along_z = random_fraction();
        const float along_x = random_fraction();
        c_scene_position_splash* splash = new c_scene_position_splash;
        splash->position = {emitter.min.x + along_x * (emitter.max.x - emitter.min.x), emitter.min.y,
                            emitter.min.z + along_z * (emitter.max.z - emitter.min.z)};
        splash_particles.add(splash);
    }
    for (auto* n = splash_particles.head(); n;) {
        // Splashes age whether or not their emitter is in view, and one added above is aged in the
        // same call. delete_at hands back the node to go on with, so n is not advanced again.
        if (++n->payload->age >= c_scene_position_splash::LIFETIME)
            n = splash_particles.delete_at(n);
        else
            n = n->next;
    }
}

void c_scene_position::update_flipbooks(mm_context* context)
{
    for (auto* n = flipbooks.head(); n; n = n->next) {
        c_scene_position_flipbook& book = *n->payload;
        if (!book.enabled)
            continue;
        // The cell changes on every TICKS_PER_CELL-th enabled step; a disabled book keeps its tick
        // and frame.
        if (++book.tick < c_scene_position_flipbook::TICKS_PER_CELL)
            continue;
        book.tick = 0;
        // With frame_count 4 the frames run 0, 1, 2, 3, 0.
        if (++book.frame >= book.frame_count)
            book.frame = 0;
        set_flipbook_cell(book.quad, book.frame);
        context->queue_update(book.quad);
    }
}

c_scene_position_flipbook* c_scene_position::add_flipbook(float width, float height, mm_context* context,
                                                          mm_texture* texture, const mm_transform& transform)
{
    c_scene_position_flipbook* book = new c_scene_position_flipbook;
    book->texture = texture;
    book->transform = transform;
    // Four corners and six indices: the two triangles share the edge between corners 1 and 3. The
    // index copy below relies on this size.
    book->quad = context->queue_load(new mm_render_buffer(FLIPBOOK_MASK, 4, 6));
    memcpy(book->quad->indices.data(), FLIPBOOK_INDICES, sizeof FLIPBOOK_INDICES);
    mm_quad setter;
    setter.buffer = book->quad;
    // The corners lie around the origin, width 3 giving -1.5 to 1.5; placement comes from the
    // stored transform.
    setter.set_positions(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f);
    // Until the first step the quad shows the atlas's bottom-left cell.
    setter.set_uvs(0.0f, CELL_SIZE, 0.0f, CELL_SIZE);
    return flipbooks.add(book);
}

void c_scene_position::clear()
{
    markers.delete_all();
    linear_areas.delete_all();
    horizontal_areas.delete_all();
    triggers.delete_all();
    // These pointers refer to linear areas deleted above, so they are dropped without being
    // followed.
    while (wind_areas.count())
        wind_areas.remove_at(wind_areas.count() - 1);
    splash_emitters.clear();
    splash_particles.delete_all();
    flipbooks.delete_all();
}
