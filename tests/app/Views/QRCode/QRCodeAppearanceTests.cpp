#include <gtest/gtest.h>

#include "Navigation/Screens/Home.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class QRCodeAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(QRCodeAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeQRCodeScanner());
    snapshot("qrcode/light-scanner.png");
}

} // namespace
