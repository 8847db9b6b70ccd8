// lb_machinery: the test level's machines as plain level content: a lift
// (cabin, counterweight and three wheels, the cabin's three path nodes and
// a floor node at each of two heights) and a winch on the beam (its carriage
// and two hooks), each with a spot light, that a chapter script turns into
// working machinery. The mesh files are written through lb_mesh_file.
//
// Lift, in "tex": cabin nodes "lift0", "lift1", "lift2" at x 14.5, 15 and
// 15.5 on the ground; "floor0" (x 13.5, y 0, left of the cabin, joined to
// "stairs_foot" and to "lift0") and "floor1" (x 16.2, y 3, right of the
// cabin, joined to "stairs_head"). Winch on the beam at x 18, y 4.7: the
// hook nearer in x hangs lower than the other one. Main thread.
#pragma once

#include <cstdint>

class c_scene;
class lb_mesh_file;
class mm_context;
class mm_file_system;

extern const char* const LB_LIFT_CABIN;
// The same cabin painted as dark as the walls, for a station at night: a
// figure passing in front of it stands out from it as from the wall.
extern const char* const LB_NIGHT_LIFT_CABIN;
extern const char* const LB_LIFT_ROOF_WHEEL;
extern const char* const LB_LIFT_COUNTERWEIGHT;
extern const char* const LB_LIFT_PULLEY_WHEEL;
extern const char* const LB_LIFT_ENGINE_WHEEL;
extern const char* const LB_WINCH_BODY;
extern const char* const LB_WINCH_HOOK;

// Adds a lift's cabin to mesh as the part "cabin", its origin at its floor's
// middle: the floor, the roof and the solid wall at the back, so a rider is
// seen through the open front; with posts, a post at each front corner too.
void lb_add_lift_cabin(lb_mesh_file& mesh, bool posts);

// Writes the eight mesh files; false, with a printed line, when one cannot
// be written. count is the number of files written.
bool lb_write_machinery_meshes(mm_file_system& files, uint32_t* count);

// Places the machines' meshes, nodes, links and lights into "tex"; the
// network must hold "stairs_foot" and "stairs_head".
void lb_add_tex_machinery(mm_context* context, c_scene& scene);
