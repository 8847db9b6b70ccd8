// Test helpers of the sound engine: sound files made in code, a capture of
// the engine's log, temporary folders and the working-folder guard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {
class IFileReader;
}

using byte_vector = std::vector<unsigned char>;

// One RIFF chunk: id, signed size as stated in the file, and its content
// (which may be shorter or longer than the stated size).
byte_vector wav_chunk(const char* id, const byte_vector& content);
byte_vector wav_chunk_with_size(const char* id, int32_t stated_size, const byte_vector& content);
// The 16 bytes of a "fmt " chunk's fields (plus extra bytes).
byte_vector wav_format_fields(int tag, int channels, int32_t rate, int bits, int extra_bytes = 0);
// "RIFF", the size, "WAVE" and the chunks in order.
byte_vector wav_file(const std::vector<byte_vector>& chunks);
// A plain PCM file with the given sample bytes.
byte_vector wav_pcm_file(int channels, int rate, int bits, const byte_vector& samples);
byte_vector operator+(byte_vector a, const byte_vector& b);

// 16-bit interleaved samples of a sine per channel (channel c at
// frequency_hz x (c + 1)), amplitude 0.5 of full scale.
std::vector<int16_t> sine_samples(int channels, int rate, int frames, float frequency_hz);
byte_vector samples_as_bytes(const std::vector<int16_t>& samples);
// An Ogg Vorbis file of the interleaved samples, encoded at quality 0.6.
byte_vector ogg_file(int channels, int rate, const std::vector<int16_t>& samples);

// A one-pattern, one-sample, four-channel "M.K." module of 16 rows at speed 3
// that plays a square wave on row 0 and breaks at row 15; under a second long.
byte_vector mod_file();

// A reader over the bytes (not copied: they must outlive the reader).
snd::IFileReader* memory_reader(const byte_vector& bytes, const char* name = "test");

// While it lives, the engine's messages go to a logger whose lines are
// captured here (through the debug output) and not to standard output.
class snd_log_capture {
public:
    snd_log_capture();
    ~snd_log_capture();
    // Everything written so far, then forgotten.
    std::string take();

private:
    static void collect(const char* text, void* user);
    std::string text;
    bool saved_debug;
    bool saved_standard;
    bool made_logger;
};

// A fresh folder under /tmp, removed with everything in it.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    void write(const std::string& name, const byte_vector& bytes) const;
    void write(const std::string& name, const std::string& text) const;

private:
    std::string folder;
};

// Restores the working folder it found.
class working_folder_guard {
public:
    working_folder_guard();
    ~working_folder_guard();

private:
    std::string saved;
};

std::string read_whole_file(const std::string& path);
