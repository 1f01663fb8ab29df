/*
 * Checks how a text field turns keyboard input into edits, delegate questions, control events and
 * notifications. Input goes through the fixture's dispatcher to whichever field has focus; the
 * delegate may veto an edit, and an accepted one sends EditingChanged and a notification. Text set
 * from code skips all of this. Ranges are a location and a length in UTF-16 units, while the
 * strings themselves are UTF-8. Keyboard and notification centre are shared, so tests give up what
 * they registered there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/TextField.h"

namespace {

using testsupport::ControlTestFixture;
using ui::ControlEvent;
using ui::TextRange;

// Records what the field asks and keeps text to a limit of UTF-16 units, as a screen would.
class LimitDelegate : public ui::TextFieldDelegate {
public:
    std::size_t limit = 1000;
    bool allowReturn = true;
    std::vector<std::pair<TextRange, std::string>> asked;
    std::vector<std::string> log;
    // Works out the length after the edit as the present length, less what is replaced, plus what
    // is added. With a limit of 4, adding a two-unit emoji to \"ab\" gives 2 - 0 + 2 = 4 and
    // passes; a second would give 6 and is refused. The question is recorded first, so refused
    // edits can be checked too.
    bool shouldChangeCharactersIn(ui::TextField& field, TextRange range, const std::string& replacement) override {
        asked.emplace_back(range, replacement);
        // Lengths are taken from a TextEditor because std::string counts UTF-8 bytes: 你 is three
        // bytes but one UTF-16 unit.
        ui::TextEditor e;
        e.setText(field.text());
        ui::TextEditor r;
        r.setText(replacement);
        return e.length() - range.length + r.length() <= limit;
    }
    void didBeginEditing(ui::TextField&) override { log.push_back("didBegin"); }
    void didEndEditing(ui::TextField&) override { log.push_back("didEnd"); }
    bool shouldReturn(ui::TextField&) override {
        log.push_back("shouldReturn");
        return allowReturn;
    }
};

class TextFieldInputTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        field = add(std::make_shared<ui::TextField>(), {20, 100, 350, 44});
        delegate = std::make_shared<LimitDelegate>();
        field->setDelegate(delegate);
        // One handler per event, all writing to the same list, so the tests can compare the order
        // across events.
        for (auto [event, name] : {std::pair{ControlEvent::EditingDidBegin, "begin"},
                                   {ControlEvent::EditingChanged, "changed"},
                                   {ControlEvent::EditingDidEnd, "end"}}) {
            field->addAction([this, name](ui::Control&) { events.push_back(name); }, event);
        }
    }
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<LimitDelegate> delegate;
    std::vector<std::string> events;
};

TEST_F(TextFieldInputTests, DelegateSeesUtf16RangesAndCanVeto) {
    // lastRange belongs to the last question asked, even when it was refused. From 你好 with a limit
    // of 3, 世 is asked at 2 and accepted, then 界 is asked at 3 and refused. The family emoji is
    // three pairs plus two joiners, 8 units, and arrives as one question, so the x after it is
    // asked at 8.
    struct Case {
        const char* name;
        std::string start;
        std::size_t limit;
        std::string typed;
        std::string expected;
        TextRange lastRange;
    } cases[] = {
        {"Chinese counts one unit each", "你好", 3, "世界", "你好世", {3, 0}},
        {"an emoji is two units", "ab", 4, "😀😀", "ab😀", {4, 0}},
        {"emoji that would split is refused whole", "abc", 4, "😀", "abc", {3, 0}},
        {"a family emoji is one character", "", 11, "👨‍👩‍👧x", "👨‍👩‍👧x", {8, 0}},
    };
    for (const auto& c : cases) {
        field->setText(c.start);
        delegate->limit = c.limit;
        delegate->asked.clear();
        ASSERT_TRUE(field->becomeFirstResponder()) << c.name;
        dispatcher->typeText(c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.name;
        ASSERT_FALSE(delegate->asked.empty()) << c.name;
        EXPECT_EQ(delegate->asked.back().first, c.lastRange) << c.name;
        // Giving up focus lets the next case begin a fresh editing session after its text is set
        // from code.
        field->resignFirstResponder();
    }

    // Deleting an emoji asks for its two units, once.
    field->setText("a😀");
    delegate->limit = 100;
    delegate->asked.clear();
    field->becomeFirstResponder();
    dispatcher->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].first, (TextRange{1, 2}));
    EXPECT_EQ(delegate->asked[0].second, "");
}

TEST_F(TextFieldInputTests, EventsFollowTheUserNotTheCode) {
    int notified = 0;
    // The observer is bound to this field and writes to a local counter, so it has to be removed
    // before the test returns; the shared centre would otherwise keep a handler that refers to a
    // dead variable.
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        core::textFieldTextDidChangeNotification, field.get(), [&](const core::Notification&) { ++notified; });
    field->setText("from code");
    EXPECT_TRUE(events.empty());

    dispatcher->tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    dispatcher->typeText("ab");
    // The text from code is 9 units, so after \"ab\" the caret is at 11. Moving left puts it at
    // 10, between the two letters, and inserting X brings it back to 11.
    dispatcher->keyPressed(ui::Key::Left, false);
    dispatcher->insertText("X");
    EXPECT_EQ(field->text(), "from codeaXb");
    EXPECT_EQ(field->selectedRange(), (TextRange{11, 0}));
    delegate->limit = 0; // vetoes everything from now on: no change, no event
    dispatcher->insertText("!");
    dispatcher->deleteBackward();
    EXPECT_EQ(field->text(), "from codeaXb");
    ui::endEditing(*window, false);
    // The three changes are a, b and X. The vetoed insertion and deletion leave no trace in the
    // events or in the notification count.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "changed", "end"}));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin", "didEnd"}));
    EXPECT_EQ(notified, 3);
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TextFieldInputTests, ReturnKeyEndsEditingOnlyWhenSomeoneListens) {
    field->becomeFirstResponder();
    dispatcher->pressReturn();
    EXPECT_TRUE(field->isFirstResponder()); // nobody handles editingDidEndOnExit
    int exits = 0;
    field->addAction([&](ui::Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
    // The delegate is asked before the exit event is sent, so a refusal keeps the listener from
    // hearing about the key and the field keeps its focus.
    delegate->allowReturn = false;
    dispatcher->pressReturn();
    EXPECT_EQ(exits, 0);
    delegate->allowReturn = true;
    dispatcher->pressReturn();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldInputTests, CompositionIsOfferedOnceWhenCommitted) {
    field->setText("我");
    field->becomeFirstResponder();
    delegate->asked.clear();
    // Marked text replaces the earlier marked text, so the second call leaves \"ni\", not \"nni\".
    // It shows in text() at once, but the delegate hears nothing until the commit.
    dispatcher->setMarkedText("n", 1);
    dispatcher->setMarkedText("ni", 2);
    EXPECT_EQ(field->text(), "我ni");
    EXPECT_EQ(field->markedRange(), (TextRange{1, 2}));
    dispatcher->insertText("你");
    EXPECT_EQ(field->text(), "我你");
    EXPECT_FALSE(field->markedRange());
    ASSERT_EQ(delegate->asked.size(), 1u);
    // The commit is offered as an insertion at 1 that replaces nothing, as if the marked letters
    // had never been in the text.
    EXPECT_EQ(delegate->asked[0].first, (TextRange{1, 0}));
    EXPECT_EQ(delegate->asked[0].second, "你");

    // A composition dropped with empty text leaves the text as it was; a vetoed commit too.
    dispatcher->setMarkedText("ha", 2);
    dispatcher->setMarkedText("", 0);
    EXPECT_EQ(field->text(), "我你");
    // The text already holds two units, so the commit would make three. The refusal must also
    // remove the marked letters, not leave them behind as ordinary text.
    delegate->limit = 2;
    dispatcher->setMarkedText("hao", 3);
    dispatcher->insertText("好");
    EXPECT_EQ(field->text(), "我你");
}

TEST_F(TextFieldInputTests, SecureEntryAndSelectionKeys) {
    field->setSecureTextEntry(true);
    field->becomeFirstResponder();
    dispatcher->typeText("pa😀");
    EXPECT_EQ(field->text(), "pa😀");
    // One bullet stands for each character the user sees: three here, although the text is four
    // units long.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022");
    // Shift and left take in the whole emoji, two units. Left without shift then collapses the
    // selection to its start at 2, and shift with home selects the two letters before it, which Q
    // replaces.
    dispatcher->keyPressed(ui::Key::Left, true);
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 2}));
    dispatcher->keyPressed(ui::Key::Left, false);
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
    dispatcher->keyPressed(ui::Key::Home, true);
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 2}));
    dispatcher->insertText("Q");
    EXPECT_EQ(field->text(), "Q😀");
    dispatcher->keyPressed(ui::Key::SelectAll, false);
    dispatcher->deleteBackward();
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldInputTests, KeyboardNotificationsCarryFramesAndDuration) {
    std::vector<std::string> names;
    std::vector<core::Notification> seen;
    auto token = core::NotificationCenter::defaultCenter().addObserver("", nullptr, [&](const core::Notification& n) {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test that keeps the notifications about text and other matters out of the lists.
        if (n.name.rfind("Keyboard", 0) == 0) {
            names.push_back(n.name);
            seen.push_back(n);
        }
    });
    auto other = add(std::make_shared<ui::TextField>(), {20, 200, 350, 44});

    dispatcher->tap(*field);
    EXPECT_EQ(names, (std::vector<std::string>{"KeyboardWillChangeFrame", "KeyboardWillShow"}));
    ASSERT_EQ(seen.size(), 2u);
    // The window is 390 by 844 points. The keyboard starts directly below its bottom edge, at y
    // 844, and ends with its own bottom on that edge.
    EXPECT_EQ(core::keyboardFrameEnd(seen[1]), (ui::Rect{0, 844 - ui::Keyboard::height, 390, ui::Keyboard::height}));
    EXPECT_EQ(core::keyboardFrameBegin(seen[1]), (ui::Rect{0, 844, 390, ui::Keyboard::height}));
    EXPECT_EQ(core::keyboardAnimationDuration(seen[1]), ui::Keyboard::animationDuration);
    // The Did notifications wait for the animation, so time has to move on by its full duration
    // before they can be seen.
    advance(ui::Keyboard::animationDuration);
    EXPECT_EQ(names.back(), "KeyboardDidShow");

    // Moving focus to another field keeps the keyboard up.
    names.clear();
    advance(1);
    dispatcher->tap(*other);
    EXPECT_TRUE(other->isFirstResponder());
    // Neither a hide nor a show may be posted here, or a screen that follows the keyboard would
    // jump between fields.
    EXPECT_TRUE(names.empty());

    ui::endEditing(*window, true);
    EXPECT_EQ(names, (std::vector<std::string>{"KeyboardWillChangeFrame", "KeyboardWillHide"}));
    EXPECT_EQ(core::keyboardFrameEnd(seen.back()), (ui::Rect{0, 844, 390, ui::Keyboard::height}));
    advance(ui::Keyboard::animationDuration);
    EXPECT_EQ(names.back(), "KeyboardDidHide");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    // A field removed from the window while editing gives up the keyboard.
    field->becomeFirstResponder();
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // The handler refers to the local lists, so it must not outlive this test in the shared
    // centre.
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
