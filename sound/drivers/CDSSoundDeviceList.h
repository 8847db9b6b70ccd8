// The output devices the DirectSound driver can use: the default device at
// index 0 (empty id, all-zero GUID), then every device the platform's
// DirectSound enumeration reports with a GUID. A device's id is its GUID as
// lower-case 8-4-4-4-12 hexadecimal text without braces.
//
// The list is filled once, at construction; when the library or its
// enumeration entry is missing it keeps the default device only. Made,
// queried and dropped on one thread.
#pragma once

#include "sound/core/CSoundDeviceList.h"

#include "platform/audio/mm_dsound.h"

namespace snd {

class CDSSoundDeviceList : public CSoundDeviceList {
public:
    CDSSoundDeviceList();

    // The GUID of the device at index, or null for an index outside
    // 0 .. count - 1.
    const mm_guid* getDeviceGuid(int index) const;

    // The id text of a GUID.
    static stringc guidToDeviceId(const mm_guid& guid);

private:
    static bool addDevice(const mm_guid* guid, const char* description, const char* module, void* context);

    mm_ds_enumerate_function enumerateFunction = nullptr;
    array<mm_guid> deviceGuids;
};

} // namespace snd
