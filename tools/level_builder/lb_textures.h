// lb_textures: the textures the levels' meshes, doors, smoke sheets and
// prop name, the muzzle flash, and the system folder's blank textures,
// drawn from code and written as BMP files. Main thread.
#pragma once

#include <cstdint>

class mm_file_system;

// The texture names the meshes and levels use.
extern const char* const LB_FLAT_NORMAL;
extern const char* const LB_CONCRETE;
extern const char* const LB_METAL;
extern const char* const LB_WOOD;
extern const char* const LB_CRATE;
extern const char* const LB_WATER;
extern const char* const LB_GLOW;
extern const char* const LB_PUDDLE;
extern const char* const LB_PUDDLE_ALPHA;
extern const char* const LB_BRICK;
extern const char* const LB_WINDOWS;
extern const char* const LB_SMOKE;
extern const char* const LB_MIST;
extern const char* const LB_LAMP;
extern const char* const LB_METAL_POLE;
extern const char* const LB_METAL_POLE_NORMAL;
// The chapter levels' walls, floors, stairs, the carriages behind a
// walkway and the telephone box.
extern const char* const LB_NIGHT_WALL;
extern const char* const LB_NIGHT_FLOOR;
extern const char* const LB_NIGHT_BOARDS;
extern const char* const LB_NIGHT_METAL;
extern const char* const LB_PHONE_BOX;
extern const char* const LB_TELEPHONE;

// Writes every texture; false, with a printed line, when one cannot be
// written. count is the number of files written.
bool lb_build_textures(mm_file_system& files, uint32_t* count);
