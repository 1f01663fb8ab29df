/*
 * Drives the identity certification screen through taps, typing and picked photos, and checks both
 * what it shows and what reaches a mock back end. The fixture registers a default status reply,
 * puts the screen at the root of a navigation stack, and keeps raw pointers to the submit button
 * and the text fields, which have to be looked up again whenever the form appears anew. Tests set
 * replies before the action that asks for them, and hold some behind gates to look at the screen
 * while a request is still out. A check that nothing happened comes after the harness has gone
 * quiet or its queue has been drained, so that late work has had its chance to show.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Profile/CertificationViewController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "platform/core/DispatchQueue.h"
#include "support/HeldPictureQueue.h"
#include "support/AppScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::MockReply;

const std::string kName = "张 三";
const std::string kIdNumber = "110101199003074518";
const std::string kFilePart = "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
                              "Content-Type: image/jpeg";

// The shade fills the red channel, so pictures made with different shades can be told apart once
// encoded. The gradients stay within a byte: at most 7 * 30 = 210 across and 5 * 40 = 200 down.
std::shared_ptr<ui::Image> picture(std::uint8_t shade) {
    ui::PixelBuffer pixels(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.setPixel(x, y, {shade, static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 40), 255});
    return ui::Image::fromPixels(pixels);
}

// A JPEG file as a camera writes it, with a location and camera block ("Exif") after its start.
std::shared_ptr<ui::Image> photoWithMetadata() {
    // The plain JPEG is made first and then cut open, so the result is still a picture that
    // decodes, with one more segment in it.
    const std::vector<std::uint8_t> plain = picture(90)->jpegData(0.9);
    // The explicit length of 6 keeps the two zero bytes after "Exif"; built from the bare literal,
    // the string would end at the first of them.
    const std::string exif = std::string("Exif\0\0", 6) + "GPS 31.2304N 121.4737E camera-serial-0042";
    // The first two bytes are the JPEG start marker (FF D8), which must stay in front; the new
    // segment goes straight after it.
    std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 2);
    // A JPEG segment's length counts its own two bytes but not the marker before it. Here the text
    // is 6 + 41 = 47 bytes, so the length is 49 and is written high byte first as 00 31.
    const std::size_t length = exif.size() + 2;
    file.insert(file.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), plain.begin() + 2, plain.end());
    return ui::Image::fromData(file);
}

// What the back end says of a user who has applied for nothing.
nlohmann::json notCertified() { return {{"is_certified", false}, {"has_pending", false}}; }

// The certification screen at the root of a navigation stack, on a loopback back end whose
// status reply says "not certified" (neither certified nor under review) unless a test says
// otherwise.
class CertificationViewControllerTest : public testsupport::AppScreenTest {
protected:
    // The default status reply is in place before any screen exists, because showing the screen
    // already asks for it. A test that registers the same path again replaces this reply for the
    // requests that follow.
    void SetUp() override {
        AppScreenTest::SetUp();
        backend().on("GET", "/certification/status", MockReply::envelope(notCertified()));
    }
    void TearDown() override {
        // The toast is hidden by a static call and not through the fixture's screen, so it is
        // taken down here, with a second on the clock, before the base class tears down the rest.
        Toast::hide();
        advance(1);
        AppScreenTest::TearDown();
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    bool waitFor(const std::function<bool()>& done) { return harness->waitUntil(done); }

    // The screen, and (unless told not to wait) its form once the status has answered: the form
    // is offered only for a status known.
    std::shared_ptr<CertificationViewController> showScreen(bool waitForStatus = true) {
        auto screen = std::make_shared<CertificationViewController>();
        navigation = std::make_shared<ui::NavigationController>(screen);
        harness->setRoot(navigation);
        harness->layout();
        if (waitForStatus) {
            // The request has to have arrived before quiet means anything: a harness that is quiet
            // before the screen has asked would let the form be looked for too early.
            EXPECT_TRUE(backend().waitForRequests(1));
            EXPECT_TRUE(harness->waitUntilQuiet());
            findForm();
        }
        return screen;
    }
    // Both lookups read the current view tree. With no form on show, submit becomes nullptr and
    // fields is empty, which is how tests tell that no application is offered. Call it again after
    // the form appears, since the pointers do not follow a rebuilt screen.
    void findForm() {
        harness->layout();
        submit = dynamic_cast<ui::Button*>(harness->findByText("提交认证"));
        fields = harness->findAll<ui::TextField>();
    }
    // Another screen over this one, then back: the status is read again.
    void coverAndUncover() {
        // Both moves are made without animation, and the clock is moved on after each so that the
        // screen's appearance work can run before the next step.
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        advance(0.5);
        navigation->popViewController(false);
        advance(0.5);
    }
    void fillIn(const std::string& name, const std::string& idNumber) {
        // The order is fixed: the name is the first field, the ID number the second. A failed
        // assertion here leaves only this helper, not the test that called it. An empty argument
        // leaves its field as it was and does not clear it.
        ASSERT_EQ(fields.size(), 2u);
        if (!name.empty()) harness->typeText(fields[0], name);
        if (!idNumber.empty()) harness->typeText(fields[1], idNumber);
    }
    // Picks `image` for the side whose button shows `title`; nullptr cancels the picker.
    void pick(std::string_view title, std::shared_ptr<ui::Image> image) {
        // The button's title changes once a photo is chosen, so a second pick for the same side
        // must pass the new title, such as "已选择正面 ✓", to find it.
        ASSERT_TRUE(harness->tap(title));
        advance(ui::ViewController::transitionDuration);
        auto* picker = harness->presented<ui::ImagePickerController>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
        if (image) harness->pickImage(image);
        else picker->cancel();
        advance(ui::ViewController::transitionDuration);
        EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
        // Encoding goes on after the picker has closed, so the helper returns only once the
        // loading view is gone. After a cancel there is no encoding to wait for and the condition
        // can hold at once. While a HeldPictureQueue is in force this wait could not succeed.
        EXPECT_TRUE(waitFor([&] { return harness->findAll<LoadingView>().empty(); })) << "the photo's encoding";
    }
    // Gives nullptr both when the text is nowhere on the screen and when the view that carries it
    // is no label.
    ui::Label* statusLine(std::string_view text) const { return dynamic_cast<ui::Label*>(harness->findByText(text)); }

    std::shared_ptr<ui::NavigationController> navigation;
    ui::Button* submit = nullptr;
    std::vector<ui::TextField*> fields;
};

TEST_F(CertificationViewControllerTest, StatusLineFollowsTheReply) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* text;
        ui::Color color;
        bool submitOpen;
    };
    const Case cases[] = {
        {"nothing yet", MockReply::envelope(notCertified()), "尚未认证", ui::Color::systemGray(), true},
        // A reply that leaves both out says neither: not certified, and the form is offered.
        {"neither said", MockReply::envelope(nlohmann::json::object()), "尚未认证", ui::Color::systemGray(), true},
        {"under review, enveloped", MockReply::envelope({{"has_pending", true}}), "认证审核中",
         ui::Color::systemOrange(), false},
        {"certified, bare", MockReply::json({{"is_certified", true}, {"verified_at", "2026-01-15 10:00:00"}}), "已认证",
         ui::Color::systemGreen(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request count starts again for each case, so that waitForRequests(1) below is met by
        // this case's own request and not by the one before.
        backend().clearRequests();
        // The reply waits until the screen has been looked at.
        auto gate = std::make_shared<testsupport::MockGate>();
        // The cases are const, so the reply is copied before it is tied to this round's gate.
        backend().on("GET", "/certification/status", MockReply(c.reply).heldUntil(gate));
        auto screen = showScreen(false);
        EXPECT_EQ(screen->title(), "实名认证");
        // A status not read yet is none: no line and no form, rather than "尚未认证" with the form.
        EXPECT_FALSE(statusLine("尚未认证")) << "before the reply";
        EXPECT_FALSE(harness->findByText("提交认证")) << "before the reply";
        gate->open();
        ASSERT_TRUE(backend().waitForRequests(1));
        EXPECT_TRUE(waitFor([&] { return statusLine(c.text) != nullptr; }));
        harness->drain();
        // showScreen(false) skipped this lookup, so until now submit and fields still belong to
        // the previous case's screen, or to none in the first round.
        findForm();
        ui::Label* status = statusLine(c.text);
        ASSERT_TRUE(status);
        // The dark appearance's colour; the light one is a deeper shade that reads on white.
        EXPECT_EQ(status->textColor().resolved(ui::UserInterfaceStyle::Dark),
                  c.color.resolved(ui::UserInterfaceStyle::Dark));
        EXPECT_EQ(submit != nullptr, c.submitOpen) << "the form shows only when an application is possible";
        if (submit) {
            EXPECT_TRUE(harness->isEnabled(*submit));
            EXPECT_DOUBLE_EQ(submit->alpha(), 1.0);
        }
        // One picture is enough here: it records the certified page, which has a status line and
        // no form.
        if (std::string(c.name) == "certified, bare") {
            EXPECT_TRUE(harness->snapshot("profile/certification-certified.png"));
        }
    }
}

TEST_F(CertificationViewControllerTest, AnEmptyFieldSendsNothingAndSaysNothing) {
    showScreen();
    ASSERT_TRUE(backend().waitForRequests(1));
    // The forms are both fields empty, the name missing, and the ID number missing.
    const std::pair<std::string, std::string> forms[] = {{"", ""}, {"", kIdNumber}, {kName, ""}};
    for (const auto& [name, idNumber] : forms) {
        SCOPED_TRACE(name + "/" + idNumber);
        // The fields are emptied between rounds because fillIn skips empty arguments. Without
        // this, the ID number typed in the second round would still be there in the third, the
        // name would complete the form, and the tap would send an application.
        for (ui::TextField* field : fields) field->setText("");
        fillIn(name, idNumber);
        harness->tap(submit);
        harness->drain();
        EXPECT_TRUE(harness->findAll<LoadingView>().empty());
        EXPECT_TRUE(harness->toastTexts().empty());
    }
    // Counts requests of every kind, so an upload or an application from any of the three rounds
    // would show here.
    EXPECT_EQ(backend().requestCount(), 1u) << "only the status request";
}

TEST_F(CertificationViewControllerTest, PhotosGoUpFromTheirPixelsThenTheApplication) {
    auto uploaded = std::make_shared<testsupport::MockGate>();
    // The two replies are given out in order: the first upload, the front side, waits at the gate,
    // and the second, the back side, is answered at once.
    backend().on("POST", "/upload/image",
                 std::vector<MockReply>{MockReply::envelope({{"url", "https://cdn/front.jpg"}}).heldUntil(uploaded),
                                        MockReply::envelope({{"url", "https://cdn/back.jpg"}})});
    backend().on("POST", "/certification/apply", MockReply::envelope(true));
    auto screen = showScreen();

    pick("上传身份证正面", picture(10));
    // This is the photo that gets uploaded in the end, so the later checks for "Exif" and "GPS"
    // are made on a file that did carry both.
    pick("已选择正面 ✓", photoWithMetadata());
    EXPECT_TRUE(harness->findByText("已选择正面 ✓")) << "a second pick replaces the first";
    pick("上传身份证背面", picture(200));
    ASSERT_TRUE(screen->backImageData);
    // A copy, so that the comparison after the cancelled pick is made with the bytes as they were
    // before it.
    const std::string backChosen = *screen->backImageData;
    pick("已选择背面 ✓", nullptr);
    EXPECT_TRUE(harness->findByText("已选择背面 ✓")) << "cancelling keeps the earlier choice";
    EXPECT_EQ(screen->backImageData, backChosen);

    fillIn(kName, kIdNumber);
    // Capturing starts just before the tap and ends after the success message, so it covers the
    // whole submission: both uploads and the application.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    harness->tap(submit);
    EXPECT_EQ(harness->findAll<LoadingView>().size(), 1u) << "the submission shows";
    EXPECT_FALSE(harness->isEnabled(*submit)) << "and takes no second one";
    // The front upload has reached the back end and hangs there, so the next tap falls in the
    // middle of a submission. The single upload counted afterwards shows two things: the tap
    // started no second chain, and the back side waits for the front side's answer.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(submit);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/upload/image").size(), 1u);
    uploaded->open();
    ASSERT_TRUE(waitFor([&] { return !harness->toastTexts().empty(); }));
    ASSERT_TRUE(harness->waitUntilQuiet());
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find(kIdNumber), std::string::npos) << "the ID number reaches no log";
    // Only the first character is looked for, so a log line that held just a part of the name
    // would be caught as well.
    EXPECT_EQ(printed.find("张"), std::string::npos) << "nor the name";

    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"认证申请已提交，等待审核"});
    EXPECT_TRUE(harness->findAll<LoadingView>().empty());
    EXPECT_TRUE(statusLine("认证审核中"));
    EXPECT_FALSE(harness->isEnabled(*submit)) << "under review: nothing more to apply for";
    EXPECT_EQ(fields[0]->text(), kName) << "the form keeps what was typed";

    const auto uploads = backend().requests("POST", "/upload/image");
    ASSERT_EQ(uploads.size(), 2u) << "the second tap sent nothing";
    const std::optional<std::string> front = uploads[0].multipartPart(kFilePart);
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->starts_with("\xFF\xD8")) << "a JPEG";
    EXPECT_EQ(front->find("Exif"), std::string::npos) << "made again from the pixels, without the file's metadata";
    EXPECT_EQ(front->find("GPS"), std::string::npos);
    // The upload carries exactly the bytes the screen has kept since the pick, so nothing is
    // encoded again on submission.
    EXPECT_EQ(*front, *screen->frontImageData);
    EXPECT_EQ(uploads[1].multipartPart(kFilePart), backChosen);
    const auto applications = backend().requests("POST", "/certification/apply");
    ASSERT_EQ(applications.size(), 1u);
    // The whole body is compared, so a missing or an additional key fails too. The addresses are
    // those of the upload replies, which shows that the first reply went to the front side and the
    // second to the back.
    EXPECT_EQ(applications[0].json(), (nlohmann::json{{"cert_type", "personal"},
                                                      {"real_name", kName},
                                                      {"id_card_number", kIdNumber},
                                                      {"id_card_front", "https://cdn/front.jpg"},
                                                      {"id_card_back", "https://cdn/back.jpg"}}));
    // The cache folder is made when the store is first used in the process, so it may not exist.
    const std::filesystem::path cache = CacheService::shared().cacheDirectory();
    EXPECT_TRUE(!std::filesystem::exists(cache) || std::filesystem::is_empty(cache)) << "no photo on disk";
}

TEST_F(CertificationViewControllerTest, APhotoIsEncodedOffTheMainQueueWhilePickingAndSubmittingWait) {
    auto screen = showScreen();
    fillIn(kName, kIdNumber);
    // Set up before the photo is picked, so that the encoding is already held back when it is
    // asked for; finish() below lets it go.
    testsupport::HeldPictureQueue held;
    ASSERT_TRUE(harness->tap("上传身份证正面"));
    advance(ui::ViewController::transitionDuration);
    // The steps of pick() are written out here because that helper waits for the loading view to
    // vanish, which cannot happen while the encoding is held.
    ASSERT_TRUE(harness->pickImage(picture(120)));
    bool timerFired = false;
    // The timer is due exactly when the clock has moved one second, so it fires only if the main
    // queue is not blocked by the encoding.
    core::DispatchQueue::main().asyncAfter(1.0, [&] { timerFired = true; });
    advance(1.0);
    EXPECT_TRUE(timerFired) << "the main queue runs on while the photo is encoded";
    EXPECT_EQ(harness->findAll<LoadingView>().size(), 1u);
    EXPECT_FALSE(screen->frontImageData);

    // Neither the other side's picker nor a submission starts meanwhile.
    screen->view()->endEditing(true);
    harness->tap(harness->findByText("上传身份证背面"));
    advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    harness->tap(submit);
    // The form is complete, so a submission that was wrongly let through would have sent something
    // by the time the harness is quiet.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(backend().requests("POST", "/upload/image").empty());

    ASSERT_TRUE(held.finish());
    ASSERT_TRUE(waitFor([&] { return harness->findByText("已选择正面 ✓") != nullptr; }));
    EXPECT_TRUE(harness->findAll<LoadingView>().empty());
    ASSERT_TRUE(screen->frontImageData);
    EXPECT_TRUE(screen->frontImageData->starts_with("\xFF\xD8"));
}

TEST_F(CertificationViewControllerTest, AFailureIsToldAndTheFormStaysReady) {
    backend().on("POST", "/upload/image", MockReply::envelope(nullptr, 41300, "图片过大", 413));
    // The application would succeed if it were sent, so its absence below can only come from the
    // failed upload.
    backend().on("POST", "/certification/apply", MockReply::envelope(true));
    auto screen = showScreen();
    pick("上传身份证正面", picture(60));
    // The one-letter ID number still gets the submission as far as the upload, and so does a form
    // with only the front photo.
    fillIn("李四", "x");
    harness->tap(submit);
    ASSERT_TRUE(waitFor([&] { return !harness->toastTexts().empty(); }));
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"图片过大"});
    EXPECT_EQ(harness->toasts().front()->accessibilityIdentifier(), "toast.error");
    EXPECT_TRUE(backend().requests("POST", "/certification/apply").empty()) << "a failed upload stops the chain";
    EXPECT_TRUE(harness->findAll<LoadingView>().empty());
    EXPECT_TRUE(harness->isEnabled(*submit)) << "a failure leaves the form ready";
    EXPECT_EQ(fields[0]->text(), "李四");
    EXPECT_EQ(fields[1]->text(), "x");
    EXPECT_TRUE(screen->frontImageData) << "and the photo chosen";
    EXPECT_TRUE(statusLine("尚未认证"));
    EXPECT_TRUE(harness->snapshot("profile/certification.png"));
}

// A status that could not be had (refused, or a reply that reads as no status) is not "尚未认证":
// the page says why with a retry, and offers no form until the status is known.
TEST_F(CertificationViewControllerTest, AFailedStatusSaysWhyWithARetryAndOffersNoForm) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* shown;
    };
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 500, "认证服务维护中"), "认证服务维护中"},
        {"unreadable", MockReply::json({{"is_certified", "yes"}}), "重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("GET", "/certification/status", c.reply);
        showScreen();
        EXPECT_TRUE(harness->shows(c.shown));
        EXPECT_TRUE(harness->shows("重试"));
        EXPECT_FALSE(statusLine("尚未认证"));
        EXPECT_FALSE(harness->shows("提交认证"));
        if (std::string(c.name) == "refused") {
            EXPECT_TRUE(testsupport::snapshotState(*harness, "certification/failed", true));
        }

        // Registered before the retry is tapped, so that the second request meets the good reply.
        // The count of 2 below is the failed read plus the retry, both since clearRequests.
        backend().on("GET", "/certification/status", MockReply::envelope(notCertified()));
        ASSERT_TRUE(harness->tap("重试"));
        ASSERT_TRUE(backend().waitForRequests(2));
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_FALSE(harness->shows("重试"));
        EXPECT_TRUE(statusLine("尚未认证"));
        EXPECT_TRUE(harness->shows("提交认证"));
        Toast::hide();
    }
}

TEST_F(CertificationViewControllerTest, ShownAgainTheStatusIsReadAgain) {
    showScreen();
    // Changed only after the first status has been answered, so "已认证" can come from nothing but
    // the second read.
    backend().on("GET", "/certification/status", MockReply::envelope({{"is_certified", true}}));
    coverAndUncover();
    ASSERT_TRUE(backend().waitForRequests(2));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(statusLine("已认证"));
    EXPECT_FALSE(harness->shows("提交认证"));
}

TEST_F(CertificationViewControllerTest, AStatusReplyOlderThanTheApplicationIsDropped) {
    // A status asked for again (the screen shown again) that answers only after the application
    // went in tells of a moment before the application: it must not put the form back to "not
    // certified".
    backend().on("POST", "/certification/apply", MockReply::envelope(true));
    // The first status is answered freely here, which gives the test a form to fill in; only the
    // read that follows the return to the screen is held.
    showScreen();
    auto oldStatus = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/certification/status", MockReply::envelope(notCertified()).heldUntil(oldStatus));
    coverAndUncover();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // No photo is picked: the application goes in with the two texts alone, without any upload
    // before it.
    fillIn(kName, kIdNumber);
    harness->tap(submit);
    ASSERT_TRUE(waitFor([&] { return statusLine("认证审核中") != nullptr; }));
    // Still the first read and the held one: "认证审核中" came from the application's success and not
    // from another status read.
    ASSERT_TRUE(backend().requests("GET", "/certification/status").size() == 2u);
    oldStatus->open();
    // The late reply has been delivered by the time the harness is quiet, so the checks below see
    // the screen after it, not before.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(statusLine("认证审核中"));
    EXPECT_FALSE(statusLine("尚未认证"));
    EXPECT_FALSE(harness->isEnabled(*submit)) << "nothing more to apply for";
}

} // namespace
