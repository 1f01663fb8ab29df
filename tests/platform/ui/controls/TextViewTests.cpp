/*
 * Checks a multi-line text view: editing, caret movement, scrolling, fading at the edges,
 * selection and the clipboard, and below that the line layout it is measured against. Most tests
 * send taps, drags and keys through the fixture's dispatcher to a view whose delegate logs calls
 * and can refuse edits. The fading tests draw the view into a bitmap and compare how much ink its
 * rows hold. Offsets and ranges count UTF-16 units, and a line break is one of them. The
 * pasteboard, keyboard and notification centre are shared by the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/text/TextLines.h"

namespace {

using testsupport::ControlTestFixture;
using ui::Key;
using ui::TextRange;

// Logs what the view tells it and keeps the text to a limit of UTF-16 units.
class RecordingDelegate : public ui::TextViewDelegate {
public:
    std::size_t limit = 1000;
    bool allowBegin = true;
    bool refuseAll = false;
    std::vector<std::string> log;
    std::vector<std::pair<TextRange, std::string>> asked;
    bool shouldBeginEditing(ui::TextView&) override { return allowBegin; }
    void didBeginEditing(ui::TextView&) override { log.push_back("didBegin"); }
    void didEndEditing(ui::TextView&) override { log.push_back("didEnd"); }
    void didChange(ui::TextView& view) override { log.push_back("didChange " + view.text()); }
    // The question is recorded before any refusal, so tests can see what was asked even when
    // nothing changed. The limit applies to the length after the edit: present units, less those
    // replaced, plus those added.
    bool shouldChangeTextIn(ui::TextView& view, TextRange range, const std::string& replacement) override {
        asked.emplace_back(range, replacement);
        if (refuseAll) return false;
        ui::TextEditor before, added;
        before.setText(view.text());
        added.setText(replacement);
        return before.length() - range.length + added.length() <= limit;
    }
};

class TextViewTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // The pasteboard outlives each test, so it is detached from its bridge and emptied here.
        // Otherwise a test could read what an earlier one copied.
        ui::Pasteboard::general().setBridge(nullptr);
        ui::Pasteboard::general().clear();
        view = add(std::make_shared<ui::TextView>(), {20, 100, 300, 120});
        view->setFont(ui::Font::systemFont(16));
        delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
    }
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(TextViewTests, EditsGoThroughTheDelegateWithUtf16RangesAndAnnounceThemselves) {
    std::vector<const void*> notified;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        core::textViewTextDidChangeNotification, nullptr,
        [&](const core::Notification& n) { notified.push_back(n.object); });

    view->setText("从代码");
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_TRUE(notified.empty());

    dispatcher->tap(*view);
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // The tap places the caret by position, so it is set explicitly to the end of the three
    // characters. The asked ranges then follow as 3, 5 after the two-unit emoji, and 6.
    view->setSelectedRange({3, 0});
    dispatcher->typeText("😀好\n");
    EXPECT_EQ(view->text(), "从代码😀好\n");
    ASSERT_EQ(delegate->asked.size(), 3u);
    EXPECT_EQ(delegate->asked[0], (std::pair<TextRange, std::string>{{3, 0}, "😀"}));
    EXPECT_EQ(delegate->asked[1], (std::pair<TextRange, std::string>{{5, 0}, "好"}));
    // Return is a line break in a text view, asked like any other text.
    EXPECT_EQ(delegate->asked[2], (std::pair<TextRange, std::string>{{6, 0}, "\n"}));

    // Deleting the emoji asks for its two units; a veto changes nothing and announces nothing.
    view->setSelectedRange({5, 0});
    dispatcher->deleteBackward();
    EXPECT_EQ(delegate->asked.back().first, (TextRange{3, 2}));
    EXPECT_EQ(view->text(), "从代码好\n");
    delegate->limit = 0;
    dispatcher->insertText("不");
    EXPECT_EQ(view->text(), "从代码好\n");

    ui::endEditing(*window, false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin", "didChange 从代码😀", "didChange 从代码😀好",
                                                       "didChange 从代码😀好\n", "didChange 从代码好\n", "didEnd"}));
    // Three insertions and one deletion make four notifications; the text set from code and the
    // vetoed edit add none. The cast to ui::View matters because the object is compared as a void
    // pointer, and the address of a base part may differ from that of the whole object.
    EXPECT_EQ(notified, (std::vector<const void*>(4, static_cast<const ui::View*>(view.get()))));
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TextViewTests, CompositionIsOfferedOnceWhenCommittedAndKeptWhenEditingEnds) {
    view->becomeFirstResponder();
    dispatcher->setMarkedText("ni", 2);
    EXPECT_EQ(view->text(), "ni");
    EXPECT_EQ(view->markedRange(), (TextRange{0, 2}));
    dispatcher->insertText("你");
    EXPECT_EQ(view->text(), "你");
    ASSERT_EQ(delegate->asked.size(), 1u);
    // The range has length 0: the marked letters do not count as text being replaced when the
    // commit is offered.
    EXPECT_EQ(delegate->asked[0], (std::pair<TextRange, std::string>{{0, 0}, "你"}));

    // Losing focus in mid-composition keeps the letters as plain text and removes the mark, where
    // dropping them would lose what the user had typed.
    dispatcher->setMarkedText("hao", 3);
    view->resignFirstResponder();
    EXPECT_EQ(view->text(), "你hao");
    EXPECT_FALSE(view->markedRange());
}

TEST_F(TextViewTests, RefusedBeginKeepsTheKeyboardDown) {
    delegate->allowBegin = false;
    dispatcher->tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TextViewTests, UpAndDownMoveByShownLineKeepingTheColumn) {
    view->setText("第一行文字\n短\n第三行文字");
    view->becomeFirstResponder();
    view->setSelectedRange({4, 0}); // after "第一行文"
    // The lines cover offsets 0 to 5, 6 to 7 and 8 to 13. From column 4, down stops at 7, then
    // reaches 8 + 4 = 12, then the end at 13. The column wanted is still 4 after that, so going up
    // through 7 and up again with shift lands on 4 and selects {4, 3}. Home and end then work on
    // the first line, where the moving end of the selection was.
    struct Step {
        Key key;
        bool shift;
        TextRange expected;
    } steps[] = {
        {Key::Down, false, {7, 0}},                           // the short line ends before the column
        {Key::Down, false, {12, 0}},                          // the column comes back on the longer line
        {Key::Down, false, {13, 0}},                          // past the last line: the end
        {Key::Up, false, {7, 0}},    {Key::Up, true, {4, 3}}, // shift extends from where the caret was
        {Key::Home, false, {0, 0}},  {Key::End, false, {5, 0}},
    };
    for (const auto& s : steps) {
        dispatcher->keyPressed(s.key, s.shift);
        EXPECT_EQ(view->selectedRange(), s.expected) << static_cast<int>(s.key);
    }
}

TEST_F(TextViewTests, LongTextWrapsScrollsToTheCaretOrGrowsTheView) {
    std::string text;
    // Twelve lines that each end in a break leave an empty thirteenth, which is where the typed
    // character goes and why the height is later compared with 13 lines.
    for (int i = 0; i < 12; ++i) text += "第" + std::to_string(i) + "行\n";
    view->setText(text);
    EXPECT_GT(view->contentSize().height, view->bounds().size.height);
    EXPECT_EQ(view->contentOffset().y, 0);

    // Typing at the end keeps the caret in sight.
    view->becomeFirstResponder();
    dispatcher->typeText("末");
    // The caret rectangle is in content coordinates, and so are the bounds, whose origin moves
    // with scrolling. Comparing the two directly therefore tells whether the caret is in sight.
    const ui::Rect caret = view->caretRect();
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_LE(caret.maxY(), view->bounds().maxY());
    EXPECT_GE(caret.minY(), view->bounds().minY());

    // A drag scrolls back to the top, and no further.
    view->resignFirstResponder();
    dispatcher->drag({150, 130}, {150, 800});
    EXPECT_EQ(view->contentOffset().y, 0);

    // Without scrolling the view asks for the height of all its text.
    EXPECT_LT(view->intrinsicContentSize().height, 0);
    view->setScrollEnabled(false);
    // The width asked for is the view's own, so the text wraps the same way and both heights have
    // to match exactly.
    EXPECT_EQ(view->intrinsicContentSizeForWidth(300).height, view->contentSize().height);
    EXPECT_GT(view->intrinsicContentSizeForWidth(300).height, 13 * ui::Font::systemFont(16).lineHeight());
}

// Ink of the rows [top, bottom) of what the view draws (its content as shown).
int inkInRows(ui::TextView& view, double top, double bottom) {
    ui::GraphicsContext context(view.bounds().size, 1);
    // Shifting by the bounds' origin puts the top of the visible part on row 0 whatever the scroll
    // position, so callers give rows relative to the view and not to the content.
    context.translate(-view.bounds().minX(), -view.bounds().minY());
    view.draw(context, view.bounds());
    const auto pixels = context.pixels();
    int ink = 0;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom) && y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) ink += pixels.pixel(x, y).a;
    return ink;
}

TEST_F(TextViewTests, TextRunningPastAnEdgeFadesThatEdgeOut) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "第" + std::to_string(i) + "行的文字\n";
    view->setText(text);
    view->setEditable(false);
    const double height = view->bounds().size.height;
    // Measures the top and bottom 12 rows, the strips in which the fade is looked for.
    const auto ink = [&] { return std::pair{inkInRows(*view, 0, 12), inkInRows(*view, height - 12, height)}; };

    // The baseline is taken with fading off at the same scroll position, so any difference in ink
    // comes from the fade and not from other text.
    const auto [topPlain, bottomPlain] = ink();
    view->setFadesClippedText(true);
    EXPECT_FALSE(view->hasTextAbove());
    EXPECT_TRUE(view->hasTextBelow());
    const auto [topAtStart, bottomAtStart] = ink();
    EXPECT_EQ(topAtStart, topPlain) << "nothing lies above the first line";
    EXPECT_LT(bottomAtStart, bottomPlain / 2) << "the line cut by the bottom edge fades out";

    // An offset far beyond the content is cut back to the last possible one, which saves working
    // out where the end is.
    view->setContentOffset({0, 1e6});
    EXPECT_TRUE(view->hasTextAbove());
    EXPECT_FALSE(view->hasTextBelow());
    // The rows hold different text after scrolling, so the first baseline no longer applies and a
    // new one is needed.
    view->setFadesClippedText(false);
    const auto [topEndPlain, bottomEndPlain] = ink();
    view->setFadesClippedText(true);
    const auto [topAtEnd, bottomAtEnd] = ink();
    EXPECT_LT(topAtEnd, topEndPlain / 2);
    EXPECT_EQ(bottomAtEnd, bottomEndPlain);

    // Text that fits has no edge to fade.
    view->setText("一行");
    EXPECT_FALSE(view->hasTextAbove());
    EXPECT_FALSE(view->hasTextBelow());
}

TEST_F(TextViewTests, AFadedEdgeOnTheBlankLineBetweenParagraphsFadesTheTextBeforeIt) {
    // Four lines show: a paragraph, a blank line, a paragraph, a blank line; the next paragraph
    // starts at the bottom edge.
    const double line = ui::TextLines("", ui::Font::systemFont(16), 300).lineHeight();
    view->setFrame({20, 100, 300, 16 + 4 * line});
    view->setText("第一段\n\n第二段\n\n第三段\n\n第四段");
    view->setEditable(false);
    const double secondTop = 8 + 2 * line, secondBottom = 8 + 3 * line;
    const int plain = inkInRows(*view, secondTop, secondBottom);
    const int firstPlain = inkInRows(*view, 8, 8 + line);
    view->setFadesClippedText(true);
    ASSERT_TRUE(view->hasTextBelow());
    // The bottom fade runs downwards from kept, where text still has its full strength, to clear,
    // where it is gone. Had it been placed at the view's edge, it would fall on the blank line and
    // no text would appear to fade.
    const auto fade = view->bottomFade();
    ASSERT_TRUE(fade);
    EXPECT_NEAR(fade->clear, secondBottom, 0.01) << "the fade ends where the last paragraph shown ends";
    EXPECT_LT(fade->kept, fade->clear);
    EXPECT_LT(inkInRows(*view, secondTop, secondBottom), plain * 3 / 4) << "the second paragraph fades out";
    EXPECT_EQ(inkInRows(*view, 8, 8 + line), firstPlain) << "the first stays whole";
    EXPECT_FALSE(view->topFade()) << "nothing lies above";

    // Scrolled to the end, the top edge falls on a blank line too: the fade starts on the text after it.
    view->setContentOffset({0, 1e6});
    const auto top = view->topFade();
    ASSERT_TRUE(top);
    EXPECT_FALSE(view->bottomFade());
    const double firstShown = view->contentOffset().y + 8;
    // The text is laid out again at the width the view uses, 300 less 10 for the padding at the
    // sides, so that its lines break in the same places.
    const ui::TextLines laidOut(view->text(), ui::Font::systemFont(16), 300 - 10);
    bool onText = false;
    for (const auto& shown : laidOut.lines()) {
        // Line positions start at 0 in the layout, so the 8 points above the text are added before
        // comparing. If no line starts where the fade does, the flag stays false and the check
        // below fails.
        if (std::abs(8 + shown.y - top->clear) < 0.01) onText = laidOut.holdsText(shown);
    }
    EXPECT_GE(top->clear, firstShown);
    EXPECT_TRUE(onText) << "the top fade starts where a line of text starts";
}

TEST_F(TextViewTests, ReadOnlyTextCanBeSelectedAndCopiedButNotChanged) {
    view->setText("兑换码 ABC123");
    view->setEditable(false);
    dispatcher->tap(*view);
    EXPECT_TRUE(view->isFirstResponder());
    // Focus and editing are separate here: a read-only view takes focus so that its text can be
    // selected, but the keyboard stays down and the delegate hears of no editing.
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(delegate->log.empty());

    dispatcher->typeText("x");
    dispatcher->keyPressed(Key::SelectAll, false);
    dispatcher->keyPressed(Key::Cut, false);
    dispatcher->keyPressed(Key::Paste, false);
    EXPECT_EQ(view->text(), "兑换码 ABC123");
    // This copies what select-all chose three keys earlier, so it also shows that the refused cut
    // and paste left the selection alone.
    dispatcher->keyPressed(Key::Copy, false);
    EXPECT_EQ(ui::Pasteboard::general().string(), "兑换码 ABC123");

    // Neither editable nor selectable: no focus at all.
    ui::endEditing(*window, true);
    view->setSelectable(false);
    dispatcher->tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextViewTests, TapsPlaceTheCaretAndDragsSelect) {
    view->setText("第一行\n第二行");
    dispatcher->tap(*view);
    ASSERT_TRUE(view->isFirstResponder());
    // Positions in the window: the text starts at the inset and the line fragment padding.
    const double left = 20 + view->textContainerInset().left + view->lineFragmentPadding();
    // Five points below the top of the line is well inside it, and adding one line height reaches
    // the same depth in the second line.
    const double firstLine = 100 + view->textContainerInset().top + 5;
    const double secondLine = firstLine + ui::TextLines("x", view->font(), 100).lineHeight();
    // The break after the first three characters is offset 3, so a tap right of the first line
    // gives 3, before the break, and the second line starts at 4. A tap below both lines goes to
    // the end, 7.
    struct Case {
        ui::Point at;
        TextRange expected;
    } taps[] = {{{left + 1, firstLine}, {0, 0}},
                {{300, firstLine}, {3, 0}},
                {{left + 1, secondLine}, {4, 0}},
                {{300, 210}, {7, 0}}};
    for (const auto& t : taps) {
        advance(1);
        dispatcher->tap(t.at);
        EXPECT_EQ(view->selectedRange(), t.expected) << t.at.x << "," << t.at.y;
    }
    advance(1);
    // Dragging from the start of the first line past the end of the second selects all seven
    // units, the line break among them.
    dispatcher->drag({left + 1, firstLine}, {300, secondLine});
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 7}));
}

TEST_F(TextViewTests, CutAndPasteGoThroughTheDelegate) {
    view->setText("第一\n第二");
    view->becomeFirstResponder();
    // Three units take in the line break as well, so the cut joins the lines and the break travels
    // with the text to the clipboard.
    view->setSelectedRange({0, 3});
    dispatcher->keyPressed(Key::Cut, false);
    EXPECT_EQ(view->text(), "第二");
    EXPECT_EQ(ui::Pasteboard::general().string(), "第一\n");
    view->setSelectedRange({2, 0});
    dispatcher->keyPressed(Key::Paste, false);
    EXPECT_EQ(view->text(), "第二第一\n");
    EXPECT_EQ(delegate->asked.back(), (std::pair<TextRange, std::string>{{2, 0}, "第一\n"}));

    // A refused cut leaves both the text and the clipboard as they were.
    delegate->refuseAll = true;
    ui::Pasteboard::general().setString("kept");
    dispatcher->keyPressed(Key::SelectAll, false);
    // The delegate has to be asked before the clipboard is written, or a refused cut would still
    // overwrite what the user had copied earlier.
    dispatcher->keyPressed(Key::Cut, false);
    EXPECT_EQ(view->text(), "第二第一\n");
    EXPECT_EQ(ui::Pasteboard::general().string(), "kept");
}

TEST(TextLinesTest, WrapsAtWordsBreaksLongWordsAndMapsPointsBackToOffsets) {
    const ui::Font font = ui::Font::systemFont(17);
    // The caret after the first character stands at that character's width, which lets the cases
    // state their widths in characters and hold for whatever font is installed.
    const double cjk = ui::TextLines("中", font, 1000).caretRect(1).minX();
    // Each pair is a line's start and end offset. A line break belongs to no line, so
    // \"ab\\n\\ncd\" gives 0 to 2, an empty line at 3, and 4 to 6. A space at a wrap stays with
    // the line before it, even past the width, hence 0 to 5. Ten letters at four to a line leave
    // two for the last, and at width 1 a line still takes one whole emoji, since anything less
    // would never get through the text.
    struct Case {
        const char* name;
        std::string text;
        double width;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
    } cases[] = {
        {"paragraphs", "ab\n\ncd", 1000, {{0, 2}, {3, 3}, {4, 6}}},
        {"Chinese wraps between characters", "一二三四五六", cjk * 4 + 1, {{0, 4}, {4, 6}}},
        {"words wrap whole, the space hangs",
         "aaaa bbbb",
         ui::TextLines("aaaa bb", font, 1000).caretRect(7).minX(),
         {{0, 5}, {5, 9}}},
        {"a word wider than the line breaks",
         "mmmmmmmmmm",
         ui::TextLines("mmmm", font, 1000).caretRect(4).minX() + 1,
         {{0, 4}, {4, 8}, {8, 10}}},
        {"an emoji is never split", "😀😀", 1, {{0, 2}, {2, 4}}},
    };
    for (const auto& c : cases) {
        const ui::TextLines lines(c.text, font, c.width);
        std::vector<std::pair<std::size_t, std::size_t>> got;
        for (const auto& line : lines.lines()) got.emplace_back(line.start, line.end);
        EXPECT_EQ(got, c.lines) << c.name;
        // Every boundary's caret maps back to the same boundary.
        for (const auto& line : lines.lines()) {
            const ui::Rect r = lines.caretRect(line.start);
            // The point is nudged half a point to the right of the caret, inside the character
            // that follows, and is still nearer to the boundary it came from.
            EXPECT_EQ(lines.offsetAt({r.minX() + 0.5, r.midY()}), line.start) << c.name;
        }
    }
}

} // namespace
