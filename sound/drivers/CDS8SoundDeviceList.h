// The output devices the DirectSound8 driver can use: the same list as the
// DirectSound driver's (CDSSoundDeviceList.h), since both drivers reach the
// devices through the one DirectSound enumeration.
#pragma once

#include "sound/drivers/CDSSoundDeviceList.h"

namespace snd {

class CDS8SoundDeviceList : public CDSSoundDeviceList {
};

} // namespace snd
