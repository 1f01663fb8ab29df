#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Settings.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::snapshotState;

// The help page, pushed from the Me tab's settings, in the states users meet. Its questions and
// contacts are the app's own, so it has no empty list and no failed load: what a user meets is an
// answer opened over it and the online service's notice.
class CustomerServiceStatesTest : public testsupport::StateScreenTest {
protected:
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(Screens::makeCustomerService(), false);
        harness->advance(0.5);
    }
    ui::TableView& table() const { return *harness->find<ui::TableView>(); }
};

TEST_F(CustomerServiceStatesTest, AnAnswerOpenOverThePage) {
    open();
    const ui::IndexPath longest{0, 3};
    table().scrollToRow(longest, ui::TableViewScrollPosition::None, false);
    harness->layout();
    ASSERT_TRUE(harness->tap(table().cellForRowAt(longest).get()));
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "如何成为认证用户？");
    EXPECT_TRUE(snapshotState(*harness, "customer-service/answer", true));
    EXPECT_TRUE(harness->chooseAlertAction("知道了"));
    EXPECT_FALSE(harness->alert());
}

TEST_F(CustomerServiceStatesTest, TheOnlineServiceNotice) {
    open();
    ASSERT_TRUE(harness->tap("立即咨询"));
    harness->advance(0.3);
    EXPECT_TRUE(toastShows("正在连接在线客服..."));
    EXPECT_TRUE(snapshotState(*harness, "customer-service/online-notice", true));
}

} // namespace
