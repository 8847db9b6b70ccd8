/*
 * Gives the level editor its operations on patrol routes: adding, removing, picking and drawing.
 * pick_point() yields a route and a point inside that route's array, and draw_editor() recognises
 * the selection by comparing those same addresses, so a copy of a point is never highlighted. Both
 * pointers are borrowed and die with the route in remove_route().
 */
#include "game/world/routes/c_scene_route.h"

#include "engine/app/mm_context.h"

namespace {

// Colour words, red in the low byte.
const uint32_t SELECTED_ROUTE_COLOUR = 0xffffffff;
const uint32_t ROUTE_COLOUR = 0xbbaa00aa; // (170, 0, 170, 187)
const uint32_t SELECTED_POINT_COLOUR = 0xff00ffff; // (255, 255, 0, 255)
const uint32_t POINT_COLOUR = 0xbb00ffff; // (255, 255, 0, 187)
const float CROSS_HALF_SIZE = 0.2f;

} // namespace

c_scene_route_object* c_scene_route::add_route(float x, float y, float z)
{
    c_scene_route_object* route = new c_scene_route_object;
    route->points.add()->position = {x, y, z};
    return routes.add(route);
}

void c_scene_route::remove_route(c_scene_route_object* route)
{
    for (mm_list<c_scene_route_object*>::node* n = routes.head(); n; n = n->next) {
        if (n->payload == route) {
            // Deleting the node ends the walk, since n->next can no longer be read.
            routes.delete_at(n);
            return;
        }
    }
}

void c_scene_route::pick_point(const mm_segment& segment, c_scene_route_object** route,
                               c_scene_route_point** point) const
{
    *route = nullptr;
    *point = nullptr;
    // Has no meaning until *point is set; the test below takes the first point without comparing.
    float nearest_sq = 0.0f;
    for (mm_list<c_scene_route_object*>::node* n = routes.head(); n; n = n->next) {
        mm_array<c_scene_route_point>& points = n->payload->points;
        for (uint32_t i = 0; i < points.count(); ++i) {
            const float d = segment.distance_sq(points[i].position);
            // The nearest distance carries over from route to route, so the result is the best of
            // the whole list and route and point always belong together.
            if (!*point || d < nearest_sq) {
                *route = n->payload;
                *point = &points[i];
                nearest_sq = d;
            }
        }
    }
}

void c_scene_route::draw_editor(mm_context* context, const c_scene_route_object* selected_route,
                                const c_scene_route_point* selected_point) const
{
    const float h = CROSS_HALF_SIZE;
    for (mm_list<c_scene_route_object*>::node* n = routes.head(); n; n = n->next) {
        const mm_array<c_scene_route_point>& points = n->payload->points;
        const uint32_t route_colour = n->payload == selected_route ? SELECTED_ROUTE_COLOUR : ROUTE_COLOUR;
        for (uint32_t i = 0; i < points.count(); ++i) {
            const mm_vec3& p = points[i].position;
            const uint32_t cross_colour = &points[i] == selected_point ? SELECTED_POINT_COLOUR : POINT_COLOUR;
            context->draw_line({p.x - h, p.y - h, p.z}, {p.x + h, p.y + h, p.z}, cross_colour);
            context->draw_line({p.x + h, p.y - h, p.z}, {p.x - h, p.y + h, p.z}, cross_colour);
            // A single point would only be joined to itself.
            if (points.count() > 1) {
                const mm_vec3& previous = points[i == 0 ? points.count() - 1 : i - 1].position;
                context->draw_line(previous, p, route_colour);
            }
        }
    }
}
