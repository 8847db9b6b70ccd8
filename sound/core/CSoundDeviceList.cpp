/*
 * Answers index queries from an array the constructor starts with one entry, so index 0 is valid
 * at once.
 */
#include "sound/core/CSoundDeviceList.h"

namespace snd {

CSoundDeviceList::CSoundDeviceList()
{
    devices.push_back(SSoundDevice{stringc(""), stringc("default device")});
}

int CSoundDeviceList::getDeviceCount()
{
    return devices.size();
}

const char* CSoundDeviceList::getDeviceID(int index)
{
    if (index < 0 || index >= devices.size())
        return nullptr;
    // Points into the stored entry, so it must not be used after the list is gone.
    return devices[index].id.c_str();
}

const char* CSoundDeviceList::getDeviceDescription(int index)
{
    if (index < 0 || index >= devices.size())
        return nullptr;
    return devices[index].description.c_str();
}

} // namespace snd
