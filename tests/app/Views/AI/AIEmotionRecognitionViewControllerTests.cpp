/*
 * Follows a photo through the emotion recognition screen: picked from the library, encoded away
 * from the main queue, posted as a Base64 JPEG, and answered with a main emotion, a confidence and
 * a row for each emotion. pick() returns once the encoding's loading view is gone, and the tests
 * then wait for the request or the result. Gates hold answers and HeldPictureQueue holds the
 * encoding, so the states in between can be checked, as can a late answer about an earlier photo.
 * The table of emotion names is tested by itself, without a screen.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Views/AI/AIEmotionRecognitionViewController.h"
#include "Views/Common/LoadingView.h"
#include "platform/core/Base64.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "support/HeldPictureQueue.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* emotionPath = "/ai/emotion/recognize";

// Builds an answer with camelCase keys. The rows are a vector of pairs and not a map, so they
// reach the screen in the order the test wrote them.
json answer(const std::string& primary, double confidence, const std::vector<std::pair<std::string, double>>& rows) {
    // Starting from json::array() makes an empty list of rows "[]"; a default json value would be
    // null.
    json emotions = json::array();
    for (const auto& [name, probability] : rows) emotions.push_back({{"name", name}, {"probability", probability}});
    return {{"primaryEmotion", primary}, {"confidence", confidence}, {"emotions", emotions}};
}

class AIEmotionRecognitionTest : public AIScreenTest {
protected:
    void SetUp() override {
        AIScreenTest::SetUp();
        open(std::make_shared<AIEmotionRecognitionViewController>());
    }
    // Picks `photo` through the library picker the button opens.
    void pick(const std::shared_ptr<ui::Image>& photo) {
        tapButton("选择/拍摄图片");
        harness->advance(0.5);
        // The pointer is borrowed from the harness and is used here before the pick, which ends
        // the picker's work.
        auto* picker = harness->presented<ui::ImagePickerController>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
        ASSERT_TRUE(harness->pickImage(photo));
        harness->advance(0.5);
        // The end of the encoding does not mean the request has arrived, so callers wait for that
        // separately.
        waitFor([&] { return !harness->find<LoadingView>(); }, "the photo's encoding");
    }
    // The photo's view is recognised by its height of exactly 250; null when no view has it.
    ui::ImageView* photoView() const {
        return harness->find<ui::ImageView>([](const ui::ImageView& view) { return view.frame().height() == 250; });
    }
    static std::shared_ptr<ui::Image> photo(const ui::Color& color) { return ui::Image::fromColor(color, {40, 30}); }
};

TEST_F(AIEmotionRecognitionTest, APickedPhotoIsShownSentAsJpegAndItsEmotionsListed) {
    EXPECT_EQ(navigation->topViewController()->title(), "AI 表情识别");
    // The two replies differ in shape: the first is enveloped with camelCase keys, the second is
    // bare JSON with "primary_emotion". Both must be read, and so must a whole number such as 1
    // where a fraction is usual.
    backend().on(
        "POST", emotionPath,
        std::vector<MockReply>{
            MockReply::envelope(answer("Happy", 0.876, {{"happy", 0.5}, {"sad", 0.29}, {"calm", 1}, {"困倦", 0.1}})),
            MockReply::json({{"primary_emotion", "平静"},
                             {"confidence", 1},
                             {"emotions", {{{"name", "calm"}, {"probability", 0.999}}}}}),
        });
    pick(photo(ui::Color::redColor()));
    ASSERT_TRUE(photoView());
    EXPECT_TRUE(photoView()->image()) << "the photo shows once encoded";
    waitForRequests("POST", emotionPath, 1);
    const auto sent = bodies(emotionPath);
    ASSERT_EQ(sent.size(), 1u);
    const std::optional<std::string> jpeg = core::Base64::decode(sent[0].value("image", ""));
    ASSERT_TRUE(jpeg);
    // FF D8 is the marker that opens a JPEG stream. Decoding the whole picture below then shows
    // that more than its start is intact.
    EXPECT_EQ(jpeg->substr(0, 2), std::string("\xFF\xD8"));
    EXPECT_TRUE(ui::Image::fromData(std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size())));
    // Percentages are cut, not rounded: 0.876 reads 87% and, in the second answer, 0.999 reads
    // 99%. Yet 0.29 must read 29%, although 0.29 * 100 in doubles is slightly below 29, so cutting
    // the bare product would give 28%.
    waitFor([&] { return harness->findByText("置信度: 87%"); }, "the result");
    // The back end's English names read in Chinese; a name with no Chinese one shows as it came.
    for (const char* text : {"开心", "开心: 50%", "悲伤: 29%", "平静: 100%", "困倦: 10%"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    // Texts are looked up as shown, so these checks catch an English name left beside or in place
    // of its Chinese one.
    for (const char* text : {"Happy", "happy: 50%", "sad: 29%", "calm: 100%"})
        EXPECT_FALSE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->snapshot("ai/emotion-recognition.png"));

    pick(photo(ui::Color::blueColor()));
    waitFor([&] { return harness->findByText("置信度: 100%"); }, "the second result");
    EXPECT_TRUE(harness->findByText("平静"));
    EXPECT_TRUE(harness->findByText("平静: 99%"));
    for (const char* text : {"开心: 50%", "悲伤: 29%", "平静: 100%", "困倦: 10%"})
        EXPECT_FALSE(harness->findByText(text)) << "rows of the earlier answer go: " << text;
}

// The result shown is the photo's shown: a new photo's takes the place of the earlier one's at once,
// and a photo whose result could not be had shows none.
TEST_F(AIEmotionRecognitionTest, ANewPhotoNeverShowsTheEarlierPhotosResult) {
    auto answered = std::make_shared<testsupport::MockGate>();
    // The second answer has no "confidence" and cannot be read. It is held so that the screen can
    // be checked while it waits as well as after the failure.
    backend().on(
        "POST", emotionPath,
        std::vector<MockReply>{MockReply::envelope(answer("平静", 1, {{"calm", 0.999}})),
                               MockReply(MockReply::envelope({{"primaryEmotion", "x"}, {"emotions", json::array()}}))
                                   .heldUntil(answered)});
    pick(photo(ui::Color::blueColor()));
    waitFor([&] { return harness->findByText("置信度: 100%"); }, "the first result");

    pick(photo(ui::Color::greenColor()));
    // Once the second request has arrived, the screen is waiting for its answer, and the earlier
    // result must already be gone.
    waitForRequests("POST", emotionPath, 2);
    EXPECT_TRUE(harness->findByText("识别中..."));
    for (const char* text : {"平静", "置信度: 100%", "平静: 99%"})
        EXPECT_FALSE(harness->findByText(text)) << "the earlier photo's result goes with it: " << text;
    ASSERT_TRUE(letThrough(*answered));
    EXPECT_TRUE(waitForToast("数据解析失败: ")) << "an answer without its confidence fails";
    EXPECT_TRUE(harness->findByText("识别失败"));
    // Checked again after the failure, which must not bring the first photo's result back.
    for (const char* text : {"平静", "置信度: 100%", "平静: 99%"}) EXPECT_FALSE(harness->findByText(text)) << text;
    // The toast in full, past its spring.
    harness->advance(0.3);
    EXPECT_TRUE(testsupport::snapshotState(*harness, "ai/emotion-recognition-failed", true));
}

TEST(AIEmotionNameTest, EnglishNamesReadInChineseAndOthersAsTheyCame) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Case does not matter for the known names, and a name outside the table comes back unchanged.
    // Names are not trimmed: "happy " with its trailing space finds no match and is shown as it
    // is.
    const Case cases[] = {
        {"happy", "开心"},      {"HAPPY", "开心"}, {"sad", "悲伤"},      {"calm", "平静"},    {"angry", "愤怒"},
        {"surprised", "惊讶"},  {"fear", "恐惧"},  {"disgust", "厌恶"},  {"neutral", "中性"}, {"开心", "开心"},
        {"wistful", "wistful"}, {"", ""},          {"happy ", "happy "},
    };
    for (const Case& c : cases) EXPECT_EQ(AIEmotionRecognition::emotionText(c.name), c.shown) << c.name;
}

TEST_F(AIEmotionRecognitionTest, AnAnswerAboutAPhotoNoLongerShownIsDropped) {
    // The first photo's answer is held until the second photo's answer is on screen.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto firstAnswer = std::make_shared<testsupport::MockGate>();
    // The handler holds shared pointers by value, so the counter and the gate live as long as it
    // stays registered. The counter is atomic, so the handler may run on a thread other than the
    // test's.
    backend().on("POST", emotionPath, [calls, firstAnswer](const testsupport::RecordedRequest&) {
        // The count is raised before it is compared, so the first request sees 1 and gets the held
        // answer; later ones get the new answer at once.
        return ++*calls == 1 ? MockReply::envelope(answer("旧", 0.1, {{"old", 0.1}})).heldUntil(firstAnswer)
                             : MockReply::envelope(answer("新", 0.9, {{"new", 0.9}}));
    });
    pick(photo(ui::Color::redColor()));
    // The first request must have arrived before the second pick, or the second photo could be
    // counted as call 1 and get the held answer.
    waitForRequests("POST", emotionPath, 1);
    pick(photo(ui::Color::blueColor()));
    waitFor([&] { return harness->findByText("置信度: 90%"); }, "the newer answer");
    // The old answer now arrives last, so a screen that showed whatever came in latest would turn
    // back to "旧".
    ASSERT_TRUE(letThrough(*firstAnswer)) << "the held answer came and was handled";
    harness->layout();
    EXPECT_TRUE(harness->findByText("新"));
    EXPECT_TRUE(harness->findByText("new: 90%"));
    EXPECT_FALSE(harness->findByText("旧"));
    EXPECT_FALSE(harness->findByText("old: 10%"));
}

TEST_F(AIEmotionRecognitionTest, APhotoIsEncodedOffTheMainQueueAndASecondPickWaits) {
    backend().on("POST", emotionPath, MockReply::envelope(answer("开心", 0.5, {{"happy", 0.5}})));
    // Set up before the pick so that the encoding is held from its start until finish() below.
    testsupport::HeldPictureQueue held;
    // The steps of pick() are written out here because pick() waits for the loading view to go,
    // which cannot happen while the encoding is held.
    tapButton("选择/拍摄图片");
    harness->advance(0.5);
    ASSERT_TRUE(harness->pickImage(ui::Image::fromColor(ui::Color::redColor(), {1200, 900})));
    bool timerFired = false;
    // The timer writes to a local variable by reference; the advance below runs it while that
    // variable is still alive.
    core::DispatchQueue::main().asyncAfter(1.0, [&] { timerFired = true; });
    harness->advance(1.0);
    EXPECT_TRUE(timerFired) << "the main queue runs on while the photo is encoded";
    ASSERT_TRUE(harness->find<LoadingView>());
    EXPECT_TRUE(harness->find<LoadingView>()->isLoading());
    // Nothing can be sent before there is a JPEG to send.
    EXPECT_EQ(backend().requestCount(), 0u);
    // The result of the tap is left unchecked, as what counts is that no picker opens, whether or
    // not the button takes the tap.
    harness->tap(harness->findByText("选择/拍摄图片"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>()) << "no second pick while one is encoded";

    ASSERT_TRUE(held.finish());
    waitFor([&] { return harness->findByText("置信度: 50%"); }, "the result");
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(photoView()->image());
    // A single request confirms that the tap made during the encoding led to nothing later either.
    EXPECT_EQ(backend().requests("POST", emotionPath).size(), 1u);
}

TEST_F(AIEmotionRecognitionTest, ACancelledPickChangesNothing) {
    tapButton("选择/拍摄图片");
    harness->advance(0.5);
    auto* picker = harness->presented<ui::ImagePickerController>();
    ASSERT_TRUE(picker);
    picker->cancel();
    harness->advance(0.5);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    // The view is checked first, so that a missing image means an empty view and not one that was
    // not found.
    ASSERT_TRUE(photoView());
    EXPECT_FALSE(photoView()->image());
    // Settling gives a request wrongly started by the cancelled pick time to show up in the count.
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
}

} // namespace
