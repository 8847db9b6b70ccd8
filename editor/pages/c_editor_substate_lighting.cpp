/*
 * Adds, picks, drags, duplicates and removes the scene's spot and omni lights, and ties sliders to
 * light, ambient and fog colours and to the blur amount. activate builds the panel from two tables
 * and must run before the other handlers, which read the controls it stores. A left press with a
 * creation tool on adds a light and selects it, a release may pick one, and motions with the
 * button held go to move_spot or move_omni. At most one of selected_spot and selected_omni is set
 * at a time, and the colour sliders, duplicate, remove and volume act on that one.
 */
#include "editor/pages/c_editor_substate_lighting.h"

#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_mat3.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_slider_color.h"
#include "engine/ui/mm_ui_element_text.h"

#include <GL/glew.h>

#include <cfloat>
#include <cstdlib>

namespace {

// A new spot looks down: a quarter turn about x.
const float NEW_SPOT_TILT = 1.5707964f;
const uint32_t STAR_COLOUR = 0xffffffffu;

// The tools stand in two columns: creating, moving, turning, range and fov in the first, the four
// bounds in the second.
const float COLUMN_A = c_editor_substate::column_x(c_editor_substate::COLUMN_1);
const float COLUMN_B = c_editor_substate::column_x(c_editor_substate::COLUMN_2);
// The colour sliders and their captions span the first two columns.
const float WIDE_X = c_editor_substate::CELL_WIDTH;
const float WIDE_WIDTH = 2.0f * c_editor_substate::CELL_WIDTH;
const float SLIDER_ROW = 0.04f;

// One tool button: its place, label and hot key, and the page field that receives it. The pointer
// to member lets activate fill thirteen fields in one loop.
struct toggle_row {
    mm_ui_element_button_toggle* c_editor_substate_lighting::*member;
    const char* label;
    float x;
    float y;
    int hot_key;
};

// The thirteen tools, top to bottom as the panel lists them; one radio group.
const toggle_row TOGGLES[] = {
    {&c_editor_substate_lighting::spot, "spot", COLUMN_A, -0.04f, 'Q'},
    {&c_editor_substate_lighting::omni, "omni", COLUMN_A, -0.12f, 'W'},
    {&c_editor_substate_lighting::move_xy, "move xy", COLUMN_A, -0.2f, 'E'},
    {&c_editor_substate_lighting::move_z, "move z", COLUMN_A, -0.28f, 'R'},
    {&c_editor_substate_lighting::bound_left, "b left (Z)", COLUMN_B, -0.2f, 'Z'},
    {&c_editor_substate_lighting::bound_right, "b right (X)", COLUMN_B, -0.28f, 'X'},
    {&c_editor_substate_lighting::bound_bottom, "b bot (C)", COLUMN_B, -0.36f, 'C'},
    {&c_editor_substate_lighting::bound_top, "b top (V)", COLUMN_B, -0.44f, 'V'},
    {&c_editor_substate_lighting::rot_x, "rot x", COLUMN_A, -0.36f, 'T'},
    {&c_editor_substate_lighting::rot_y, "rot y", COLUMN_A, -0.44f, 'Y'},
    {&c_editor_substate_lighting::rot_z, "rot z", COLUMN_A, -0.52f, 'U'},
    {&c_editor_substate_lighting::range, "range", COLUMN_A, -0.6f, 'I'},
    {&c_editor_substate_lighting::fov, "fov", COLUMN_A, -0.68f, 'O'},
};

// One group of colour sliders and the field that receives it. The event is posted by the sliders,
// and on_ui_event answers it by reading their values back.
struct colour_row {
    mm_ui_element_slider_color* c_editor_substate_lighting::*member;
    const char* caption;
    float y;
    int event;
};

// The groups are 0.22 apart and 0.21 high, which leaves 0.01 between one group and the next. A
// changed spacing also has to fit the rows placed below the last group.
const colour_row COLOUR_ROWS[] = {
    {&c_editor_substate_lighting::selected_light_sliders, "selected light", -0.92f,
     c_editor_substate_lighting::EVENT_SELECTED_LIGHT},
    {&c_editor_substate_lighting::directional_sliders, "directional light", -1.14f,
     c_editor_substate_lighting::EVENT_DIRECTIONAL},
    {&c_editor_substate_lighting::ambient_sliders, "ambient", -1.36f, c_editor_substate_lighting::EVENT_AMBIENT},
    {&c_editor_substate_lighting::fog_sliders, "fog", -1.58f, c_editor_substate_lighting::EVENT_FOG},
};

// A caption stands this far above its group's first slider.
const float CAPTION_GAP = 0.005f;
// A group of colour sliders, caption to intensity, is 0.21 high at the
// editor's label scale: the groups and the rows under them keep a little
// room between their texts and the controls next to them.
const float REMOVE_Y = -0.76f;
const float DEPTH_OF_FIELD_TEXT_Y = -1.71f;
const float DEPTH_OF_FIELD_Y = -1.76f;
const float DUPLICATE_Y = -1.83f;
const float VOLUME_Y = -1.92f;

// Expects low to be no greater than high. With limits 1 and 10, 12 becomes 10 and 0 becomes 1.
float clamp(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

float smaller(float a, float b)
{
    return a < b ? a : b;
}

float larger(float a, float b)
{
    return a > b ? a : b;
}

// Turns rotation by angle about one axis, the turn applied first.
void turn(mm_mat3& rotation, const mm_mat3& by)
{
    mm_mat3_multiply(rotation, rotation, by);
}

// Draws the four diagonals of a cube two units wide, which cross at p. The size is in world units,
// so the star shrinks with distance.
void draw_star(mm_context* context, const mm_vec3& p)
{
    const mm_vec3 ends[4][2] = {
        {{-1, -1, -1}, {1, 1, 1}}, {{1, -1, -1}, {-1, 1, 1}}, {{-1, 1, -1}, {1, -1, 1}}, {{-1, -1, 1}, {1, 1, -1}}};
    for (const auto& pair : ends)
        context->draw_line(p + pair[0], p + pair[1], STAR_COLOUR);
}

} // namespace

c_editor_substate_lighting::c_editor_substate_lighting(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

c_editor_substate_lighting::~c_editor_substate_lighting()
{
    // Only the group is released here; no button or slider is deleted.
    release_group(&mode_group);
}

void c_editor_substate_lighting::activate(mm_context* context, c_app_data* app_data)
{
    // Comes first, because the controls below are added to this panel.
    create_panel();
    // All the toggles join mode_group, which makes them one set of tools.
    for (const toggle_row& row : TOGGLES)
        this->*row.member = c_editor_conventions::add_toggle(context, view, panel, row.x, row.y, CELL_WIDTH, row.label,
                                                             &mode_group, row.hot_key);
    remove = c_editor_conventions::add_push(context, view, panel, COLUMN_A, REMOVE_Y, CELL_WIDTH, &view->material_ui_2,
                                            "remove", EVENT_REMOVE, 0);
    for (const colour_row& row : COLOUR_ROWS) {
        auto* sliders = new mm_ui_element_slider_color(WIDE_X, row.y, WIDE_WIDTH, SLIDER_ROW, SLIDER_ROW, context,
                                                       &view->font, mm_string(row.caption), &view->material_dot,
                                                       row.event);
        // The caption stands on one line over both columns, at the editor's
        // label scale, clear of the first slider (whose top lies 1.5 rows
        // above the group's centre).
        mm_ui_element_text* caption = sliders->label;
        // The element and its text have separate widths, and both must span the two columns to
        // keep the caption on one line.
        caption->width = WIDE_WIDTH;
        caption->text.max_width = WIDE_WIDTH;
        c_editor_set_label_scale(&caption->text);
        // Set again after the width and scale have changed, so that the height read below belongs
        // to the caption as it is now laid out.
        caption->set_text(context, mm_string(row.caption));
        // y is relative to the group's centre and marks the caption's middle, hence the half
        // height. A caption 0.03 high gets 0.06 + 0.005 + 0.015 = 0.08.
        caption->y = 1.5f * SLIDER_ROW + CAPTION_GAP + caption->text.height / 2.0f;
        panel->add_child(sliders);
        this->*row.member = sliders;
    }
    c_editor_conventions::add_text(context, view, panel, WIDE_X, DEPTH_OF_FIELD_TEXT_Y, WIDE_WIDTH, SLIDER_ROW,
                                   "depth of field");
    // As long as the colour sliders above it.
    depth_of_field = new mm_ui_element_slider(WIDE_X, DEPTH_OF_FIELD_Y, mm_ui_element_slider_color::SLIDER_WIDTH,
                                              SLIDER_ROW, context, &view->material_dot, EVENT_DEPTH_OF_FIELD);
    panel->add_child(depth_of_field);
    duplicate = c_editor_conventions::add_push(context, view, panel, COLUMN_A, DUPLICATE_Y, CELL_WIDTH,
                                               &view->material_ui_2, "duplicate", EVENT_DUPLICATE, 0);
    volume = c_editor_conventions::add_push(context, view, panel, COLUMN_A, VOLUME_Y, CELL_WIDTH, &view->material_ui_2,
                                            "volume", EVENT_VOLUME, 0);
    hide_panel();
}

// Copies the scene's directional, ambient and fog values to the sliders, the reverse of what
// on_ui_event does. The sliders must exist, so activate has to come first. The selected light's
// sliders are left to show_spot and show_omni.
void c_editor_substate_lighting::refresh_panel(mm_context* context)
{
    const c_scene_light_directional& d = view->scene.lights.directional;
    directional_sliders->set_values(d.light_color, d.light_intensity);
    ambient_sliders->set_values(d.ambient_color, d.ambient_intensity);
    fog_sliders->set_values(d.fog_color, d.fog_intensity);
}

// Called after selected_spot is set, so the sliders start from that light's own values; otherwise
// the next slider event would write another light's colour into it. Without a spot the sliders
// keep what they show.
void c_editor_substate_lighting::show_spot()
{
    if (selected_spot)
        selected_light_sliders->set_values(selected_spot->color, selected_spot->intensity);
}

// The same for an omni light. Both kinds share one group of sliders.
void c_editor_substate_lighting::show_omni()
{
    if (selected_omni)
        selected_light_sliders->set_values(selected_omni->color, selected_omni->intensity);
}

// Press and release have separate jobs: creating happens on the press, picking on the release, and
// then only if pointer.on_release() returns true.
void c_editor_substate_lighting::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                                 int x, int y)
{
    if (button != 0)
        return;
    if (action == 1)
        on_left_press(context, x, y);
    else if (pointer.on_release())
        pick(context, x, y);
}

// Starts the pointer's press in every case, but adds a light only while the spot or omni tool is
// on; under another tool the selection stays, ready to be dragged.
void c_editor_substate_lighting::on_left_press(mm_context* context, int x, int y)
{
    pointer.on_press();
    const mm_vec3 ground = c_editor_conventions::ground_point_at(context, view, x, y);
    c_scene_light& lights = view->scene.lights;
    if (spot->on) {
        c_scene_light_spot* light = lights.add_spot(NEW_SPOT_RANGE, NEW_SPOT_FOV, context);
        light->camera.position = ground;
        light->camera.near = NEW_SPOT_NEAR;
        light->camera.far = NEW_SPOT_FAR;
        light->camera.rotation = mm_mat3_rotation_x(NEW_SPOT_TILT);
        // The new light is selected at once, so moving on with the button held drags it: move_spot
        // treats the spot tool like move xy.
        selected_spot = light;
        // Clearing the other kind keeps the rule that at most one light is selected, on which the
        // if/else chains in this page rely.
        selected_omni = nullptr;
        show_spot();
    } else if (omni->on) {
        c_scene_light_omni* light = lights.add_omni(context);
        light->position = ground;
        // The bounds are world coordinates in the order x0, x1, y0, y1. A light at (10, 4) with
        // range 5 gets 5, 15, -1 and 9.
        light->bounds[0] = ground.x - light->range;
        light->bounds[1] = ground.x + light->range;
        light->bounds[2] = ground.y - light->range;
        light->bounds[3] = ground.y + light->range;
        // Runs after position and bounds are set, since the volume has to match them; the buffer
        // is then queued, if there is one.
        light->update_volume();
        if (light->volume_buffer)
            context->queue_update(light->volume_buffer);
        selected_omni = light;
        selected_spot = nullptr;
        show_omni();
    }
}

// Chooses the light whose position lies nearest the cursor ray. There is no distance limit, so a
// scene with any light at all can yield a selection even when the cursor is far from it.
void c_editor_substate_lighting::pick(mm_context* context, int x, int y)
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    c_scene_light& lights = view->scene.lights;
    c_scene_light_spot* nearest_spot = nullptr;
    c_scene_light_omni* nearest_omni = nullptr;
    // Shared by both loops, so spots and omnis compete on one scale.
    float best = FLT_MAX;
    for (auto* n = lights.spots.head(); n; n = n->next) {
        const float d = ray.distance_sq(n->payload->camera.position);
        if (d < best) {
            best = d;
            nearest_spot = n->payload;
        }
    }
    for (auto* n = lights.omnis.head(); n; n = n->next) {
        const float d = ray.distance_sq(n->payload->position);
        // An omni has to be strictly nearer than the best so far, so a spot wins a tie. Spot at 4
        // and omni at 4 select the spot; omni at 1 selects the omni.
        if (d < best) {
            best = d;
            // Drops the spot that was leading; otherwise both kinds would end up selected.
            nearest_spot = nullptr;
            nearest_omni = n->payload;
        }
    }
    // In a scene without lights the selection is left as it was.
    if (!nearest_spot && !nearest_omni)
        return;
    selected_spot = nearest_spot;
    selected_omni = nearest_omni;
    if (selected_spot)
        show_spot();
    else
        show_omni();
}

void c_editor_substate_lighting::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                               int x, int y)
{
    // The pointer is told of each motion, held or not, before the test that ends the method.
    pointer.on_motion(dx, dy);
    if (!pointer.button_held)
        return;
    // Movement is measured on the ground rather than in pixels, so a light dragged in x and y
    // follows the cursor.
    const mm_vec2 delta = c_editor_conventions::ground_delta(context, view, x, y, dx, dy);
    if (selected_spot)
        move_spot(context, selected_spot, delta.x, delta.y);
    else if (selected_omni)
        move_omni(context, selected_omni, delta.x, delta.y);
}

// For an omni the four bound tools move separate edges, but move_spot uses them as one tool, which
// is why it asks for any of them.
bool c_editor_substate_lighting::any_bound_on() const
{
    return bound_left->on || bound_right->on || bound_bottom->on || bound_top->on;
}

// Applies each tool that is on to the light, then rebuilds its frustum once. The tests are
// independent, so two tools on together both take effect.
void c_editor_substate_lighting::move_spot(mm_context* context, c_scene_light_spot* light, float delta_x,
                                           float delta_y)
{
    mm_camera_perspective& camera = light->camera;
    if (move_xy->on || spot->on) {
        camera.position.x += delta_x;
        camera.position.y += delta_y;
    }
    // Moving the cursor along the ground's y axis changes the height; delta_x plays no part here.
    if (move_z->on)
        camera.position.z += delta_y;
    // Turns, range and fov all follow delta_y alone, each with its own scale.
    const float angle = delta_y * TURN_PER_UNIT;
    if (rot_x->on)
        turn(camera.rotation, mm_mat3_rotation_x(angle));
    if (rot_y->on)
        turn(camera.rotation, mm_mat3_rotation_y(angle));
    if (rot_z->on)
        turn(camera.rotation, mm_mat3_rotation_z(angle));
    if (range->on)
        light->range = clamp(light->range + delta_y * RANGE_PER_UNIT, SPOT_RANGE_MIN, SPOT_RANGE_MAX);
    if (fov->on)
        camera.fov = clamp(camera.fov + delta_y * FOV_PER_UNIT, FOV_MIN, FOV_MAX);
    // Both directions count: a delta of (0.5, -0.2) adds 0.3. The result has a lower limit but no
    // upper one.
    if (any_bound_on())
        light->max_range = larger(light->max_range + delta_x + delta_y, MAX_RANGE_MIN);
    // Comes after all the changes above, so that the frustum is computed from the final camera and
    // range. The buffer may be null, and is queued only if it exists.
    light->update_frustum();
    if (light->frustum_buffer)
        context->queue_update(light->frustum_buffer);
}

// Moves the light or edits its range and its box in x and y. Throughout, x0 must not exceed x1 and
// y0 must not exceed y1.
void c_editor_substate_lighting::move_omni(mm_context* context, c_scene_light_omni* light, float delta_x,
                                           float delta_y)
{
    float* bounds = light->bounds; // x0, x1, y0, y1
    if (move_xy->on || omni->on) {
        light->position.x += delta_x;
        light->position.y += delta_y;
        // The bounds are world coordinates, so they have to travel with the position; without this
        // the light would slide out of its own box.
        bounds[0] += delta_x;
        bounds[1] += delta_x;
        bounds[2] += delta_y;
        bounds[3] += delta_y;
    }
    if (move_z->on)
        light->position.z += delta_y;
    // Changes the range alone; the bounds keep the values they have.
    if (range->on)
        light->range = clamp(light->range + delta_y * RANGE_PER_UNIT, OMNI_RANGE_MIN, OMNI_RANGE_MAX);
    // A bound dragged past its opposite stops there.
    if (bound_left->on)
        bounds[0] = smaller(bounds[0] + delta_x, bounds[1]);
    // With x0 at 2 and x1 at 5, a delta of -4 would give 1, so x1 stops at 2 and the box has no
    // width but is not turned inside out.
    if (bound_right->on)
        bounds[1] = larger(bounds[0], bounds[1] + delta_x);
    if (bound_bottom->on)
        bounds[2] = smaller(bounds[2] + delta_y, bounds[3]);
    if (bound_top->on)
        bounds[3] = larger(bounds[2], bounds[3] + delta_y);
    // Follows every change to position, range and bounds, because the volume is derived from them.
    light->update_volume();
    if (light->volume_buffer)
        context->queue_update(light->volume_buffer);
}

// Adds a light of the selected kind, copies settings over its defaults and selects it. As the copy
// becomes the selection, pressing the button again duplicates the copy, and each new light stands
// DUPLICATE_OFFSET further along x.
void c_editor_substate_lighting::duplicate_selection(mm_context* context)
{
    c_scene_light& lights = view->scene.lights;
    if (selected_spot) {
        const c_scene_light_spot* from = selected_spot;
        c_scene_light_spot* copy = lights.add_spot(NEW_SPOT_RANGE, NEW_SPOT_FOV, context);
        copy->camera.rotation = from->camera.rotation;
        copy->camera.position = from->camera.position;
        copy->camera.near = from->camera.near;
        copy->camera.far = from->camera.far;
        copy->color = from->color;
        copy->intensity = from->intensity;
        copy->range = from->range;
        copy->update_frustum();
        if (copy->frustum_buffer)
            context->queue_update(copy->frustum_buffer);
        copy->camera.position.x += DUPLICATE_OFFSET;
        selected_spot = copy;
        // The copy has the source's colour and intensity, and the sliders are set from the copy,
        // which is now the light they edit.
        show_spot();
    } else if (selected_omni) {
        const c_scene_light_omni* from = selected_omni;
        c_scene_light_omni* copy = lights.add_omni(context);
        copy->position = from->position;
        for (int i = 0; i < 4; ++i)
            copy->bounds[i] = from->bounds[i];
        copy->range = from->range;
        copy->color = from->color;
        copy->intensity = from->intensity;
        copy->update_volume();
        if (copy->volume_buffer)
            context->queue_update(copy->volume_buffer);
        copy->position.x += DUPLICATE_OFFSET;
        selected_omni = copy;
        show_omni();
    }
}

// Slider events read the controls and write to the scene or the renderer at once; there is no
// separate step to apply them.
void c_editor_substate_lighting::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    c_scene_light& lights = view->scene.lights;
    c_scene_light_directional& d = lights.directional;
    switch (event_id) {
    case EVENT_REMOVE:
        if (selected_spot)
            lights.remove_spot(context, selected_spot);
        if (selected_omni)
            lights.remove_omni(context, selected_omni);
        // Both pointers are dropped right after the removal, because draw and the mouse handlers
        // would otherwise use a light that is no longer in the scene.
        selected_spot = nullptr;
        selected_omni = nullptr;
        break;
    case EVENT_DUPLICATE:
        duplicate_selection(context);
        break;
    case EVENT_SELECTED_LIGHT:
        // Without a selection the slider event changes nothing, though the sliders themselves keep
        // their new position.
        if (selected_spot)
            selected_light_sliders->get_values(&selected_spot->color, &selected_spot->intensity);
        if (selected_omni)
            selected_light_sliders->get_values(&selected_omni->color, &selected_omni->intensity);
        break;
    case EVENT_DIRECTIONAL:
        directional_sliders->get_values(&d.light_color, &d.light_intensity);
        break;
    case EVENT_AMBIENT:
        ambient_sliders->get_values(&d.ambient_color, &d.ambient_intensity);
        break;
    case EVENT_FOG:
        fog_sliders->get_values(&d.fog_color, &d.fog_intensity);
        break;
    case EVENT_DEPTH_OF_FIELD:
        // Goes to the renderer, not to a light, so it takes effect whatever is selected.
        view->renderer.blur_amount = depth_of_field->value * DEPTH_OF_FIELD_SCALE;
        break;
    case EVENT_VOLUME:
        // Each press flips the flag, so a second press undoes the first.
        if (selected_spot)
            selected_spot->volume = !selected_spot->volume;
        if (selected_omni)
            selected_omni->volume = !selected_omni->volume;
        break;
    default:
        break;
    }
}

// Has each light draw its own editor shape, then marks the selected one with a star.
void c_editor_substate_lighting::draw(mm_context* context)
{
    const c_scene_light& lights = view->scene.lights;
    for (auto* n = lights.spots.head(); n; n = n->next)
        n->payload->draw_editor(context);
    for (auto* n = lights.omnis.head(); n; n = n->next)
        n->payload->draw_editor(context);
    if (!selected_spot && !selected_omni)
        return;
    const mm_gl_calls& gl = mm_gl();
    // The star is drawn without the depth test so that walls cannot hide the selected light. The
    // test is switched on again at once, as the setting would otherwise carry over to later
    // drawing.
    gl.disable(GL_DEPTH_TEST);
    draw_star(context, selected_spot ? selected_spot->camera.position : selected_omni->position);
    gl.enable(GL_DEPTH_TEST);
}

// The lights are gone with the scene, so neither pointer may be used again.
void c_editor_substate_lighting::on_scene_cleared(mm_context* context)
{
    selected_spot = nullptr;
    selected_omni = nullptr;
    // Ends a drag that was under way when the scene was cleared; on_mouse_move then returns early
    // until the next press.
    pointer.button_held = false;
}
