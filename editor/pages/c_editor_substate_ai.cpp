/*
 * Edits character stubs and patrol routes through one panel and the mouse. activate builds the
 * controls; a press and release go through pointer, and a short click becomes one picking ray and
 * one ground point that the stub tools use first and the route tools second. Motion with the
 * button held shifts the selected objects, and panel events write the name, type and wait back
 * into them. The three selection pointers are the state all of this shares, so code that removes a
 * scene object must clear them in the same step.
 */
#include "editor/pages/c_editor_substate_ai.h"

#include "editor/state/c_editor_view.h"
#include "game/world/characters/c_scene_character_type.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>

namespace {

// Indexed by the stored type number, so the order of the names has to follow the character type
// values; the assertion below checks the count but not the order.
const char* const TYPE_NAMES[] = {
    "guard",   "lirenne",   "brask",      "tunnick", "tobel",  "bellhop",      "kovrin",
    "bodyguard", "marskguard", "vimsel", "passenger", "oszlan", "steel worker",
};
static_assert(sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]) == C_SCENE_CHARACTER_TYPE_COUNT,
              "one name for every character type");

struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_ai::*member;
    const char* label;
    int row;
    int hot_key;
};

const toggle_row STUB_TOGGLES[] = {
    {&c_editor_substate_ai::select_stub, "select (Q)", 1, 'Q'},
    {&c_editor_substate_ai::create_stub, "create (W)", 2, 'W'},
    {&c_editor_substate_ai::remove_stub, "remove (E)", 3, 'E'},
    {&c_editor_substate_ai::move_stub_xy, "move xy (R)", 4, 'R'},
    {&c_editor_substate_ai::move_stub_z, "move z (T)", 5, 'T'},
    {&c_editor_substate_ai::set_route, "set route (Y)", 6, 'Y'},
};

const toggle_row ROUTE_TOGGLES[] = {
    {&c_editor_substate_ai::select_route, "select (A)", 12, 'A'},
    {&c_editor_substate_ai::create_route, "create (S)", 13, 'S'},
    {&c_editor_substate_ai::remove_route, "remove (D)", 14, 'D'},
    {&c_editor_substate_ai::move_point_xy, "move xy (F)", 15, 'F'},
    {&c_editor_substate_ai::move_point_z, "move z (G)", 16, 'G'},
    {&c_editor_substate_ai::add_point, "add point (H)", 17, 'H'},
    {&c_editor_substate_ai::remove_point, "remove point (J)", 18, 'J'},
};

// These rows fill the gap between the two toggle tables (rows 1 to 6 and 12 to 18) and the space
// below; a row used twice would put two controls in the same place.
const int STUB_NAME_ROW = 7;
const int SET_NAME_ROW = 8;
const int TYPE_TEXT_ROW = 9;
const int TYPE_BUTTONS_ROW = 10;
const int ROUTES_LABEL_ROW = 11;
const int WAIT_ROW = 19;
const int APPLY_WAIT_ROW = 20;

} // namespace

c_editor_substate_ai::c_editor_substate_ai(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

const char* c_editor_substate_ai::type_name(int32_t type)
{
    // The type is checked on both sides before it is used as an index: with 13 types, -1 and 13
    // give "" and 12 gives the last name.
    if (type < 0 || type >= C_SCENE_CHARACTER_TYPE_COUNT)
        return "";
    return TYPE_NAMES[type];
}

void c_editor_substate_ai::activate(mm_context* context, c_app_data* app_data)
{
    create_panel();
    characters_label = add_text(context, COLUMN_1, 0, "characters");
    for (const toggle_row& row : STUB_TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    stub_name = add_editbox(context, COLUMN_1, STUB_NAME_ROW, "");
    set_name = add_push(context, COLUMN_1, SET_NAME_ROW, "set name", EVENT_SET_NAME);
    stub_type_text = add_text(context, COLUMN_1, TYPE_TEXT_ROW, "");
    type_down = c_editor_conventions::add_push(context, view, panel, NARROW_LEFT_X, row_y(TYPE_BUTTONS_ROW),
                                               NARROW_WIDTH, &view->material_ui_1, "t-", 0, EVENT_TYPE_DOWN);
    type_up = c_editor_conventions::add_push(context, view, panel, NARROW_RIGHT_X, row_y(TYPE_BUTTONS_ROW),
                                             NARROW_WIDTH, &view->material_ui_1, "t+", 0, EVENT_TYPE_UP);
    routes_label = add_text(context, COLUMN_1, ROUTES_LABEL_ROW, "routes");
    for (const toggle_row& row : ROUTE_TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, column_x(COLUMN_1),
                                                             row_y(row.row), CELL_WIDTH, row.label, nullptr,
                                                             row.hot_key);
    point_wait = add_editbox(context, COLUMN_1, WAIT_ROW, "");
    apply_wait = add_push(context, COLUMN_1, APPLY_WAIT_ROW, "apply wait", EVENT_APPLY_WAIT);
    hide_panel();
}

void c_editor_substate_ai::show_stub(mm_context* context)
{
    if (!selected_stub) {
        stub_name->set_text(context, mm_string(""));
        return;
    }
    stub_name->set_text(context, selected_stub->name);
    stub_type_text->set_text(context, mm_string(type_name(selected_stub->type)));
}

void c_editor_substate_ai::show_point(mm_context* context)
{
    if (!selected_point) {
        point_wait->set_text(context, mm_string(""));
        return;
    }
    char text[64];
    snprintf(text, sizeof(text), "%f", double(selected_point->wait));
    point_wait->set_text(context, mm_string(text));
}

void c_editor_substate_ai::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x,
                                           int y)
{
    if (button != 0)
        return;
    // The release has to reach on_release even when it ends a drag, since that call also clears
    // button_held and so stops the motion handler.
    if (action == 1)
        pointer.on_press();
    else if (pointer.on_release())
        on_click(context, x, y);
}

void c_editor_substate_ai::on_click(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    const mm_vec3 ground = c_editor_conventions::ground_point(ray);
    // The stub tools go first, so with set route and remove route both on, a stub linked by this
    // click is already in place when remove route clears its link.
    click_stub_tools(context, ray, ground);
    click_route_tools(context, ray, ground);
}

void c_editor_substate_ai::click_stub_tools(mm_context* context, const mm_segment& ray, const mm_vec3& ground)
{
    c_scene_character& characters = view->scene.characters;
    // Create runs before select: with both on, the pick below replaces the new stub as the
    // selection with whatever the ray finds.
    if (create_stub->on) {
        selected_stub = characters.add_stub(ground.x, ground.y, ground.z);
        show_stub(context);
    }
    if (select_stub->on) {
        selected_stub = characters.pick_stub(ray);
        show_stub(context);
    }
    if (remove_stub->on) {
        c_scene_character_stub* picked = characters.pick_stub(ray);
        // pick_stub gives the stub but deletion needs its list node, so the list is searched for
        // it; a null pick skips the loop.
        for (auto* n = characters.stubs.head(); picked && n; n = n->next) {
            if (n->payload != picked)
                continue;
            characters.stubs.delete_at(n);
            // Cleared whichever stub was removed, so the selection can't be left pointing at a
            // deleted one; the break then keeps the loop from reading the deleted node.
            selected_stub = nullptr;
            show_stub(context);
            break;
        }
    }
    if (set_route->on) {
        c_scene_route_object* route = nullptr;
        c_scene_route_point* point = nullptr;
        view->scene.routes.pick_point(ray, &route, &point);
        if (route && selected_stub)
            selected_stub->route = route;
    }
}

void c_editor_substate_ai::click_route_tools(mm_context* context, const mm_segment& ray, const mm_vec3& ground)
{
    c_scene_route& routes = view->scene.routes;
    if (select_route->on) {
        routes.pick_point(ray, &selected_route, &selected_point);
        show_point(context);
    }
    if (create_route->on) {
        selected_route = routes.add_route(ground.x, ground.y, ground.z);
        // add_route has to return a route with at least one point, as the first is taken at once.
        selected_point = &selected_route->points[0];
        show_point(context);
    }
    if (remove_route->on) {
        c_scene_route_object* route = nullptr;
        c_scene_route_point* point = nullptr;
        routes.pick_point(ray, &route, &point);
        if (route) {
            // Stubs hold plain pointers to their route and several may share one, so the whole
            // list is cleared of it before the route goes.
            for (auto* n = view->scene.characters.stubs.head(); n; n = n->next) {
                if (n->payload->route == route)
                    n->payload->route = nullptr;
            }
            routes.remove_route(route);
            selected_route = nullptr;
            selected_point = nullptr;
        }
        show_point(context);
    }
    if (add_point->on && selected_route) {
        // The array may move: the new point is taken from it afterwards.
        c_scene_route_point* point = selected_route->points.add();
        point->position = ground;
        point->wait = 0.0f;
        selected_point = point;
        show_point(context);
    }
    if (remove_point->on && selected_route) {
        mm_array<c_scene_route_point>& points = selected_route->points;
        // Points are cut from the end, not at the selected one, and the last one stays: 3 become
        // 2, 1 remains 1.
        if (points.count() > 1)
            points.resize(points.count() - 1);
        // Dropped even when nothing was cut, because the selected point may have been the one at
        // the end.
        selected_point = nullptr;
        show_point(context);
    }
}

void c_editor_substate_ai::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x,
                                         int y)
{
    pointer.on_motion(dx, dy);
    if (!pointer.button_held)
        return;
    // Moving starts with the first motion, without waiting for the click limit, so a short click
    // can shift an object a little before its tools run.
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    if (selected_stub) {
        if (move_stub_xy->on) {
            selected_stub->position.x += delta.x;
            selected_stub->position.y += delta.y;
        }
        // Height follows the ground's y motion: a delta of (0.5, 2) raises the stub by 2. With
        // move xy also on, the same 2 goes into y as well.
        if (move_stub_z->on)
            selected_stub->position.z += delta.y;
    }
    if (selected_point) {
        if (move_point_xy->on) {
            selected_point->position.x += delta.x;
            selected_point->position.y += delta.y;
        }
        if (move_point_z->on)
            selected_point->position.z += delta.y;
    }
}

void c_editor_substate_ai::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    switch (event_id) {
    case EVENT_SET_NAME:
        if (selected_stub)
            selected_stub->name = stub_name->value;
        break;
    case EVENT_TYPE_DOWN:
        if (selected_stub) {
            // 0 - 1 read as unsigned is past the table too: it wraps to the last type.
            const uint32_t type = uint32_t(selected_stub->type) - 1u;
            selected_stub->type = type >= uint32_t(C_SCENE_CHARACTER_TYPE_COUNT)
                                      ? int32_t(C_SCENE_CHARACTER_TYPE_COUNT - 1)
                                      : int32_t(type);
            // Refreshes the type text and also rewrites the name box from the stub, so a typed
            // name not yet set is lost.
            show_stub(context);
        }
        break;
    case EVENT_TYPE_UP:
        if (selected_stub) {
            // Past the table wraps to the first type: with 13 types, 12 + 1 = 13 becomes 0.
            const uint32_t type = uint32_t(selected_stub->type) + 1u;
            selected_stub->type = type >= uint32_t(C_SCENE_CHARACTER_TYPE_COUNT) ? 0 : int32_t(type);
            show_stub(context);
        }
        break;
    case EVENT_APPLY_WAIT:
        if (selected_point)
            selected_point->wait = point_wait->value.to_float();
        break;
    default:
        break;
    }
}

void c_editor_substate_ai::draw(mm_context* context)
{
    view->scene.routes.draw_editor(context, selected_route, selected_point);
    view->scene.characters.draw_stubs(context, selected_stub);
}

void c_editor_substate_ai::on_scene_cleared(mm_context* context)
{
    selected_stub = nullptr;
    selected_route = nullptr;
    selected_point = nullptr;
    // Ends a drag in progress, so motion after the clearing waits for a new press; the tools that
    // are on stay on.
    pointer.button_held = false;
}
