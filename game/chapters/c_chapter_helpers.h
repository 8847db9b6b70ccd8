// c_chapter_helpers: the small steps every chapter script repeats on the
// game state: the objective over a point of interest or a character, a
// marker's buttons cleared, the test that two (or more) characters stand
// near a point before a shared talk, a walk the story sends someone on that
// ends apart from everyone else, and one typed and spoken line of a
// sequence for the prologue and ending screens.
//
// A null object (a name the level or script lacks, already reported by its
// lookup) is skipped: the objective is not moved, nothing is cleared, a near
// test is false and a missing line types nothing. The game state, its scene
// and its in-world layer own everything these touch. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>
#include <initializer_list>

class btDiscreteDynamicsWorld;
class c_app_data;
class c_application_state_game;
class c_scene_attached_body;
class c_scene_character_object;
class c_scene_crane;
class c_scene_door_object;
class c_scene_position_trigger;
class c_scene_ui_button_trigger;
class c_scene_ui_element;
class mm_material;
class c_scene_entity_object;
class c_ui_element_vidi_printer;
class mm_context;
struct c_dialogue_line;

class c_chapter_helpers {
public:
    // The objective marker points this far above a point of interest's or a
    // character's feet, at head height of the thing it shows.
    static const float OBJECTIVE_RAISE;
    // Characters of a shared talk stand strictly closer than this to its
    // point of interest.
    static const float NEAR_DISTANCE;
    // Shown over the current character when a near test fails.
    static const char* const NOT_NEAR_KEY;

    // The objective with the localised text of key at point raised by
    // raise.
    static void show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                               const mm_vec3& point, float raise, const char* key);
    // At the entity's or character's position raised by OBJECTIVE_RAISE;
    // nothing for null. A character under a floor nearer than that has its
    // goal at the floor, and the marker kept under it.
    static void show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                               c_scene_entity_object* entity, const char* key);
    static void show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                               c_scene_character_object* character, const char* key);

    // Turns the named character of the game's scene, when there is one, to
    // look along x toward x (someone waiting to be talked to faces the way
    // the party comes); returns it.
    static c_scene_character_object* face_toward(c_application_state_game* game, const char* name, float x);

    // A door the story keeps shut: locked, so that no party member's walk
    // opens it on the way (a walker opens any unlocked door it passes), and
    // its marker's buttons withheld. Guards, who pass locked doors, still
    // may. Nothing for a null door.
    static void keep_door_shut(c_scene_door_object* door);
    // The door's own buttons taken away and withheld through every rebuild
    // of the doors' buttons, until the door is given to the party. Nothing
    // for a null door.
    static void withhold_door_buttons(c_scene_door_object* door);
    // The door handed to the party: unlocked, its buttons no longer
    // withheld, its marker's buttons offered again and rebuilt for its
    // state. Nothing for a null door.
    static void give_door_to_party(c_application_state_game* game, mm_context* context, c_scene_door_object* door);
    // The door unlocked and swung open by the story: its shrouds hidden, its
    // opening sound played and its links made passable. Its buttons are not
    // rebuilt. Nothing for a null door.
    static void unlock_and_open(c_application_state_game* game, mm_context* context, c_scene_door_object* door);

    // Marks the figures the chapter cannot go on without (c_scene_character_
    // object::needed); null ones are skipped.
    static void mark_needed(std::initializer_list<c_scene_character_object*> figures);

    // Deletes every button of the entity's or character's marker.
    static void clear_buttons(c_scene_entity_object* entity);
    static void clear_buttons(c_scene_character_object* character);

    // Whether every one of the count characters stands strictly closer than
    // NEAR_DISTANCE to the entity; a null character or entity fails. On
    // failure the current character's bubble shows NOT_NEAR_KEY's text.
    static bool all_near(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                         c_scene_character_object* const* characters, int count, c_scene_entity_object* entity);
    static bool both_near(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                          c_scene_character_object* a, c_scene_character_object* b, c_scene_entity_object* entity);
    // The same near test against a point (null fails) at any distance, with
    // the refusal text of key.
    static bool all_near_point(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                               c_scene_character_object* const* characters, int count, const mm_vec3* point,
                               float distance, const char* key);
    // Walks (with run, runs) character to where an order of the player's
    // to point would end (c_application_state_game::order_goal): a figure
    // the story sends somewhere stops apart from whoever stands or walks
    // there, on his own side of it, short by as far as he slides braking.
    // Nothing for a null character.
    static void walk_apart(c_application_state_game* game, c_scene_character_object* character,
                           const mm_vec3& point, bool run = false);
    // Where a companion keeps by his leader: where the leader comes to
    // rest (the end of his walk while he walks, of his braking while he
    // brakes); but where that is on a carrying floor the companion does not
    // ride (a lift's cabin or a platform standing at his height, or a cabin
    // on its way), beside it on the companion's side at his height, clear
    // of where everyone else's spots keep off it by a free spot's width: a
    // companion never walks into a cabin he was not sent into, nor takes
    // its places. He rides a floor only standing on its places: one half in
    // a cabin's doorway keeps beside it. beside, when given, is set when
    // the point is beside a floor rather than where the leader rests.
    static mm_vec3 follow_point(c_application_state_game* game, const c_scene_character_object* companion,
                                const c_scene_character_object* leader, bool* beside = nullptr);

    // The localised text of key on the current character's bubble, if any.
    static void show_status(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                            const char* key);

    // Types the line's localised text into printer (a key the table lacks
    // types an empty line) and, when the line names a voice file, plays
    // "vo/<file>" into the game state's voice in place of the one playing.
    // Nothing for a null line.
    static void type_line(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                          c_ui_element_vidi_printer* printer, const c_dialogue_line* line);

    // Hangs load on crane's hook: a hinge about z from just below the hook's
    // centre to the top of the load's box, swinging up to 1.5 radians either
    // way, added to world with the two bodies no longer colliding. A hinge the
    // crane's load slot still holds is taken out of world and deleted first.
    // Nothing when the crane, its hook body or the load's body is missing.
    static void hang_load(btDiscreteDynamicsWorld* world, c_scene_crane* crane, c_scene_attached_body* load);
    // Takes the crane's load hinge out of world, deletes it and empties the
    // slot; nothing for a null crane or an empty slot.
    static void release_load(btDiscreteDynamicsWorld* world, c_scene_crane* crane);
    // A trigger button with id at position, offered only to characters of
    // character_type, appended to the bar of element (a multibox); null and
    // nothing made when element or id is null.
    static c_scene_ui_button_trigger* add_bound_trigger_button(mm_context* context, c_scene_ui_element* element,
                                                               mm_material* icon, c_scene_position_trigger* id,
                                                               const mm_vec3& position, float reach,
                                                               int32_t character_type);
};
