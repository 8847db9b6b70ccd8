// Checkpoints: the world state a chapter reached, written to data.xml at
// once, and put back after the chapter's own set-up when it is entered again.
// Records are matched by position in the scene's lists (mesh nodes,
// characters, lifts), never by name: the same level always gives the same
// order.
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "game/world/c_scene_character_anim.h"
#include "engine/app/mm_context.h"

#include <cstdio>

namespace {

// The last phase of the death clip: the body lies still.
const uint16_t DEATH_PHASE_END = 0xFFFF;

template <typename VISIT>
void for_each_mesh_node(c_scene_mesh& meshes, VISIT visit)
{
    for (auto* n = meshes.objects.head(); n; n = n->next) {
        const c_scene_mesh_model* model = n->payload->model;
        for (uint32_t i = 0; i < model->parts[c_scene_mesh::SHROUD_GROUP].count(); ++i)
            visit(model->shroud(i));
    }
}

// The dead guard of a checkpoint, lying where it fell, without its marks.
// Its slide counts as done: the body stays where it was saved.
void lay_dead(c_scene_character_object* character)
{
    character->visual.anim_state = C_SCENE_CHARACTER_ANIM_DEATH;
    character->visual.phase = DEATH_PHASE_END;
    character->dead = true;
    character->death_frames = c_scene_character_object::SLIDE_FRAMES;
    if (character->overhead_element) {
        character->overhead_element->is_finished = true;
        character->overhead_element = nullptr;
    }
    if (character->warning_bar) {
        character->warning_bar->is_finished = true;
        character->warning_bar = nullptr;
    }
}

// Onto the network point nearest to point: on its link, facing along it
// unless the link runs towards -x.
void place_on_network(c_scene_path& paths, c_scene_character_object* character, const mm_vec3& point)
{
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 nearest = point;
    paths.find_nearest_link_point(point.x, point.y, point.z, &link, &fraction, &nearest);
    if (!link)
        return;
    character->position = nearest;
    character->walker.link = link;
    character->walker.node = link->opposite ? link->opposite->target : character->walker.node;
    character->walker.fraction = fraction;
    character->walker.facing = link->direction.x >= 0.0f;
}

} // namespace

void c_application_state_game::save_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint)
{
    if (failed)
        return;
    c_save_data& save = app_data->save_data;
    save.clear_checkpoint();
    save.current_checkpoint = checkpoint;
    app_data->track_checkpoint_save(context, save.current_level, checkpoint);

    for_each_mesh_node(scene.meshes, [&](const c_scene_mesh_shroud* node) {
        *save.checkpoint_shroud_data.add() = node->visible;
    });
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* character = n->payload;
        c_checkpoint_character* record = save.checkpoint_character_data.add();
        record->is_dead = character->dead;
        record->position = character->position;
        record->waypoint = character->route_point_index;
        record->is_torch = character->torch_on;
    }
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next)
        *save.checkpoint_lift_data.add() = int32_t(n->payload->current_floor);

    show_message(context, &material_checkpoint, app_data->local_table.get_text("LOC_INSTRUCTION_GAME_CHECKPOINT"));
    save.save(context);
}

void c_application_state_game::restore_checkpoint(mm_context* context, c_app_data* app_data)
{
    const c_save_data& save = app_data->save_data;

    uint32_t k = 0;
    for_each_mesh_node(scene.meshes, [&](c_scene_mesh_shroud* node) {
        if (k < save.checkpoint_shroud_data.count())
            node->visible = save.checkpoint_shroud_data[k];
        else
            printf("c_game: wrong number of shroud visibility states saved\n");
        ++k;
    });

    k = 0;
    for (auto* n = scene.characters.objects.head(); n && k < save.checkpoint_character_data.count();
         n = n->next, ++k) {
        c_scene_character_object* character = n->payload;
        const c_checkpoint_character& record = save.checkpoint_character_data[k];
        character->set_torch(context, &scene.lights, record.is_torch);
        if (character->faction != c_scene_faction::guards)
            continue;
        if (record.is_dead)
            lay_dead(character);
        // A waypoint the route does not have (a level edited since) starts
        // the route again.
        if (character->patrol_route) {
            const uint32_t points = character->patrol_route->points.count();
            character->route_point_index = uint32_t(record.waypoint) < points ? record.waypoint : 0;
        }
        place_on_network(scene.paths, character, record.position);
    }

    k = 0;
    for (auto* n = scene.machinery.lifts.head(); n && k < save.checkpoint_lift_data.count(); n = n->next, ++k) {
        // A negative floor leaves the lift as the chapter set it up.
        if (save.checkpoint_lift_data[k] >= 0)
            n->payload->set_floor(context, &scene.paths, uint32_t(save.checkpoint_lift_data[k]));
    }
}
