/*
 * Checks the list of DirectSound output devices against a simulated device layer that offers one
 * card with a known GUID. Entry 0 is the default device, with an empty ID and a zero GUID, and the
 * enumerated card follows it.
 */
#include "sound/drivers/CDSSoundDeviceList.h"

#include "platform/audio/mm_dsound_test_mode.h"

#include <gtest/gtest.h>

namespace {

const mm_guid CARD{0x0000BEEFu, 0x00A0, 0x0B00, {0xC0, 0x01, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06}};

class CDSSoundDeviceList_enumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        mm_ds_test_begin();
        mm_ds_test_set_devices({{CARD, "Card"}});
    }
    void TearDown() override { mm_ds_test_end(); }
};

} // namespace

TEST_F(CDSSoundDeviceList_enumeration, holds_the_default_device_first_then_the_enumerated_ones_within_bounds)
{
    snd::CDSSoundDeviceList* list = new snd::CDSSoundDeviceList();
    ASSERT_EQ(2, list->getDeviceCount());
    EXPECT_STREQ("", list->getDeviceID(0));
    EXPECT_STREQ("default device", list->getDeviceDescription(0));
    EXPECT_EQ(mm_guid{}, *list->getDeviceGuid(0));
    // The leading fields are padded with zeros to 8, 4 and 4 hex digits, so 0xBEEF reads 0000beef.
    EXPECT_STREQ("0000beef-00a0-0b00-c001-000203040506", list->getDeviceID(1));
    EXPECT_STREQ("Card", list->getDeviceDescription(1));
    EXPECT_EQ(CARD, *list->getDeviceGuid(1));
    // With two entries, 2 is the first index past the end.
    for (int outside : {-1, 2, 1000}) {
        EXPECT_EQ(nullptr, list->getDeviceID(outside)) << outside;
        EXPECT_EQ(nullptr, list->getDeviceDescription(outside)) << outside;
        EXPECT_EQ(nullptr, list->getDeviceGuid(outside)) << outside;
    }
    list->drop();
}
