// The audio devices' way out to the sound card: one ALSA playback stream of
// interleaved signed 16-bit stereo at 44100 Hz. Internal to platform/: the
// DirectSound and wave-out stand-ins run one each on their device thread.
//
// open() fails (returns false, nothing left open) when the PCM cannot be
// opened or configured, as on a machine without sound hardware; it never
// waits for a busy device. write() hands frames over at the card's pace and
// returns early once `stop` is set, so an owner can always join its thread
// within about 50 ms. When the PCM accepts data faster than real time (a
// plug-in that discards it), write() keeps the caller near the wall clock, so
// play cursors still move at real speed.
// ALSA's own diagnostics go to the debug output channel, not to stderr.
//
// One thread uses an object at a time; the object closes the PCM when it is
// destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

class mm_alsa_output {
public:
    static constexpr uint32_t RATE = 44100;
    static constexpr uint32_t CHANNELS = 2;

    mm_alsa_output() = default;
    ~mm_alsa_output();
    mm_alsa_output(const mm_alsa_output&) = delete;
    mm_alsa_output& operator=(const mm_alsa_output&) = delete;

    bool open();
    bool is_open() const { return pcm != nullptr; }
    void close();
    // False when the device failed for good (it is then closed).
    bool write(const int16_t* frames, uint32_t frame_count, const std::atomic<bool>& stop);

    // The PCM that open() uses: "default", unless a test names another (null
    // restores "default"). Process-wide; set it while no device opens.
    static void set_device_name(const char* name);

private:
    void keep_to_wall_clock(bool device_pushed_back, uint32_t frame_count,
                            const std::atomic<bool>& stop);

    void* pcm = nullptr;
    std::chrono::steady_clock::time_point anchor;
    uint64_t frames_since_anchor = 0;
};
