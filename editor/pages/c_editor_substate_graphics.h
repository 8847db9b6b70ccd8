// c_editor_substate_graphics: the "graphics" page. Places .mmm meshes into
// the scene's mesh set, picks placed meshes by clicking, moves them on a
// grid, turns, resets, clones and removes them. While current, its draw
// replaces the lit image with a triangle-density view: each visible piece in
// one flat colour from blue (few triangles) to red (DENSITY_FULL or more),
// boxes around the placed meshes and bars over the selected mesh's pieces.
//
// A left press arms the page and sets the grid-snapped drag origin; with no
// mode toggle on it also picks, walking a stack of meshes under the cursor
// from near to far. Motions while armed move or turn the selection in whole
// grid cells from the origin (the hot keys hold a mode on while pressed) and
// rebuild every object's instances.
//
// The scene owns the mesh objects; the page holds the selection and the
// bars drawn over it, both emptied when the scene is cleared. Controls belong
// to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_aabb.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_material;
class mm_ui_element_button_push;
class mm_ui_element_button_toggle;
class mm_ui_element_editbox;
class mm_ui_element_text;
class c_scene_mesh_object;
struct mm_transform;

// A bar over one piece of the selected mesh: up from the piece's corner to
// the knee, then as high as the piece has indices.
struct c_editor_piece_bar {
    mm_vec3 base;
    mm_vec3 knee;
    mm_vec3 top;
};

class c_editor_substate_graphics : public c_editor_substate {
public:
    // Pieces of this many triangles or more are drawn in the last ramp colour.
    static const int32_t DENSITY_FULL = 2000;
    // Radians of turn per pixel of dx + dy.
    static constexpr float TURN_PER_PIXEL = 0.003f;
    // Bar height per index of the piece.
    static constexpr float BAR_HEIGHT_PER_INDEX = 1.0f / 200.0f;

    enum : int {
        EVENT_LOAD = 38,
        EVENT_STEP_DOWN = 39,
        EVENT_STEP_UP = 40,
        EVENT_RESET_XFORM = 41,
        EVENT_CLONE = 42,
        EVENT_REMOVE = 43,
    };

    explicit c_editor_substate_graphics(c_editor_view* editor_view);
    ~c_editor_substate_graphics();

    void activate(mm_context* context, c_app_data* app_data) override;
    void draw(mm_context* context) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_scene_cleared(mm_context* context) override;

    void set_step(mm_context* context, float value);
    void select_mesh(mm_context* context, c_scene_mesh_object* mesh);

    // The packed colour of a piece of `triangles` triangles: blue, green,
    // yellow, red at 0, 1/3, 2/3 and all of DENSITY_FULL, blended between.
    static uint32_t density_colour(int32_t triangles);
    // The box of model-space bounds at a transform: the component-wise
    // minimum and maximum of the two transformed corners.
    static mm_aabb placed_box(const mm_vec3& bounds_min, const mm_vec3& bounds_max, const mm_transform& transform);

    mm_ui_element_button_toggle* move_xy = nullptr;
    mm_ui_element_button_toggle* move_z = nullptr;
    mm_ui_element_button_toggle* rot_x = nullptr;
    mm_ui_element_button_toggle* rot_y = nullptr;
    mm_ui_element_button_toggle* rot_z = nullptr;
    mm_ui_element_editbox* file_name = nullptr;
    mm_ui_element_button_push* load = nullptr;
    mm_ui_element_text* spare_text = nullptr;
    mm_ui_element_button_push* prev = nullptr;
    mm_ui_element_button_push* next = nullptr;
    mm_ui_element_text* step_text = nullptr;
    mm_ui_element_button_push* step_down = nullptr;
    mm_ui_element_button_push* step_up = nullptr;
    mm_ui_element_button_push* reset_xform = nullptr;
    mm_ui_element_button_push* clone = nullptr;
    mm_ui_element_button_push* remove = nullptr;
    mm_paged_array<mm_ui_element_button_toggle*> mode_group;
    mm_ui_element_text* selected_name_text = nullptr;
    mm_ui_element_text* selected_extra_text = nullptr;
    float step = 1.0f;
    bool armed = false;
    mm_vec3 drag_origin;
    // Whole steps of the drag so far on x, y and z.
    int drag_cells[3] = {0, 0, 0};
    c_scene_mesh_object* selected_mesh = nullptr;
    mm_array<c_editor_piece_bar> piece_bars;

private:
    bool any_mode_on() const;
    // A push button posting event when pressed (its release posts 0).
    mm_ui_element_button_push* on_press(mm_context* context, float x, int row, float width, mm_material* material,
                                        const char* label, int event);
    // The mesh the press at (x, y) chooses, or null.
    c_scene_mesh_object* pick(mm_context* context, int x, int y) const;
    void draw_density(mm_context* context);
    void draw_boxes(mm_context* context);
};
