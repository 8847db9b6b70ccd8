// The twelve pages over the level builder's test level, which fills every
// section of a level file: a selection made on every page outlives no
// reload, and edits made on the characters, audio, position, doors, smoke
// and anim pages survive a save, a load and a second save byte for byte.
// The tests pick whatever the level holds nearest the cursor, so they do
// not depend on its exact contents.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_ai.h"
#include "editor/pages/c_editor_substate_anim.h"
#include "editor/pages/c_editor_substate_audio.h"
#include "editor/pages/c_editor_substate_door.h"
#include "editor/pages/c_editor_substate_position.h"
#include "editor/pages/c_editor_substate_smoke.h"
#include "game/world/characters/c_scene_character_type.h"
#include "engine/math/mm_aabb.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <gtest/gtest.h>

#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the editor's pages through clicks, held keys and drags over one densely filled level, and
// compares the live scene before and after a load. Set-up links the run folder's content into the
// working folder and loads the level, so each test starts from the same objects. The tests reach
// those objects through the pages' selection pointers. A load replaces the objects, so a test that
// follows one across a load first turns its pointer into an index and looks it up again
// afterwards.
const char* const LEVEL = "tex/scene.xml";
const int KEY_BACKSPACE = 259;
// The audio, position, doors, smoke and anim pages all pick with this key, so one constant serves
// them.
const int KEY_SELECT = 'Q';
// A point of the level's floor, in view.
const mm_vec3 FLOOR = {3.0f, 0.0f, 0.0f};

// Links every entry of the run folder's data/system and data/rom that the
// working folder lacks, so the built level and its files are read while
// whatever is saved stays in the working folder.
void link_run_content()
{
    // Only the entries below these two folders are linked, not the folders themselves. A level
    // saved under a new name therefore becomes a plain file in the working folder.
    for (const char* root : {"data/system", "data/rom"}) {
        const std::string from = std::string(MM_RUN_FOLDER) + "/" + root;
        DIR* dir = opendir(from.c_str());
        ASSERT_NE(nullptr, dir) << from;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string to = std::string(root) + "/" + name;
            struct stat there;
            // lstat examines the link itself rather than its target, so a link already made counts
            // as present even if its target is gone. Calling symlink on an existing name would
            // fail.
            if (name == "." || name == ".." || lstat(to.c_str(), &there) == 0)
                continue;
            // A non-fatal check lets the loop go on to the remaining entries and reach closedir; a
            // fatal one would return with the folder still open.
            EXPECT_EQ(0, symlink((from + "/" + name).c_str(), to.c_str())) << name;
        }
        closedir(dir);
    }
}

// Compares addresses, not contents, so the item must still be alive in this list. An absent item
// gives UINT32_MAX, which at() turns into null and which a check against a count rejects.
template <typename T>
uint32_t index_of(const mm_owning_list<T>& list, const T* item)
{
    uint32_t i = 0;
    for (auto* n = list.head(); n; n = n->next, ++i)
        if (n->payload == item)
            return i;
    return UINT32_MAX;
}

// The same contract for containers read by subscript, so callers write index_of alike for both
// kinds.
template <typename T>
uint32_t index_of(const mm_owning_paged_array<T>& array, const T* item)
{
    for (uint32_t i = 0; i < array.count(); ++i)
        if (array[i] == item)
            return i;
    return UINT32_MAX;
}

// Steps index nodes on from the head and gives null when the list ends first. With two nodes,
// index 1 gives the second and index 2 gives null.
template <typename T>
T* at(const mm_owning_list<T>& list, uint32_t index)
{
    auto* n = list.head();
    for (uint32_t i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->payload : nullptr;
}

// Fixture that has the full level loaded before a test body runs, and adds the gestures these
// tests share.
class c_editor_pages_level_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        // A fatal failure inside the base set-up returns only from that function, so it has to be
        // asked for here. Returning early does not stop gtest from running the body of a skipped
        // test, which is why each test checks the flag again.
        if (skipped || HasFatalFailure())
            return;
        // Has to come before the load, which finds the level and its files through these links.
        link_run_content();
        // gtest allows one capture of stdout at a time, so each one is ended before another
        // begins.
        testing::internal::CaptureStdout();
        load_level(LEVEL);
        testing::internal::GetCapturedStdout();
        // Picking the nearest object needs at least one object to pick. An empty section stops the
        // test here instead of showing up later as a null selection.
        ASSERT_LT(0u, scene().characters.stubs.count()) << "the level fills every section";
        ASSERT_LT(0u, scene().routes.routes.count());
        ASSERT_LT(0u, scene().audio.ambients.count());
        ASSERT_LT(0u, scene().doors.doors.count());
        ASSERT_LT(0u, scene().smoke.effects.count());
        ASSERT_LT(0u, scene().anims.anims.count());
    }

    c_scene& scene() { return editor->view.scene; }

    // All the keys are down before the click, so one click can serve several tools: 'Q' with 'A'
    // on the ai page picks a stub and a route point together.
    void click_with(std::initializer_list<int> keys, const mm_vec3& point)
    {
        for (int k : keys)
            key(k, PRESS);
        click_over(point);
        for (int k : keys)
            key(k, RELEASE);
    }

    // The box given text, then its focus taken away by a second click on
    // it, so that hot keys reach the tools again.
    void fill(mm_ui_element_editbox* box, const std::string& text)
    {
        // A click on a box that already has the focus would take it away, so only an unfocused box
        // is clicked.
        if (!box->focused)
            click(box);
        ASSERT_TRUE(box->focused);
        // The loop ends only if the key presses reach this box, which is why the focus is asserted
        // first.
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(text);
        click(box);
        ASSERT_FALSE(box->focused);
    }

    // The drag need not start on the selected object: callers start at the origin and rely on the
    // offset alone, such as (0, 0, 0) to (1, 0, 0) for one unit along x.
    void drag_with(int tool_key, const mm_vec3& from, const mm_vec3& to)
    {
        key(tool_key, PRESS);
        int x0, y0, x1, y1;
        pixel_of(from, &x0, &y0);
        pixel_of(to, &x1, &y1);
        drag(x0, y0, x1, y1);
        key(tool_key, RELEASE);
    }
};

} // namespace

// Each page keeps its own selection while other tabs are open, so selections can be gathered page
// by page and one load checked against them together.
TEST_F(c_editor_pages_level_gl, a_selection_on_every_page_outlives_no_reload)
{
    if (skipped)
        return;
    enter_name(LEVEL);
    click("camera");
    press_over(FLOOR);
    release();
    click("physics");
    click_over({3.0f, -0.5f, 0.0f});
    EXPECT_NE(nullptr, editor->physics_page.selected);
    click("paths");
    click_over({0.0f, 0.5f, 0.0f});
    EXPECT_NE(nullptr, editor->paths_page.selected_node);
    click("graphics");
    click_over(FLOOR);
    EXPECT_NE(nullptr, editor->graphics_page.selected_mesh);
    click("lighting");
    click_over(FLOOR);
    // The light nearest the cursor may be of either kind, so either pointer will do. The position
    // page is checked below in the same way.
    EXPECT_TRUE(editor->lighting_page.selected_spot || editor->lighting_page.selected_omni);
    click("ai");
    click_with({'Q', 'A'}, FLOOR);
    EXPECT_NE(nullptr, editor->ai_page.selected_stub);
    EXPECT_NE(nullptr, editor->ai_page.selected_point);
    click("audio");
    click_with({KEY_SELECT}, FLOOR);
    EXPECT_NE(nullptr, editor->audio_page.selected_ambient);
    click("position");
    click_with({KEY_SELECT}, FLOOR);
    EXPECT_TRUE(editor->position_page.selected_marker || editor->position_page.selected_linear_area ||
                editor->position_page.selected_horizontal_area);
    click("doors");
    click_with({KEY_SELECT}, FLOOR);
    EXPECT_NE(nullptr, editor->door_page.selected_door);
    click("smoke");
    click_with({KEY_SELECT}, FLOOR);
    EXPECT_NE(nullptr, editor->smoke_page.selected_effect);
    click("anim");
    click_with({KEY_SELECT}, FLOOR);
    EXPECT_NE(nullptr, editor->anim_page.selected_anim);

    // Loading the same file still replaces the objects. A page that kept its pointer would hold a
    // dead address even though an equal object stands in the same place.
    testing::internal::CaptureStdout();
    load_level(LEVEL);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, editor->ai_page.selected_stub);
    EXPECT_EQ(nullptr, editor->ai_page.selected_route);
    EXPECT_EQ(nullptr, editor->ai_page.selected_point);
    EXPECT_EQ(nullptr, editor->audio_page.selected_ambient);
    EXPECT_EQ(nullptr, editor->position_page.selected_marker);
    EXPECT_EQ(nullptr, editor->position_page.selected_linear_area);
    EXPECT_EQ(nullptr, editor->position_page.selected_horizontal_area);
    EXPECT_EQ(nullptr, editor->door_page.selected_door);
    EXPECT_EQ(nullptr, editor->smoke_page.selected_effect);
    EXPECT_EQ(nullptr, editor->anim_page.selected_anim);

    // On each page a held motion under every tool key and a click on every
    // button that acts on a selection, then three frames: nothing reads a
    // deleted object.
    struct page_case {
        const char* tab;
        std::vector<const char*> buttons;
    };
    // Each label has to match a button on its tab. Audio lists none and gets the key motions
    // alone.
    const page_case pages[] = {
        {"ai", {"set name", "t-", "t+", "apply wait"}},
        {"audio", {}},
        {"position", {"duplicate"}},
        {"doors", {"-", "+", "open", "rename", "locked", "peakable"}},
        {"smoke", {"set speed", "set speed"}},
        {"anim", {"set speed", "flip"}},
    };
    for (const page_case& p : pages) {
        SCOPED_TRACE(p.tab);
        click(p.tab);
        frame();
        // The button goes down before the tool keys, so each key sees a held motion with nothing
        // selected. The six moves add up to 30 pixels on each axis before the release.
        button(BUTTON_LEFT, PRESS);
        for (int k : {'R', 'T', 'Y', 'F', 'G', 'D'}) {
            key(k, PRESS);
            move_by(5, 5);
            key(k, RELEASE);
        }
        release();
        for (const char* label : p.buttons)
            click(label);
    }
    step();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

// Equal files show that a load and a second save change nothing that is written. A field missing
// from both files would still compare equal, so the loaded scene is checked edit by edit as well.
TEST_F(c_editor_pages_level_gl, edits_on_six_pages_survive_a_save_and_load_byte_for_byte)
{
    if (skipped)
        return;
    // Characters: the stub nearest the floor point typed up one and sent
    // along the route nearest another point.
    click("ai");
    click_with({'Q'}, FLOOR);
    c_scene_character_stub* stub = editor->ai_page.selected_stub;
    ASSERT_NE(nullptr, stub);
    const uint32_t stub_index = index_of(scene().characters.stubs, stub);
    // Worked out before the click, which changes the stub in place. The remainder takes the last
    // type back to 0.
    const int32_t stub_type = (stub->type + 1) % C_SCENE_CHARACTER_TYPE_COUNT;
    click("t+");
    ASSERT_EQ(stub_type, stub->type);
    // Picking the route first gives a pointer to compare with. The stub stays selected meanwhile,
    // and 'Y' at the same point then binds it to that route.
    click_with({'A'}, {-3.0f, 2.0f, 0.0f});
    c_scene_route_object* route = editor->ai_page.selected_route;
    ASSERT_NE(nullptr, route);
    click_with({'Y'}, {-3.0f, 2.0f, 0.0f});
    ASSERT_EQ(route, stub->route);
    const uint32_t route_index = index_of(scene().routes.routes, route);

    // Audio: a new emitter, its inner box grown by 1 on x.
    click("audio");
    fill(editor->audio_page.file_name, "edited.wav");
    // The button keeps the create tool on with no key held. The second click switches it off, so
    // the drag that follows does not create another emitter.
    click("create (W)");
    click_over({-2.0f, -2.0f, 0.0f});
    click("create (W)");
    c_scene_audio_ambient* ambient = editor->audio_page.selected_ambient;
    ASSERT_NE(nullptr, ambient);
    drag_with('T', {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    const uint32_t ambient_index = index_of(scene().audio.ambients, ambient);
    // Taken from the emitter after the drag, so the later comparison tests what was stored and not
    // the arithmetic of the drag.
    const mm_vec3 inner_min = ambient->inner_min;
    const mm_vec3 outer_max = ambient->outer_max;

    // Position: a marker and a linear area under new names.
    click("position");
    // A new marker or area takes its name from the box, so the box is filled before the creating
    // click.
    fill(editor->position_page.name_box, "edited marker");
    click_with({'W'}, {1.0f, 1.0f, 0.0f});
    ASSERT_NE(nullptr, editor->position_page.selected_marker);
    fill(editor->position_page.name_box, "edited area");
    click_with({'S'}, {-1.0f, 1.0f, 0.0f});
    ASSERT_NE(nullptr, editor->position_page.selected_linear_area);
    // Counted after both were made. New entries go on at the end, so each is looked up at its
    // count less one after the load.
    const uint32_t marker_count = scene().positions.markers.count();
    const uint32_t area_count = scene().positions.linear_areas.count();

    // Doors: the nearest door's pivot stepped up and its lock switched.
    click("doors");
    click_with({KEY_SELECT}, FLOOR);
    c_scene_door_object* door = editor->door_page.selected_door;
    ASSERT_NE(nullptr, door);
    const uint32_t door_index = index_of(scene().doors.doors, door);
    const int32_t pivot = (door->pivot + 1) % c_editor_substate_door::PIVOT_COUNT;
    const bool is_locked = !door->is_locked;
    click("+");
    click("locked");
    // Shows that both clicks took effect; otherwise the comparison after the load would say
    // nothing about an edit.
    ASSERT_EQ(pivot, door->pivot);
    ASSERT_EQ(is_locked, door->is_locked);

    // Smoke: the nearest sheet's speed.
    click("smoke");
    click_with({KEY_SELECT}, FLOOR);
    c_scene_smoke_effect* sheet = editor->smoke_page.selected_effect;
    ASSERT_NE(nullptr, sheet);
    const uint32_t sheet_index = index_of(scene().smoke.effects, sheet);
    // 0.125 is 1/8, which a float holds exactly, so passing through text costs no precision.
    fill(editor->smoke_page.speed_box, "0.125");
    click("set speed");
    click("set speed");
    ASSERT_FLOAT_EQ(0.125f, sheet->scroll_speed);

    // Anim: the nearest prop scaled by a drag.
    click("anim");
    click_with({KEY_SELECT}, FLOOR);
    c_scene_anim_object* prop = editor->anim_page.selected_anim;
    ASSERT_NE(nullptr, prop);
    const uint32_t prop_index = index_of(scene().anims.anims, prop);
    const float old_scale = prop->scale;
    drag_with('Y', {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    // The amount of scaling is left open, but it must differ from the old value or there would be
    // no edit to follow through the save.
    ASSERT_NE(old_scale, prop->scale);
    const float scale = prop->scale;

    testing::internal::CaptureStdout();
    save_level("edited_a.xml");
    load_level("edited_a.xml");
    save_level("edited_b.xml");
    testing::internal::GetCapturedStdout();
    const std::string first = read_file("data/rom/edited_a.xml");
    const std::string second = read_file("data/rom/edited_b.xml");
    // Two empty strings would also compare equal, so the first file must have real content.
    ASSERT_LT(1000u, first.size());
    EXPECT_EQ(first, second);

    // The loaded scene holds every edit.
    stub = at(scene().characters.stubs, stub_index);
    ASSERT_NE(nullptr, stub);
    EXPECT_EQ(stub_type, stub->type);
    // Compares addresses within the loaded scene: the stub must point at the new route object in
    // the same place in the list.
    EXPECT_EQ(at(scene().routes.routes, route_index), stub->route);
    ambient = at(scene().audio.ambients, ambient_index);
    ASSERT_NE(nullptr, ambient);
    EXPECT_STREQ("edited.wav", ambient->file_name.data());
    EXPECT_NEAR(inner_min.x, ambient->inner_min.x, 1e-5f);
    EXPECT_NEAR(outer_max.x, ambient->outer_max.x, 1e-5f);
    ASSERT_EQ(marker_count, scene().positions.markers.count());
    EXPECT_STREQ("edited marker", scene().positions.markers[marker_count - 1]->name.data());
    ASSERT_EQ(area_count, scene().positions.linear_areas.count());
    EXPECT_STREQ("edited area", scene().positions.linear_areas[area_count - 1]->name.data());
    ASSERT_LT(door_index, scene().doors.doors.count());
    EXPECT_EQ(pivot, scene().doors.doors[door_index]->pivot);
    EXPECT_EQ(is_locked, scene().doors.doors[door_index]->is_locked);
    ASSERT_LT(sheet_index, scene().smoke.effects.count());
    EXPECT_FLOAT_EQ(0.125f, scene().smoke.effects[sheet_index]->scroll_speed);
    ASSERT_LT(prop_index, scene().anims.anims.count());
    EXPECT_NEAR(scale, scene().anims.anims[prop_index]->scale, 1e-6f);
}

TEST_F(c_editor_pages_level_gl, shroud_1_over_a_shroud_node_records_the_point_and_a_save_keeps_it)
{
    if (skipped)
        return;
    // The middle of the first shroud node the level places, on the ground.
    mm_vec3 centre;
    bool found = false;
    for (auto* n = scene().meshes.objects.head(); n && !found; n = n->next) {
        // A mesh may have no model, and shroud(0) needs at least one part in the group, so both
        // are checked before it is read.
        const c_scene_mesh_model* model = n->payload->model;
        if (!model || !model->parts[c_scene_mesh_model::SHROUD_GROUP].count())
            continue;
        const c_scene_mesh_part& part = *model->shroud(0);
        mm_aabb box = {part.bounds_min, part.bounds_max};
        // The part's bounds are in model space; the mesh's own transform carries them to where the
        // level places it.
        box.transform(n->payload->transform, box);
        // The height is set to 0 because the click is aimed at the ground. A box from (2, 1) to
        // (4, 3) gives (3, 2, 0).
        centre = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f};
        found = true;
    }
    ASSERT_TRUE(found) << "the level places shroud nodes";

    click("doors");
    click_with({KEY_SELECT}, FLOOR);
    c_scene_door_object* door = editor->door_page.selected_door;
    ASSERT_NE(nullptr, door);
    const uint32_t door_index = index_of(scene().doors.doors, door);
    // The shroud point is recorded on the selected door, so the door has to be picked first.
    click_with({'Z'}, centre);
    ASSERT_TRUE(door->is_shroud_0);
    // The click passes through whole pixels, so the point may miss the exact middle slightly.
    EXPECT_NEAR(centre.x, door->shroud_pos_0.x, 0.05f);
    EXPECT_NEAR(centre.y, door->shroud_pos_0.y, 0.05f);
    // Kept by value because the door goes away with the load. Comparing with the recorded point
    // instead of the middle allows a much tighter tolerance.
    const mm_vec3 recorded = door->shroud_pos_0;

    testing::internal::CaptureStdout();
    save_level("shrouded.xml");
    load_level("shrouded.xml");
    testing::internal::GetCapturedStdout();
    ASSERT_LT(door_index, scene().doors.doors.count());
    door = scene().doors.doors[door_index];
    EXPECT_TRUE(door->is_shroud_0);
    EXPECT_NEAR(recorded.x, door->shroud_pos_0.x, 1e-5f);
    EXPECT_NEAR(recorded.y, door->shroud_pos_0.y, 1e-5f);
}
