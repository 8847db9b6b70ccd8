// The game state's services for the chapter scripts: keys that lock doors,
// trigger buttons on points of interest, named positions and placing
// characters on the path network.
#include "game/states/game/c_application_state_game.h"

#include "game/play/c_scene_ui_button_add_key.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_transform.h"

#include <cstring>

namespace {

// A key's bubble hangs this far below its marker, so that its parts, which
// start 2 above the anchor, sit at the marker itself.
const float KEY_BUBBLE_DROP = 2.0f;
// Far below every level and with no radius: no one walks into it, so only
// its button fires it.
const mm_vec3 UNREACHABLE_TRIGGER_CENTRE = {0.0f, -1000.0f, 0.0f};

bool same_name(const mm_string& a, const mm_string& b)
{
    return a.length() == b.length() && memcmp(a.data(), b.data(), a.length()) == 0;
}

c_scene_ui_element_button_bar& bar_of(c_scene_ui_element* element)
{
    return static_cast<c_scene_ui_element_multibox*>(element)->button_bar;
}

} // namespace

void c_application_state_game::add_key(mm_context* context, const mm_string& position_name,
                                       const mm_string& key_name)
{
    mm_transform marker;
    if (!scene.positions.find(position_name, marker))
        return;
    bool locked_any = false;
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        if (door->is_locked || !same_name(door->name, key_name))
            continue;
        door->is_locked = true;
        build_door_buttons(context, door);
        locked_any = true;
    }
    if (!locked_any)
        return;
    const mm_vec3& at = marker.position;
    c_scene_entity_object* entity = scene.entities.add_entity(position_name, at.x, at.y, at.z);
    c_scene_ui_element_multibox* bubble =
        scene_ui.add_multibox(context, {at.x, at.y - KEY_BUBBLE_DROP, at.z});
    entity->element = bubble;
    bubble->button_bar.add_button(new c_scene_ui_button_add_key(
        context, scene_ui.resources.material(c_scene_ui_resources::ICON_KEY), entity, key_name, at));
}

c_scene_position_trigger* c_application_state_game::add_entity_trigger(mm_context* context,
                                                                       c_scene_entity_object* entity,
                                                                       mm_material* material, float reach)
{
    c_scene_position_trigger* trigger = new c_scene_position_trigger;
    trigger->centre = UNREACHABLE_TRIGGER_CENTRE;
    trigger->radius_sq = 0.0f;
    scene.positions.triggers.add(trigger);
    bar_of(entity->element)
        .add_button(new c_scene_ui_button_trigger(context, material, trigger, entity->position, reach));
    return trigger;
}

mm_vec3 c_application_state_game::get_position(const mm_string& position_name)
{
    mm_transform marker;
    if (!scene.positions.find(position_name, marker))
        return mm_vec3{0.0f, 0.0f, 0.0f};
    return marker.position;
}

void c_application_state_game::place_character(c_scene_character_object* character, const mm_vec3& point)
{
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 on_link;
    scene.paths.find_nearest_link_point(point.x, point.y, point.z, &link, &fraction, &on_link);
    // A level without links has nowhere to stand.
    if (!link)
        return;
    character->position = on_link;
    character->walker.link = link;
    character->walker.node = link->opposite->target;
    character->walker.fraction = fraction;
    character->walker.facing = link->direction.x > 0.0f;
}

void c_application_state_game::place_character_at(c_scene_character_object* character,
                                                  const mm_string& position_name)
{
    place_character(character, get_position(position_name));
}
