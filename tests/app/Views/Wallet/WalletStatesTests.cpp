/*
 * Puts the wallet screen into three edge states, an empty record list, an unreachable back end and
 * ten-digit figures, and takes a snapshot of each. Each test sets its replies or the base address
 * first and only then calls open(), because the pushed screen starts its loads at once. open()
 * returns after the loading overlay has gone, so the checks and the snapshots see the finished
 * page.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Wallet/WalletViewController.h"
#include "support/PostScreenTest.h"
#include "support/RechargeSamples.h"
#include "support/StateSnapshots.h"

namespace {

namespace samples = testsupport::recharge;
using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// The wallet, pushed above a plain first screen, in the states users meet.
class WalletStatesTest : public posttest::PostScreenTest {
protected:
    void open() {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<WalletViewController>(), false);
        harness->advance(0.1);
        // The overlay shows from the start and ends once both loads have.
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return !harness->find<LoadingView>(); })) << "the overlay ends";
        settle();
    }
};

TEST_F(WalletStatesTest, NoTransactionsYet) {
    backend().on("GET", "/user/balance", MockReply::envelope(samples::balance(8.5, 120)));
    backend().on("GET", "/recharge/records", MockReply::envelope(json::array()));
    open();
    EXPECT_TRUE(harness->shows("暂无交易记录")) << "the section says why it is empty";
    EXPECT_TRUE(snapshotState(*harness, "wallet/empty", true));
}

// Nothing could be read: the failure and its retry in the page's place, which says it alone.
TEST_F(WalletStatesTest, Offline) {
    // Nothing normally listens on port 1 of the loopback address, so the requests fail to connect
    // instead of receiving an error reply from the mock back end.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    open();
    EXPECT_TRUE(harness->shows("钱包数据加载失败"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("交易记录加载失败，下拉刷新重试"));
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "wallet/offline", true));
}

// The layout at its widest: a ten-digit balance with cents beside ten-digit points, and rows with
// long amounts in three states, one of them negative so that the sign needs room too.
TEST_F(WalletStatesTest, TenDigitFigures) {
    backend().on("GET", "/user/balance", MockReply::envelope(samples::balance(9876543210.99, 1234567890)));
    backend().on("GET", "/recharge/records",
                 MockReply::envelope(json::array({samples::record(1, 9999999999.99, 2, "alipay"),
                                                  samples::record(2, 1234567890, 0, "wechat"),
                                                  samples::record(3, -9999999999.99, 3, "apple")})));
    open();
    EXPECT_TRUE(snapshotState(*harness, "wallet/long", true));
}

} // namespace
