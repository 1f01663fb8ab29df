/*
 * Checks that the vendor identifier is a valid UUID, stays the same between calls and is taken
 * from the user defaults when one is kept there.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/UUID.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/system/Device.h"
#include "support/TempHome.h"

namespace {

class DeviceTest : public testing::Test {
protected:
    testsupport::TempHome home;
};

TEST_F(DeviceTest, IdentifierForVendorIsAStableUuid) {
    const std::string identifier = ui::Device::identifierForVendor();
    EXPECT_TRUE(core::UUID::parse(identifier)) << identifier;
    EXPECT_EQ(ui::Device::identifierForVendor(), identifier);
}

TEST_F(DeviceTest, AnIdentifierKeptByAnEarlierStartIsUsed) {
    const std::string kept = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // Stored before the getter runs, so that it finds this value.
    core::UserDefaults::standard().setString("DeviceIdentifierForVendor", kept);
    EXPECT_EQ(ui::Device::identifierForVendor(), kept);
}

} // namespace
