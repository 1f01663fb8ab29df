/*
 * Checks the customer service screen from the outside: what its rows and header show, which alert
 * a question opens, and what the contact rows ask of the system. Each test starts from the
 * fixture's SetUp, which puts a fresh screen in the window and lays it out, so rows can be looked
 * up at once. Taps then go through the harness, which keeps the opened links for the tests to read
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Common/Toast.h"
#include "Views/CustomerService/CustomerServiceViewController.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

class CustomerServiceViewControllerTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        show(std::make_shared<CustomerServiceViewController>());
        harness->layout();
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // Taps the row at `path`, scrolled into sight, past any toast.
    void tapRow(ui::IndexPath path) {
        // A toast still up from an earlier tap could lie over the row. The layout after the
        // unanimated scroll comes before the lookup, because cellForRowAt must have a cell to give
        // for the new position.
        Toast::hide();
        table()->scrollToRow(path, ui::TableViewScrollPosition::None, false);
        harness->layout();
        ASSERT_TRUE(harness->tap(table()->cellForRowAt(path).get()));
        harness->advance(0.5);
    }
};

} // namespace

TEST_F(CustomerServiceViewControllerTest, TwoSectionsOfFixedRowsAndANoRequestPage) {
    EXPECT_EQ(navigation->topViewController()->title(), "客服帮助");
    ASSERT_EQ(table()->numberOfSections(), 2);
    EXPECT_EQ(table()->numberOfRows(0), 5);
    EXPECT_EQ(table()->numberOfRows(1), 3);
    for (const char* text : {"常见问题", "联系客服", "在线客服", "服务时间：周一至周日 9:00-24:00", "立即咨询",
                             "如何修改密码？", "订单如何退款？"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(table()->tableHeaderView()->frame().height(), 160);
    EXPECT_EQ(table()->tableHeaderView()->frame().width(), harness->window().bounds().width());
    EXPECT_TRUE(harness->snapshot("customer-service/help.png"));
    // Settling comes before the count, so a request the screen started late would still be seen.
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(CustomerServiceViewControllerTest, AQuestionOpensItsAnswer) {
    // Section 0, row 4 is the last of the five question rows.
    tapRow({0, 4});
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "订单如何退款？");
    EXPECT_EQ(alert->message(), "进入「我的订单」找到对应订单，点击退款申请即可。");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "知道了");
    EXPECT_TRUE(harness->chooseAlertAction("知道了"));
    EXPECT_FALSE(harness->alert());
}

TEST_F(CustomerServiceViewControllerTest, ContactRowsToastOrHandTheirLinkToTheSystem) {
    // The online service, from its row and from the header button: a toast, nothing opened.
    tapRow({1, 0});
    EXPECT_TRUE(toastShows("正在连接在线客服..."));
    // Both ways in show the same words, so the first toast has to be gone before the header button
    // is tapped. Otherwise it could satisfy the second check.
    harness->advance(5);
    ASSERT_TRUE(harness->tap("立即咨询"));
    EXPECT_TRUE(toastShows("正在连接在线客服..."));
    EXPECT_TRUE(harness->openedURLs().empty());

    // The telephone and mail rows open the number and address they show.
    const std::string phone = CustomerServiceViewController::supportPhone;
    EXPECT_TRUE(harness->findByText(phone));
    EXPECT_TRUE(harness->findByText(CustomerServiceViewController::supportEmail));
    tapRow({1, 1});
    tapRow({1, 2});
    harness->drain();
    std::string digits;
    for (char c : phone)
        if (c >= '0' && c <= '9') digits += c;
    // Comparing the whole list also fixes the order, telephone before mail, and shows that neither
    // row opened a second link.
    EXPECT_EQ(harness->openedURLs(),
              (std::vector<std::string>{"tel://" + digits,
                                        std::string("mailto:") + CustomerServiceViewController::supportEmail}));
}
