/*
 * Tests the update check from version comparison and JSON decoding up to the dialog on screen. The
 * dialog tests go through check(), which stubs the version endpoint, starts the check on root,
 * waits for the reply to be handled and returns the dialog or null. Taps then close the dialog,
 * and any link it opens is caught in opened instead of leaving the process. The base URL and the
 * opener are process-wide, so SetUp installs them and TearDown clears them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonDocument.h"
#include "Services/NetworkService.h"
#include "Views/Common/UpdateDialog.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/Application.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::MockReply;

TEST(UpdateInfoTest, ComparesVersionsNumberByNumber) {
    struct Case {
        const char* server;
        const char* installed;
        bool newer;
    };
    // Missing trailing parts count as zero, so 1.2 equals 1.2.0, and 1.10.0 beats 1.9.9 because
    // parts compare as numbers, not text. A part without digits counts as zero: 1.x.3 reads as 1,
    // 0, 3, which is above 1.0.2 but below 1.1. The last row exceeds the int64_t range and must
    // still rank above 1 rather than wrap or fall to zero.
    const Case cases[] = {
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.2.1", "1.2", true},
        {"1.10.0", "1.9.9", true},
        {"1.9.9", "1.10.0", false},
        {"2.0.0", "1.9.9", true},
        {"1.0.0", "1.0.1", false},
        {"2.0.0-beta", "1.9", true},
        {"2.0.0-beta", "2.0.0", false},
        {"v2.0.0", "1.5.0", true},
        {"V1.2.0", "v1.2.0", false},
        {"1.2.0", "v1.1.9", true},
        {"1..3", "1.2", true},
        {"1.x.3", "1.0.2", true},
        {"1.x.3", "1.1", false},
        {"", "1.0.0", false},
        {"", "", false},
        {"0.0.1", "", true},
        {"1.0.0.1", "1.0", true},
        {"99999999999999999999", "1", true},
    };
    for (const Case& c : cases) {
        UpdateInfo info;
        info.version = c.server;
        EXPECT_EQ(info.isNewerThan(c.installed), c.newer) << c.server << " vs " << c.installed;
    }
    EXPECT_EQ(UpdateInfo::components("v2.0.0-beta"), (std::vector<int64_t>{2, 0, 0}));
    // An empty part is dropped, not read as zero, which is why 1..3 is newer than 1.2 in the table
    // above.
    EXPECT_EQ(UpdateInfo::components("1..3"), (std::vector<int64_t>{1, 3}));
    // A leading sign belongs to the number, whereas the minus in 0-beta comes after a digit and
    // ends it.
    EXPECT_EQ(UpdateInfo::components("+1.-2"), (std::vector<int64_t>{1, -2}));
}

TEST(UpdateInfoTest, ReadsTheReplyByItsWireKeys) {
    Decoded<UpdateInfo> full =
        decodeJson<UpdateInfo>(R"({"version":"1.3.0","version_code":13,"download_url":"/d/a.apk","force_update":true,)"
                               R"("release_notes":"新功能","created_at":"2026-12-01 10:00:00"})",
                               readUpdateInfo);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->version, "1.3.0");
    EXPECT_EQ(full->versionCode, 13);
    EXPECT_EQ(full->downloadUrl, "/d/a.apk");
    EXPECT_EQ(full->forceUpdate, true);
    EXPECT_EQ(full->releaseNotes, "新功能");
    EXPECT_EQ(full->createdAt, "2026-12-01 10:00:00");

    // Only the version is required. Fields that did not arrive stay unset and are left out again
    // on writing, so the round trip gives back the same text.
    Decoded<UpdateInfo> bare = decodeJson<UpdateInfo>(R"({"version":"1.3.0"})", readUpdateInfo);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->forceUpdate);
    EXPECT_FALSE(bare->releaseNotes);
    EXPECT_EQ(JsonObjectWriter::write(*bare, writeUpdateInfo), R"({"version":"1.3.0"})");

    // A usable link does not make up for a missing version: the whole decode fails.
    EXPECT_FALSE(decodeJson<UpdateInfo>(R"({"download_url":"/d/a.apk"})", readUpdateInfo));
}

class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The harness passes its base URL to NetworkService through this hook, so the hook is in
        // place before the harness is built.
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        screen = std::make_unique<testsupport::ScreenHarness>();
        root = std::make_shared<ui::ViewController>();
        screen->setRoot(root);
        // Keeps only the last argument, the link, and returns true to report a successful opening.
        // The lambda captures this, so it must not stay installed beyond the fixture's life.
        ui::Application::shared().setOpener([this](const std::vector<std::string>& arguments) {
            opened.push_back(arguments.back());
            return true;
        });
    }
    void TearDown() override {
        ui::Application::shared().setOpener(nullptr);
        screen.reset();
        root.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        // One test sets the override directly, so it is cleared here as well; otherwise later
        // tests in the process would inherit that host.
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    // Runs the check against `reply` and waits for its outcome, however late the reply comes: once
    // it has been answered and handled, the dialog is up or never will be.
    UpdateDialog* check(MockReply reply) {
        // Requests from an earlier check in the same test would satisfy the wait below at once,
        // before the new one had been sent.
        screen->backend().clearRequests();
        screen->backend().on("GET", "/app/versions/latest", std::move(reply));
        UpdateDialog::presentIfNeeded(root);
        EXPECT_TRUE(screen->backend().waitForRequests(1));
        EXPECT_TRUE(screen->waitUntilQuiet());
        screen->advance(1);
        // Null means that nothing is presented or that the controller is of another type. The
        // pointer is borrowed and must not be used once the dialog has been dismissed.
        return dynamic_cast<UpdateDialog*>(root->presentedViewController());
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> screen;
    std::shared_ptr<ui::ViewController> root;
    std::vector<std::string> opened;
};

TEST_F(UpdateDialogTest, ANewerVersionPutsUpThePostponableDialog) {
    // This reply wraps its fields in an envelope, while the forced-update test sends them bare;
    // the check accepts both forms.
    UpdateDialog* dialog = check(MockReply::envelope(
        {{"version", "1.0.1"}, {"download_url", "/downloads/app-1.0.1"}, {"release_notes", "修复闪退"}}));
    ASSERT_NE(dialog, nullptr);
    const auto requests = screen->backend().requests("GET", "/app/versions/latest");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("platform"), "ios");
    EXPECT_EQ(dialog->modalPresentationStyle(), ui::ModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(dialog->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_NE(screen->findByText("发现新版本"), nullptr);
    EXPECT_NE(screen->findByText("v1.0.1"), nullptr);
    EXPECT_NE(screen->findByText("修复闪退"), nullptr);
    ASSERT_NE(screen->findByText("稍后提醒"), nullptr);

    EXPECT_TRUE(screen->tap("稍后提醒"));
    screen->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateDialogTest, AForcedUpdateHidesThePostponeButtonAndOpensTheLink) {
    UpdateDialog* dialog =
        check(MockReply::json({{"version", "2.0.0"}, {"force_update", true}, {"download_url", "/downloads/app.apk"}}));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(screen->findByText("稍后提醒"), nullptr);
    // The reply carries no release notes, so the dialog shows its stock text.
    EXPECT_NE(screen->findByText("修复了一些问题，提升了用户体验"), nullptr);

    EXPECT_TRUE(screen->tap("立即更新"));
    screen->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The relative link is resolved against the mock back end's origin. Comparing the whole vector
    // also proves that the link was opened exactly once.
    EXPECT_EQ(opened, (std::vector<std::string>{screen->backend().origin() + "/downloads/app.apk"}));
}

TEST_F(UpdateDialogTest, ALinkThatIsNoWebAddressOnlyClosesTheDialog) {
    struct Case {
        const char* name;
        nlohmann::json link;
    };
    const Case cases[] = {{"absent", nullptr}, {"empty", ""}, {"not a URL", "https://bad host/app"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json body = {{"version", "9.0"}, {"release_notes", ""}};
        // A null link stands for leaving the key out, so absent and empty are tested as different
        // replies.
        if (!c.link.is_null()) body["download_url"] = c.link;
        UpdateDialog* dialog = check(MockReply::json(body));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(screen->findByText("v9.0"), nullptr);
        // Empty notes are not replaced by the stock text; only absent ones are.
        EXPECT_EQ(screen->findByText("修复了一些问题，提升了用户体验"), nullptr);
        EXPECT_TRUE(screen->tap("立即更新"));
        screen->advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // The list is not cleared between cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(UpdateDialogTest, AVersionWrittenWithItsVIsComparedAndShownOnce) {
    // The dialog puts a v before a bare number, turning 1.0.1 into v1.0.1, but must not add a
    // second one here.
    UpdateDialog* dialog = check(MockReply::envelope({{"version", "v1.1.0"}}));
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(screen->findByText("v1.1.0"), nullptr);
    EXPECT_EQ(screen->findByText("vv1.1.0"), nullptr);
}

TEST_F(UpdateDialogTest, NoDialogWhenTheVersionIsNotNewerOrTheCheckFails) {
    struct Case {
        const char* name;
        MockReply reply;
    };
    // The first three replies decode but are not newer, 1.0 being equal to 1.0.0. The others yield
    // no version to compare, and each of those failures must pass without a dialog.
    const Case cases[] = {
        {"same version", MockReply::envelope({{"version", "1.0.0"}})},
        {"same version, shorter", MockReply::envelope({{"version", "1.0"}})},
        {"older version", MockReply::envelope({{"version", "0.9.9"}})},
        {"no version in the reply", MockReply::envelope({{"download_url", "/d"}})},
        {"failure code", MockReply::envelope(nullptr, 404, "not found")},
        {"envelope without payload", MockReply::envelope(nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->backend().clearRequests();
        EXPECT_EQ(check(c.reply), nullptr);
        // Stricter than the line above, where null could also mean that some other controller was
        // presented.
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(UpdateDialogTest, RelativeLinksResolveAgainstTheApiHost) {
    struct Case {
        const char* base;
        const char* link;
        const char* resolved;
    };
    // A trailing /api/v1, with or without a slash after it, is cut from the base and the rest is
    // kept: /gw/api/v1 leaves /gw, while a plain /api stays whole. Links starting with http or
    // https in either case pass unchanged. Any other scheme is treated as a relative path, so the
    // javascript row ends up under the API host.
    const Case cases[] = {
        {"https://api.example.com/api/v1", "/downloads/a.apk", "https://api.example.com/downloads/a.apk"},
        {"https://api.example.com/api/v1", "downloads/a.apk", "https://api.example.com/downloads/a.apk"},
        {"https://api.example.com/api/v1/", "/a.apk", "https://api.example.com/a.apk"},
        {"https://example.com/gw/api/v1", "a.apk", "https://example.com/gw/a.apk"},
        {"https://example.com/api", "/a.apk", "https://example.com/api/a.apk"},
        {"https://api.example.com/api/v1", "https://cdn.example.com/a.apk", "https://cdn.example.com/a.apk"},
        {"https://api.example.com/api/v1", "http://cdn.example.com/a.apk", "http://cdn.example.com/a.apk"},
        {"https://api.example.com/api/v1", "HTTPS://cdn.example.com/a.apk", "HTTPS://cdn.example.com/a.apk"},
        {"https://api.example.com/api/v1", "javascript:alert(1)", "https://api.example.com/javascript:alert(1)"},
    };
    for (const Case& c : cases) {
        // Replaces the base URL set up by the fixture. No request is made here, so the example
        // hosts are never contacted.
        NetworkService::setBaseURLOverride(c.base);
        EXPECT_EQ(UpdateDialog::absoluteURL(c.link), c.resolved) << c.base << " + " << c.link;
    }
}

} // namespace
