#include "editor/pages/c_editor_substate_file.h"

#include "editor/state/c_editor_view.h"
#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"
#include "engine/audio/mm_sound_instance.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "sound/interfaces/ISound.h"

#include <cstdio>

void c_editor_substate_file::activate(mm_context* context, c_app_data* app_data)
{
    loaded = false;
    create_panel();
    name_box = add_editbox(context, COLUMN_1, 0, "");
    save_button = add_push(context, COLUMN_1, 1, "save", EVENT_SAVE);
    load_button = add_push(context, COLUMN_1, 2, "load", EVENT_LOAD);
    hide_panel();
}

void c_editor_substate_file::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id == EVENT_SAVE)
        view->scene.save(context, name_box->value);
    else if (event_id == EVENT_LOAD)
        load(context, name_box->value);
}

bool c_editor_substate_file::load(mm_context* context, const mm_string& path)
{
    // The level being edited goes only once its replacement has been read.
    mm_xml_archive archive(false);
    archive.load(&context->file_system, mm_file_system::ROOT_CONTENT, path);
    if (!archive.bind_root("scene")) {
        printf("c_editor_substate_file: cannot read %s\n", path.length() ? path.data() : "");
        return false;
    }
    c_scene& scene = view->scene;
    scene.clear(context);
    bind_level_root(context, archive, &scene);
    loaded = true;

    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        door->load_mesh(context);
        door->update_path_links();
    }
    for (mm_list<c_scene_audio_ambient*>::node* n = scene.audio.ambients.head(); n; n = n->next) {
        mm_sound_instance* slot = n->payload->loop_slot;
        if (slot && slot->sound)
            slot->sound->stop();
    }
    const mm_vec3& eye = view->camera.position;
    scene.audio.update(context, eye.x, eye.y);
    return true;
}
