// A list of the output devices a driver can use. Index 0 is always the
// default device, with an empty id. Made and dropped by the engine's user
// or a driver on one thread.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd {

class ISoundDeviceList : public virtual IRefCounted {
public:
    virtual int getDeviceCount() = 0;
    // Null for an index outside 0 .. count - 1.
    virtual const char* getDeviceID(int index) = 0;
    // Null for an index outside 0 .. count - 1.
    virtual const char* getDeviceDescription(int index) = 0;
};

} // namespace snd
