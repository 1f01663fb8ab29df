/*
 * Checks the other user's page and its header in awkward states: a message that fails because the
 * back end is out of reach or the session has ended, and a name and bio far too long for one line.
 * The failure cases run in one loop over a fresh page each time, and put the shared network, user
 * and toast state back before the next. The header is tested by itself in an empty host screen,
 * since it can be configured there with a user of the test's choosing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Models/UserModels.h"
#include "Views/Common/LoadingView.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "Views/OtherUser/UserProfileHeaderView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateConversationPath = "/message/conversation";

// Another user's page, opened from the Community tab, in the states users meet. The page itself
// answers on the device; what reaches the network is the message button.
class OtherUserStatesTest : public testsupport::StateScreenTest {
protected:
    // The page goes on top of an empty root, so a stack of two means the page is still in front
    // and a chat would make it three. The clock then passes the page's own delay by 0.2 s, so its
    // content is in before a test taps.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 1);
        navigation->pushViewController(std::make_shared<OtherUserProfileViewController>(77), false);
        harness->advance(OtherUserProfileViewController::sampleDelay + 0.2);
    }
    // A loading view that is in the tree but not visible does not count as an overlay.
    bool overlayShows() const {
        return harness->find<LoadingView>([](const LoadingView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(OtherUserStatesTest, AMessageThatCannotOpenItsChatSaysWhyAndStaysOnThePage) {
    struct Case {
        const char* name;
        bool offline;
        const char* words;
    };
    const Case cases[] = {
        {"otheruser/message-offline", true, "无法打开私信: 无法连接到服务器"},
        {"otheruser/message-session-expired", false, "登录已过期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offline) {
            goOffline();
        } else {
            expireSession();
            backend().on("POST", stateConversationPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
        }
        open();
        EXPECT_TRUE(harness->findByText("职业电竞选手")) << "the page shows what it holds";
        ASSERT_TRUE(harness->tap("私信"));
        // Both cases share these opening words, so the wait is for them; the words that tell the
        // cases apart are checked next.
        EXPECT_TRUE(letRepeatsRunOutUntilToast("无法打开私信"));
        EXPECT_TRUE(toastShows(c.words));
        harness->advance(0.3); // the toast has sprung in whole
        EXPECT_FALSE(overlayShows()) << "the overlay ends";
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "no chat opened";
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // The toast, the address override and the stored user outlive the page. Left as they are,
        // the first case would keep the second offline, and an old toast could satisfy the next
        // check.
        Toast::hide();
        NetworkService::setBaseURLOverride(backend().baseURL());
        CacheService::shared().clearUser();
    }
}

TEST_F(OtherUserStatesTest, ALongNameAndBioStayInTheHeader) {
    auto header = std::make_shared<OtherUserProfile::UserProfileHeaderView>();
    UserItem user;
    user.id = 77;
    user.nickname = longName;
    user.bio = std::string(longName) + std::string(longName);
    user.authType = "purple";
    header->configure(user, false);
    auto host = std::make_shared<ui::ViewController>();
    showInTab(host, 1);
    // Without this the header's autoresizing mask would turn into constraints of its own, which
    // would compete with the anchors below.
    header->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->view()->addSubview(header);
    ui::View& root = *host->view();
    // Top and both sides are fixed but neither height nor bottom, so long texts may make the
    // header taller but not wider.
    ui::LayoutConstraint::activate({
        header->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        header->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
    });
    harness->layout();
    // The search returns a plain view; the cast is null both when the text is not found and when
    // something other than a label shows it.
    auto* name = dynamic_cast<ui::Label*>(harness->findByText(longName));
    ASSERT_TRUE(name);
    const core::Rect frame = ScreenHarness::frameInWindow(*name);
    EXPECT_GE(frame.minX(), 0);
    EXPECT_LE(frame.maxX(), root.bounds().width()) << "the name stays on the screen";
    EXPECT_TRUE(snapshotState(*harness, "otheruser/header-long-texts", true));
}

} // namespace
