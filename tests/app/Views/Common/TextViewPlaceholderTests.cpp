/*
 * Checks the placeholder label that is laid into a text view: when it shows, where it stands and
 * how long it lives. Setting a placeholder puts a label among the text view's subviews, and edits
 * made through the harness's input then hide or show it. Text written from code does not reach the
 * label, so the tests type and delete as a user would wherever they expect a change. Position and
 * font are settled when the placeholder is set, and a layout pass has to run before frames are
 * read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Views/Common/TextViewPlaceholder.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

// Two text views on a bare page, as a form holds them, typed into the way a user types.
class TextViewPlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<ScreenHarness>();
        page = std::make_shared<ui::View>();
        harness->show(page);
        first = addTextView({16, 100, 358, 120});
        second = addTextView({16, 260, 358, 120});
    }
    void TearDown() override {
        // The views are let go before the harness that showed them.
        first.reset();
        second.reset();
        page.reset();
        harness.reset();
    }

    std::shared_ptr<ui::TextView> addTextView(const ui::Rect& frame) {
        auto textView = std::make_shared<ui::TextView>(frame);
        page->addSubview(textView);
        return textView;
    }
    // Null until a placeholder has been set on the text view.
    static TextViewPlaceholder* label(const ui::TextView& textView) { return TextViewPlaceholder::of(textView); }
    // False both for a hidden label and for no label at all, so a test that needs the label to
    // exist has to check that separately.
    static bool shown(const ui::TextView& textView) {
        TextViewPlaceholder* placeholderLabel = label(textView);
        return placeholderLabel && ScreenHarness::isVisible(*placeholderLabel);
    }
    // Counts the direct subviews itself, because a lookup that returns one label could not reveal
    // a second one left behind.
    static int labelCount(const ui::TextView& textView) {
        int count = 0;
        for (const auto& subview : textView.subviews())
            count += dynamic_cast<TextViewPlaceholder*>(subview.get()) != nullptr;
        return count;
    }
    // Goes through the input dispatcher, since a change made with setText would not be announced
    // to the label.
    void deleteBackward() {
        harness->dispatcher().deleteBackward();
        harness->layout();
    }

    std::unique_ptr<ScreenHarness> harness;
    std::shared_ptr<ui::View> page;
    std::shared_ptr<ui::TextView> first;
    std::shared_ptr<ui::TextView> second;
};

TEST_F(TextViewPlaceholderTest, ShowsWhileEmptyAndFollowsWhatTheUserTypes) {
    EXPECT_EQ(placeholder(*first), std::nullopt) << "never set";
    EXPECT_EQ(label(*first), nullptr);

    setPlaceholder(*first, "详细描述你的组队需求...");
    harness->layout();
    EXPECT_EQ(placeholder(*first), "详细描述你的组队需求...");
    ASSERT_TRUE(label(*first));
    EXPECT_EQ(label(*first)->text(), "详细描述你的组队需求...");
    EXPECT_EQ(label(*first)->textColor(), ui::Color::placeholderText());
    EXPECT_TRUE(shown(*first));

    ASSERT_TRUE(harness->typeText(first.get(), "王"));
    EXPECT_FALSE(shown(*first)) << "the first character hides it";
    // No view is named here: the text goes on into the one already being edited.
    harness->typeText("者");
    EXPECT_FALSE(shown(*first));
    // Two characters were typed, so the first delete leaves "王" and the label stays hidden; the
    // second empties the view and brings it back.
    deleteBackward();
    EXPECT_FALSE(shown(*first));
    deleteBackward();
    EXPECT_EQ(first->text(), "");
    EXPECT_TRUE(shown(*first)) << "emptied again";
}

TEST_F(TextViewPlaceholderTest, EachWriteLeavesOneLabelWithTheLatestText) {
    setPlaceholder(*first, "第一个");
    setPlaceholder(*first, "第二个");
    EXPECT_EQ(labelCount(*first), 1);
    EXPECT_EQ(label(*first)->text(), "第二个");
    EXPECT_EQ(placeholder(*first), "第二个");

    setPlaceholder(*first, std::nullopt);
    EXPECT_EQ(labelCount(*first), 1) << "writing nothing still leaves an empty label";
    EXPECT_EQ(label(*first)->text(), "");
    // Reading back gives no value rather than an empty string, although the label remains with
    // empty text.
    EXPECT_EQ(placeholder(*first), std::nullopt);

    // A text view with text takes its placeholder hidden.
    second->setText("已有内容");
    // Visibility is decided at the moment of setting too, without waiting for an edit.
    setPlaceholder(*second, "提示");
    EXPECT_FALSE(shown(*second));
}

TEST_F(TextViewPlaceholderTest, KeepsTheFontAndInsetsOfTheMomentItWasSet) {
    first->setFont(ui::Font::systemFont(12));
    first->setTextContainerInset({10, 6, 10, 6});
    setPlaceholder(*first, "提示");
    harness->layout();
    const ui::Rect before = label(*first)->frame();
    // The left inset of 6 plus 4 more gives x = 10, while the top inset of 10 is used as it is.
    EXPECT_EQ(before.origin.x, 6 + 4);
    EXPECT_EQ(before.origin.y, 10);
    EXPECT_EQ(label(*first)->font(), ui::Font::systemFont(12));

    // Both are changed after the placeholder was set, so the label must keep its old frame and
    // font.
    first->setFont(ui::Font::systemFont(20));
    first->setTextContainerInset({30, 30, 30, 30});
    harness->layout();
    EXPECT_EQ(label(*first)->frame(), before);
    EXPECT_EQ(label(*first)->font(), ui::Font::systemFont(12));

    // The same text again is enough to take up the new values: x becomes 30 + 4 = 34.
    setPlaceholder(*first, "提示");
    harness->layout();
    EXPECT_EQ(label(*first)->frame().origin.x, 30 + 4) << "set again, it follows them";
    EXPECT_EQ(label(*first)->font(), ui::Font::systemFont(20));
}

TEST_F(TextViewPlaceholderTest, ALongPlaceholderWrapsInsideTheInsets) {
    first->setTextContainerInset({8, 12, 8, 12});
    setPlaceholder(*first,
                   "例如：钻石及以上的段位，需要语音沟通，晚上八点以后在线，不限英雄，会打辅助和射手的优先考虑");
    harness->layout();
    const ui::Rect frame = label(*first)->frame();
    // The right inset is 12, so in a view 358 wide the label may reach x = 346 at most.
    EXPECT_LE(frame.maxX(), first->bounds().width() - 12);
    // One line would be about one line height and two lines about two, so 1.5 separates them
    // without depending on exact spacing.
    EXPECT_GT(frame.height(), label(*first)->font().lineHeight() * 1.5) << "more than one line";
    EXPECT_FALSE(label(*first)->isTruncated());
}

TEST_F(TextViewPlaceholderTest, OnlyItsOwnTextViewsEditsCount) {
    setPlaceholder(*first, "一");
    // Set twice on purpose, so that the checks below run on a view whose placeholder has been
    // replaced.
    setPlaceholder(*first, "一");
    setPlaceholder(*second, "二");
    // Text set from code announces nothing, so the first view's label stays as it was...
    first->setText("代码写入");
    EXPECT_TRUE(shown(*first));
    // ...and an edit in the other view does not touch it.
    ASSERT_TRUE(harness->typeText(second.get(), "x"));
    EXPECT_FALSE(shown(*second));
    EXPECT_TRUE(shown(*first));
}

TEST_F(TextViewPlaceholderTest, ADestroyedTextViewLeavesNothingBehind) {
    setPlaceholder(*first, "一");
    std::weak_ptr<ui::View> weakLabel = label(*first)->shared_from_this();
    std::weak_ptr<ui::TextView> weakView = first;
    // The page and the test each hold the text view, so both have to let go before it can be
    // destroyed.
    first->removeFromSuperview();
    first.reset();
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(weakLabel.expired()) << "the label goes with its text view";

    // A label someone still holds hears nothing once its text view is gone, even a change
    // announced under the dead view's address (the sanitizers would see it read).
    setPlaceholder(*second, "二");
    // This owning pointer keeps the label alive past its text view.
    auto kept = std::static_pointer_cast<TextViewPlaceholder>(label(*second)->shared_from_this());
    // Taken while the view still exists, and afterwards used only as a value to post under, not to
    // reach the view.
    const void* deadAddress = static_cast<const ui::View*>(second.get());
    second->removeFromSuperview();
    second.reset();
    // Hidden first so that a reaction would be visible: the view was empty, and a label that still
    // listened would show itself again.
    kept->setHidden(true);
    core::NotificationCenter::defaultCenter().post(core::textViewTextDidChangeNotification, deadAddress);
    EXPECT_TRUE(kept->isHidden());
    kept.reset();

    // Edits in another view still work.
    second = addTextView({16, 260, 358, 120});
    setPlaceholder(*second, "二");
    ASSERT_TRUE(harness->typeText(second.get(), "字"));
    EXPECT_FALSE(shown(*second));
    deleteBackward();
    EXPECT_TRUE(shown(*second));
}

} // namespace
