// Three 32-bit floats: a position, a direction or a velocity in the sound
// engine's world, in the units of the engine's user. Plain value.
#pragma once

namespace snd {

struct SVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace snd
