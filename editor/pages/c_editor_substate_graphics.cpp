/*
 * Lets the user place, pick, drag and turn meshes in the scene, and paints the visible pieces by
 * triangle count. activate builds the panel first, because the mouse and event handlers read its
 * controls through the member pointers it fills. A left press sets the drag origin and may pick a
 * mesh; later motions apply the mode that is on to selected_mesh, which the button events and the
 * drawing also use. select_mesh changes the selection and its bars together, while activate and
 * on_scene_cleared empty both directly. Drags, clones and removals end with rebuild_all_instances,
 * so that the mesh set follows the change.
 */
#include "editor/pages/c_editor_substate_graphics.h"

#include "editor/pages/c_editor_conventions.h"
#include "editor/state/c_editor_tools.h"
#include "editor/state/c_editor_view.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_map.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_mat3.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"
#include "platform/system/mm_random.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

namespace {

// Blue, green, yellow, red (packed, red in the low byte).
const uint32_t DENSITY_RAMP[4] = {0xffff0000u, 0xff00ff00u, 0xff00ffffu, 0xff0000ffu};
// Index of the last ramp colour and also the number of spans between the four colours, so a
// density of 0 to 1 is scaled to 0 to 3.
const int DENSITY_LAST = 3;

// Packed like the ramp, with alpha in the high byte: yellow for the selected mesh, white at a
// lower alpha for the others.
const uint32_t BOX_SELECTED = 0x7700ffffu;
const uint32_t BOX_OTHER = 0x44ffffffu;
// Piece boxes of the selected mesh, one colour for each of the model's
// first three render groups (lit, cut, shadow-only).
const uint32_t PIECE_BOX_COLOURS[3] = {0x44ffffaau, 0x44aaaaffu, 0x44aaffaau};
// Red from the base to the knee, magenta from the knee to the top, so the part whose length
// carries the index count stands out.
const uint32_t BAR_LOWER = 0xff0000ffu;
const uint32_t BAR_UPPER = 0xffff00ffu;
// Divisor that brings mm_rand() to 0..1 in select_mesh: a value of 32767 gives 1.
const float RAND_SCALE = 32767.0f;

// The selected mesh's name lines span the first two columns.
const float NAME_X = c_editor_substate::CELL_WIDTH;
const float NAME_WIDTH = 2.0f * c_editor_substate::CELL_WIDTH;

// Points are row vectors: the rotation is multiplied on the right and applied before the
// translation, so the model's origin lands on transform.position.
mm_vec3 place(const mm_vec3& point, const mm_transform& transform)
{
    return point * transform.rotation + transform.position;
}

float smaller(float a, float b)
{
    return a < b ? a : b;
}

float larger(float a, float b)
{
    return a > b ? a : b;
}

} // namespace

c_editor_substate_graphics::c_editor_substate_graphics(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}

c_editor_substate_graphics::~c_editor_substate_graphics()
{
    // The buttons themselves are not deleted here, since the UI root owns them.
    release_group(&mode_group);
}

void c_editor_substate_graphics::activate(mm_context* context, c_app_data* app_data)
{
    // The page starts from a known state: a unit step, no drag and no selection left from an
    // earlier activation.
    step = 1.0f;
    armed = false;
    selected_mesh = nullptr;
    piece_bars.clear();

    create_panel();
    const float x = column_x(COLUMN_1);
    // Addresses of the members, so that one loop can create the five toggles and store each in its
    // own field. The three arrays run in parallel: entry i of each describes the same button.
    mm_ui_element_button_toggle** modes[5] = {&move_xy, &move_z, &rot_x, &rot_y, &rot_z};
    const char* const mode_labels[5] = {"move xy", "move z", "rot x", "rot y", "rot z"};
    const int mode_keys[5] = {'Q', 'W', 'E', 'R', 'T'};
    for (int i = 0; i < 5; ++i)
        *modes[i] = c_editor_conventions::add_toggle(context, view, panel, x, row_y(i), CELL_WIDTH, mode_labels[i],
                                                     &mode_group, mode_keys[i]);
    file_name = add_editbox(context, COLUMN_1, 5, "");
    load = on_press(context, x, 6, CELL_WIDTH, &view->material_ui_2, "load", EVENT_LOAD);
    spare_text = add_text(context, COLUMN_1, 7, "");
    // prev and next post event 0 for press and release alike, which on_ui_event lets fall through
    // to its default case.
    prev = on_press(context, NARROW_LEFT_X, 8, NARROW_WIDTH, &view->material_ui_1, "prev", 0);
    next = on_press(context, NARROW_RIGHT_X, 8, NARROW_WIDTH, &view->material_ui_1, "next", 0);
    step_text = add_text(context, COLUMN_1, 9, "");
    step_down = on_press(context, NARROW_LEFT_X, 10, NARROW_WIDTH, &view->material_ui_1, "-", EVENT_STEP_DOWN);
    step_up = on_press(context, NARROW_RIGHT_X, 10, NARROW_WIDTH, &view->material_ui_1, "+", EVENT_STEP_UP);
    reset_xform = on_press(context, x, 11, CELL_WIDTH, &view->material_ui_1, "reset xform", EVENT_RESET_XFORM);
    clone = on_press(context, x, 12, CELL_WIDTH, &view->material_ui_1, "clone", EVENT_CLONE);
    remove = on_press(context, x, 13, CELL_WIDTH, &view->material_ui_1, "remove", EVENT_REMOVE);
    selected_name_text = c_editor_conventions::add_text(context, view, panel, NAME_X, row_y(14), NAME_WIDTH, CELL_HEIGHT, "");
    selected_extra_text = c_editor_conventions::add_text(context, view, panel, NAME_X, row_y(16), NAME_WIDTH, CELL_HEIGHT, "");
    // Comes after step_text is created, because set_step writes the value into that text.
    set_step(context, 1.0f);
    hide_panel();
}

mm_ui_element_button_push* c_editor_substate_graphics::on_press(mm_context* context, float x, int row, float width,
                                                                mm_material* material, const char* label, int event)
{
    return c_editor_conventions::add_push(context, view, panel, x, row_y(row), width, material, label, event, 0);
}

// Keeps the stored step and the number on the panel in agreement; changing the field alone would
// leave the old number showing.
void c_editor_substate_graphics::set_step(mm_context* context, float value)
{
    step = value;
    show_step(context, step_text, step);
}

// Tells a press that starts a drag from one that picks: on_mouse_button picks when this is false.
bool c_editor_substate_graphics::any_mode_on() const
{
    for (uint32_t i = 0; i < mode_group.count(); ++i)
        if (mode_group[i]->on)
            return true;
    return false;
}

// Scales the count to a position along the ramp, then blends the two neighbouring colours. For
// 1000 triangles t is 0.5 * 3 = 1.5, so i is 1 and f is 0.5: halfway from green to yellow,
// 0xff00ff7f.
uint32_t c_editor_substate_graphics::density_colour(int32_t triangles)
{
    float t = float(triangles) / float(DENSITY_FULL);
    t = (t < 1.0f ? t : 1.0f) * float(DENSITY_LAST);
    const int i = int(floorf(t));
    // Besides giving full density its colour, this return keeps DENSITY_RAMP[i + 1] below inside
    // the array.
    if (i >= DENSITY_LAST)
        return DENSITY_RAMP[DENSITY_LAST];
    // Catches a negative count, which would otherwise index before the ramp.
    if (i < 0)
        return DENSITY_RAMP[0];
    const float f = t - float(i);
    uint32_t colour = 0;
    // Each byte is blended by itself, since blending the packed value as one number would let one
    // channel spill into the next.
    for (int byte = 0; byte < 4; ++byte) {
        const float from = float((DENSITY_RAMP[i] >> (8 * byte)) & 0xffu);
        const float to = float((DENSITY_RAMP[i + 1] >> (8 * byte)) & 0xffu);
        colour |= uint32_t(int(from + (to - from) * f)) << (8 * byte);
    }
    return colour;
}

mm_aabb c_editor_substate_graphics::placed_box(const mm_vec3& bounds_min, const mm_vec3& bounds_max,
                                               const mm_transform& transform)
{
    // A turned mesh may bring its max corner below its min on an axis.
    const mm_vec3 a = place(bounds_min, transform);
    const mm_vec3 b = place(bounds_max, transform);
    // Sorting the corners per axis keeps min at or below max. After a half turn about z, corners
    // (0, 0, 0) and (1, 2, 3) become (0, 0, 0) and (-1, -2, 3), giving a box from (-1, -2, 0) to
    // (0, 0, 3).
    mm_aabb box;
    box.min = {smaller(a.x, b.x), smaller(a.y, b.y), smaller(a.z, b.z)};
    box.max = {larger(a.x, b.x), larger(a.y, b.y), larger(a.z, b.z)};
    return box;
}

// Tests the cursor ray against the placed box of each object that has a model, not against its
// triangles, and files the hits by squared distance.
c_scene_mesh_object* c_editor_substate_graphics::pick(mm_context* context, int x, int y) const
{
    const mm_segment ray = c_editor_conventions::cursor_ray(context, view, x, y);
    mm_map<float, c_scene_mesh_object*> hits;
    for (auto* n = view->scene.meshes.objects.head(); n; n = n->next) {
        c_scene_mesh_object* object = n->payload;
        if (!object->model)
            continue;
        const mm_aabb box = placed_box(object->model->bounds_min, object->model->bounds_max, object->transform);
        mm_box_hit hit;
        if (box.intersect_segment(ray, hit))
            hits.insert(hit.distance_sq, object);
    }
    // Repeated clicks walk a stack from near to far, then wrap to the nearest.
    auto* nearest = hits.first();
    if (!nearest)
        return nullptr;
    // With hits A, B and C from near to far, a selection of A gives B and one of B gives C. C has
    // no successor, so the loop ends and A is returned, as it is when the selected mesh is not
    // under the cursor.
    for (auto* e = nearest; e; e = hits.next(e))
        if (e->value == selected_mesh && hits.next(e))
            return hits.next(e)->value;
    return nearest->value;
}

// Accepts null to drop the selection. It does not read the previous mesh, so it may be called
// after that mesh has been removed.
void c_editor_substate_graphics::select_mesh(mm_context* context, c_scene_mesh_object* mesh)
{
    selected_mesh = mesh;
    piece_bars.clear();
    if (!mesh) {
        selected_name_text->set_text(context, mm_string());
        selected_extra_text->set_text(context, mm_string());
        return;
    }
    selected_name_text->set_text(context, mesh->filename);
    if (!mesh->model)
        return;
    // Bars are made for the first render group alone, from the transform the mesh has at this
    // moment.
    const auto& pieces = mesh->model->parts[0];
    for (uint32_t i = 0; i < pieces.count(); ++i) {
        const c_scene_mesh_part* piece = pieces[i];
        c_editor_piece_bar* bar = piece_bars.add();
        bar->base = place(piece->bounds_max, mesh->transform);
        // A random sideways lean between -1 and 1 separates bars that rise from neighbouring
        // corners.
        const float r = float(mm_rand()) / RAND_SCALE * 2.0f - 1.0f;
        bar->knee = bar->base + mm_vec3{r, 1.0f, 0.0f};
        // A piece without a buffer counts as 0 indices, which puts the top on the knee. A piece of
        // 6000 indices (2000 triangles) gets an upper bar 30 units high.
        const float indices = piece->buffer ? float(piece->buffer->indices.count()) : 0.0f;
        bar->top = bar->knee + mm_vec3{0.0f, indices * BAR_HEIGHT_PER_INDEX, 0.0f};
    }
}

// Acts on the left press and ignores the release, so armed stays set afterwards and a mode held by
// its hot key can go on moving the mesh.
void c_editor_substate_graphics::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                                 int x, int y)
{
    if (button != 0 || action != 1)
        return;
    armed = true;
    // The cells are counted from drag_origin, so both are reset together; old counts against a new
    // origin would make the mesh jump.
    drag_cells[0] = drag_cells[1] = drag_cells[2] = 0;
    c_editor_segment_ground_point(c_editor_conventions::cursor_ray(context, view, x, y), &drag_origin);
    drag_origin = c_editor_snap(drag_origin, step);
    // With a mode on, the press starts a drag of the current selection and must not choose another
    // mesh. The origin is already set by then.
    if (any_mode_on())
        return;
    select_mesh(context, pick(context, x, y));
}

void c_editor_substate_graphics::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                               int x, int y)
{
    if (!armed || !selected_mesh)
        return;
    const mm_vec3 p = c_editor_conventions::ground_point_at(context, view, x, y);
    // change is added to the position below, so it has to be the part not yet applied; drag_cells
    // carries the steps already counted from one motion to the next.
    const mm_vec3 change = c_editor_step_change(p - drag_origin, step, drag_cells);

    mm_transform& transform = selected_mesh->transform;
    if (move_xy->on) {
        transform.position.x += change.x;
        transform.position.y += change.y;
    }
    // Height follows the cursor's movement along the ground's y axis, as a ground point has no
    // upward movement to offer.
    if (move_z->on)
        transform.position.z += change.y;
    if (rot_x->on || rot_y->on || rot_z->on) {
        // Turning ignores the grid: 100 pixels give 0.3 radians, and equal but opposite dx and dy
        // cancel out.
        const float a = float(dx + dy) * TURN_PER_PIXEL;
        // One axis per motion: if several are on, x goes before y and y before z.
        const mm_mat3 turn = rot_x->on ? mm_mat3_rotation_x(a) : rot_y->on ? mm_mat3_rotation_y(a) : mm_mat3_rotation_z(a);
        mm_mat3_multiply(transform.rotation, transform.rotation, turn);
    }
    view->scene.meshes.rebuild_all_instances();
}

void c_editor_substate_graphics::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    c_scene_mesh& meshes = view->scene.meshes;
    switch (event_id) {
    case EVENT_LOAD:
        // select_mesh takes null, so a null result from add_mesh leaves nothing selected.
        select_mesh(context, meshes.add_mesh(context, file_name->value, mm_transform()));
        break;
    case EVENT_STEP_DOWN:
    case EVENT_STEP_UP: {
        // The step functions work on a copy, and the page takes the new value over only when they
        // return true.
        float value = step;
        if (event_id == EVENT_STEP_UP ? c_editor_step_up(&value) : c_editor_step_down(&value))
            set_step(context, value);
        break;
    }
    case EVENT_RESET_XFORM:
        if (selected_mesh)
            selected_mesh->transform = mm_transform();
        break;
    case EVENT_CLONE:
        if (selected_mesh) {
            // Name and transform are copied first, because select_mesh replaces selected_mesh with
            // the new object.
            const mm_string name = selected_mesh->filename;
            const mm_transform transform = selected_mesh->transform;
            select_mesh(context, meshes.add_mesh(context, name, transform));
            // One step along x keeps the clone from lying exactly on its source. The instances are
            // rebuilt after this because the position changes after add_mesh.
            selected_mesh->transform.position.x += step;
            meshes.rebuild_all_instances();
        }
        break;
    case EVENT_REMOVE:
        if (selected_mesh) {
            meshes.remove_mesh(selected_mesh);
            meshes.rebuild_all_instances();
            select_mesh(context, nullptr);
        }
        break;
    default:
        break;
    }
}

void c_editor_substate_graphics::draw(mm_context* context)
{
    // Wipes the colour and depth already drawn, so the density view starts on an empty image.
    mm_gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_density(context);
    const mm_gl_calls& gl = mm_gl();
    // Boxes and bars leave the depth buffer unchanged, so they cannot hide one another through it.
    gl.depth_mask(false);
    draw_boxes(context);
    for (uint32_t i = 0; i < piece_bars.count(); ++i) {
        context->draw_line(piece_bars[i].base, piece_bars[i].knee, BAR_LOWER);
        context->draw_line(piece_bars[i].knee, piece_bars[i].top, BAR_UPPER);
    }
    // Must be restored: with depth writes off, a later clear of the depth buffer would have no
    // effect either.
    gl.depth_mask(true);
}

void c_editor_substate_graphics::draw_density(mm_context* context)
{
    mm_array<mm_plane> planes;
    view->camera.get_frustum(context->aspect, planes);
    mm_array<c_scene_draw_item> lit;
    mm_array<c_scene_mesh_draw_entry> cut;
    view->scene.meshes.collect_visible(planes, lit);
    view->scene.meshes.collect_visible_groups(planes, cut, false, true, false, false);

    c_material_deferred_flat& flat = view->renderer.flat;
    context->bind_material(&flat);
    // Shared by both lists, whose entries differ in type but both carry a buffer and a transform.
    // The colour comes from the whole piece's triangle count, however small it appears on screen.
    auto draw_piece = [&](mm_render_buffer* buffer, const mm_transform& transform) {
        const uint32_t indices = buffer->indices.count();
        flat.set_color(density_colour(int32_t(indices / 3)));
        context->bind_render_buffer(buffer);
        flat.set_world(transform);
        mm_gl().draw_triangles(int(indices));
    };
    for (uint32_t i = 0; i < lit.count(); ++i)
        draw_piece(lit[i].buffer, lit[i].transform);
    for (uint32_t i = 0; i < cut.count(); ++i)
        draw_piece(cut[i].buffer, cut[i].transform);
}

void c_editor_substate_graphics::draw_boxes(mm_context* context)
{
    for (auto* n = view->scene.meshes.objects.head(); n; n = n->next) {
        const c_scene_mesh_object* object = n->payload;
        if (!object->model)
            continue;
        const mm_aabb box = placed_box(object->model->bounds_min, object->model->bounds_max, object->transform);
        context->draw_box(box.min, box.max, object == selected_mesh ? BOX_SELECTED : BOX_OTHER);
    }
    if (!selected_mesh || !selected_mesh->model)
        return;
    const c_scene_mesh_model* model = selected_mesh->model;
    uint32_t pieces = 0;
    for (int list = 0; list < 3; ++list)
        pieces += model->parts[list].count();
    // A lone piece would just add a second box to the one drawn above for the whole object.
    if (pieces <= 1)
        return;
    for (int list = 0; list < 3; ++list) {
        for (uint32_t i = 0; i < model->parts[list].count(); ++i) {
            const c_scene_mesh_part* piece = model->parts[list][i];
            const mm_aabb box = placed_box(piece->bounds_min, piece->bounds_max, selected_mesh->transform);
            context->draw_box(box.min, box.max, PIECE_BOX_COLOURS[list]);
        }
    }
}

void c_editor_substate_graphics::on_scene_cleared(mm_context* context)
{
    // The mesh objects went with the scene, so the pointer must not outlive them; the handlers and
    // draw_boxes treat null as no selection.
    selected_mesh = nullptr;
    piece_bars.clear();
}
