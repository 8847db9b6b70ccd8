/*
 * Keeps a changeable copy of a model's node frames and turns it into something drawable. init
 * builds the states and their links, set_anim_frame writes their local frames, and build_draw_list
 * turns local frames into world frames and collects the states by depth. The draw operations then
 * read only that list and the world frames left in the states, so a pose change shows after the
 * next build.
 */
#include "engine/model/mm_model_instance.h"

#include "engine/model/mm_anim_graph.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/model/mm_model.h"
#include "engine/gpu/mm_texture.h"

#include <cmath>
#include <cstring>

namespace {

// A node state waiting to be placed under its parent's world frame.
struct pending_state {
    mm_model_node_instance* state;
    mm_transform parent_world;
};

// Without a texture the unit is set to name 0, so a graphic lacking a map does not pick up the one
// bound for the graphic before it.
void bind_texture(uint32_t unit, const mm_texture* texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
}

enum draw_pass { PASS_COLOR, PASS_ALPHA, PASS_NORMAL };

// Shared by the three public draw operations; pass decides only which maps are bound. State such
// as the shader has to be set by the caller beforehand.
void draw_list(mm_context* context, const mm_model_draw_list& list, draw_pass pass)
{
    for (uint32_t i = 0; i < list.count(); ++i) {
        const mm_model_node_instance* state = list[i].value;
        // The graphic is taken from the state, not from the model node, so one swapped in by an
        // animation is the one drawn.
        const mm_model_graphic* graphic = state->graphic;
        if (!graphic || !graphic->material)
            continue;
        const mm_model_material* material = graphic->material;
        switch (pass) {
        case PASS_COLOR:
            bind_texture(0, material->texture);
            bind_texture(1, material->alpha_texture);
            break;
        case PASS_ALPHA:
            bind_texture(0, material->alpha_texture);
            break;
        case PASS_NORMAL:
            bind_texture(0, material->normal_texture);
            bind_texture(1, material->alpha_texture);
            break;
        }
        mm_draw_render_buffer(context, graphic->buffer, state->world);
    }
}

} // namespace

// Works in two passes, because a node may name a parent or child that comes later in the model:
// all states must exist before any link can be made. Calling it again deletes the old states, and
// draw lists built from them must not be used afterwards. A null model leaves the instance empty,
// with no root.
void mm_model_instance::init(mm_model* model)
{
    node_states.delete_all();
    root = nullptr;
    this->model = model;
    if (!model)
        return;
    const uint32_t count = model->nodes.count();
    for (uint32_t i = 0; i < count; ++i) {
        mm_model_node* node = model->nodes[i];
        mm_model_node_instance* state = node_states.add(new mm_model_node_instance);
        state->node = node;
        state->position = node->transform.position;
        state->angle = node->transform.angle;
        state->graphic = node->graphic;
    }
    // Indices come from the file: checked as mm_model checks them when it links.
    for (uint32_t i = 0; i < count; ++i) {
        const mm_model_node* node = model->nodes[i];
        mm_model_node_instance* state = node_states[i];
        // The sign is tested before the cast, since -1 as uint32_t would be 4294967295. With 3
        // nodes, indices 0 to 2 give a parent and others leave it null.
        if (node->parent_index >= 0 && uint32_t(node->parent_index) < count)
            state->parent = node_states[uint32_t(node->parent_index)];
        for (uint32_t c = 0; c < node->child_indices.count(); ++c) {
            if (node->child_indices[c] < count)
                state->children.add(node_states[node->child_indices[c]]);
        }
    }
    // Node 0 is taken as the root whatever its parent index says; states not reachable from it
    // through child lists are never placed.
    root = count ? node_states[0] : nullptr;
}

void mm_model_instance::set_anim_frame(const mm_anim* anim, uint16_t frame)
{
    if (!anim)
        return;
    // The pose goes first so that the animation has the last word on any value both write. A pose
    // touches position and angle of the nodes it lists, not their graphic.
    if (anim->pose)
        anim->pose->apply(node_states);
    anim->apply(frame, node_states);
}

mm_model_node_instance* mm_model_instance::find_node(const mm_string& name) const
{
    for (uint32_t i = 0; i < node_states.count(); ++i) {
        const mm_string& node_name = node_states[i]->node->name;
        // Lengths are compared first, so memcmp never reads past the shorter name.
        if (node_name.length() == name.length() && memcmp(node_name.data(), name.data(), name.length()) == 0)
            return node_states[i];
    }
    return nullptr;
}

// Places the tree from the root down, using an explicit stack in place of recursion. A state's
// world frame is computed when it is popped and handed by value to its children, so parents are
// finished before their children. Parent pointers play no part here.
void mm_model_instance::build_draw_list(mm_context* context, bool flip, float x, float y, float z,
                                        mm_model_draw_list& list)
{
    if (!root)
        return;
    list.clear();
    // When the counter wraps to 0, marks from old builds could match new ones, so all are cleared
    // and counting restarts at 1. As a build never uses mark 0, states fresh from init count as
    // not yet placed.
    if (++m_build_mark == 0) {
        for (uint32_t i = 0; i < node_states.count(); ++i)
            node_states[i]->build_mark = 0;
        m_build_mark = 1;
    }

    mm_transform start;
    start.position = model->offset + mm_vec3{x, y, z};
    // Only the x axis is reversed, not the start position: a root at local x = 2 lands 2 to the
    // left of the start point instead of 2 to the right.
    if (flip)
        start.rotation.rows[0].x = -1.0f;

    // Depth first, each state before its children and the children in order:
    // the stack holds them in reverse.
    mm_array<pending_state> stack;
    *stack.add() = {root, start};
    while (stack.count()) {
        // Taken as a copy, because the slot is given up on the next line and the pushes below may
        // reuse it.
        const pending_state top = stack[stack.count() - 1];
        stack.resize(stack.count() - 1);
        mm_model_node_instance* state = top.state;
        // Needed besides the test before pushing: a state listed under two parents can be on the
        // stack twice before it is first popped.
        if (state->build_mark == m_build_mark)
            continue;
        state->build_mark = m_build_mark;

        // The rows are the parent's axes in world space. With an identity parent and an angle of
        // 90 degrees, c = 0 and s = 1, so row 0 becomes (0, 1, 0) and row 1 (-1, 0, 0); a child at
        // local (2, 0, 0) then sits at (0, 2, 0) from this state.
        const mm_vec3* r = top.parent_world.rotation.rows;
        const mm_vec3& p = state->position;
        const float c = cosf(state->angle);
        const float s = sinf(state->angle);
        state->world.position = top.parent_world.position + p.x * r[0] + p.y * r[1] + p.z * r[2];
        state->world.rotation.rows[0] = c * r[0] + s * r[1];
        state->world.rotation.rows[1] = -s * r[0] + c * r[1];
        state->world.rotation.rows[2] = r[2];
        list.insert(state->world.position.z, state);

        for (uint32_t i = state->children.count(); i-- > 0;) {
            mm_model_node_instance* child = state->children[i];
            if (child->build_mark != m_build_mark)
                *stack.add() = {child, state->world};
        }
    }
}

void mm_model_instance::draw_list_color(mm_context* context, const mm_model_draw_list& list) const
{
    draw_list(context, list, PASS_COLOR);
}

void mm_model_instance::draw_list_alpha(mm_context* context, const mm_model_draw_list& list) const
{
    draw_list(context, list, PASS_ALPHA);
}

void mm_model_instance::draw_list_normal(mm_context* context, const mm_model_draw_list& list) const
{
    draw_list(context, list, PASS_NORMAL);
}
