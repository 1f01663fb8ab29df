/*
 * Runs a CartViewModel against a mock back end and checks its list, its derived totals and the
 * order of its callbacks. A test answers GET /trade/cart, loads, then acts on the model. It reads
 * the model's state straight after the call and the shared log once replies and queued callbacks
 * have been delivered. Clearing the log between steps matters, because the waits count the entries
 * in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/CartViewModel.h"
#include "support/MallSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace mall = testsupport::mall;
using Strings = std::vector<std::string>;

class CartViewModelTest : public FeedViewModelTest<CartViewModel> {
protected:
    // A successful load logs four entries. Waiting for fewer would let the rest land in the
    // caller's log after the clear. A failed ASSERT returns from this helper alone, so the calling
    // test carries on.
    void loadCart(const json& lines) {
        backend().on("GET", "/trade/cart", mall::ok(lines));
        log.clear();
        model->loadCart();
        ASSERT_TRUE(waitForLog(4));
        log.clear();
    }
    // Completions go into the same log as the model's callbacks, so one comparison also checks
    // which of them came first.
    std::function<void(bool)> recordAnswer() {
        return [this](bool ok) { log.push_back(ok ? "answer yes" : "answer no"); };
    }
};

TEST_F(CartViewModelTest, TotalsCountOnlyTheSelectedLines) {
    struct Case {
        const char* name;
        json lines;
        double total;
        int selectedCount;
        bool allSelected;
    };
    // The first total is 12.5 * 2 = 25, without the unselected 3.0. The second is 1 * 1 + 2 * 3 =
    // 7, yet its count is 2, for two lines and not four units. An empty cart does not count as all
    // selected.
    const Case cases[] = {
        {"one of two", json{mall::cartLine(1, 11, "鼠标", 12.5, 2), mall::cartLine(2, 12, "键盘", 3.0, 1, false)}, 25.0,
         1, false},
        {"lines not units", json{mall::cartLine(1, 11, "鼠标", 1, 1), mall::cartLine(2, 12, "键盘", 2, 3)}, 7.0, 2,
         true},
        {"empty", json::array(), 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCart(c.lines);
        EXPECT_DOUBLE_EQ(model->totalPrice(), c.total);
        EXPECT_EQ(model->selectedCount(), c.selectedCount);
        EXPECT_EQ(model->isAllSelected(), c.allSelected);
    }
}

TEST_F(CartViewModelTest, SelectionChangesStayOnTheDevice) {
    loadCart(json{mall::cartLine(1, 11, "鼠标", 10, 1), mall::cartLine(2, 12, "键盘", 20, 1, false)});
    model->toggleSelectAll();
    EXPECT_TRUE(model->isAllSelected()) << "one unselected: all get selected";
    model->toggleSelectAll();
    EXPECT_EQ(model->selectedCount(), 0) << "all selected: all get deselected";
    model->toggleSelect(2);
    model->toggleSelect(99);
    EXPECT_DOUBLE_EQ(model->totalPrice(), 20.0);
    harness->drain();
    EXPECT_EQ(log, (Strings{"update", "update", "update"})) << "an unknown line fires nothing";

    loadCart(json::array());
    model->toggleSelectAll();
    harness->drain();
    EXPECT_EQ(log, Strings{"update"}) << "an empty cart still reports";
    // Gives a stray request time to arrive before the count is read.
    settle(0.1);
    EXPECT_EQ(backend().requestCount(), 2u) << "only the two loads went out";
}

// A quantity shows before its reply; one the server did not take goes back to what the line held.
TEST_F(CartViewModelTest, AQuantityIsWrittenBeforeTheReplyAndUndoneByAFailure) {
    loadCart(json{mall::cartLine(1, 11, "鼠标", 10, 1)});
    struct Case {
        MockReply reply;
        int quantity;
        Strings log;
        int kept;
    };
    // The cases build on each other: the first leaves 2 in the line, so the refused 5 and 3 both
    // fall back to 2, not to the 1 first loaded.
    const Case cases[] = {
        {mall::done(), 2, {"answer yes", "update"}, 2},
        {mall::failure("库存不足"), 5, {"answer no", "error 库存不足"}, 2},
        {MockReply::envelope(nullptr, 409, "库存不足", 409), 3, {"answer no", "error 库存不足"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        log.clear();
        backend().on("PUT", "/trade/cart/{id}", c.reply);
        model->updateQuantity(1, c.quantity, recordAnswer());
        EXPECT_DOUBLE_EQ(model->totalPrice(), 10.0 * c.quantity) << "before the reply";
        ASSERT_TRUE(waitForLog(c.log.size()));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(model->cartItems.at(0).quantity, c.kept);
        const auto request = backend().requests("PUT", "/trade/cart/{id}").back();
        EXPECT_EQ(request.path, "/trade/cart/1");
        EXPECT_EQ(request.json()["quantity"], c.quantity);
    }
}

TEST_F(CartViewModelTest, RemovalAndClearingChangeTheListOnlyOnSuccess) {
    // Two lines share id 1, because removal goes by id and has to take both.
    const json lines = {mall::cartLine(1, 11, "鼠标", 10, 1), mall::cartLine(1, 12, "键盘", 20, 1),
                        mall::cartLine(2, 13, "耳机", 30, 1)};
    loadCart(lines);
    // The replies are used in turn: the first removal is refused, the second accepted.
    backend().on("DELETE", "/trade/cart/{id}", std::vector<MockReply>{mall::failure("删除失败"), mall::done()});
    model->removeItem(1, recordAnswer());
    EXPECT_EQ(model->cartItems.size(), 3u) << "unchanged until the reply";
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"answer no", "error 删除失败"}));
    EXPECT_EQ(model->cartItems.size(), 3u);

    log.clear();
    model->removeItem(1, recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"answer yes", "update"}));
    ASSERT_EQ(model->cartItems.size(), 1u) << "both lines of that id go";
    EXPECT_EQ(model->cartItems[0].id, 2);

    backend().on("POST", "/trade/cart/clear", std::vector<MockReply>{mall::failure("清空失败"), mall::done()});
    log.clear();
    model->clearCart(recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(model->cartItems.size(), 1u);
    log.clear();
    model->clearCart(recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"answer yes", "update"}));
    EXPECT_TRUE(model->cartItems.empty());
}

} // namespace
