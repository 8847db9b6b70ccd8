// The device list (ISoundDeviceList.h) every driver's list starts from: it
// holds the default device (empty id, "default device") at index 0, and the
// DirectSound drivers' lists append what the platform reports.
#pragma once

#include "sound/interfaces/ISoundDeviceList.h"
#include "sound/base/snd_array.h"
#include "sound/base/snd_string.h"

namespace snd {

class CSoundDeviceList : public ISoundDeviceList {
public:
    struct SSoundDevice {
        stringc id;
        stringc description;
    };

    CSoundDeviceList();

    int getDeviceCount() override;
    const char* getDeviceID(int index) override;
    const char* getDeviceDescription(int index) override;

protected:
    array<SSoundDevice> devices;
};

} // namespace snd
