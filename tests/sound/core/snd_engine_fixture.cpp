/*
 * Provides an engine whose sounds only record what they are told, with a decoder, loader, file
 * factory and stop recorder to go with it. The engine asks for a driver sound through one of two
 * create methods. The resulting test_sound holds references to its samples or stream and keeps the
 * values sent to it for the test to read. The live counters rise in the constructors and fall in
 * the destructors, so a test can notice an object that was never released.
 */
#include "tests/sound/core/snd_engine_fixture.h"

#include "sound/decoders/CBufferedSamples.h"
#include "sound/files/CFileSystem.h"
#include "sound/core/CSoundSource.h"
#include "sound/base/CVirtualUnknown.h"
#include "sound/interfaces/IFileReader.h"

#include <cstring>

std::atomic<int> test_sound::live{0};
std::atomic<int> test_stream::live{0};

test_sound::test_sound(snd::CSoundSource* source, bool looped, float min_distance, float max_distance,
                       snd::CBufferedSamples* samples, snd::IAudioStream* stream)
    : snd::CSound(source, looped, min_distance, max_distance)
    , samples(samples)
    , stream(stream)
{
    // A sound has either samples or a stream, or neither when a test builds it directly, so both
    // may be null.
    if (samples)
        samples->grab();
    if (stream)
        stream->grab();
    ++live;
}

test_sound::~test_sound()
{
    if (samples)
        samples->drop();
    if (stream)
        stream->drop();
    --live;
}

void test_sound::update3D(float master_volume, const snd::SVector3& listener, const snd::SVector3& look,
                          const snd::SVector3& up, bool linear, float rolloff)
{
    // Recorded here because applySoftware3D reports only its results, through applyVolume and
    // applyPan.
    applied_rolloff = rolloff;
    applied_linear = linear;
    applySoftware3D(master_volume, listener, look, up, linear, rolloff);
}

// Delegating gives the new file system a name, so the other constructor can drop it after the base
// class has taken it.
test_engine::test_engine(int options) : test_engine(new snd_internal::io::CFileSystem(), options)
{
}

test_engine::test_engine(snd_internal::io::IFileSystem* files, int options) : snd::CSoundEngine(files, options)
{
    // The engine grabbed its own reference.
    files->drop();
}

test_engine::~test_engine()
{
    // Must happen here: once this destructor is done, virtual calls no longer reach the overrides
    // of this class, and a running worker could still make one.
    stopWorkerThread();
}

snd::CSound* test_engine::createDriverSound(snd::CBufferedSamples* samples, snd::CSoundSource* source, bool looped,
                                            bool, float min_distance, float max_distance, bool)
{
    ++buffered_sounds;
    last_sound = new snd::CVirtualUnknown<test_sound>(source, looped, min_distance, max_distance, samples, nullptr);
    return last_sound;
}

snd::CSound* test_engine::createDriverStreamSound(snd::IAudioStream* stream, snd::CSoundSource* source, bool looped,
                                                  bool, float min_distance, float max_distance, bool)
{
    ++streamed_sounds;
    last_sound = new snd::CVirtualUnknown<test_sound>(source, looped, min_distance, max_distance, nullptr, stream);
    return last_sound;
}

test_stream::test_stream(const snd::AudioStreamFormat& format, int frames_delivered)
    : format(format)
    , frames_delivered(frames_delivered)
{
    ++live;
}

test_stream::~test_stream()
{
    --live;
}

bool test_stream::setPosition(int frame)
{
    // A position past the end is accepted. With 10 frames delivered and position 12, readFrames
    // finds -2 left and returns 0.
    if (frame < 0)
        return false;
    position = frame;
    return true;
}

int test_stream::readFrames(void* destination, int frames)
{
    int left = frames_delivered - position;
    if (frames > left)
        frames = left;
    if (frames <= 0)
        return 0;
    int frame_bytes = format.getBytesPerFrame();
    unsigned char* out = static_cast<unsigned char*>(destination);
    // Ten frames read from position 250 hold 250 to 255 and then 0 to 3. The position moves only
    // after the loop, which counts from the old one.
    for (int i = 0; i < frames; ++i)
        memset(out + size_t(i) * frame_bytes, (position + i) & 0xFF, size_t(frame_bytes));
    position += frames;
    return frames;
}

test_loader::test_loader(const char* label, const char* name_part, std::vector<std::string>* tries)
    : label(label)
    , name_part(name_part)
    , tries(tries)
{
}

bool test_loader::acceptsFileName(const char* name) const
{
    return strstr(name, name_part.c_str()) != nullptr;
}

snd::IAudioStream* test_loader::createAudioStream(snd::IFileReader* reader)
{
    // Noted before anything is read, so the entry shows where the caller left the reader.
    if (tries)
        tries->push_back(label + "@" + std::to_string(reader->getPosition()));
    if (!opens) {
        char scratch[64];
        // Moves the reader before failing, so a caller that does not rewind it is found out. At
        // most 64 bytes may be asked for, the size of scratch.
        reader->read(scratch, bytes_read_on_failure);
        return nullptr;
    }
    ++streams_made;
    // Zero is a real choice and gives a stream that ends at once.
    int delivered = frames_delivered >= 0 ? frames_delivered : format.frameCount;
    return new test_stream(format, delivered);
}

snd::IFileReader* test_file_factory::createFileReader(const char* name)
{
    // Uses find because indexing would add an empty file under an unknown name.
    auto found = files.find(name);
    if (found == files.end())
        return nullptr;
    ++opens[name];
    return memory_reader(found->second, name);
}

void stop_recorder::onStopped(snd::ISound* sound, snd::E_STOP_CAUSE cause, void* user_data)
{
    // A receiver may use its sound: these take the lock the engine holds.
    sound->getVolume();
    sound->isFinished();
    // Taken only after the calls on the sound, so the engine's lock is never requested while this
    // one is held.
    std::lock_guard<std::mutex> hold(lock);
    // The sound is stored without a reference, so the pointer is for comparing unless the test
    // holds the sound itself.
    events.push_back({sound, cause, user_data, std::this_thread::get_id()});
}

std::vector<stop_event> stop_recorder::taken()
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<stop_event> out;
    // Empties the record, so the next call returns only newer events.
    out.swap(events);
    return out;
}

byte_vector wav_of_frames(int channels, int rate, int frames)
{
    byte_vector samples(size_t(frames) * channels * 2);
    // The bytes run 1, 4, 7 and so on, wrap to 0 at index 85 and repeat after 256 bytes.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(i * 3 + 1);
    return wav_pcm_file(channels, rate, 16, samples);
}
