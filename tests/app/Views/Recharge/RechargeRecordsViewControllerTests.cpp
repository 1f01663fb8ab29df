/*
 * Drives the recharge records screen against a mock back end and checks its rows, its paging and
 * what a late or failed reply does to it. A test registers the replies for the records path,
 * pushes the screen, scrolls the table and compares the row count with the page numbers the screen
 * asked for. The back end logs requests across visits, so counts and page lists run on within a
 * test until clearRequests is called. Replies that have to come late are held behind a gate, which
 * the test opens once the state they might disturb is in place.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RechargeFixture.h"
#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Views/Recharge/RechargeRecordsViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

namespace {

using namespace rechargetest;

constexpr const char* recordsPath = "/recharge/records";

// A record as the records screen reads it: the status and the time as texts.
json textRecord(int64_t id, double amount, const char* status = "success", const char* method = "apple",
                const char* createdAt = "2026-11-20 18:00:00") {
    return {{"id", id}, {"amount", amount}, {"payment_method", method}, {"status", status}, {"created_at", createdAt}};
}

// Ids run on from firstId, so page(21, 20) holds 21 to 40 and follows page(1, 20) without overlap.
// The tests treat 20 records as a full page, after which the screen asks for more, and a smaller
// count as the last page.
json page(int64_t firstId, int count) {
    json records = json::array();
    for (int i = 0; i < count; ++i) records.push_back(textRecord(firstId + i, 6));
    return records;
}

// The full recharge history, its pages answered in turn.
class RechargeRecordsTest : public RechargeScreenTest {
protected:
    // The replies are registered before the push, because the screen asks for page 1 by itself
    // once shown. The wait counts from the start of the request log, so a test that calls this
    // twice has to clear the log in between.
    void open(std::vector<MockReply> pages) {
        backend().on("GET", recordsPath, std::move(pages));
        push(std::make_shared<RechargeRecordsViewController>());
        waitForRequests("GET", recordsPath, 1);
        settle();
    }
    // Looked up afresh on each call, and null while an empty or failed state stands in the list's
    // place. The helpers below dereference it unchecked, so they may be called only while rows are
    // shown.
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    std::size_t asked() { return backend().requests("GET", recordsPath).size(); }
    // The page numbers asked for, in order.
    std::vector<std::string> pagesAsked() {
        // A request without a page gives an empty text and one that carries a page_size gets
        // "+size" appended, so an expected "1" also proves that no page size was sent.
        std::vector<std::string> pages;
        for (const auto& request : backend().requests("GET", recordsPath))
            pages.push_back(request.queryValue("page").value_or("") + (request.queryValue("page_size") ? "+size" : ""));
        return pages;
    }
    // The furthest scroll offset: content 1200 high in a table 700 high gives 500, and rows that
    // all fit give 0. It grows as pages are added, so it is worked out anew on each call.
    double end() const { return std::max(0.0, table()->contentSize().height - table()->bounds().height()); }
    void scrollToEnd() {
        harness->scrollTo(*table(), {0, end()});
        settle();
    }
    std::shared_ptr<ui::TableViewCell> cell(int row) const { return table()->cellForRowAt({0, row}); }
};

TEST_F(RechargeRecordsTest, RowsShowTheAmountTheMethodTheTimeAndTheStateAsTheWalletDoes) {
    // The order matters: the record at each position is checked against the expected row at the
    // same position in the table below.
    open({MockReply::envelope(json::array({
        textRecord(1, 99.99, "success", "apple", "2026-11-20 18:00:00"),
        textRecord(2, 30, "paid", "alipay", "2026-11-19 08:00:00"),
        textRecord(3, 100, "SUCCESS", "alipay", "昨天"),
        textRecord(4, -5.5, "", "wechat", "2026-11-01"),
        textRecord(5, 1e300, "cancelled", "apple", "2026-10-01"),
        textRecord(6, 6, "pending", "apple", "2026-09-01"),
        textRecord(7, 68, "refunded", "wechat", "2026-08-01"),
    }))});
    // The dot in the colour the wallet gives the same state: green once the coins were credited,
    // orange while the payment is awaited, grey for one that ended without coins or is not known.
    struct Row {
        const char* amount;
        const char* detail;
        const ui::Color& dot;
    };
    // Credited records show just the method and the time, and the others add a word for their
    // state. The status is matched by case, so "success" is green while "SUCCESS" is unknown and
    // grey. The time is passed through as received, which is why 昨天 appears unchanged. A null
    // amount marks the row whose figure is checked by its leading digits alone.
    const Row rows[] = {
        {"¥99.99", "苹果支付 · 2026-11-20 18:00:00", AppColors::success()},
        {"¥30.00", "支付宝 · 2026-11-19 08:00:00", AppColors::success()},
        {"¥100.00", "支付宝 · 昨天 · 未知", AppColors::textTertiary()},
        {"¥-5.50", "微信支付 · 2026-11-01 · 未知", AppColors::textTertiary()},
        {nullptr, "苹果支付 · 2026-10-01 · 已取消", AppColors::textTertiary()},
        {"¥6.00", "苹果支付 · 2026-09-01 · 待支付", AppColors::warning()},
        {"¥68.00", "微信支付 · 2026-08-01 · 已退款", AppColors::textTertiary()},
    };
    ASSERT_EQ(table()->numberOfRows(0), static_cast<int>(std::size(rows)));
    for (int index = 0; index < static_cast<int>(std::size(rows)); ++index) {
        SCOPED_TRACE(index);
        const Row& row = rows[index];
        auto shown = cell(index);
        ASSERT_TRUE(shown);
        // Written out, 1e300 has 301 digits before the point, and the nearest double is not
        // exactly that power of ten, so the later digits are not all zeros and only the start is
        // compared.
        if (row.amount) EXPECT_EQ(shown->textLabel()->text(), row.amount);
        else EXPECT_TRUE(shown->textLabel()->text().starts_with("¥1000")) << "a huge amount is written out, not failed";
        EXPECT_EQ(shown->detailTextLabel()->text(), row.detail);
        const std::shared_ptr<ui::View>& dot = shown->accessoryView();
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->bounds().size.width, RechargeRecordsViewController::dotSize);
        EXPECT_EQ(dot->backgroundColor(), row.dot);
    }
    EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"})
        << "page 1 without a page size, and a short page ends paging";
    // Reaching the end is what asks for another page, so this would send a second request if seven
    // rows counted as a full page.
    scrollToEnd();
    EXPECT_EQ(asked(), 1u);
}

TEST_F(RechargeRecordsTest, PagesFollowOnScrollOneAtATimeUntilAShortOne) {
    // Keeps page 2 in flight while the test goes on scrolling. Without the gate the reply could
    // land between two scrolls, and a doubled request would no longer be told from a proper one
    // for page 3.
    auto secondPage = std::make_shared<testsupport::MockGate>();
    open({MockReply::envelope(page(1, 20)), MockReply(MockReply::envelope(page(21, 20))).heldUntil(secondPage),
          MockReply::envelope(json::array())});
    ASSERT_EQ(table()->numberOfRows(0), 20);
    EXPECT_TRUE(harness->snapshot("recharge/records.png"));
    harness->scrollTo(*table(), {0, 100});
    EXPECT_EQ(asked(), 1u) << "far from the end";

    // Stepping 10 back and forth gives several scroll events near the end, each able to start a
    // load, both before and after the request is seen to go out. Only one request may come of them
    // all.
    harness->scrollTo(*table(), {0, end()});
    harness->scrollTo(*table(), {0, end() - 10});
    harness->scrollTo(*table(), {0, end()});
    waitForRequests("GET", recordsPath, 2);
    harness->scrollTo(*table(), {0, end() - 10});
    harness->scrollTo(*table(), {0, end()});
    settle();
    EXPECT_EQ(asked(), 2u) << "one page in flight";
    secondPage->open();
    waitFor([&] { return table()->numberOfRows(0) == 40; }, "page 2");

    scrollToEnd();
    waitForRequests("GET", recordsPath, 3);
    settle();
    EXPECT_EQ(table()->numberOfRows(0), 40) << "an empty page adds nothing and ends paging";
    // Leaving the end and coming back must still ask for nothing, so the pages asked for stop at
    // 3.
    scrollToEnd();
    harness->scrollTo(*table(), {0, 0});
    scrollToEnd();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(RechargeRecordsTest, AFailedPageIsDroppedSilentlyAndAskedForAgainOnTheNextScroll) {
    // Page 2 is answered twice, first with a record whose status is a number and then with three
    // good ones. The failed read must not move the page number on, or the next request would be
    // for page 3 and records 21 to 23 would be skipped.
    open({MockReply::envelope(page(1, 20)),
          MockReply::envelope(json::array(
              {{{"id", 21}, {"amount", 6}, {"payment_method", "apple"}, {"status", 2}, {"created_at", "2026-01-01"}}})),
          MockReply::envelope(page(21, 3))});
    scrollToEnd();
    waitForRequests("GET", recordsPath, 2);
    settle();
    EXPECT_EQ(table()->numberOfRows(0), 20) << "a number status fails its whole page";
    EXPECT_TRUE(harness->toastTexts().empty()) << "silently";

    // No row was added, so the list already stands at its end and scrollToEnd would set the offset
    // it has. A drag gives it a real movement, which asks for page 2 again and brings 20 + 3 = 23
    // rows.
    table()->performDrag({0, -40});
    harness->advance(1);
    waitForRequests("GET", recordsPath, 3);
    waitFor([&] { return table()->numberOfRows(0) == 23; }, "page 2 again");
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
}

TEST_F(RechargeRecordsTest, AnEmptyOrFailedFirstPageSaysSoAndAReplyAfterClosingIsDropped) {
    open({MockReply::envelope(json::array())});
    EXPECT_FALSE(table()) << "the list gives way to its empty state";
    EXPECT_TRUE(shows("暂无充值记录"));
    settle();
    EXPECT_EQ(asked(), 1u) << "an empty first page ends paging";
    goBack();

    // Without this the request of the visit before would already satisfy the wait in open, and the
    // checks could run ahead of this visit's reply.
    backend().clearRequests();
    open({MockReply::envelope(nullptr, 1001, "服务器错误")});
    EXPECT_FALSE(table());
    EXPECT_TRUE(shows(EmptyStateStrings::loadingFailed)) << "a failed first page says so, with a retry";
    EXPECT_TRUE(harness->toastTexts().empty());
    goBack();

    backend().clearRequests();
    auto late = std::make_shared<testsupport::MockGate>();
    // The steps of open are written out without its settling, because the screen has to be left
    // while its first page is still held.
    backend().on("GET", recordsPath, MockReply(MockReply::envelope(page(1, 20))).heldUntil(late));
    push(std::make_shared<RechargeRecordsViewController>());
    waitForRequests("GET", recordsPath, 1);
    goBack();
    late->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_FALSE(harness->find<ui::TableView>()) << "the closed screen is gone and its reply changed nothing";
}

// Shown again, page 1 is read again quietly: the rows stay until it replaces them (pages read
// past it go with them), a page 2 still out is dropped, and the reply of an earlier return, held
// until after, changes nothing.
TEST_F(RechargeRecordsTest, ShownAgainPageOneIsReadAgainQuietly) {
    open({MockReply::envelope(page(1, 20))});
    auto second = std::make_shared<testsupport::MockGate>();
    // Registering the path again sets the answer for later requests, while a reply already held
    // keeps its own gate. That lets the test release the outstanding replies in an order of its
    // choosing.
    backend().on("GET", recordsPath, MockReply::envelope(page(21, 20)).heldUntil(second));
    scrollToEnd();
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "page 2 out";

    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", recordsPath, MockReply::envelope(page(1, 20)).heldUntil(earlier));
    coverAndUncover();
    ASSERT_TRUE(backend().waitForHeldReplies(2)) << "shown again, page 1 is read again";
    EXPECT_EQ(table()->numberOfRows(0), 20) << "the rows stay meanwhile";
    // Page 2 is released while the new read of page 1 is still held, so 20 rows instead of 40
    // shows that it was dropped in its own right and not merely overwritten by page 1.
    second->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(table()->numberOfRows(0), 20) << "page 2 of the list read before is dropped";

    // The newest return is answered at once with a single record. If replies were applied in order
    // of arrival, the older page 1 released after it would bring twenty rows back.
    backend().on("GET", recordsPath, MockReply::envelope(json::array({textRecord(99, 128)})));
    coverAndUncover();
    waitFor([&] { return table() && table()->numberOfRows(0) == 1; }, "page 1 of now");
    earlier->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(table()->numberOfRows(0), 1) << "the earlier return's late page changes nothing";
    EXPECT_TRUE(shows("¥128.00"));
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "1", "1"}));
}

// With two pages shown, shown again, the quiet read of the pages shown fails (the back end's own
// failure, which the road does not ask for again): the 40 rows scrolled past stay, and the next page
// asked for is page 3, never page 1 again.
TEST_F(RechargeRecordsTest, AFailedQuietReadOfPageOneKeepsWherePagingStands) {
    open({MockReply::envelope(page(1, 20))});
    backend().on("GET", recordsPath, MockReply::envelope(page(21, 20)));
    scrollToEnd();
    waitFor([&] { return table()->numberOfRows(0) == 40; }, "page 2");
    backend().on("GET", recordsPath, MockReply::envelope(nullptr, 500, "服务器错误"));
    coverAndUncover();
    // Two requests were made before the screen was covered, so a total of four means that both
    // quiet reads have gone out.
    waitForRequests("GET", recordsPath, 4);
    EXPECT_EQ(table()->numberOfRows(0), 40) << "the rows stay";
    EXPECT_FALSE(shows(EmptyStateStrings::loadingFailed)) << "no failure page over the rows";

    backend().on("GET", recordsPath, MockReply::envelope(page(41, 5)));
    // Starting from the top makes the way to the end a real scroll, whatever offset the list was
    // left at.
    harness->scrollTo(*table(), {0, 0});
    scrollToEnd();
    waitFor([&] { return table()->numberOfRows(0) == 45; }, "page 3");
    const std::vector<std::string> pages = pagesAsked();
    // The size is asserted first because the iterators below reach into the third and fourth
    // entries. Those two are compared as a set, since the quiet reads may arrive in either order,
    // while the fifth has to be page 3.
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(std::set<std::string>(pages.begin() + 2, pages.begin() + 4), (std::set<std::string>{"1", "2"}))
        << "shown again, both pages shown are read again";
    EXPECT_EQ(pages.back(), "3");
}

} // namespace
