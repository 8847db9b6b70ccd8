/*
 * Saves the scene to the typed path and loads a level from it, reporting through the note under
 * the buttons. Loading first reads the file into an archive and clears the scene only when that
 * archive holds a level, so a failed load leaves the current level as it was. After the archive is
 * bound to the scene, doors and ambient sounds need a further pass before the level is ready to
 * edit.
 */
#include "editor/pages/c_editor_substate_file.h"

#include "editor/pages/c_editor_conventions.h"
#include "editor/state/c_editor_view.h"
#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"
#include "engine/audio/mm_sound_instance.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"
#include "sound/interfaces/ISound.h"

#include <cstdio>

namespace {

const int NOTE_ROW = 3;
// The note starts this far in from the panel's left edge, off the tabs.
const float NOTE_INSET = 0.02f;
const int ANCHOR_TOP_LEFT = 0;
// The level file inside a level's folder.
const char* const LEVEL_FILE = "scene.xml";

// Reads path into archive; true when it holds a level.
bool read_level(mm_context* context, const mm_string& path, mm_xml_archive* archive)
{
    // The result of the load is not looked at here; finding a "scene" root decides whether the
    // archive holds a level.
    archive->load(&context->file_system, mm_file_system::ROOT_CONTENT, path);
    return archive->bind_root("scene") != nullptr;
}

} // namespace

void c_editor_substate_file::activate(mm_context* context, c_app_data* app_data)
{
    loaded = false;
    // Activation starts with an empty note and loaded false; loaded turns true only after a level
    // has been bound.
    note_text.assign("");
    create_panel();
    name_box = add_editbox(context, COLUMN_1, 0, "");
    save_button = add_push(context, COLUMN_1, 1, "save", EVENT_SAVE);
    load_button = add_push(context, COLUMN_1, 2, "load", EVENT_LOAD);
    // The note hangs from the top of its row across the three columns, so a
    // long name wraps downwards, away from the buttons.
    note = c_editor_conventions::add_text(context, view, panel, NOTE_INSET, row_y(NOTE_ROW) + CELL_HEIGHT / 2.0f,
                                          3.0f * CELL_WIDTH - NOTE_INSET, CELL_HEIGHT, "");
    note->text.anchor = ANCHOR_TOP_LEFT;
    hide_panel();
}

void c_editor_substate_file::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (event_id == EVENT_SAVE)
        save(context, name_box->value);
    else if (event_id == EVENT_LOAD)
        load(context, name_box->value);
}

bool c_editor_substate_file::save(mm_context* context, const mm_string& path)
{
    // An empty path is shown as an empty string, without relying on what data() returns for it.
    const char* name = path.length() ? path.data() : "";
    const bool written = view->scene.save(context, path);
    if (written) {
        note_text.assign("saved \"");
    } else {
        printf("c_editor_substate_file: cannot write %s\n", name);
        note_text.assign("nothing saved: cannot write \"");
    }
    note_text.append(name);
    note_text.append("\"");
    note->set_text(context, note_text);
    return written;
}

bool c_editor_substate_file::load(mm_context* context, const mm_string& path)
{
    // The level being edited goes only once its replacement has been read.
    mm_xml_archive archive(false);
    // The path is tried as a file first and then as a level's folder: "levels/a" and "levels/a/"
    // both lead to "levels/a/scene.xml". An empty path gets no second try, which also keeps the
    // last-character test below within the string.
    bool readable = read_level(context, path, &archive);
    if (!readable && path.length()) {
        mm_string in_folder(path);
        if (path.data()[path.length() - 1] != '/')
            in_folder.append("/");
        in_folder.append(LEVEL_FILE);
        readable = read_level(context, in_folder, &archive);
    }
    const char* name = path.length() ? path.data() : "";
    if (!readable) {
        printf("c_editor_substate_file: cannot read %s\n", name);
        note_text.assign("nothing loaded: cannot read \"");
        note_text.append(name);
        note_text.append("\"");
        note->set_text(context, note_text);
        // Returns before the scene is touched, and loaded keeps its earlier value.
        return false;
    }
    note_text.assign("");
    note->set_text(context, note_text);
    c_scene& scene = view->scene;
    // The old contents must go before binding, which fills this same scene from the archive.
    scene.clear(context);
    bind_level_root(context, archive, &scene);
    loaded = true;

    // Runs after the whole level is bound, so that the path nodes a door links to are already in
    // the scene.
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
        c_scene_door_object* door = scene.doors.doors[i];
        door->load_mesh(context);
        door->update_path_links();
    }
    for (mm_list<c_scene_audio_ambient*>::node* n = scene.audio.ambients.head(); n; n = n->next) {
        mm_sound_instance* slot = n->payload->loop_slot;
        // An emitter may have no loop slot, or a slot without a sound, so both are checked before
        // stopping.
        if (slot && slot->sound)
            slot->sound->stop();
    }
    const mm_vec3& eye = view->camera.position;
    // One update from the camera's x and y, after the loops are stopped, so the sound bank starts
    // from where the viewer stands in the new level.
    scene.audio.update(context, eye.x, eye.y);
    return true;
}
