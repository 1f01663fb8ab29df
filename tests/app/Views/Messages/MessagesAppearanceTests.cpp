#include <gtest/gtest.h>

#include "Navigation/Screens/Messages.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class MessagesAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(MessagesAppearanceTest, TheMessagesTabAndAChatInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 3);
    snapshot("messages/light-messages.png");
    push(Screens::makeChat(3001, "星辰大海"));
    snapshot("messages/light-chat.png");
}

} // namespace
