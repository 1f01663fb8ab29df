/*
 * Checks the profile editor against a mock back end: how a loaded profile fills the form, what a
 * save sends back, how late or failed replies are treated, and how a picked avatar is compressed
 * and uploaded. The fixture pushes the editor over a plain root screen, so a closed editor shows
 * as a stack of one. Saves are made through the visible button and read back from the recorded
 * request. Gates hold replies, and a held picture queue holds compression, so that the order of
 * overlapping work is decided by the test. The last test calls the compression directly, without a
 * screen.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "Views/Common/UploadCompression.h"
#include "Views/Profile/EditProfileViewController.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/NeonButton.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "support/HeldPictureQueue.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// A picture of random pixels: JPEG cannot shrink it much.
std::shared_ptr<ui::Image> noisePicture(int side) {
    // The generator has a fixed seed, so each run gets the same pixels and with them the same
    // compressed sizes and pass counts. The colour values are drawn inside braces, which are
    // evaluated left to right, so the order of the draws is fixed as well.
    ui::PixelBuffer pixels(side, side);
    std::mt19937 random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.setPixel(x, y,
                            {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()), 255});
    return ui::Image::fromPixels(pixels);
}

class EditProfileTest : public posttest::PostScreenTest {
protected:
    // The editor pushed on a stack, as the Me tab pushes it, with the profile load answered.
    void open(MockReply profile) {
        // The reply has to be registered before the push, because the editor asks for the profile
        // when it is shown.
        backend().on("GET", "/user/profile", std::move(profile));
        auto root = std::make_shared<ui::ViewController>();
        show(root);
        editor = std::make_shared<EditProfileViewController>();
        navigation->pushViewController(editor, false);
        harness->advance(0.1);
        // A finished load is recognised by the overlay being gone, which is true of a failed load
        // too, so this also serves the tests of a failing profile. It would not do for a held
        // reply, where the overlay has no reason to leave.
        waitFor([&] { return !harness->find<LoadingView>(); }, "the profile load");
    }
    // Fields are told apart by their placeholder, which stays the same whatever is typed. The
    // result is nullptr when the form is not on show.
    ui::TextField* field(const char* placeholder) {
        return harness->find<ui::TextField>([&](const ui::TextField& f) { return f.placeholder() == placeholder; });
    }
    // Editing is ended and given time first, and the button is scrolled into view, since a tap
    // lands on a place on the screen and must not meet a keyboard or a part of the form that is
    // out of sight.
    void tapSave() {
        editor->view()->endEditing(true);
        harness->advance(0.5);
        ui::View* button = harness->findByText("保存");
        harness->scrollTo(button);
        harness->tap(button);
    }
    json save() {
        // Cleared so that at(0) below is the request of this save and not one left from an earlier
        // save. Counts taken after save() therefore start from here.
        backend().clearRequests();
        tapSave();
        waitForRequests("PUT", "/user/profile", 1);
        return backend().requests("PUT", "/user/profile").at(0).json();
    }

    std::shared_ptr<EditProfileViewController> editor;
};

TEST_F(EditProfileTest, TheFormComesFromTheServerAndGoesBackWhole) {
    struct Case {
        const char* name;
        json profile;
        const char* nickname;
        int segment;
        json sent;
    };
    const Case cases[] = {
        {"full profile",
         {{"id", 1},
          {"nickname", "阿强"},
          {"bio", "签名"},
          {"region", "上海"},
          {"gender", "female"},
          {"birthday", "1998-06-18"}},
         "阿强",
         1,
         {{"nickname", "阿强"}, {"bio", "签名"}, {"gender", "female"}, {"birthday", "1998-06-18"}, {"region", "上海"}}},
        {"user name, unknown gender, no birthday",
         {{"id", 1}, {"username", "qiang"}, {"gender", "other"}},
         "qiang",
         2,
         {{"nickname", "qiang"}, {"bio", ""}, {"gender", "other"}, {"birthday", ""}, {"region", ""}}},
        {"no gender, a birthday that is no date",
         {{"id", 1}, {"nickname", "  "}, {"birthday", "soon"}},
         "  ",
         ui::SegmentedControl::noSegment,
         {{"nickname", "  "}, {"bio", ""}, {"gender", ""}, {"birthday", "soon"}, {"region", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("PUT", "/user/profile", MockReply::envelope(c.profile));
        open(MockReply::envelope(c.profile));
        ASSERT_TRUE(field("请输入昵称"));
        ASSERT_TRUE(harness->find<ui::SegmentedControl>());
        EXPECT_EQ(field("请输入昵称")->text(), c.nickname);
        EXPECT_EQ(harness->find<ui::SegmentedControl>()->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(save(), c.sent) << "no birthday or gender is invented, the gender text goes back as it came";
        // The editor closes itself about a second after a successful save; this lets it finish
        // before the next case builds a new stack.
        harness->advance(1.5);
    }
}

TEST_F(EditProfileTest, AFailedLoadSaysWhyWithARetryAndLeavesNothingToSave) {
    // Saving a form that was never filled would send empty texts over the stored bio, region and
    // birthday: the form is not offered until the profile is had.
    backend().on("PUT", "/user/profile", MockReply::envelope(json{{"id", 1}}));
    open(MockReply::envelope(nullptr, 500, "服务器开小差了"));
    EXPECT_FALSE(toastShows("服务器开小差了")) << "the failure page says it, once";
    EXPECT_TRUE(harness->shows("服务器开小差了"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("保存"));
    EXPECT_FALSE(harness->shows("男")) << "no gender stands for the one not had";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "edit-profile/failed", true));

    // The good reply is set before the retry is tapped. The requests were not cleared, so the
    // count of 2 below is the failed load plus the retry.
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 1}, {"nickname", "阿强"}}));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/user/profile", 2);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_EQ(field("请输入昵称")->text(), "阿强");
    auto* button = harness->find<NeonButton>();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // The failure and the retry both happened in place: the editor was neither closed nor covered.
    EXPECT_EQ(navigation->topViewController(), editor.get());
}

// Shown again (back from a screen above), the profile is read again: an untouched form shows what
// changed meanwhile, a form the user typed in keeps what was typed, and the answer of the read
// before never lands over the later one's.
TEST_F(EditProfileTest, ShownAgainItReadsAgainWithoutTouchingWhatWasTyped) {
    // The first read is held, so the fixture's open() cannot be used: it waits for the loading
    // view to go. The editor is pushed by hand instead.
    auto first = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 1}, {"nickname", "旧名"}}).heldUntil(first));
    show(std::make_shared<ui::ViewController>());
    editor = std::make_shared<EditProfileViewController>();
    navigation->pushViewController(editor, false);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    // This reply is for the next read only; the request already waiting keeps the reply, and the
    // gate, it was given before.
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 1}, {"nickname", "新名"}, {"bio", "新签名"}}));
    coverAndUncover();
    waitForRequests("GET", "/user/profile", 2);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(field("请输入昵称")->text(), "新名");
    // The old answer is let out last, after "新名" is on show. Were answers taken in order of
    // arrival, the field would go back to "旧名".
    first->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(field("请输入昵称")->text(), "新名") << "the earlier read's late answer is dropped";

    harness->typeText(field("请输入昵称"), "我改的");
    // Read back from the field rather than assumed, since there was already text in it when the
    // typing began.
    const std::string typed = field("请输入昵称")->text();
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 1}, {"nickname", "别处改的"}}));
    coverAndUncover();
    waitForRequests("GET", "/user/profile", 3);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(field("请输入昵称")->text(), typed) << "what the user typed is never overwritten";
    // The third reply has no bio, yet the one from the second read stays. So one typed field
    // protects the whole form, not just itself.
    EXPECT_EQ(field("请输入个性签名")->text(), "新签名");
}

// A read still out when a save succeeds is dropped: the profile from before the save never comes
// back into the form while the editor closes.
TEST_F(EditProfileTest, ASavesAnswerOutranksAReadStillOut) {
    open(MockReply::envelope({{"id", 1}, {"nickname", "旧名"}}));
    auto held = std::make_shared<testsupport::MockGate>();
    // The second read, caused by coming back to the editor, is held with the old name while the
    // save overtakes it.
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 1}, {"nickname", "旧名"}}).heldUntil(held));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("PUT", "/user/profile", MockReply::envelope(json{{"id", 1}, {"nickname", "新名"}}));
    field("请输入昵称")->setText("新名");
    save();
    // The save must have been taken in by the editor before the gate opens; otherwise the two
    // answers would race and the test would not fix which came last.
    waitFor([&] { return toastShows("资料更新成功"); }, "the saved message");
    held->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(field("请输入昵称")->text(), "新名");
}

TEST_F(EditProfileTest, GenderAndBirthdayFollowTheUser) {
    backend().on("PUT", "/user/profile", MockReply::envelope(json{{"id", 1}}));
    open(MockReply::envelope({{"id", 1}, {"nickname", "a"}, {"gender", "other"}, {"birthday", "2000-03-15"}}));
    auto* segment = harness->find<ui::SegmentedControl>();
    // segmentRect is relative to the control while tapAt takes a place in the window, so the
    // control's left edge is added to each segment's middle.
    const core::Rect frame = ScreenHarness::frameInWindow(*segment);
    harness->tapAt({frame.minX() + segment->segmentRect(0).midX(), frame.midY()});
    // Segment 2 is where "other" had put the selection, so the control ends as it began. The value
    // still changes: an untouched "other" goes back as it came, but once the user has chosen the
    // segment, "secret" is sent.
    harness->tapAt({frame.minX() + segment->segmentRect(2).midX(), frame.midY()});
    auto* picker = harness->find<ui::DatePicker>();
    // One step back on the year wheel turns 2000-03-15 into 1999-03-15; month and day stay.
    picker->turnWheel(ui::DatePicker::Field::Year, -1);
    const json sent = save();
    EXPECT_EQ(sent["gender"], "secret") << "moved away and back to 保密";
    EXPECT_EQ(sent["birthday"], "1999-03-15") << "the picker counts once the user turned it";
}

TEST_F(EditProfileTest, SavingChecksTheNicknameAndClosesASecondAfterSuccess) {
    // The profile has neither nickname nor user name, so the field is empty and the save is
    // refused on the screen, before any request.
    open(MockReply::envelope({{"id", 1}}));
    tapSave();
    harness->advance(0.2);
    EXPECT_TRUE(toastShows("请输入昵称"));
    EXPECT_TRUE(backend().requests("PUT", "/user/profile").empty());

    backend().on("PUT", "/user/profile", MockReply::envelope(nullptr, 400, "昵称最多20个字"));
    harness->typeText(field("请输入昵称"), "新名字");
    save();
    EXPECT_TRUE(toastShows("昵称最多20个字"));
    EXPECT_EQ(field("请输入昵称")->text(), "新名字") << "a failure keeps what was typed";
    EXPECT_EQ(navigation->topViewController(), editor.get());

    // The held reply keeps the save in flight, so the second tapSave falls while the first is
    // unanswered. Requests are cleared before it, as the refused save above has already left one.
    auto saved = std::make_shared<testsupport::MockGate>();
    backend().on("PUT", "/user/profile", MockReply::envelope(json{{"id", 1}, {"nickname", "新名字"}}).heldUntil(saved));
    backend().clearRequests();
    tapSave();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    tapSave();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("PUT", "/user/profile").size(), 1u);
    saved->open();
    waitForRequests("PUT", "/user/profile", 1);
    waitFor([&] { return toastShows("资料更新成功"); }, "the saved message");
    // A third tap, this time after the success message and before the editor has closed; it must
    // not start another save either.
    harness->tap(harness->findByText("保存"));
    EXPECT_EQ(backend().requests("PUT", "/user/profile").size(), 1u) << "taps while saving send nothing";
    // The two steps bracket the delay: at 0.9 seconds the editor is still on top, and at 0.9 + 0.6
    // = 1.5 seconds it has closed and only the root is left.
    harness->advance(0.9);
    EXPECT_EQ(navigation->topViewController(), editor.get());
    harness->advance(0.6);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the editor popped itself";
}

TEST_F(EditProfileTest, TheCloseButtonLeavesAtOnceWithoutARequest) {
    open(MockReply::envelope({{"id", 1}, {"nickname", "a"}}));
    backend().clearRequests();
    // The button has no text to find it by, so it is looked up by the name of its symbol.
    ASSERT_TRUE(harness->tap(harness->find([](const ui::View& v) { return ScreenHarness::symbolName(v) == "xmark"; })));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(EditProfileTest, APickedAvatarIsCompressedAndUploaded) {
    open(MockReply::envelope({{"id", 1}, {"nickname", "a"}}));
    // The replies are used up in order, the failure first and then the success, so they must match
    // the order of the cases in the loop below.
    backend().on("POST", "/upload/avatar",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "文件是空的"),
                                        MockReply::envelope({{"url", "http://127.0.0.1/a.jpg"}})});
    // The width of 40 is what later identifies the picked picture in the avatar view, and being
    // square already it loses nothing to the centre crop.
    const auto picked = ui::Image::fromColor(ui::Color(0.2, 0.6, 1, 1), {40, 40});
    // The avatar is found by its displayed width of 100. The pointer is kept over both rounds, as
    // the same view shows the old and the new picture.
    auto* avatar = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 100; });
    ASSERT_TRUE(avatar);
    const std::shared_ptr<ui::Image> before = avatar->image();
    struct Case {
        const char* toast;
        bool uploaded;
    };
    for (const Case& c : {Case{"头像上传失败:文件是空的", false}, Case{"头像上传成功", true}}) {
        SCOPED_TRACE(c.toast);
        ASSERT_TRUE(harness->tap("更换头像"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->pickImage(picked));
        harness->advance(0.5);
        waitFor([&] { return toastShows(c.toast); }, c.toast);
        ASSERT_TRUE(avatar);
        if (c.uploaded) {
            EXPECT_TRUE(avatar->image() && avatar->image()->size().width == 40) << "the new avatar shows";
        } else {
            // The very same image object is expected, not just one that looks alike.
            EXPECT_EQ(avatar->image(), before) << "a failed upload shows no new avatar";
        }
        harness->advance(3);
    }
    // What is sent is the picture as the picker gave it (its centre square), compressed: the
    // bytes compressForUpload makes of it, named and typed as the JPEG they are.
    const CompressedUpload expected = compressForUpload(*ui::ImagePickerController::centreSquare(*picked).first);
    const auto uploads = backend().requests("POST", "/upload/avatar");
    // Both attempts are counted, the refused one too, and each must carry the same bytes: a new
    // try compresses the picture afresh to the same result.
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& upload : uploads) {
        const std::optional<std::string> sent =
            upload.multipartPart("Content-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"
                                 "Content-Type: image/jpeg");
        ASSERT_TRUE(sent) << "a JPEG file part named avatar.jpg";
        EXPECT_EQ(*sent, std::string(expected.data.begin(), expected.data.end()));
    }
    EXPECT_TRUE(backend().requests("PUT", "/user/profile").empty()) << "the upload saves nothing else";

    // Cancelling is tried after a successful upload, on a cleared record, so any request at all
    // would be its doing.
    backend().clearRequests();
    ASSERT_TRUE(harness->tap("更换头像"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->presented<ui::ImagePickerController>());
    harness->presented<ui::ImagePickerController>()->cancel();
    harness->advance(0.5);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(EditProfileTest, ALargeAvatarIsCompressedOffTheMainQueueUnderTheOverlay) {
    open(MockReply::envelope({{"id", 1}, {"nickname", "a"}}));
    backend().on("POST", "/upload/avatar", MockReply::envelope({{"url", "http://127.0.0.1/a.jpg"}}));
    // Must exist before the picture is picked, so that the compression is held from its start;
    // finish() below releases it.
    testsupport::HeldPictureQueue held;
    ASSERT_TRUE(harness->tap("更换头像"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->pickImage(noisePicture(1600)));
    harness->advance(0.5);

    // The compression waits on its own queue: the main queue goes on meanwhile, a timer due on
    // the clock fires, the overlay shows, nothing is sent, and a second pick starts nothing.
    bool timerFired = false;
    core::DispatchQueue::main().asyncAfter(1.0, [&] { timerFired = true; });
    harness->advance(1.0);
    EXPECT_TRUE(timerFired);
    auto* overlay = harness->find<LoadingView>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isLoading());
    EXPECT_TRUE(backend().requests("POST", "/upload/avatar").empty());
    editor->view()->endEditing(true);
    harness->tap(harness->findByText("更换头像"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());

    ASSERT_TRUE(held.finish());
    waitFor([&] { return toastShows("头像上传成功"); }, "the upload");
    EXPECT_FALSE(harness->find<LoadingView>());
    const auto uploads = backend().requests("POST", "/upload/avatar");
    ASSERT_EQ(uploads.size(), 1u);
    // The marker is searched for in the whole body, because the picture sits inside a multipart
    // form and not at its beginning.
    EXPECT_NE(uploads[0].body.find("\xFF\xD8"), std::string::npos) << "a JPEG";
}

TEST(AvatarCompressionTest, PassesStopAtTheTargetOrAfterFive) {
    // A small picture of one colour meets the target at the first pass, so no second one is made.
    const auto small = compressForUpload(*ui::Image::fromColor(ui::Color(1, 0, 0, 1), {64, 64}));
    EXPECT_EQ(small.passes, 1);
    EXPECT_FALSE(small.data.empty());

    const auto noisy = compressForUpload(*noisePicture(900));
    EXPECT_GT(noisy.passes, 1);
    EXPECT_LE(noisy.passes, 5);
    // Either reason to stop is accepted: the data got down to the target, or five passes were used
    // up, in which case it may still be larger.
    EXPECT_TRUE(noisy.data.size() <= uploadTargetBytes || noisy.passes == 5);
    EXPECT_EQ(noisy.data.at(0), 0xFF);
    EXPECT_EQ(noisy.data.at(1), 0xD8);

    // With 2000 * 2000 pixels of noise the passes run to the full five. The size of the result is
    // not checked, because the limit on passes ends the work and not the target.
    const auto huge = compressForUpload(*noisePicture(2000));
    EXPECT_EQ(huge.passes, 5) << "the quality floor ends it whatever the size";
}

} // namespace
