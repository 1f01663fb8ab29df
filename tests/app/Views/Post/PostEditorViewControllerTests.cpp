/*
 * Drives the post composer through a UI harness: length limits, the timed publishing sequence,
 * leaving, the picture strip, and the topic and game choices. The fixture presents a fresh
 * composer over a plain screen before each test; its helpers look controls up anew by type, style
 * or symbol. Most time is simulated, so a test advances the harness after an action to let alerts,
 * pickers and transitions finish before the next lookup. Tests that need a second composer call
 * TearDown and then SetUp themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Common/NeonButton.h"
#include "Views/Post/PostEditorViewController.h"
#include "Views/Post/PostImageSelectorCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using posttest::PostScreenTest;
using testsupport::ScreenHarness;

// Builds long titles by whole pieces, so a piece of several bytes or code points is never split.
// Zero or fewer times gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The composer presented full screen in its own navigation stack over a plain screen, as the Home
// tab opens it. The test keeps it only weakly, so that closing it ends it.
class PostEditorTest : public PostScreenTest {
protected:
    // The base class prepares the harness and has to run first. The local pointer to the composer
    // ends with this function, after which only the navigation stack keeps it alive; this is what
    // lets tests check that it is released on closing.
    void SetUp() override {
        PostScreenTest::SetUp();
        presenter = std::make_shared<ui::ViewController>();
        harness->setRoot(presenter);
        auto editor = std::make_shared<PostEditorViewController>();
        composer = editor;
        auto stack = std::make_shared<ui::NavigationController>(editor);
        stack->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        presenter->present(stack, true);
        harness->advance(1);
    }
    // Takes the composer down before the presenter is dropped and the base class ends. It also
    // runs when the composer has closed already. Since some tests call it midway, it must be
    // followed by SetUp there, because GoogleTest calls it once more at the end.
    void TearDown() override {
        presenter->dismiss(false);
        harness->advance(1);
        presenter.reset();
        PostScreenTest::TearDown();
    }

    bool isOpen() const { return presenter->presentedViewController() != nullptr; }
    // Scrolls the page to `view` and taps it.
    bool tapOnPage(ui::View* view) { return harness->scrollTo(view) && harness->tap(view); }
    ui::TextField* titleField() const { return harness->find<ui::TextField>(); }
    ui::TextView* bodyView() const { return harness->find<ui::TextView>(); }
    NeonButton* publishButton() const {
        return harness->find<NeonButton>([](const NeonButton& b) { return b.style() == NeonButton::Style::primary; });
    }
    ui::CollectionView* strip() const { return harness->find<ui::CollectionView>(); }
    // The chevron of the game card (0) or the topic card (1).
    ui::Button* chevron(std::size_t card) const {
        auto all = harness->findAll<ui::Button>(
            [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "chevron.right"; });
        return card < all.size() ? all[card] : nullptr;
    }

    void tapItem(int index) {
        ASSERT_TRUE(strip()->tapItem(ui::IndexPath::forItem(index, 0)));
        harness->advance(1);
    }
    // Adds a picture through the add tile and the photo library.
    void addPicture(const std::shared_ptr<ui::Image>& picture) {
        // The add tile is the last item as long as there are fewer than nine pictures. With nine,
        // the last item is a picture, so this helper can add at most the ninth.
        tapItem(strip()->numberOfItems(0) - 1);
        ASSERT_TRUE(harness->chooseAlertAction("从相册选择"));
        harness->advance(1);
        auto* picker = harness->presented<ui::ImagePickerController>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
        EXPECT_FALSE(picker->allowsEditing());
        ASSERT_TRUE(harness->pickImage(picture));
        harness->advance(1);
    }
    // The pictures the strip shows, in order, and whether the add tile follows them.
    std::vector<const ui::Image*> shownPictures(bool* addTile = nullptr) const {
        std::vector<const ui::Image*> pictures;
        ui::CollectionView* list = strip();
        const int count = list->numberOfItems(0);
        for (int i = 0; i < count; ++i) {
            // The list only has cells for what is in sight, so each item is scrolled to the middle
            // and laid out before its cell is asked for.
            list->scrollToItem(ui::IndexPath::forItem(i, 0), ui::CollectionViewScrollPosition::CenteredHorizontally,
                               false);
            harness->layout();
            auto cell = list->cellForItemAt(ui::IndexPath::forItem(i, 0));
            // Any cell of another type is taken for the add tile. It counts as following the
            // pictures only at the last index; a tile in the middle would set the flag to false.
            if (!dynamic_cast<PostEditor::PostImageSelectorCell*>(cell.get())) {
                if (addTile) *addTile = i == count - 1;
                continue;
            }
            for (const auto& sub : cell->contentView().subviews())
                if (auto* image = dynamic_cast<ui::ImageView*>(sub.get())) pictures.push_back(image->image().get());
        }
        return pictures;
    }

    std::shared_ptr<ui::ViewController> presenter;
    std::weak_ptr<PostEditorViewController> composer;
};

TEST_F(PostEditorTest, TitleAndBodyLengthsCountWhatTheUserSees) {
    struct Case {
        const char* name;
        std::string title;
        std::string body;
        const char* warning; // none: publishing starts
    };
    // Exactly the ten characters the body needs, so in the title cases only the title can be
    // refused.
    const std::string body10 = "0123456789";
    // Lengths count visible characters, not bytes or code points. "赛" takes three bytes in UTF-8,
    // so 50 of them are 150 bytes and still fit, while four Chinese characters, 12 bytes, are too
    // short. One family emoji is seven code points joined into one sign, so five make the shortest
    // title allowed. Spaces count like any other character.
    const Case cases[] = {
        {"4 characters", "1234", body10, "标题长度需在5-50字之间"},
        {"5 characters", "12345", body10, nullptr},
        {"50 Chinese characters", repeated("赛", 50), body10, nullptr},
        {"51 Chinese characters", repeated("赛", 51), body10, "标题长度需在5-50字之间"},
        {"five spaces, ten spaces", "     ", "          ", nullptr},
        {"4 Chinese characters", "王者荣耀", body10, "标题长度需在5-50字之间"},
        {"4 Chinese characters and an emoji", "王者荣耀🎮", body10, nullptr},
        {"5 family emoji", repeated("👨‍👩‍👧‍👦", 5), body10, nullptr},
        {"51 emoji", repeated("🎮", 51), body10, "标题长度需在5-50字之间"},
        {"body of 9", "12345", "012345678", "内容长度需在10字以上"},
        {"body of 10 emoji", "12345", repeated("😀", 10), nullptr},
        {"both too short: the title speaks", "1", "1", "标题长度需在5-50字之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a composer of its own: an accepted one is left busy publishing, and a
        // toast from the case before would spoil the exact comparison below.
        TearDown();
        SetUp();
        titleField()->setText(c.title);
        bodyView()->setText(c.body);
        ASSERT_TRUE(tapOnPage(publishButton()));
        if (c.warning) {
            // Compares the full list, so exactly one warning may show. In the case where both
            // texts are too short, this proves that the title is checked first and the body is not
            // reported too.
            EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{c.warning}));
            EXPECT_FALSE(publishButton()->isLoading());
        } else {
            EXPECT_TRUE(harness->toastTexts().empty());
            EXPECT_TRUE(publishButton()->isLoading());
        }
    }
}

TEST_F(PostEditorTest, PublishingIsBusyThenConfirmsAndCloses) {
    titleField()->setText("今晚一起开黑");
    bodyView()->setText("五排来人，会玩辅助的优先");
    // Kept as a raw pointer across the steps, which is fine only while the composer is open; it is
    // not used after the closing below.
    NeonButton* publish = publishButton();
    ASSERT_TRUE(tapOnPage(publish));
    EXPECT_TRUE(publish->isLoading());
    EXPECT_FALSE(publish->isEnabled()) << "busy at once";
    // The steps bracket two moments. Nothing shows at 1.4 seconds and the toast is there at 1.5;
    // the page is still open at 2.4 and starts to close at 2.5, one second after the toast. The
    // closing transition is added on top.
    harness->advance(1.4);
    EXPECT_TRUE(harness->toastTexts().empty());
    harness->advance(0.1);
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"发布成功"}));
    EXPECT_FALSE(publish->isLoading());
    EXPECT_TRUE(isOpen());
    harness->advance(0.9);
    EXPECT_TRUE(isOpen());
    harness->advance(0.1 + ui::ViewController::transitionDuration);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(composer.expired()) << "nothing keeps the closed composer";
    EXPECT_TRUE(backend().requests().empty()) << "publishing sends nothing";
}

TEST_F(PostEditorTest, LeavingWhilePublishingEndsTheSequenceQuietly) {
    titleField()->setText("今晚一起开黑");
    bodyView()->setText("五排来人，会玩辅助的优先");
    // Starts the publishing sequence, whose toast would come after 1.5 seconds; the draft is saved
    // before any of that time has passed.
    tapOnPage(publishButton());
    ASSERT_TRUE(tapOnPage(harness->findByText("存草稿")));
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"已保存到草稿箱"}));
    harness->advance(1);
    EXPECT_FALSE(isOpen());
    // Expiry shows that the pending publishing step does not keep the closed composer alive.
    EXPECT_TRUE(composer.expired());
    // Goes well past the moment the toast would have come, so a timer that still ran would be
    // noticed.
    harness->advance(3);
    for (const std::string& text : harness->toastTexts()) EXPECT_NE(text, "发布成功");
}

TEST_F(PostEditorTest, DraftAndCloseLeaveAndCloseAsksFirst) {
    ASSERT_TRUE(tapOnPage(harness->findByText("存草稿")));
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"已保存到草稿箱"}));
    harness->advance(1);
    EXPECT_FALSE(isOpen()) << "a draft closes at once, even when empty";

    // The draft closed the first composer, so a new one is needed for the close button.
    TearDown();
    SetUp();
    titleField()->setText("留着的标题");
    auto closeButton = [&] {
        return harness->find<ui::Button>([](const ui::Button& b) { return ScreenHarness::symbolName(b) == "xmark"; });
    };
    ASSERT_TRUE(harness->tap(closeButton()));
    harness->advance(1);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "确定退出编辑？");
    EXPECT_EQ(harness->alert()->message(), "未保存的内容将丢失");
    harness->chooseAlertAction("取消");
    EXPECT_TRUE(isOpen());
    // Cancelling must leave both the page and its text as they were; the second round then takes
    // the other answer.
    EXPECT_EQ(titleField()->text(), "留着的标题");

    ASSERT_TRUE(harness->tap(closeButton()));
    harness->advance(1);
    harness->chooseAlertAction("退出");
    harness->advance(1);
    EXPECT_FALSE(isOpen());
}

TEST_F(PostEditorTest, TheStripHoldsNinePicturesAndDeletesShiftTheRest) {
    ASSERT_EQ(strip()->numberOfItems(0), 1) << "only the add tile";
    std::vector<std::shared_ptr<ui::Image>> pictures;
    // Nine separate image objects, since the strip is compared by address. The red part also
    // differs from one to the next, which tells them apart in the snapshot.
    for (int i = 0; i < 9; ++i) pictures.push_back(ui::Image::fromColor(ui::Color(i / 9.0, 0.5, 0.5, 1), {40, 30}));
    for (int i = 0; i < 8; ++i) addPicture(pictures[static_cast<std::size_t>(i)]);
    bool addTile = false;
    EXPECT_EQ(shownPictures(&addTile).size(), 8u);
    EXPECT_TRUE(addTile);
    // Eight pictures and the add tile make 9 items, and nine pictures without the tile make 9 as
    // well. The count alone cannot tell the two apart, so the flag is checked each time.
    EXPECT_EQ(strip()->numberOfItems(0), 9);

    addPicture(pictures[8]);
    addTile = false;
    EXPECT_EQ(shownPictures(&addTile).size(), 9u);
    EXPECT_FALSE(addTile) << "nine pictures leave no room for the add tile";
    EXPECT_EQ(strip()->numberOfItems(0), 9);
    EXPECT_TRUE(harness->snapshot("post/composer-pictures.png"));

    // Deleting the first: the others move up, and the delete controls act on the new positions.
    auto deleteAt = [&](int index) {
        strip()->scrollToItem(ui::IndexPath::forItem(index, 0), ui::CollectionViewScrollPosition::CenteredHorizontally,
                              false);
        harness->layout();
        auto cell = strip()->cellForItemAt(ui::IndexPath::forItem(index, 0));
        ASSERT_TRUE(cell);
        for (const auto& sub : cell->contentView().subviews())
            if (auto* button = dynamic_cast<ui::Button*>(sub.get()))
                button->sendActions(ui::ControlEvent::TouchUpInside);
        harness->layout();
    };
    deleteAt(0);
    addTile = false;
    std::vector<const ui::Image*> expected;
    for (std::size_t i = 1; i < 9; ++i) expected.push_back(pictures[i].get());
    EXPECT_EQ(shownPictures(&addTile), expected);
    EXPECT_TRUE(addTile) << "the add tile comes back";
    // After the first deletion, position 1 holds pictures[2]. A control that still acted on its
    // old position would remove a neighbour instead. Deleting position 0 then removes pictures[1],
    // and pictures[3] to pictures[8] remain.
    deleteAt(1);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(shownPictures(), expected);
    deleteAt(0);
    expected.erase(expected.begin());
    EXPECT_EQ(shownPictures(), expected);

    // Cancelling the picker changes nothing.
    tapItem(strip()->numberOfItems(0) - 1);
    harness->chooseAlertAction("从相册选择");
    harness->advance(1);
    ASSERT_TRUE(harness->presented<ui::ImagePickerController>());
    // Ends the picker without a picture; the strip must keep the six that are left, in the same
    // order.
    harness->presented<ui::ImagePickerController>()->cancel();
    harness->advance(1);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    EXPECT_EQ(shownPictures(), expected);
}

TEST_F(PostEditorTest, TheCameraEntryTakesAPictureFromTheCaptureLayersCamera) {
    // The capture layer's picture-file camera stands for the machine's.
    const auto file = home.path() / "camera.png";
    const auto png = ui::Image::fromColor(ui::Color(0, 0.8, 0.2, 1), {64, 48})->pngData();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the camera is opened.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Clears any test source set earlier, so that the camera is chosen by the file setting on the
    // next line.
    media::CaptureDevice::installTestVideoSource(nullptr);
    core::UserDefaults::standard().setString(media::CaptureDevice::imageFileCameraKey, file.string());
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, media::AuthorizationStatus::Authorized);

    tapItem(0);
    ASSERT_TRUE(harness->alert());
    harness->chooseAlertAction("拍照");
    harness->advance(1);
    auto* picker = harness->presented<ui::ImagePickerController>();
    // On failure the message carries the first toast, if there is one, as that is where the
    // composer says why no camera opened.
    ASSERT_TRUE(picker) << (harness->toastTexts().empty() ? "" : harness->toastTexts().front());
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_FALSE(harness->findContainingText("无法拍照"));
    ASSERT_TRUE(harness->tap("拍照"));
    // The picture arrives in its own time, so the loop alternates simulated time with a short
    // wait. It stops when the picker closes, or after 50 rounds of 0.2 seconds, 10 simulated
    // seconds in all.
    for (int step = 0; step < 50 && harness->presented<ui::ImagePickerController>(); ++step) {
        harness->advance(0.2);
        harness->waitUntil([&] { return !harness->presented<ui::ImagePickerController>(); }, 0.05);
    }
    harness->advance(1);
    EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    EXPECT_EQ(shownPictures().size(), 1u) << "the photo joins the post";
    // The override belongs to the capture layer and not to this screen, so it is taken back here
    // and does not reach later tests.
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, std::nullopt);

    // Without any camera the entry says so.
    core::UserDefaults::standard().removeObject(media::CaptureDevice::imageFileCameraKey);
    // With the file setting gone, what remains depends on the machine: one with a real camera
    // skips this part.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        Toast::hide();
        tapItem(strip()->numberOfItems(0) - 1);
        harness->chooseAlertAction("拍照");
        harness->advance(1);
        EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"相机不可用"}));
        EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
    }
}

TEST_F(PostEditorTest, TopicsComeFromPresetsOrTypedText) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Typed text is trimmed, and gets a leading "#" unless it has one: "  开黑  " becomes "#开黑". A
    // lone "#" is not blank and is taken as it is. The cases share one composer and run in order;
    // the blank one expects the topic set just before it.
    const Case cases[] = {
        {"  开黑  ", "#开黑"},
        {"#开黑", "#开黑"},
        {"   ", "#开黑"}, // blank input leaves the earlier choice
        {"#", "#"},
        {"\u3000开 黑#上分\u3000", "#开 黑#上分"}, // ideographic spaces trimmed, inner ones kept
    };
    // Finds the label as the first subview of the row that holds the topic chevron, so it depends
    // on the order in which the card adds its views. It is looked up on each use.
    auto topicLabel = [&] { return dynamic_cast<ui::Label*>(chevron(1)->superview()->subviews().front().get()); };
    ASSERT_EQ(topicLabel()->text(), "选择话题");
    // The colour tells a hint from a choice: tertiary while nothing is chosen, primary once a
    // topic is set.
    EXPECT_EQ(topicLabel()->textColor(), AppColors::textTertiary());

    tapOnPage(chevron(1));
    harness->advance(1);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "选择话题");
    EXPECT_EQ(harness->alert()->message(), "选择已有话题或输入新话题(以 # 开头)");
    EXPECT_EQ(harness->alert()->textFields().at(0)->placeholder(), "#日常分享");
    harness->chooseAlertAction("#高光时刻");
    EXPECT_EQ(topicLabel()->text(), "#高光时刻");
    EXPECT_EQ(topicLabel()->textColor(), AppColors::textPrimary());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tapOnPage(chevron(1));
        harness->advance(1);
        ASSERT_TRUE(harness->fillAlertTextField(0, c.typed));
        harness->chooseAlertAction("使用输入框内容");
        EXPECT_EQ(topicLabel()->text(), c.shown);
    }
}

TEST_F(PostEditorTest, TheLastGameChosenStays) {
    tapOnPage(chevron(0));
    harness->advance(1);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "选择关联游戏");
    std::vector<std::string> titles;
    for (const auto& action : harness->alert()->actions()) titles.push_back(action->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"CS2", "英雄联盟", "DOTA2", "王者荣耀", "和平精英", "原神", "永劫无间",
                                                "其他", "取消"}));
    // Two choices in a row show that the second replaces the first. "其他" is an ordinary game here
    // and takes the primary colour like the others.
    harness->chooseAlertAction("英雄联盟");
    tapOnPage(chevron(0));
    harness->advance(1);
    harness->chooseAlertAction("其他");
    // Looked up after the alert was answered, and cast to a label so that the text found is the
    // one on the card.
    auto* label = dynamic_cast<ui::Label*>(harness->findByText("其他"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), AppColors::textPrimary());
    EXPECT_FALSE(harness->findByText("英雄联盟"));
}

TEST_F(PostEditorTest, TypingMovesOnHidesTheHintAndMakesRoomForTheKeyboard) {
    ASSERT_TRUE(harness->findByText("分享你的游戏心得、攻略、精彩瞬间..."));
    harness->typeText(titleField(), "标题");
    // The picture strip and the body are scroll views too, so both types are ruled out to reach
    // the page's own.
    auto* scroll = harness->find<ui::ScrollView>([](const ui::ScrollView& s) {
        return !dynamic_cast<const ui::CollectionView*>(&s) && !dynamic_cast<const ui::TextView*>(&s);
    });
    ASSERT_TRUE(scroll);
    harness->advance(0.5);
    // The page's bottom inset grows by the keyboard's height, so its lower end can still be
    // scrolled into sight above the keyboard; it must return to 0 when editing ends.
    EXPECT_EQ(scroll->contentInset().bottom, ui::Keyboard::height);
    harness->pressReturn();
    EXPECT_TRUE(bodyView()->isFirstResponder()) << "return moves on to the body";
    harness->typeText("写");
    EXPECT_FALSE(harness->findByText("分享你的游戏心得、攻略、精彩瞬间..."));
    // The hint follows the text and not the focus: emptying the body brings it back while the
    // field is still being edited.
    harness->replaceText("");
    EXPECT_TRUE(harness->findByText("分享你的游戏心得、攻略、精彩瞬间..."));
    EXPECT_TRUE(harness->snapshot("post/composer.png"));

    // A tap on an empty stretch of the page ends editing.
    harness->tapAt({200, 700});
    harness->advance(0.5);
    EXPECT_FALSE(bodyView()->isFirstResponder());
    EXPECT_EQ(scroll->contentInset().bottom, 0);
}

} // namespace
