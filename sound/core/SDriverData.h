// The output driver's device objects, for an engine user who needs to reach
// them: null until the driver fills its entry, and the last two stay null.
#pragma once

namespace snd {

struct SDriverData {
    void* directSoundDevice = nullptr;
    void* directSound8Device = nullptr;
    void* waveOutHandle = nullptr;
    void* unused1 = nullptr;
    void* unused2 = nullptr;
};

} // namespace snd
