// c_editor_substate_file: the editor's file page: a name box, "save" and
// "load", and a note under them. The name is a level file's path as typed
// ("tnh/scene.xml").
//
// Save writes the scene into the content folder (root 3), even for a level
// that came from the archive. Load reads the file (root 1: the archive, then
// the content folder) before anything else; a name that reads as no level
// but names a level's folder ("tnh") loads the folder's "scene.xml". Only a
// file that can be read clears the scene and fills it again; a name that
// cannot be read prints "c_editor_substate_file: cannot read %s", keeps the
// scene and says on the page that nothing was loaded, with the name tried.
// A load that works clears the note. A save says on the note whether it
// wrote, with the name: saved "<name>", or, when the file cannot be written
// (a name that is a folder, such as "cpl", or none at all), prints
// "c_editor_substate_file: cannot write %s" and says nothing saved: cannot
// write "<name>". After a load the doors get their leaves and passable
// links, and the ambient emitters restart from the camera. The editor state
// tells the pages about the cleared scene (loaded).
//
// The controls belong to the UI root. Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"
#include "engine/core/mm_string.h"

class c_editor_substate_file : public c_editor_substate {
public:
    enum : int {
        EVENT_SAVE = 13,
        EVENT_LOAD = 14,
    };

    explicit c_editor_substate_file(c_editor_view* editor_view) : c_editor_substate(editor_view) {}

    void activate(mm_context* context, c_app_data* app_data) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;

    // Writes the scene at path as the save button does, and says so on the
    // note; false when the file could not be written.
    bool save(mm_context* context, const mm_string& path);
    // Loads the level at path (or in the folder path) into the scene as the
    // load button does; false, with the scene kept and the note written,
    // when neither can be read.
    bool load(mm_context* context, const mm_string& path);

    mm_ui_element_editbox* name_box = nullptr;
    mm_ui_element_button_push* save_button = nullptr;
    mm_ui_element_button_push* load_button = nullptr;
    // What the last save or failed load did, in one line: saved "<name>",
    // nothing saved: cannot write "<name>" or nothing loaded: cannot read
    // "<name>"; empty at first and after a load that worked.
    mm_ui_element_text* note = nullptr;
    mm_string note_text; // what note shows
    // Set by a load that replaced the scene; the editor state reads and
    // clears it after the event, to tell every page.
    bool loaded = false;
};
