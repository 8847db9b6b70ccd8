// A decoder that turns a file reader into PCM frames of its format.
//
// readFrames writes up to frames frames in the stream's format and returns
// how many it wrote; fewer than asked means the end of the data (0 for a
// count of 0 or less). setPosition moves to a frame and returns false when
// the stream cannot go there. Streams are used under the engine's lock.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/interfaces/IRefCounted.h"

namespace snd {

class IAudioStream : public virtual IRefCounted {
public:
    virtual AudioStreamFormat getFormat() const = 0;
    virtual bool setPosition(int frame) = 0;
    virtual bool canSeek() const = 0;
    virtual int readFrames(void* destination, int frames) = 0;
};

} // namespace snd
