/*
 * Submits certification applications and status queries through a CertificationViewModel, then
 * checks the requests sent and the changes the model publishes. A submission is a chain of front
 * photo, back photo and application, in which a step starts after the one before has succeeded and
 * a failure ends the chain. The fixture points NetworkService at the harness's back end, and
 * record() gathers the changes of four values in one list, so their relative order can be
 * compared. Tables of cases build a new model per case, and those that record drop their
 * subscriptions before the next one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "ViewModels/CertificationViewModel.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::MockReply;

// The space has to reach the application unchanged.
const std::string kName = "张 三";
const std::string kIdNumber = "110101199003074518";

// A loopback back end on the manual clock, and a log of every change of a view model's values.
class CertificationViewModelTest : public ::testing::Test {
protected:
    // The injector is set on the class, not on an object, so it can be in place before the harness
    // is made. The result of backend() is dropped: the call is there for its effect, ahead of the
    // first view model a test builds.
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    bool waitFor(const std::function<bool()>& done) { return harness->waitUntil(done); }

    // Every change of the view model's values, in order, as "name=value".
    void record(CertificationViewModel& model) {
        const auto text = [](const std::optional<std::string>& message) { return message.value_or("nil"); };
        subscriptions.push_back(model.isLoading.sink(
            [this](const bool& v) { changes.push_back(std::string("loading=") + (v ? "yes" : "no")); }));
        // The status is written as the enum's number; an accepted application shows as 1, which is
        // pending.
        subscriptions.push_back(model.certificationStatus.sink([this](const CertificationStatus& v) {
            changes.push_back("status=" + std::to_string(static_cast<int>(v)));
        }));
        subscriptions.push_back(model.errorMessage.sink(
            [this, text](const std::optional<std::string>& v) { changes.push_back("error=" + text(v)); }));
        subscriptions.push_back(model.successMessage.sink(
            [this, text](const std::optional<std::string>& v) { changes.push_back("success=" + text(v)); }));
        // Drops whatever was logged while subscribing, so the list starts with the first change
        // the test itself causes.
        changes.clear();
    }

    // Members are destroyed in reverse order: the subscriptions go before the harness, and the
    // temporary home outlasts both.
    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    // Kept in the fixture so that the sinks go on reporting after record() returns.
    std::vector<core::Cancellable> subscriptions;
    std::vector<std::string> changes;
};

} // namespace

TEST_F(CertificationViewModelTest, SubmissionUploadsEachPhotoThenApplies) {
    struct Case {
        const char* name;
        std::optional<std::string> front, back, phone, email;
        std::vector<std::string> uploads; // photo bytes in the order they go up
        nlohmann::json photoKeys;         // the photo and contact keys of the application
    };
    // Upload replies are handed out in order, not by side: a back photo sent alone gets 1.jpg, the
    // first address. An empty phone is treated like an absent one, so the second case expects
    // contact_email and no contact_phone.
    const Case cases[] = {
        {"both photos",
         "FRONT",
         "BACK",
         std::nullopt,
         std::nullopt,
         {"FRONT", "BACK"},
         {{"id_card_front", "https://cdn/1.jpg"}, {"id_card_back", "https://cdn/2.jpg"}}},
        {"only the back",
         std::nullopt,
         "BACK",
         "",
         "a@b.c",
         {"BACK"},
         {{"id_card_back", "https://cdn/1.jpg"}, {"contact_email", "a@b.c"}}},
        {"no photos", std::nullopt, std::nullopt, "13800138000", std::nullopt, {}, {{"contact_phone", "13800138000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        // Registered anew for each case, so that the addresses start from 1.jpg again.
        backend().on("POST", "/upload/image",
                     std::vector<MockReply>{MockReply::envelope({{"url", "https://cdn/1.jpg"}}),
                                            MockReply::envelope({{"url", "https://cdn/2.jpg"}})});
        backend().on("POST", "/certification/apply", MockReply::envelope(false));
        CertificationViewModel model;
        record(model);
        model.submitCertification(kName, kIdNumber, c.front, c.back, c.phone, c.email);
        // This relies on the flag being set within the submit call; were it set later, the wait
        // would end before anything was sent.
        ASSERT_TRUE(waitFor([&] { return !model.isLoading.get(); }));

        const auto uploads = backend().requests("POST", "/upload/image");
        ASSERT_EQ(uploads.size(), c.uploads.size());
        // Position matters here: the bytes of upload i must be those of photo i, which shows that
        // the front goes up before the back.
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            EXPECT_EQ(uploads[i].multipartPart(R"(Content-Disposition: form-data; name="type")"), "certification");
            EXPECT_EQ(
                uploads[i].multipartPart("Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
                                         "Content-Type: image/jpeg"),
                c.uploads[i]);
        }
        const auto applications = backend().requests("POST", "/certification/apply");
        ASSERT_EQ(applications.size(), 1u);
        nlohmann::json expected = {{"cert_type", "personal"}, {"real_name", kName}, {"id_card_number", kIdNumber}};
        // The case's keys are merged into the three fixed ones and the whole object is compared,
        // so a key sent for a missing photo or contact fails the test too.
        expected.update(c.photoKeys);
        EXPECT_EQ(applications[0].json(), expected);

        // The flag falls before the status and the message change. Both are already in the list
        // here, so they must follow in the same turn, before the wait looks at the flag again.
        EXPECT_EQ(changes, (std::vector<std::string>{"loading=yes", "error=nil", "success=nil", "loading=no",
                                                     "status=1", "success=认证申请已提交，等待审核"}))
            << "a reply of false is an accepted application all the same";
        // The sinks are released while this case's model still exists; it goes at the end of the
        // loop body.
        subscriptions.clear();
    }
}

TEST_F(CertificationViewModelTest, AFailedStepEndsTheSubmission) {
    struct Case {
        const char* name;
        std::vector<MockReply> uploadReplies;
        MockReply applyReply;
        std::size_t uploads, applications;
        const char* error;
    };
    // The counts show where the chain broke. A refused front photo stops it after one upload, and
    // a lost back photo after two, both with no application. In the last case the single upload
    // reply serves both photos, so two uploads and one application go out.
    const Case cases[] = {
        {"front upload refused",
         {MockReply::envelope(nullptr, 413, "图片过大", 413)},
         MockReply::envelope(nullptr),
         1,
         0,
         "图片过大"},
        {"back upload lost",
         {MockReply::envelope({{"url", "https://cdn/1.jpg"}}), MockReply::drop()},
         MockReply::envelope(nullptr),
         2,
         0,
         "网络错误"},
        {"application refused",
         {MockReply::envelope({{"url", "u"}})},
         MockReply::envelope(nullptr, 40001, "身份证号已被使用"),
         2,
         1,
         "身份证号已被使用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("POST", "/upload/image", c.uploadReplies);
        backend().on("POST", "/certification/apply", c.applyReply);
        CertificationViewModel model;
        model.submitCertification(kName, kIdNumber, "F", "B", std::nullopt, std::nullopt);
        ASSERT_TRUE(waitFor([&] { return !model.isLoading.get(); }));
        EXPECT_EQ(backend().requests("POST", "/upload/image").size(), c.uploads);
        EXPECT_EQ(backend().requests("POST", "/certification/apply").size(), c.applications);
        ASSERT_TRUE(model.errorMessage.get());
        // A prefix is compared, which leaves room for detail after the message. The ASSERT above
        // makes it sound to dereference the optional.
        EXPECT_TRUE(model.errorMessage.get()->starts_with(c.error)) << *model.errorMessage.get();
        EXPECT_EQ(model.certificationStatus.get(), CertificationStatus::notVerified);
        EXPECT_FALSE(model.successMessage.get());
    }
}

// The upload itself succeeds but returns an empty address. The chain goes on, and the application
// is sent without id_card_front. The name and number are single spaces, which are neither trimmed
// nor refused.
TEST_F(CertificationViewModelTest, EmptyUploadAddressIsNotSentAgainNorApplied) {
    backend().on("POST", "/upload/image", MockReply::envelope({{"url", ""}}));
    backend().on("POST", "/certification/apply", MockReply::envelope(nullptr));
    CertificationViewModel model;
    model.submitCertification(" ", " ", "F", std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model.isLoading.get(); }));
    EXPECT_EQ(backend().requests("POST", "/upload/image").size(), 1u);
    const auto applications = backend().requests("POST", "/certification/apply");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].json(),
              (nlohmann::json{{"cert_type", "personal"}, {"real_name", " "}, {"id_card_number", " "}}));
}

TEST_F(CertificationViewModelTest, StatusRepliesBareOrInTheEnvelope) {
    struct Case {
        const char* name;
        MockReply reply;
        CertificationStatus status;
    };
    // Certified wins when both flags are set, and a missing flag counts as false, so an empty
    // object reads as notVerified. The number 1 is not taken for true: that reply fails as a
    // whole. The cases expecting rejected are those that fail, since rejected is the value set
    // beforehand.
    const Case cases[] = {
        {"bare, certified", MockReply::json({{"is_certified", true}, {"has_pending", true}}),
         CertificationStatus::verified},
        {"enveloped, pending", MockReply::envelope({{"has_pending", true}, {"pending_auth_type", "personal"}}),
         CertificationStatus::pending},
        {"enveloped, certified", MockReply::envelope({{"is_certified", true}}), CertificationStatus::verified},
        {"neither", MockReply::json({{"is_certified", false}, {"has_pending", false}}),
         CertificationStatus::notVerified},
        {"empty", MockReply::json(nlohmann::json::object()), CertificationStatus::notVerified},
        {"a number for a flag", MockReply::json({{"is_certified", 1}}), CertificationStatus::rejected},
        {"refused", MockReply::envelope(nullptr, 40300, "无权查看", 403), CertificationStatus::rejected},
        {"not JSON", MockReply::text("<html>busy</html>"), CertificationStatus::rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("GET", "/certification/status", c.reply);
        CertificationViewModel model;
        // A state no reply maps to: a reply that reads shows as a change, one that fails keeps it.
        model.certificationStatus = CertificationStatus::rejected;
        record(model);
        model.fetchStatus();
        // The request has to be seen first; otherwise the harness could be quiet simply because
        // nothing had been sent yet.
        ASSERT_TRUE(backend().waitForRequests(1));
        // A failure says nothing: its end is when nothing is left on its way.
        EXPECT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(model.certificationStatus.get(), c.status);
        EXPECT_EQ(model.isLoading.get(), false);
        // After a failed fetch the list may be empty and the loop checks nothing; the comparison
        // of the status above covers that case.
        for (const std::string& change : changes)
            EXPECT_TRUE(change.starts_with("status=")) << "only the status changes: " << change;
        subscriptions.clear();
    }
}

TEST_F(CertificationViewModelTest, TwoSubmissionsRunSideBySide) {
    // The first application answers late: the second submission ends first and clears the flag.
    auto refused = std::make_shared<testsupport::MockGate>();
    // The replies go by order of arrival: the first application gets the held refusal, the second
    // is accepted at once.
    backend().on("POST", "/certification/apply",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 50010, "稍后再试").heldUntil(refused),
                                        MockReply::envelope(true)});
    CertificationViewModel model;
    record(model);
    model.submitCertification("甲", "1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // The first application must have taken its reply before the second is sent, or the two could
    // swap outcomes.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.submitCertification("乙", "2", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return model.successMessage.get().has_value(); }));
    EXPECT_FALSE(model.isLoading.get()) << "the first to end clears the flag";
    refused->open();
    // The late refusal still reports its message although another submission has succeeded
    // meanwhile.
    ASSERT_TRUE(waitFor([&] { return model.errorMessage.get().has_value(); }));
    EXPECT_EQ(*model.errorMessage.get(), "稍后再试");
    EXPECT_EQ(model.certificationStatus.get(), CertificationStatus::pending) << "the failure leaves the status";
    EXPECT_EQ(backend().requests("POST", "/certification/apply").size(), 2u);
}

TEST_F(CertificationViewModelTest, NothingMoreOnceTheViewModelIsGone) {
    auto uploaded = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/upload/image", MockReply::envelope({{"url", "u"}}).heldUntil(uploaded));
    auto model = std::make_unique<CertificationViewModel>();
    model->submitCertification(kName, kIdNumber, "F", "B", std::nullopt, std::nullopt);
    // The front photo has to be on its way before the model goes, so that its reply arrives with
    // nobody left to continue the chain.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.reset();
    uploaded->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requestCount(), 1u) << "no back photo, no application";
}
