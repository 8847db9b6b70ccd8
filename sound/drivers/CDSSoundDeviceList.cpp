/*
 * Collects the DirectSound output devices by running the platform's enumeration once in the
 * constructor, with addDevice called back for the entries. Ids and descriptions go to devices and
 * GUIDs to deviceGuids, in the same order, so one index serves both lists.
 */
#include "sound/drivers/CDSSoundDeviceList.h"

#include <cstdio>

namespace snd {

CDSSoundDeviceList::CDSSoundDeviceList()
{
    // The all-zero GUID takes index 0 before the enumeration runs, so that the GUIDs added later
    // line up with their entries in devices.
    deviceGuids.push_back(mm_guid{});
    // The library stays loaded: nothing here unloads it.
    void* library = mm_ds_load_library("dsound.dll");
    if (library)
        enumerateFunction =
            reinterpret_cast<mm_ds_enumerate_function>(mm_ds_get_proc_address(library, "DirectSoundEnumerateA"));
    if (enumerateFunction)
        enumerateFunction(addDevice, this);
}

bool CDSSoundDeviceList::addDevice(const mm_guid* guid, const char* description, const char*, void* context)
{
    // The entry without a GUID is the primary driver, listed already as
    // the default device.
    if (!guid)
        return true;
    CDSSoundDeviceList* list = static_cast<CDSSoundDeviceList*>(context);
    list->devices.push_back(SSoundDevice{guidToDeviceId(*guid), stringc(description ? description : "")});
    list->deviceGuids.push_back(*guid);
    return true;
}

const mm_guid* CDSSoundDeviceList::getDeviceGuid(int index) const
{
    if (index < 0 || index >= deviceGuids.size())
        return nullptr;
    return &deviceGuids[index];
}

stringc CDSSoundDeviceList::guidToDeviceId(const mm_guid& guid)
{
    char text[40];
    int length = snprintf(text, sizeof text, "%08x-%04x-%04x-", unsigned(guid.data1), unsigned(guid.data2),
                          unsigned(guid.data3));
    // The dash after the second byte splits these eight bytes into groups of 4 and 12 digits. The
    // whole text is 36 characters and a terminator, which fits the 40 bytes.
    for (int i = 0; i < 8; ++i) {
        length += snprintf(text + length, sizeof text - size_t(length), "%02x", unsigned(guid.data4[i]));
        if (i == 1)
            length += snprintf(text + length, sizeof text - size_t(length), "-");
    }
    return stringc(text);
}

} // namespace snd
