/*
 * Exercises text field editing through the event dispatcher, the way real keys arrive: clipboard
 * keys, caret moves, scrolling and the end of editing. The fixture puts one field in a window with
 * a delegate that records replacements, counts selection changes and can refuse edits or the end
 * of editing. Keys act on the first responder, so each test focuses the field before sending any.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Pasteboard.h"

namespace {

using testsupport::ControlTestFixture;
using ui::Key;
using ui::TextRange;

class EditingDelegate : public ui::TextFieldDelegate {
public:
    bool refuse = false;
    bool allowEnd = true;
    int selectionChanges = 0;
    std::vector<std::string> replacements;
    bool shouldChangeCharactersIn(ui::TextField&, TextRange, const std::string& replacement) override {
        replacements.push_back(replacement);
        return !refuse;
    }
    bool shouldEndEditing(ui::TextField&) override { return allowEnd; }
    void didChangeSelection(ui::TextField&) override { ++selectionChanges; }
};

class TextEditingTests : public ControlTestFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since add() and the dispatcher used here come from it.
        ControlTestFixture::SetUp();
        ui::Pasteboard::general().setBridge(nullptr);
        ui::Pasteboard::general().clear();
        field = add(std::make_shared<ui::TextField>(), {20, 100, 350, 44});
        delegate = std::make_shared<EditingDelegate>();
        field->setDelegate(delegate);
    }
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<EditingDelegate> delegate;
};

TEST_F(TextEditingTests, CopyCutPasteAndSelectAllKeysUseThePasteboard) {
    field->setText("兑换码ABC");
    field->becomeFirstResponder();
    // Focus leaves the caret at the end, so three extending steps to the left select "ABC".
    dispatcher->keyPressed(Key::Left, true);
    dispatcher->keyPressed(Key::Left, true);
    dispatcher->keyPressed(Key::Left, true);
    dispatcher->keyPressed(Key::Copy, false);
    EXPECT_EQ(ui::Pasteboard::general().string(), "ABC");
    dispatcher->keyPressed(Key::Cut, false);
    EXPECT_EQ(field->text(), "兑换码");
    dispatcher->keyPressed(Key::SelectAll, false);
    // Ranges count characters, not bytes: these three take nine bytes in UTF-8.
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 3}));
    dispatcher->keyPressed(Key::Paste, false);
    EXPECT_EQ(field->text(), "ABC");
    // The cut asks the delegate with an empty replacement and the paste with its text; the copy
    // does not ask at all.
    EXPECT_EQ(delegate->replacements, (std::vector<std::string>{"", "ABC"}));

    // Line breaks pasted into one line become spaces; a refused paste changes nothing.
    ui::Pasteboard::general().setString("a\r\nb\nc");
    dispatcher->keyPressed(Key::Paste, false);
    // The pair \r\n turns into one space, not two.
    EXPECT_EQ(field->text(), "ABCa b c");
    delegate->refuse = true;
    dispatcher->keyPressed(Key::Paste, false);
    EXPECT_EQ(field->text(), "ABCa b c");

    // Secure text never reaches the clipboard.
    delegate->refuse = false;
    field->setSecureTextEntry(true);
    dispatcher->keyPressed(Key::SelectAll, false);
    dispatcher->keyPressed(Key::Copy, false);
    dispatcher->keyPressed(Key::Cut, false);
    // Still the string put there for the paste above, so neither copy nor cut wrote to the
    // pasteboard.
    EXPECT_EQ(ui::Pasteboard::general().string(), "a\r\nb\nc");
    EXPECT_EQ(field->text(), "ABCa b c");
}

TEST_F(TextEditingTests, SelectionChangesAreToldForMovesAndEditsButNotForCode) {
    field->setText("abc");
    field->becomeFirstResponder();
    struct Step {
        const char* name;
        std::function<void()> act;
        // A running total, not a count per step, so the steps depend on their order: typing gives
        // "abcd", Left stops before the d, Delete removes it, and End then finds the caret already
        // at the end.
        int changes;
    } steps[] = {
        {"typing moves the caret", [&] { dispatcher->insertText("d"); }, 1},
        {"a cursor key", [&] { dispatcher->keyPressed(Key::Left, false); }, 2},
        {"delete forward keeps the caret but changes the text", [&] { dispatcher->keyPressed(Key::Delete, false); }, 3},
        {"a key that moves nothing", [&] { dispatcher->keyPressed(Key::End, false); }, 3},
        {"text from code", [&] { field->setText("xyz"); }, 3},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(delegate->selectionChanges, s.changes) << s.name;
    }
}

TEST_F(TextEditingTests, LongTextScrollsToKeepTheCaretInSight) {
    field->setFrame({20, 100, 120, 44});
    field->becomeFirstResponder();
    dispatcher->typeText("这是一段比输入框长得多的文字");
    const ui::Rect text = field->editingRect(field->bounds());
    const auto inside = [&] {
        // The caret is measured against the editing area, with 1e-9 allowed for floating-point
        // rounding.
        const ui::Rect caret = field->caretRect();
        return caret.minX() >= text.minX() - 1e-9 && caret.maxX() <= text.maxX() + 1e-9;
    };
    EXPECT_TRUE(inside()) << field->caretRect().minX();
    dispatcher->keyPressed(Key::Home, false);
    EXPECT_TRUE(inside());
    // At the start of the text the scroll offset is back to zero, so the caret sits exactly on the
    // left edge.
    EXPECT_DOUBLE_EQ(field->caretRect().minX(), text.minX());
    // Editing over, the text shows from its start again.
    field->resignFirstResponder();
    // The caret is placed while the field has no focus; focusing again must bring it into view.
    field->setSelectedRange({3, 0});
    field->becomeFirstResponder();
    EXPECT_TRUE(inside());
}

TEST_F(TextEditingTests, EndEditingAsksUnlessForced) {
    field->becomeFirstResponder();
    delegate->allowEnd = false;
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    // Forcing overrides the delegate, which still answers false here.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    // Nothing focused below a view: nothing to do.
    EXPECT_TRUE(field->endEditing(false));
}

} // namespace
