#include "game/play/c_ui_element_scene_words.h"

#include "game/play/c_scene_ui_layer.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_material.h"

namespace {

// Makes camera current; the bound material still holds the other camera's
// matrices, so it is let go and the next draw binds afresh.
void use_camera(mm_context* context, mm_camera* camera)
{
    if (context->current_camera == camera)
        return;
    context->current_camera = camera;
    if (context->current_material) {
        context->current_material->unbind();
        context->current_material = nullptr;
    }
}

} // namespace

c_ui_element_scene_words::c_ui_element_scene_words(c_scene_ui_layer* layer, mm_camera* world_camera)
    : layer(layer), world_camera(world_camera)
{
}

void c_ui_element_scene_words::draw(mm_context* context, mm_transform& transform)
{
    if (!layer || !world_camera)
        return;
    mm_camera* ui_camera = context->current_camera;
    use_camera(context, world_camera);
    layer->render_words(context);
    use_camera(context, ui_camera);
}
