/*
 * Drives the address list screen through reading, adding, editing, deleting and choosing a
 * default, with a mock backend answering. Each test opens the screen on a given list, taps a
 * button and checks both the requests sent and the rows left. Registering a route again replaces
 * its answer, which is how a later read of the list returns something other than the first. The
 * add and edit forms are alerts whose text fields are reached by index.
 */
#include <gtest/gtest.h>

#include "TradeFixture.h"
#include "Views/Trade/AddressListViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"

namespace {

using namespace tradetest;

constexpr const char* listPath = "/trade/addresses";
// Serves both PUT and DELETE. The pattern is used to register and count requests, while a recorded
// request's path holds the real id.
constexpr const char* onePath = "/trade/addresses/{id}";

class AddressListTest : public TradeScreenTest {
protected:
    // The list is registered first because showing the screen reads it.
    void open(const json& addresses) {
        backend().on("GET", listPath, mall::ok(addresses));
        show(std::make_shared<AddressListViewController>());
        waitForRequests("GET", listPath, 1);
    }
    // Needs an open alert. The texts come in field order: name, phone, province, city, district,
    // detail.
    std::vector<std::string> formTexts() const {
        std::vector<std::string> texts;
        for (const auto& field : harness->alert()->textFields()) texts.push_back(field->text());
        return texts;
    }
    // Fills from the first field on; fields past the end of texts keep what they had, so three
    // texts leave the last three of the six untouched.
    void fillForm(const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) harness->fillAlertTextField(i, texts[i]);
    }
};

TEST_F(AddressListTest, RowsShowTheAddressesAndTheDefaultBadge) {
    // Two addresses are marked default on purpose: the badge follows each address's own flag, not
    // the row's position.
    open(json{mall::address(1, "张三", true), mall::address(2, "李四"), mall::address(3, "王五", true)});
    EXPECT_EQ(navigation->topViewController()->title(), "收货地址");
    ASSERT_EQ(table()->numberOfRows(0), 3);
    EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"默认", "张三", "13800000001", "广东省深圳市南山区科技园1号",
                                                        "设为默认", "编辑", "删除"}));
    // The badge is the first text of a row that has one, so a name at index 0 means it is absent.
    EXPECT_EQ(rowTexts(0, 1).at(0), "李四") << "no badge";
    EXPECT_EQ(rowTexts(0, 2).at(0), "默认");
    EXPECT_TRUE(shows("+ 新增地址"));
    EXPECT_TRUE(harness->snapshot("trade/addresses.png"));
}

TEST_F(AddressListTest, AnEmptyListShowsThePlaceholderAndTheAddButton) {
    open(json::array());
    EXPECT_TRUE(shows("暂无地址"));
    EXPECT_TRUE(shows("添加一个收货地址吧"));
    EXPECT_TRUE(shows("+ 新增地址"));
    EXPECT_FALSE(table()) << "the table is hidden";
}

TEST_F(AddressListTest, AFormFailingItsCheckOrItsRequestOpensAgainWithWhatWasTyped) {
    open(json::array());
    harness->tap("+ 新增地址");
    harness->advance(1);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "新增地址");
    EXPECT_EQ(harness->alert()->textFields().at(1)->keyboardType(), ui::KeyboardType::PhonePad);
    EXPECT_EQ(harness->alert()->textFields().at(0)->keyboardType(), ui::KeyboardType::Default);
    // Phone and detail are both empty here, which is enough to stop the form before any request is
    // sent.
    fillForm({" ", "", "广东省"});
    harness->chooseAlertAction("保存");
    harness->advance(1);
    EXPECT_TRUE(toastShows("请填写完整信息"));
    ASSERT_TRUE(harness->alert()) << "the form comes back";
    EXPECT_EQ(formTexts(), (std::vector<std::string>{" ", "", "广东省", "", "", ""}));
    EXPECT_EQ(backend().requests("POST", listPath).size(), 0u);

    // The first save is refused by the server and the second accepted, so one form goes through
    // both outcomes.
    backend().on("POST", listPath,
                 std::vector<MockReply>{mall::failure("地址太多了"), mall::ok(mall::address(9, " "))});
    // Only phone and detail are added. The form is then sent with a single space as the name and
    // with city and district empty, so the check accepts those.
    harness->fillAlertTextField(1, "13800000009");
    harness->fillAlertTextField(5, "科技园9号");
    harness->chooseAlertAction("保存");
    waitForRequests("POST", listPath, 1);
    waitFor([&] { return harness->alert() != nullptr; }, "the form again");
    harness->advance(1);
    EXPECT_TRUE(toastShows("地址太多了"));
    EXPECT_EQ(formTexts(), (std::vector<std::string>{" ", "13800000009", "广东省", "", "", "科技园9号"}));
    EXPECT_EQ(backend().requests("POST", listPath)[0].json(), (json{{"name", " "},
                                                                    {"phone", "13800000009"},
                                                                    {"province", "广东省"},
                                                                    {"city", ""},
                                                                    {"district", ""},
                                                                    {"detail", "科技园9号"},
                                                                    {"is_default", false}}));

    // Replaced before saving, because an accepted save reads the list again and must find the new
    // address.
    backend().on("GET", listPath, mall::ok(json{mall::address(9, " ")}));
    harness->chooseAlertAction("保存");
    waitForRequests("POST", listPath, 2);
    waitForRequests("GET", listPath, 2);
    EXPECT_FALSE(harness->alert());
    EXPECT_EQ(table()->numberOfRows(0), 1);

    harness->tap("+ 新增地址");
    harness->advance(1);
    harness->chooseAlertAction("取消");
    settle();
    // Still the two earlier saves: cancelling sends nothing.
    EXPECT_EQ(backend().requests("POST", listPath).size(), 2u);
}

TEST_F(AddressListTest, EditingKeepsTheAddressesOwnDefaultFlag) {
    open(json{mall::address(1, "张三", true), mall::address(2, "李四")});
    backend().on("PUT", onePath, mall::done());
    // Row 0 holds the default address with id 1 and row 1 the plain one with id 2, so the flag
    // sent back must be true, then false.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        harness->tap(rowButton(row, "编辑"));
        harness->advance(1);
        ASSERT_TRUE(harness->alert());
        EXPECT_EQ(harness->alert()->title(), "编辑地址");
        EXPECT_EQ(formTexts().at(0), row == 0 ? "张三" : "李四");
        harness->chooseAlertAction("保存");
        waitForRequests("PUT", onePath, static_cast<std::size_t>(row) + 1);
        const auto put = backend().requests("PUT", onePath).back();
        EXPECT_EQ(put.path, "/trade/addresses/" + std::to_string(row + 1));
        EXPECT_EQ(put.json()["is_default"], row == 0);
        EXPECT_EQ(put.json()["detail"], "科技园" + std::to_string(row + 1) + "号");
    }
}

TEST_F(AddressListTest, DeletingNeedsNoReloadAndSetDefaultAsksTheServer) {
    open(json{mall::address(1, "张三", true), mall::address(2, "李四")});
    backend().on("DELETE", onePath, mall::done());
    harness->tap(rowButton(1, "删除"));
    waitForRequests("DELETE", onePath, 1);
    EXPECT_EQ(table()->numberOfRows(0), 1);
    // Only the opening read was made, so the row went without asking the server for the list.
    EXPECT_EQ(backend().requests("GET", listPath).size(), 1u);

    backend().on("POST", "/trade/addresses/{id}/default", mall::done());
    // The list now holds address 1 alone, matching the delete above, ready for the read that
    // follows setting a default.
    backend().on("GET", listPath, mall::ok(json{mall::address(1, "张三", true)}));
    harness->tap(rowButton(0, "设为默认"));
    waitForRequests("POST", "/trade/addresses/{id}/default", 1);
    waitForRequests("GET", listPath, 2);
    EXPECT_EQ(backend().requests("POST", "/trade/addresses/{id}/default")[0].path, "/trade/addresses/1/default");

    // The list route would still return address 1, so the placeholder shows that the last row was
    // removed on the screen itself.
    harness->tap(rowButton(0, "删除"));
    waitForRequests("DELETE", onePath, 2);
    EXPECT_TRUE(shows("暂无地址"));
}

// A delete answered while a read of the list is out (the screen shown again) drops that read, which
// still had the address, and the list is read again after it: the address stays gone.
TEST_F(AddressListTest, ADeletedAddressDoesNotComeBackWithAReadMadeBeforeItsAnswer) {
    open(json{mall::address(1, "张三", true), mall::address(2, "李四")});
    // Lets the opening read finish, so that the held reply goes to the next read and not to this
    // one.
    settle();
    auto earlier = std::make_shared<MockGate>();
    backend().on(
        "GET", listPath,
        MockReply(mall::ok(json{mall::address(1, "张三", true), mall::address(2, "李四")})).heldUntil(earlier));
    // Covering the screen with a blank one and going back makes it appear again, which starts the
    // read that gets held.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the list is read again";

    backend().on("DELETE", onePath, mall::done());
    // Registered before the tap so that the read following the delete gets the shortened list,
    // while the held reply still carries both addresses.
    backend().on("GET", listPath, mall::ok(json{mall::address(1, "张三", true)}));
    harness->tap(rowButton(1, "删除"));
    waitForRequests("DELETE", onePath, 1);
    // Three reads by now: on opening, on coming back, and after the delete. Only then is the stale
    // one let go.
    waitForRequests("GET", listPath, 3);
    earlier->open();
    // The stale reply must have been dealt with before the rows are counted, or the check would
    // prove nothing.
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(table()->numberOfRows(0), 1) << "the read made before the delete's answer is dropped";
    EXPECT_FALSE(shows("李四"));
}

} // namespace
