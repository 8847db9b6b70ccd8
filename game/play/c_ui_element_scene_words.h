// c_ui_element_scene_words: the in-world layer's text bubbles, drawn in the
// HUD's order of drawing: over the in-world buttons and the objective marker
// that come before it, under the panels that come after it. It draws with
// the world camera and gives the camera of the UI back afterwards.
//
// Draws nothing while either pointer is null. The layer and the camera
// belong to the game state, which outlives its HUD. Main thread only.
#pragma once

#include "engine/ui/mm_ui_element.h"

class c_scene_ui_layer;
class mm_camera;

class c_ui_element_scene_words : public mm_ui_element {
public:
    c_ui_element_scene_words(c_scene_ui_layer* layer, mm_camera* world_camera);
    ~c_ui_element_scene_words() override = default;

    void draw(mm_context* context, mm_transform& transform) override;

    c_scene_ui_layer* layer;
    // Already updated for the frame by the state's render.
    mm_camera* world_camera;
};
