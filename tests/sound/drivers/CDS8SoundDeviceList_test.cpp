/*
 * Lists sound devices through CDS8SoundDeviceList while the platform layer runs in test mode with
 * two invented cards. Index 0 is the default device with an empty id, and the enumerated devices
 * follow in order. The fixture starts test mode before each test and ends it afterwards.
 */
#include "sound/drivers/CDS8SoundDeviceList.h"

#include "platform/audio/mm_dsound_test_mode.h"

#include <gtest/gtest.h>

namespace {

// The hex letters show that the id text is in lower case. CARD_B is mostly zeros, so a field
// printed without padding would come out too short.
const mm_guid CARD_A{0x12AB34CDu, 0x5E6F, 0x7A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x6D}};
const mm_guid CARD_B{0x00000001u, 0x0002, 0x0003, {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}};

class CDS8SoundDeviceList_enumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        mm_ds_test_begin();
        mm_ds_test_set_devices({{CARD_A, "Card A"}, {CARD_B, "Card B"}});
    }
    void TearDown() override { mm_ds_test_end(); }
};

} // namespace

TEST_F(CDS8SoundDeviceList_enumeration, lists_the_default_device_then_each_enumerated_device_by_its_guid_text)
{
    snd::CDS8SoundDeviceList* list = new snd::CDS8SoundDeviceList();
    ASSERT_EQ(3, list->getDeviceCount());
    EXPECT_STREQ("", list->getDeviceID(0));
    EXPECT_STREQ("default device", list->getDeviceDescription(0));
    EXPECT_EQ(mm_guid{}, *list->getDeviceGuid(0));

    EXPECT_STREQ("12ab34cd-5e6f-7a8b-9c0d-1e2f3a4b5c6d", list->getDeviceID(1));
    EXPECT_STREQ("Card A", list->getDeviceDescription(1));
    EXPECT_EQ(CARD_A, *list->getDeviceGuid(1));
    // Leading zeros are kept in every field.
    EXPECT_STREQ("00000001-0002-0003-0004-000000000005", list->getDeviceID(2));
    EXPECT_EQ(CARD_B, *list->getDeviceGuid(2));

    // Valid indices run from 0 to 2, so these are the nearest ones outside on either side.
    for (int outside : {-1, 3}) {
        EXPECT_EQ(nullptr, list->getDeviceID(outside));
        EXPECT_EQ(nullptr, list->getDeviceDescription(outside));
        EXPECT_EQ(nullptr, list->getDeviceGuid(outside));
    }
    list->drop();
}

TEST_F(CDS8SoundDeviceList_enumeration, keeps_only_the_default_device_without_the_library_or_its_entry)
{
    // The two cards stay set up throughout, so a count of 1 means that the failed step cost the
    // enumerated entries and not the default one.
    for (mm_ds_call missing : {mm_ds_call::load_library, mm_ds_call::get_proc_address, mm_ds_call::enumerate}) {
        SCOPED_TRACE(mm_ds_call_name(missing));
        mm_ds_test_fail(missing, MM_DS_E_FAIL);
        snd::CDS8SoundDeviceList* list = new snd::CDS8SoundDeviceList();
        EXPECT_EQ(1, list->getDeviceCount());
        EXPECT_STREQ("default device", list->getDeviceDescription(0));
        list->drop();
    }
}
