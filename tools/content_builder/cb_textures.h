// cb_build_textures: the effect textures the forward renderer loads, drawn
// from code into 32-bit BMP files under the content folder:
//
//   textures/additive/torchlight_d.bmp   the torch beam's light cone
//   textures/particles/rain.bmp          falling streaks
//   textures/particles/coins.bmp         a glinting coin
//   textures/particles/splash.bmp        4 x 4 atlas, a splash ring per frame,
//                                        cell 0 top left, read row by row
//   textures/puddles/puddle_r.bmp        a puddle's reflection mask
//
// The same names are listed in tools/CMakeLists.txt so the build notices a
// missing one. Written through the builders' shared BMP writer. False, with a printed line, when a file cannot be written.
#pragma once

#include <cstdint>

class mm_file_system;

bool cb_build_textures(mm_file_system& files, uint32_t* texture_count);
