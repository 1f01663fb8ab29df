/*
 * Runs the certification centre and its application form against canned replies. The centre makes
 * two loads, levels and applications; open() answers both and waits until the page has settled.
 * From there the tests look at the current level and the history, send an application, retry a
 * failed load and let replies arrive out of order. Setting a new reply for a path midway changes
 * what the next read gets, and a gate holds a reply back until the test opens it, so the order of
 * these steps matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Constants/AppColors.h"
#include "Views/Common/AuthBadgeView.h"
#include "Views/Common/TechCardView.h"
#include "Views/Profile/AuthApplyViewController.h"
#include "Views/Profile/AuthCenterViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// Builds one application as the server would send it. The id and creation time are the same in
// each, so records differ by type, status, update time and note. As the history test expects,
// status 2 reads as approved, 3 as rejected and 4 as frozen, while 0 and 9 read as pending.
// Without a note the review_note key is left out rather than sent as null.
json application(const char* type, int status, const char* updatedAt, const char* note = nullptr) {
    json item = {{"id", 1},
                 {"user_id", 9},
                 {"auth_type", type},
                 {"status", status},
                 {"created_at", "2026-03-04 05:06:07"},
                 {"updated_at", updatedAt}};
    if (note) item["review_note"] = note;
    return item;
}

class AuthCenterTest : public posttest::PostScreenTest {
protected:
    void open(MockReply levels, MockReply applications) {
        backend().on("GET", "/auth-center/levels", std::move(levels));
        backend().on("GET", "/auth-center/applications", std::move(applications));
        show(std::make_shared<AuthCenterViewController>());
        // The count tells only that both requests were made; settle() then gives their replies
        // time to reach the page.
        waitFor([&] { return backend().requestCount() >= 2; }, "the two loads");
        settle();
        harness->advance(0.1);
    }
    ui::Label* label(const std::string& text) { return dynamic_cast<ui::Label*>(harness->findByText(text)); }
    // The levels sit in a collection view, so the table found is the history. It is looked up
    // afresh on each call, not kept across reloads.
    ui::TableView* history() { return harness->find<ui::TableView>(); }
};

TEST_F(AuthCenterTest, NoApplicationsOffersEveryLevel) {
    open(MockReply::envelope(json::array()), MockReply::envelope(json::array()));
    EXPECT_EQ(navigation->topViewController()->title(), "认证中心");
    EXPECT_TRUE(harness->findByText("未认证"));
    EXPECT_TRUE(harness->findByText("您还没有任何认证，选择下方认证类型开始申请"));
    EXPECT_FALSE(harness->findByText("已认证"));
    auto* levels = harness->find<ui::CollectionView>();
    ASSERT_TRUE(levels);
    // The server sent an empty list of levels, so these five come from the app itself.
    EXPECT_EQ(levels->numberOfItems(0), 5);
    // Compared with the cells on screen rather than with five, because cards outside the visible
    // part may have no button to find.
    EXPECT_EQ(harness->findAllByText("立即申请").size(), levels->visibleCells().size());
    EXPECT_EQ(history()->numberOfRows(0), 0);
    // An empty history takes up no room on the page.
    EXPECT_EQ(history()->frame().height(), 0);
    EXPECT_FALSE(toastShows("操作成功")) << "reading the centre is no operation to call a success";
}

TEST_F(AuthCenterTest, TheLatestApprovedLevelAndTheHistoryRows) {
    // The levels fail here while the applications arrive: the page must still show its history.
    // Three entries are approved, gold in January and April and RED in May, so RED is current. The
    // June entries are later but not approved and must not win. The last entry is approved and has
    // a note, which must not show as a rejection reason.
    open(MockReply::envelope(nullptr, 500, "等级加载失败"),
         MockReply::envelope(json::array(
             {application("gold", 2, "2026-04-01 00:00:00"), application("RED", 2, "2026-05-01 00:00:00"),
              application("blue", 3, "2026-06-01 00:00:00", "材料不全"),
              application("purple", 4, "2026-06-01 00:00:00"), application("yellow", 9, "2026-06-01 00:00:00"),
              application("gold", 2, "2026-01-01 00:00:00", "通过备注")})));
    EXPECT_FALSE(toastShows("操作成功")) << "the applications that came are no operation";
    ASSERT_EQ(history()->numberOfRows(0), 6);
    // Rows are 100 points; the rejected one is as tall as its reason line needs, and the table
    // as tall as its rows.
    double rowHeights = 0;
    for (int row = 0; row < 6; ++row) {
        const double height = history()->rectForRow({0, row}).height();
        // Only row 2 is rejected with a note and may exceed 100 points. Row 5 has a note too but
        // is approved, so it keeps the plain height.
        EXPECT_EQ(height > 100, row == 2) << row << ": " << height;
        rowHeights += height;
    }
    EXPECT_EQ(history()->frame().height(), rowHeights);
    // The current level is the one the card at the top names; the history below names every level.
    auto* currentCard = harness->find<TechCardView>();
    ASSERT_TRUE(currentCard);
    const auto inCurrentCard = [&](const char* text) {
        return harness->find([&](const ui::View& v) {
            return v.isDescendant(currentCard) && ScreenHarness::text(v) == std::optional<std::string>(text);
        }) != nullptr;
    };
    EXPECT_TRUE(inCurrentCard("红色认证")) << "the level approved last, in any letter case";
    EXPECT_FALSE(inCurrentCard("金色认证"));
    ASSERT_TRUE(harness->findContainingText("专属权益：\n• "));

    struct Row {
        const char* status;
        const ui::Color* colour;
        bool reason;
    };
    // One entry per application, in the order sent. Rejected and frozen share the danger colour,
    // but only the rejected row gives a reason; the unknown status 9 falls back to pending.
    const Row rows[] = {{"已通过", &AppColors::success(), false}, {"已通过", &AppColors::success(), false},
                        {"已驳回", &AppColors::danger(), true},   {"已冻结", &AppColors::danger(), false},
                        {"待审核", &AppColors::warning(), false}, {"已通过", &AppColors::success(), false}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        harness->scrollTo(history());
        // Holding the returned pointer keeps the cell alive while its views are searched.
        auto cell = history()->cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        std::vector<std::string> texts;
        const ui::Label* status = nullptr;
        bool reasonShown = false;
        // Climbs from each view through its superviews and keeps those that reach this cell, the
        // cell included. The same status words occur in several rows, so a search of the whole
        // screen could pick another row's label.
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 for (const ui::View* up = &v; up; up = up->superview())
                     if (up == cell.get()) return true;
                 return false;
             })) {
            auto* shown = dynamic_cast<ui::Label*>(view);
            if (!shown) continue;
            if (shown->text() == rows[row].status) status = shown;
            if (shown->text().starts_with("驳回原因：")) reasonShown = true;
        }
        // Stays null when no label in the cell has exactly the expected status words.
        ASSERT_TRUE(status);
        EXPECT_EQ(status->textColor(), *rows[row].colour);
        EXPECT_EQ(reasonShown, rows[row].reason);
    }
    EXPECT_TRUE(harness->findByText("驳回原因：材料不全"));
    // The creation time 05:06:07 is shown without its seconds.
    EXPECT_TRUE(harness->findByText("2026-03-04 05:06"));
    EXPECT_TRUE(harness->snapshot("profile/auth-center.png"));
}

TEST_F(AuthCenterTest, ALevelCardOpensItsApplicationWhichSubmitsOnceAndClosesOnSuccess) {
    open(MockReply::envelope(json::array()), MockReply::envelope(json::array()));
    auto* levels = harness->find<ui::CollectionView>();
    ASSERT_TRUE(levels);
    ASSERT_TRUE(harness->tap(harness->findByText("金色认证")));
    harness->advance(0.6);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto* apply = dynamic_cast<AuthApplyViewController*>(navigation->topViewController());
    ASSERT_TRUE(apply);
    EXPECT_TRUE(harness->findByText("申请条件"));
    EXPECT_TRUE(harness->findByText("专属权益"));
    auto* materials = harness->find<ui::TextView>();
    ASSERT_TRUE(materials);
    // The prompt is the text view's real text, so the form has to tell it apart from what a user
    // typed.
    EXPECT_EQ(materials->text(), AuthApplyViewController::materialPrompt);

    auto refused = std::make_shared<testsupport::MockGate>();
    // The first submission is refused, but only once the gate opens; the second is accepted.
    // Holding the refusal leaves a span in which a second tap meets a submission under way.
    backend().on("POST", "/auth-center/apply",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "已有审核中的申请").heldUntil(refused),
                                        MockReply::envelope(application("gold", 0, "2026-01-01 00:00:00"))});
    ui::View* submit = harness->findByText("提交申请");
    harness->scrollTo(submit);
    harness->tap(submit);
    // The second tap must wait for this, or it might come before the first request is out.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(submit);
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Counted here and again after the refusal: the second tap is neither sent at once nor kept
    // and sent later.
    EXPECT_EQ(backend().requests("POST", "/auth-center/apply").size(), 1u);
    refused->open();
    waitFor([&] { return toastShows("已有审核中的申请"); }, "the failure");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/auth-center/apply").size(), 1u) << "one submission at a time";
    EXPECT_EQ(navigation->topViewController(), apply) << "a failure keeps the screen and its text";
    EXPECT_EQ(materials->text(), AuthApplyViewController::materialPrompt);

    harness->advance(3);
    // Set before submitting, because the centre reads its applications again as soon as the form
    // closes.
    backend().on("GET", "/auth-center/applications",
                 MockReply::envelope(json::array({application("gold", 0, "2026-01-01 00:00:00")})));
    // The refusal must have released the button, or this tap would send nothing.
    EXPECT_TRUE(harness->tap(harness->findByText("提交申请")));
    waitFor([&] { return navigation->viewControllers().size() == 1; }, "the screen to close");
    const auto sent = backend().requests("POST", "/auth-center/apply");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json()["auth_type"], "gold");
    EXPECT_EQ(sent[1].json()["description"], "") << "the prompt is no material of the user's";
    // Exactly the two fields checked above and nothing more.
    EXPECT_EQ(sent[1].json().size(), 2u);
    // Back in the centre, the application just made is listed.
    waitForRequests("GET", "/auth-center/applications", 2);
    // The request being made does not mean the table is filled yet, so the row is waited for.
    waitFor([&] { return history()->numberOfRows(0) == 1; }, "the new application");
    EXPECT_TRUE(harness->findByText("待审核"));
}

// Applications that could not be had say nothing of the level granted: no "未认证", no "您还没有
// 任何认证", but the failure's words and a retry in the page's place.
TEST_F(AuthCenterTest, FailedApplicationsSayWhyWithARetryInsteadOfNoLevel) {
    // Only the applications fail. Unlike failed levels, which leave the page standing, this
    // replaces the page with the error.
    open(MockReply::envelope(json::array()), MockReply::envelope(nullptr, 500, "申请记录加载失败"));
    EXPECT_TRUE(harness->shows("申请记录加载失败"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("未认证"));
    EXPECT_FALSE(harness->shows("您还没有任何认证，选择下方认证类型开始申请"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "auth-center/failed", true));

    // The new reply has to be in place before the retry is tapped, since the tap sends the
    // request.
    backend().on("GET", "/auth-center/applications",
                 MockReply::envelope(json::array({application("gold", 2, "2026-04-01 00:00:00")})));
    ASSERT_TRUE(harness->tap("重试"));
    // Two counts the failed read and the retry.
    waitForRequests("GET", "/auth-center/applications", 2);
    settle();
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_TRUE(harness->findByText("金色认证"));
}

// The applications read when the page opened answer late, after those read on its return: the
// later read's list stands.
TEST_F(AuthCenterTest, ALateEarlierReadOfTheApplicationsIsDropped) {
    auto first = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/auth-center/levels", MockReply::envelope(json::array()));
    backend().on("GET", "/auth-center/applications", MockReply::envelope(json::array()).heldUntil(first));
    show(std::make_shared<AuthCenterViewController>());
    // The first read must have taken its empty reply before the path gets a new one; otherwise it
    // could pick up the gold application and the test would prove nothing.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", "/auth-center/applications",
                 MockReply::envelope(json::array({application("gold", 2, "2026-04-01 00:00:00")})));
    // Covering the centre with a blank screen and going back makes it appear again, which starts
    // the second read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/auth-center/applications", 2);
    settle();
    // The empty list now arrives last. Were it applied, the gold row would vanish and the text for
    // having no level would come up.
    first->open();
    settle();
    EXPECT_EQ(history()->numberOfRows(0), 1);
    EXPECT_FALSE(harness->findByText("您还没有任何认证，选择下方认证类型开始申请"));
}

} // namespace
