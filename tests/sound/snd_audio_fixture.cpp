/*
 * Makes sound files in memory and looks after the process-wide state that tests touch. WAV files
 * are nested from small pieces, fields into chunks and chunks into a file; Ogg files come from the
 * Vorbis encoder, and the module is laid out byte by byte. The resulting byte_vector can be
 * wrapped by memory_reader or written out by temp_folder. The log capture, the temporary folder
 * and the working folder guard each clean up in their destructor, so a test needs only to keep
 * them in scope.
 */
#include "snd_audio_fixture.h"

#include "CLogger.h"
#include "CMemoryReadFile.h"
#include "snd_log.h"

#include "mm_debug_output.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

static void put_u16(byte_vector& out, unsigned value)
{
    // Low byte first, whatever the host's own order: 0x1234 is stored as 34 12.
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

static void put_u32(byte_vector& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((value >> (8 * i)) & 0xFF);
}

byte_vector operator+(byte_vector a, const byte_vector& b)
{
    // a is already a copy, so the caller's vector stays unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

byte_vector wav_chunk_with_size(const char* id, int32_t stated_size, const byte_vector& content)
{
    byte_vector out(id, id + 4);
    // The stated size is not compared with the content, so a test can announce more or fewer bytes
    // than follow; -1 is written as FF FF FF FF.
    put_u32(out, uint32_t(stated_size));
    return out + content;
}

byte_vector wav_chunk(const char* id, const byte_vector& content)
{
    return wav_chunk_with_size(id, int32_t(content.size()), content);
}

byte_vector wav_format_fields(int tag, int channels, int32_t rate, int bits, int extra_bytes)
{
    byte_vector out;
    put_u16(out, unsigned(tag));
    put_u16(out, unsigned(channels));
    put_u32(out, uint32_t(rate));
    // Bytes per frame: 2 channels of 16 bits make 4, and at 44100 Hz that gives 176400 bytes per
    // second. The product below is unsigned, so an extreme rate wraps instead of overflowing a
    // signed int.
    int block = channels * bits / 8;
    put_u32(out, uint32_t(rate) * uint32_t(block));
    put_u16(out, unsigned(block));
    put_u16(out, unsigned(bits));
    out.resize(out.size() + size_t(extra_bytes), 0);
    return out;
}

byte_vector wav_file(const std::vector<byte_vector>& chunks)
{
    byte_vector body{'W', 'A', 'V', 'E'};
    for (const byte_vector& chunk : chunks)
        body = body + chunk;
    byte_vector out{'R', 'I', 'F', 'F'};
    // The RIFF size counts from "WAVE" on, without the eight bytes before it: a 16-byte format
    // chunk and 4 bytes of data give 4 + 24 + 12 = 40.
    put_u32(out, uint32_t(body.size()));
    return out + body;
}

byte_vector wav_pcm_file(int channels, int rate, int bits, const byte_vector& samples)
{
    return wav_file({wav_chunk("fmt ", wav_format_fields(1, channels, rate, bits)), wav_chunk("data", samples)});
}

std::vector<int16_t> sine_samples(int channels, int rate, int frames, float frequency_hz)
{
    std::vector<int16_t> out(size_t(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Channel c sounds at c + 1 times the frequency, 440 and 880 Hz in stereo, so swapped
            // channels can be told apart. The peak of 16383 is half of full scale.
            double phase = 2.0 * M_PI * frequency_hz * (c + 1) * f / rate;
            out[size_t(f) * size_t(channels) + size_t(c)] = int16_t(std::lround(16383.0 * std::sin(phase)));
        }
    }
    return out;
}

byte_vector samples_as_bytes(const std::vector<int16_t>& samples)
{
    byte_vector out;
    for (int16_t s : samples)
        put_u16(out, uint16_t(s));
    return out;
}

static void append_page(byte_vector& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

byte_vector ogg_file(int channels, int rate, const std::vector<int16_t>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    byte_vector out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // Flushing forces out pages that are not yet full, so the headers end on a page boundary and
    // the audio starts on a fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page))
        append_page(out, page);

    // Drains every stage in turn: a written chunk may yield no block or several, a block yields
    // packets, and a page comes out only once enough packets have gathered.
    auto encode_blocks = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append_page(out, page);
            }
        }
    };
    const int frames = int(samples.size() / size_t(channels));
    const int chunk = 4096;
    for (int start = 0; start < frames; start += chunk) {
        int count = frames - start < chunk ? frames - start : chunk;
        // The encoder takes one float array per channel, so the interleaved samples are split up
        // here; dividing by 32768 maps -32768 to -1.0.
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int f = 0; f < count; ++f) {
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = samples[size_t(start + f) * size_t(channels) + size_t(c)] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, count);
        encode_blocks();
    }
    // A count of 0 tells the encoder the stream has ended.
    vorbis_analysis_wrote(&dsp, 0);
    encode_blocks();
    // Collects what pageout has held back because it did not fill a page.
    while (ogg_stream_flush(&stream, &page))
        append_page(out, page);

    // The block and the encoder state refer to info, which is therefore cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

byte_vector mod_file()
{
    // Title 20, 31 sample headers of 30, song length and restart bytes 2, order table 128 and
    // signature 4 make 1084 bytes.
    byte_vector out(1084, 0);
    memcpy(out.data(), "test module", 11);
    unsigned char* sample = out.data() + 20;
    memcpy(sample, "square", 6);
    const int sample_words = 64;
    sample[22] = sample_words >> 8; // length in words, big-endian
    sample[23] = sample_words & 0xFF;
    sample[25] = 64; // volume
    sample[28] = sample_words >> 8; // loop length in words: the whole sample
    sample[29] = sample_words & 0xFF;
    out[950] = 1; // song length
    out[951] = 127;
    memcpy(out.data() + 1080, "M.K.", 4);

    // 64 rows of 4 channels with 4 bytes per cell, 1024 bytes in all.
    byte_vector pattern(64 * 4 * 4, 0);
    auto cell = [&](int row, int channel) { return pattern.data() + (row * 4 + channel) * 4; };
    const int period = 428;
    unsigned char* note = cell(0, 0);
    // The period is split over two bytes: 428 is 0x1AC, stored as 01 and AC.
    note[0] = period >> 8; // sample number 1 has no high nibble
    note[1] = period & 0xFF;
    note[2] = (1 << 4) | 0xF; // sample 1, set speed
    note[3] = 3;
    unsigned char* end = cell(15, 1);
    // The break ends the only pattern after row 15. Sixteen rows of 3 ticks, 20 ms each at the
    // default tempo of 125, last 0.96 seconds.
    end[2] = 0xD; // pattern break
    out = out + pattern;

    // Samples are signed bytes, so 0x60 and 0xA0 are 96 and -96. The 128 bytes hold eight whole
    // waves of 16, which lets the loop join without a jump.
    for (int i = 0; i < sample_words * 2; ++i)
        out.push_back(i % 16 < 8 ? 0x60 : 0xA0);
    return out;
}

snd::IFileReader* memory_reader(const byte_vector& bytes, const char* name)
{
    // The reader does not own the block, so bytes must stay alive and unchanged in size while it
    // is in use.
    return new snd_internal::io::CMemoryReadFile(bytes.data(), int(bytes.size()), name, false);
}

snd_log_capture::snd_log_capture()
    : saved_debug(snd_internal::debugOutputEnabled)
    , saved_standard(snd_internal::standardOutputEnabled)
    , made_logger(snd_internal::globalLogger == nullptr)
{
    // A logger that already exists is used as it is; made_logger keeps the destructor from
    // dropping one that belongs to somebody else.
    if (made_logger)
        snd_internal::globalLogger = new snd_internal::CLogger();
    snd_internal::debugOutputEnabled = true;
    snd_internal::standardOutputEnabled = false;
    mm_debug_output_set_sink(collect, this);
}

snd_log_capture::~snd_log_capture()
{
    // Unhooked first, so no later message reaches an object that is going away. The sink is
    // cleared and not put back, so captures must not be nested.
    mm_debug_output_set_sink(nullptr, nullptr);
    snd_internal::debugOutputEnabled = saved_debug;
    snd_internal::standardOutputEnabled = saved_standard;
    if (made_logger) {
        snd_internal::globalLogger->drop();
        snd_internal::globalLogger = nullptr;
    }
}

std::string snd_log_capture::take()
{
    std::string taken;
    // The swap leaves text empty, so the next take returns just what was logged since this one.
    taken.swap(text);
    return taken;
}

void snd_log_capture::collect(const char* text, void* user)
{
    static_cast<snd_log_capture*>(user)->text += text;
}

temp_folder::temp_folder()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char name[] = "/tmp/snd_test_XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("cannot make a temporary folder");
    folder = name;
}

temp_folder::~temp_folder()
{
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0)
        fprintf(stderr, "cannot remove %s\n", folder.c_str());
}

void temp_folder::write(const std::string& name, const byte_vector& bytes) const
{
    FILE* file = fopen(this->file(name).c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + name);
    // An empty vector may have a null data pointer, so fwrite is skipped and 0 matches its size.
    size_t written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), file);
    // Buffered bytes may fail to reach the disk only at closing, so that result counts too;
    // testing it first also closes the file after a short write.
    if (fclose(file) != 0 || written != bytes.size())
        throw std::runtime_error("cannot write " + name);
}

void temp_folder::write(const std::string& name, const std::string& text) const
{
    write(name, byte_vector(text.begin(), text.end()));
}

working_folder_guard::working_folder_guard()
{
    char path[4096];
    if (!getcwd(path, sizeof path))
        throw std::runtime_error("cannot read the working folder");
    saved = path;
}

working_folder_guard::~working_folder_guard()
{
    // Reported and not thrown, since an exception leaving a destructor ends the program.
    if (chdir(saved.c_str()) != 0)
        fprintf(stderr, "cannot return to %s\n", saved.c_str());
}

std::string read_whole_file(const std::string& path)
{
    std::string content;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot read " + path);
    char buffer[4096];
    size_t n;
    // Appending by count keeps zero bytes in the content.
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    fclose(file);
    return content;
}
