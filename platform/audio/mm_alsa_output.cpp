#include "platform/audio/mm_alsa_output.h"

#include "platform/system/mm_debug_output.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Bounded waits: a stop request is noticed within one of these.
constexpr int WAIT_MS = 50;
constexpr unsigned LATENCY_US = 50000;
// How far ahead of the wall clock a device that never pushes back may run.
constexpr uint32_t LEAD_MS = 100;

std::mutex name_mutex;
std::string device_name = "default";

void route_alsa_message(const char* file, int line, const char* function, int error,
                        const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char message[700];
    snprintf(message, sizeof message, "ALSA: %s:%d (%s) %s%s%s\n", file, line, function, text,
             error ? ": " : "", error ? snd_strerror(error) : "");
    mm_debug_output_write(message);
}

snd_pcm_t* as_pcm(void* pcm)
{
    return static_cast<snd_pcm_t*>(pcm);
}

} // namespace

void mm_alsa_output::set_device_name(const char* name)
{
    std::lock_guard<std::mutex> lock(name_mutex);
    device_name = name ? name : "default";
}

mm_alsa_output::~mm_alsa_output()
{
    close();
}

bool mm_alsa_output::open()
{
    static std::once_flag quiet_once;
    std::call_once(quiet_once, [] { snd_lib_error_set_handler(route_alsa_message); });

    close();
    std::string name;
    {
        std::lock_guard<std::mutex> lock(name_mutex);
        name = device_name;
    }
    snd_pcm_t* opened = nullptr;
    // Non-blocking open: a device held by another program is a failure now,
    // not a wait.
    if (snd_pcm_open(&opened, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    if (snd_pcm_set_params(opened, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, CHANNELS,
                           RATE, 1, LATENCY_US) < 0) {
        snd_pcm_close(opened);
        return false;
    }
    pcm = opened;
    anchor = std::chrono::steady_clock::now();
    frames_since_anchor = 0;
    return true;
}

void mm_alsa_output::close()
{
    if (!pcm)
        return;
    snd_pcm_drop(as_pcm(pcm));
    snd_pcm_close(as_pcm(pcm));
    pcm = nullptr;
}

bool mm_alsa_output::write(const int16_t* frames, uint32_t frame_count,
                           const std::atomic<bool>& stop)
{
    if (!pcm)
        return false;
    bool pushed_back = false;
    uint32_t done = 0;
    while (done < frame_count && !stop.load()) {
        snd_pcm_sframes_t n = snd_pcm_writei(as_pcm(pcm), frames + size_t(done) * CHANNELS,
                                             frame_count - done);
        if (n == -EAGAIN) {
            pushed_back = true;
            snd_pcm_wait(as_pcm(pcm), WAIT_MS);
            continue;
        }
        if (n < 0) {
            // Underruns and suspends are recovered; anything else ends the device.
            if (snd_pcm_recover(as_pcm(pcm), int(n), 1) < 0) {
                close();
                return false;
            }
            continue;
        }
        done += uint32_t(n);
    }
    keep_to_wall_clock(pushed_back, done, stop);
    return true;
}

void mm_alsa_output::keep_to_wall_clock(bool device_pushed_back, uint32_t frame_count,
                                        const std::atomic<bool>& stop)
{
    using namespace std::chrono;
    steady_clock::time_point now = steady_clock::now();
    // A device that paces us is the clock; only one that never waits is held
    // to the wall clock, so a real card's drift never causes an underrun.
    if (device_pushed_back) {
        anchor = now;
        frames_since_anchor = 0;
        return;
    }
    frames_since_anchor += frame_count;
    uint64_t played_ms = frames_since_anchor * 1000 / RATE;
    // Behind the clock (the caller had nothing to play for a while): start
    // counting again rather than racing to catch up.
    if (played_ms + LEAD_MS < uint64_t(duration_cast<milliseconds>(now - anchor).count())) {
        anchor = now;
        frames_since_anchor = 0;
        return;
    }
    for (;;) {
        uint64_t elapsed_ms = uint64_t(duration_cast<milliseconds>(steady_clock::now() - anchor).count());
        if (played_ms <= elapsed_ms + LEAD_MS || stop.load())
            return;
        uint64_t wait = played_ms - elapsed_ms - LEAD_MS;
        std::this_thread::sleep_for(milliseconds(wait < uint64_t(WAIT_MS) ? wait : uint64_t(WAIT_MS)));
    }
}
