#include "game/play/c_scene_ui_layer.h"

#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"

#include <GL/glew.h>

namespace {

// Whether a press went down on one of the element's buttons and waits for
// its release.
bool holds_press(const c_scene_ui_element* element)
{
    const auto* box = dynamic_cast<const c_scene_ui_element_multibox*>(element);
    if (!box)
        return false;
    for (auto* node = box->button_bar.buttons.head(); node; node = node->next)
        if (node->payload->is_available && node->payload->is_pressed)
            return true;
    return false;
}

} // namespace

c_scene_ui_element* c_scene_ui_layer::add_element(mm_context* context, c_scene_ui_element* element)
{
    elements.add(element);
    element->attach(context, &resources);
    return element;
}

c_scene_ui_element_multibox* c_scene_ui_layer::add_multibox(mm_context* context, const mm_vec3& position)
{
    c_scene_ui_element_multibox* multibox = new c_scene_ui_element_multibox;
    add_element(context, multibox);
    multibox->set_position(position.x, position.y, position.z);
    return multibox;
}

c_scene_ui_element_button_cover* c_scene_ui_layer::add_button_cover(mm_context* context, const mm_vec3& target,
                                                                    const mm_vec3& position)
{
    c_scene_ui_element_button_cover* cover = new c_scene_ui_element_button_cover;
    cover->target = target;
    cover->transform.position = {position.x, position.y + 1.0f, position.z};
    add_element(context, cover);
    return cover;
}

c_scene_ui_element_warning_bar* c_scene_ui_layer::add_warning_bar(mm_context* context, const mm_vec3& position)
{
    c_scene_ui_element_warning_bar* bar = new c_scene_ui_element_warning_bar;
    bar->transform.position = {position.x, position.y + 2.0f, position.z};
    add_element(context, bar);
    return bar;
}

void c_scene_ui_layer::update(mm_context* context, const mm_vec3& camera_position, bool hide_all,
                              int character_type)
{
    for (auto* node = elements.head(); node;) {
        c_scene_ui_element* element = node->payload;
        element->update(context, &resources, camera_position, hide_all, character_type);
        node = element->is_done() ? elements.delete_at(node) : node->next;
    }
    keep_clear(camera_position);
}

void c_scene_ui_layer::keep_clear(const mm_vec3& eye)
{
    // Bars and icons keep off what any marker marks, not only their own: a
    // figure's bar held down by a low floor steps past a neighbour's head.
    mm_array<c_scene_ui_rect> bars;
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->add_marked_areas(bars);
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->keep_buttons_clear(bars, eye);
    mm_array<c_scene_ui_rect> areas;
    for (auto* node = elements.head(); node; node = node->next) {
        node->payload->add_button_areas(areas);
        node->payload->add_icon_areas(areas);
    }
    // Words rise off what any marker marks, not only their own: a figure's
    // bubble beside a crane must not hide its hook and load.
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->add_marked_areas(areas);
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->keep_words_clear(areas, eye);
}

void c_scene_ui_layer::add_kept_areas(mm_array<c_scene_ui_rect>& areas) const
{
    for (auto* node = elements.head(); node; node = node->next) {
        const c_scene_ui_element* element = node->payload;
        element->add_button_areas(areas);
        element->add_icon_areas(areas);
        element->add_word_areas(areas);
        element->add_marked_areas(areas);
    }
}

void c_scene_ui_layer::render(mm_context* context)
{
    render_markers(context);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    render_words(context);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void c_scene_ui_layer::render_markers(mm_context* context)
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->render(context, &resources);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void c_scene_ui_layer::render_words(mm_context* context)
{
    if (context->current_camera)
        keep_clear(context->current_camera->position);
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->render_words(context, &resources);
}

bool c_scene_ui_layer::on_pointer(mm_context* context, int press, int x, int y, const mm_camera& camera)
{
    if (press != 0 && press != 1)
        return false;
    // The pointer comes in window pixels, as the ground picks take it; the
    // frame buffer may be larger (high-density screens).
    if (context->window_width == 0 || context->window_height == 0)
        return false;
    mm_segment ray;
    camera.get_ray(float(x) / float(context->window_width), float(y) / float(context->window_height),
                   context->aspect, ray);
    // A release ends the press on the button it began on before any other
    // marker sees it: a cover spot drawn behind the button, earlier in the
    // list, would otherwise take the release as its own and send the
    // walker there, leaving the button pressed and its order unposted.
    if (press == 0)
        for (auto* node = elements.head(); node; node = node->next)
            if (holds_press(node->payload) && node->payload->on_pointer_up(context, &resources, ray, actions))
                return true;
    // A press goes to the button drawn under the pointer, the one drawn
    // over the others where buttons of figures standing close overlap
    // (later in the list); off every drawn button, to the one nearest the
    // pointer within the pick's reach: bars of figures standing close may
    // both lie within it, and the one earlier in the list must not take a
    // click aimed at the other.
    if (press == 1) {
        const float drawn_sq = 0.25f * c_scene_ui_button::SIZE * c_scene_ui_button::SIZE;
        c_scene_ui_element_multibox* nearest = nullptr;
        float nearest_sq = 0.0f;
        for (auto* node = elements.head(); node; node = node->next) {
            auto* box = dynamic_cast<c_scene_ui_element_multibox*>(node->payload);
            float off_sq = 0.0f;
            if (!box || !box->button_bar.button_at(ray, &off_sq))
                continue;
            if (off_sq < drawn_sq || !nearest || (nearest_sq >= drawn_sq && off_sq < nearest_sq)) {
                nearest = box;
                nearest_sq = off_sq;
            }
        }
        if (nearest && nearest->button_bar.on_pointer_down(context, &resources, ray, actions))
            return true;
    }
    for (auto* node = elements.head(); node; node = node->next) {
        c_scene_ui_element* element = node->payload;
        const bool handled = press == 1 ? element->on_pointer_down(context, &resources, ray, actions)
                                        : element->on_pointer_up(context, &resources, ray, actions);
        if (handled)
            return true;
    }
    return false;
}

void c_scene_ui_layer::collect_buttons(mm_array<c_scene_ui_focus_entry>& list)
{
    for (auto* node = elements.head(); node; node = node->next)
        node->payload->collect_buttons(list);
}
