/*
 * Tests the layout check by building small screens, showing them in a ScreenHarness and comparing
 * the findings with what each screen should give. One table holds screens with a single fault, and
 * its counterpart holds near neighbours of them that must stay silent, so together they fix where
 * each rule begins. Helpers build the views with absolute frames on a dark 390 x 844 pt page.
 * Later tests cover overlays, the wording rule, accepted truncation, visibility of text and the
 * failures raised by assertions and snapshots. The harness belongs to the fixture, and a screen
 * must be shown before its findings are read.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Snapshot.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLines.h"
#include "platform/ui/views/VisualEffectView.h"
#include "platform/ui/views/Window.h"
#include "support/LayoutCheck.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::checkLayoutUnfiltered;
using testsupport::DrawnWindow;
using testsupport::LayoutFinding;
using testsupport::ScreenHarness;
using Kind = LayoutFinding::Kind;

// White text suits the dark page, so a label gives a contrast finding only where a case changes
// its colour or what lies behind it. At the default 15 pt a Chinese character takes about 15 pt of
// width, which is how the narrow frames in the cases can be judged.
std::shared_ptr<ui::Label> checkLabel(const std::string& text, ui::Rect frame, double size = 15) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(ui::Color::white());
    return l;
}

// The violet 0x6C3CE0 is also used by the case that hides a tile's title in the tile's own colour;
// change both together.
std::shared_ptr<ui::Button> checkButton(const std::string& title, ui::Rect frame) {
    auto b = std::make_shared<ui::Button>();
    b->setFrame(frame);
    b->setTitle(title);
    b->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    b->setBackgroundColor(ui::Color::fromHex(0x6C3CE0));
    return b;
}

// A dark screen of 390 x 844 pt.
std::shared_ptr<ui::View> darkScreen() {
    // Positions in the cases are relative to this view, whose origin is the window's, so a direct
    // child's frame is also the frame a finding reports. The colour matters too: white text reads
    // on it, while the faint 0x2A2A3A used by several cases does not.
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::fromHex(0x0D0D1A));
    return root;
}

// A clean screen: a title, a wrapped paragraph, a long name truncated as set, a row of two
// buttons, a field with its placeholder, a hidden label and a list whose rows run past the screen.
std::shared_ptr<ui::View> cleanScreen() {
    auto root = darkScreen();
    root->addSubview(checkLabel("好友申请", {16, 60, 200, 24}, 20));
    auto paragraph = checkLabel("这是一段会自动换行的较长说明文字，用来确认多行文本在足够的高度里不会被判为截断。",
                                {16, 100, 358, 60});
    // The line limit has to go before the measuring, or sizeThatFits would give the height of a
    // limited number of lines. 1e9 stands for unbounded height, so the frame set next holds the
    // wrapped text whole.
    paragraph->setNumberOfLines(0);
    paragraph->setFrame({16, 100, 358, paragraph->sizeThatFits({358, 1e9}).height});
    root->addSubview(paragraph);
    // Too long for 150 pt, yet no finding: long content may be truncated as long as a fair part of
    // it still shows.
    root->addSubview(checkLabel("一个非常非常非常非常长的用户昵称会被截断", {16, 180, 150, 20}));
    root->addSubview(checkButton("同意", {16, 220, 80, 36}));
    root->addSubview(checkButton("拒绝", {108, 220, 80, 36}));
    auto field = std::make_shared<ui::TextField>(ui::Rect{16, 270, 358, 40});
    field->setPlaceholder("输入验证消息");
    field->setBackgroundColor(ui::Color::fromHex(0x1E1E2E));
    field->setTextColor(ui::Color::white());
    field->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    root->addSubview(field);
    auto hidden = checkLabel("隐藏的提示", {16, 320, 200, 20});
    hidden->setHidden(true);
    root->addSubview(hidden);
    // Rows stand 100 pt apart, the last at 1900 to 1920 inside a content height of 2000. Only the
    // first five fit in the 484 pt viewport; the other fifteen can be scrolled to and so are not
    // off screen.
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 360, 390, 484});
    list->setContentSize({390, 2000});
    for (int i = 0; i < 20; ++i)
        list->addSubview(checkLabel("第" + std::to_string(i + 1) + "行", {16, 100.0 * i, 200, 20}));
    root->addSubview(list);
    return root;
}

// A page control whose size follows its dots, centred under a banner.
std::shared_ptr<ui::PageControl> pageDots(ui::View& root, int pages) {
    // Only the top and the centre are constrained, so width and height come from the control
    // itself. That lets callers pass 0 or 1 pages to get a control that draws nothing, or add a
    // width constraint of their own to take its room away.
    auto dots = std::make_shared<ui::PageControl>();
    dots->setNumberOfPages(pages);
    dots->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(dots);
    ui::LayoutConstraint::activate({dots->topAnchor().constraintEqualTo(root.topAnchor(), 300),
                                    dots->centerXAnchor().constraintEqualTo(root.centerXAnchor())});
    return dots;
}

// A round badge: a symbol in `tint` with a one-letter mark in `mark` laid on its middle.
void badge(ui::View& root, ui::Color tint, ui::Color mark) {
    // Symbol and letter share the centre (34, 118): 16 + 36 / 2 and 26 + 16 / 2 across, 100 + 18
    // and 110 + 8 down. The letter is added last so that it is drawn on the symbol and is read
    // against the tint instead of the page.
    auto symbol = std::make_shared<ui::ImageView>(ui::Rect{16, 100, 36, 36});
    symbol->setImage(ui::Image::systemName("star.fill"));
    symbol->setTintColor(tint);
    root.addSubview(symbol);
    auto letter = checkLabel("V", {26, 110, 16, 16}, 10);
    letter->setTextAlignment(ui::TextAlignment::Center);
    letter->setTextColor(mark);
    root.addSubview(letter);
}

// An opaque bar drawn over the page (a navigation or tab bar).
std::shared_ptr<ui::View> bar(ui::Rect frame) {
    // Being opaque is what counts here: text under it is hidden, and a title placed on it is read
    // against this colour alone. Callers add it after the content it is to cover, since later
    // siblings are drawn in front.
    auto view = std::make_shared<ui::View>(frame);
    view->setBackgroundColor(ui::Color::fromHex(0x1E1E2E));
    return view;
}

// A picture dark on its left half and light on its right.
std::shared_ptr<ui::ImageView> halfLightPicture(ui::Rect frame) {
    // One pixel per point, with the edge at half the width. In the frame {16, 90, 240, 40} the
    // picture is dark up to x = 136 and light from there on, which decides whether a label
    // starting at x = 24 stays on the dark part.
    ui::PixelBuffer pixels(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y,
                            x < pixels.width() / 2 ? ui::PixelBuffer::Rgba{0x20, 0x20, 0x30, 255}
                                                   : ui::PixelBuffer::Rgba{0xE8, 0xE8, 0xF0, 255});
    auto picture = std::make_shared<ui::ImageView>(frame);
    picture->setImage(ui::Image::fromPixels(pixels));
    return picture;
}

// One paragraph of 73 characters without a line break. In a box 358 pt wide it wraps to about four
// lines, so two lines hide a part of it and six are more than enough.
const std::string longAnswer = "根据你最近二十场的数据，前期对线稳定，但中期团战站位偏前，建议多利用视野再进场；"
                               "经济领先时主动推塔，落后时优先保护后排，并注意关键技能的冷却时间。";

// A read-only text box in white on the dark page.
std::shared_ptr<ui::TextView> textBox(const std::string& text, ui::Rect frame) {
    // No background is set, so the text is read against the page. Whether clipped text fades is
    // left at its default, and the cases that need the fade switch it on themselves.
    auto box = std::make_shared<ui::TextView>(frame);
    box->setEditable(false);
    box->setFont(ui::Font::systemFont(15));
    box->setTextColor(ui::Color::white());
    box->setText(text);
    return box;
}

// One screen with a single fault and the finding it must give. `build` gets an empty dark page and
// adds the views. `frame` is in window coordinates, with scroll views at rest, so a label at y =
// 900 in a list placed at y = 100 is expected at 1000. For a broken constraint, `text` and `frame`
// are not compared.
struct FaultCase {
    const char* name;
    std::function<void(ui::View& root)> build;
    Kind kind;
    std::string viewClass; // for a broken constraint: a part of the constraint's name
    std::string text;
    ui::Rect frame;
};

// A picture of one colour, as a product's photo stands in a grid.
std::shared_ptr<ui::ImageView> productPicture(ui::Rect frame) {
    // The image is made in the frame's own size, so it fills the view. The dark grey still lets
    // white text read, which leaves overlap as the only thing a label on it can be reported for.
    auto picture = std::make_shared<ui::ImageView>(frame);
    picture->setImage(ui::Image::fromColor(ui::Color::fromHex(0x3A3A4A), frame.size));
    return picture;
}

// A box to type a message in, empty, at the foot of the screen.
std::shared_ptr<ui::TextView> messageBox(ui::Rect frame) {
    // Holds no text and, unlike textBox, is not made read-only. A control laid over it must be
    // found although there are no letters to collide with.
    auto box = std::make_shared<ui::TextView>(frame);
    box->setFont(ui::Font::systemFont(15));
    box->setTextColor(ui::Color::white());
    box->setBackgroundColor(ui::Color::fromHex(0x1E1E2E));
    return box;
}

// A button that shows only a symbol.
std::shared_ptr<ui::Button> symbolButton(const char* symbol, ui::Rect frame) {
    // With no title set, a finding names such a button by its symbol, for example "xmark".
    auto button = std::make_shared<ui::Button>();
    button->setFrame(frame);
    button->setImage(ui::Image::systemName(symbol));
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    return button;
}

// A capsule as round as it is high, titled in the claim buttons' type.
std::shared_ptr<ui::Button> capsule(const std::string& title, ui::Rect frame) {
    // A radius of half the height turns both ends into half circles, so the title has less width
    // near the top and bottom than the frame suggests. Two characters at 16 pt take about 32 pt: a
    // width of 34 leaves 1 pt each side, where the curve cuts in, while 56 leaves 12.
    auto button = checkButton(title, frame);
    button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    button->layer().setCornerRadius(frame.size.height / 2);
    return button;
}

// The height of a text box that shows exactly `lines` lines of `text` (the default insets: 8 pt
// above, 5 pt of padding each side).
double boxHeightFor(const std::string& text, double width, int lines) {
    // The padding comes off the width before wrapping, so a 358 pt box lays its text out in 348
    // pt. Only the upper 8 pt is added to the height: the box ends exactly under the last counted
    // line, leaving no piece of the next one to hint that text goes on.
    const ui::TextLines laidOut(text, ui::Font::systemFont(15), width - 10);
    return 8 + lines * laidOut.lineHeight();
}

// The height of a text box, at the default insets (8 pt above and below), that shows `lines`
// lines of its text whole.
double linesBox(int lines) { return 16 + lines * ui::TextLines("", ui::Font::systemFont(15), 100).lineHeight(); }

// A plan in paragraphs of a line each, a blank line between each two.
const std::string dayPlan = "第一天练基本功。\n\n第二天练团战配合。\n\n第三天打训练赛。\n\n第四天休息调整。";

// Each entry must give exactly one finding, so a case has to avoid side effects such as a label
// that is both cut and off the screen. Two tests walk the list, and each call builds it anew.
std::vector<FaultCase> faultCases() {
    // The build functions run after this function has returned, so the lambda that needs this
    // height captures it by value. A reference would dangle by then.
    const double twoLines = boxHeightFor(longAnswer, 358, 2);
    return {
        {"cut label",
         [](ui::View& root) {
             // The text needs roughly twice the 20 pt it gets. It is short and fixed, so the
             // allowance for truncated long content does not apply.
             root.addSubview(checkLabel("410篇", {40, 100, 20, 20}));
         },
         Kind::CutText,
         "ui::Label",
         "410篇",
         {40, 100, 20, 20}},
        {"label squeezed below one line",
         [](ui::View& root) {
             // Wide enough at 300 pt, but 7 pt is less than the height of one line of 15 pt type.
             // This is cutting by height, where the case before cuts by width.
             root.addSubview(checkLabel("订单号: 2026121400001", {16, 100, 300, 7}));
         },
         Kind::CutText,
         "ui::Label",
         "订单号: 2026121400001",
         {16, 100, 300, 7}},
        {"cut button title",
         [](ui::View& root) {
             root.addSubview(checkButton("加入购物车", {16, 100, 40, 36}));
         },
         Kind::CutText,
         "ui::Button",
         "加入购物车",
         {16, 100, 40, 36}},
        {"empty stack view given negative room",
         [](ui::View& root) {
             // The top is tied to 300 and the bottom to 100, which gives a height of 100 - 300 =
             // -200. One finding is expected, on the stack with its label's text, and not a second
             // one for the label squeezed inside it.
             auto stack = std::make_shared<ui::StackView>();
             stack->setAxis(ui::LayoutAxis::Vertical);
             stack->setTranslatesAutoresizingMaskIntoConstraints(false);
             stack->addArrangedSubview(checkLabel("¥ 199", {}));
             root.addSubview(stack);
             ui::LayoutConstraint::activate({stack->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                             stack->widthAnchor().constraintEqualToConstant(200),
                                             stack->topAnchor().constraintEqualTo(root.topAnchor(), 300),
                                             stack->bottomAnchor().constraintEqualTo(root.topAnchor(), 100)});
         },
         Kind::NoRoom,
         "ui::StackView",
         "¥ 199",
         {16, 300, 200, -200}},
        {"button off the screen",
         [](ui::View& root) {
             // 350 + 80 = 430, so 40 pt of the button lie past the 390 pt edge.
             root.addSubview(checkButton("拒绝", {350, 100, 80, 36}));
         },
         Kind::OffScreen,
         "ui::Button",
         "拒绝",
         {350, 100, 80, 36}},
        {"overlapping labels",
         [](ui::View& root) {
             // The first text is about 60 pt wide and ends near x = 76, while the second starts at
             // 70, so the letters themselves collide and not just the frames. The finding names
             // the later label, the one drawn on top.
             root.addSubview(checkLabel("英雄联盟", {16, 100, 80, 20}));
             root.addSubview(checkLabel("1234人在看", {70, 105, 100, 20}));
         },
         Kind::Overlap,
         "ui::Label",
         "1234人在看",
         {70, 105, 100, 20}},
        {"broken required constraint",
         [](ui::View& root) {
             // Two required widths of 100 and 200 cannot both hold, so one has to be broken. The
             // box has no text and nothing to draw, which keeps other findings away.
             auto box = std::make_shared<ui::View>();
             box->setTranslatesAutoresizingMaskIntoConstraints(false);
             root.addSubview(box);
             ui::LayoutConstraint::activate({box->widthAnchor().constraintEqualToConstant(100),
                                             box->widthAnchor().constraintEqualToConstant(200)});
         },
         Kind::BrokenConstraint,
         "width",
         "",
         {}},
        {"low-contrast text",
         [](ui::View& root) {
             auto faint = checkLabel("暂无更多内容", {16, 100, 200, 20});
             faint->setTextColor(ui::Color::fromHex(0x2A2A3A));
             root.addSubview(faint);
         },
         Kind::LowContrast,
         "ui::Label",
         "暂无更多内容",
         {16, 100, 200, 20}},
        {"text under an opaque view",
         [](ui::View& root) {
             // The card spans y 90 to 150 and is added after the label at 100 to 120, so it is in
             // front and hides the text entirely.
             root.addSubview(checkLabel("0人在看", {16, 100, 100, 20}));
             auto card = std::make_shared<ui::View>(ui::Rect{0, 90, 390, 60});
             card->setBackgroundColor(ui::Color::fromHex(0x1E1E2E));
             root.addSubview(card);
         },
         Kind::Covered,
         "ui::Label",
         "0人在看",
         {16, 100, 100, 20}},
        {"page control with dots and no room",
         [](ui::View& root) {
             // The added width of 0 leaves the control on the page's centre line, at x = 390 / 2 =
             // 195, with its own height of 26. It has dots to draw and nowhere to draw them; a
             // control without pages is no fault.
             auto dots = pageDots(root, 3);
             ui::LayoutConstraint::activate({dots->widthAnchor().constraintEqualToConstant(0)});
         },
         Kind::NoRoom,
         "ui::PageControl",
         "",
         {195, 300, 0, 26}},
        {"mark in another colour than its symbol",
         [](ui::View& root) { badge(root, ui::Color::fromHex(0xFFC107), ui::Color::fromHex(0xFFFFFF)); },
         Kind::LowContrast,
         "ui::Label",
         "V",
         {26, 110, 16, 16}},
        {"title past the right edge of a list that scrolls up and down",
         [](ui::View& root) {
             // The content is exactly as wide as the list, so nothing scrolls sideways and a label
             // ending at 220 + 200 = 420 stays past the edge. Its place below the screen, at 100 +
             // 900 = 1000, is no fault because scrolling down reaches it.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 600});
             list->setContentSize({390, 2000});
             list->addSubview(checkLabel("S35赛季打野上分思路总结", {220, 900, 200, 20}));
             root.addSubview(list);
         },
         Kind::OffScreen,
         "ui::Label",
         "S35赛季打野上分思路总结",
         {220, 1000, 200, 20}},
        {"count below the bottom of a strip that scrolls sideways",
         [](ui::View& root) {
             // The previous case turned by 90 degrees: x = 900 can be reached within the 1200 pt
             // of content, but the label ends at 80 + 20 = 100 in a strip whose content is only 90
             // high.
             auto strip = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 90});
             strip->setContentSize({1200, 90});
             strip->addSubview(checkLabel("410篇", {900, 80, 60, 20}));
             root.addSubview(strip);
         },
         Kind::OffScreen,
         "ui::Label",
         "410篇",
         {900, 180, 60, 20}},
        {"an English word",
         [](ui::View& root) {
             // Room, place and contrast are all in order, so the wording alone causes the finding.
             root.addSubview(checkLabel("Cancel", {16, 100, 100, 20}));
         },
         Kind::UntranslatedWord,
         "ui::Label",
         "Cancel",
         {16, 100, 100, 20}},
        {"a raw value in a button",
         [](ui::View& root) {
             root.addSubview(checkButton("finished", {16, 100, 120, 36}));
         },
         Kind::UntranslatedWord,
         "ui::Button",
         "finished",
         {16, 100, 120, 36}},
        {"a picture over a title",
         [](ui::View& root) {
             // Seven characters from x = 16 end near 121 and the picture begins at 90, so it hides
             // about the last two. Part of the title still shows, which makes this an overlap and
             // not covered text. The title is reported although the picture is the later view.
             root.addSubview(checkLabel("巅峰排位冲国服", {16, 100, 200, 24}));
             auto cover = std::make_shared<ui::ImageView>(ui::Rect{90, 90, 80, 80});
             cover->setImage(ui::Image::fromColor(ui::Color::fromHex(0xFF7D00), {80, 80}));
             root.addSubview(cover);
         },
         Kind::Overlap,
         "ui::Label",
         "巅峰排位冲国服",
         {16, 100, 200, 24}},
        {"a picture over a title inside a row of a list",
         [](ui::View& root) {
             // The same fault two levels deep: the frame must be carried through the row and the
             // list, 100 + 0 + 20 = 120. It checks that views are compared inside a row as well as
             // directly on the page.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 600});
             list->setContentSize({390, 2000});
             auto row = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 80});
             row->addSubview(checkLabel("巅峰排位冲国服", {16, 20, 200, 24}));
             auto cover = std::make_shared<ui::ImageView>(ui::Rect{100, 10, 60, 60});
             cover->setImage(ui::Image::fromColor(ui::Color::fromHex(0xFF7D00), {60, 60}));
             row->addSubview(cover);
             list->addSubview(row);
             root.addSubview(list);
         },
         Kind::Overlap,
         "ui::Label",
         "巅峰排位冲国服",
         {16, 120, 200, 24}},
        {"an invisible placeholder",
         [](ui::View& root) {
             // The placeholder is given the field's own background colour. The finding is expected
             // on the field with the placeholder as its text, since the field has no text of its
             // own.
             auto field = std::make_shared<ui::TextField>(ui::Rect{16, 100, 358, 44});
             field->setBackgroundColor(ui::Color::fromHex(0x1E1E2E));
             ui::TextAttributes sameAsTheField;
             sameAsTheField.foregroundColor = ui::Color::fromHex(0x1E1E2E);
             field->setAttributedPlaceholder(ui::AttributedString("请输入手机号", sameAsTheField));
             root.addSubview(field);
         },
         Kind::LowContrast,
         "ui::TextField",
         "请输入手机号",
         {16, 100, 358, 44}},
        {"a badge inside a button half past the screen's edge",
         [](ui::View& root) {
             // The badge's place comes from its parent: 300 + 70 = 370 and 100 - 6 = 94. It ends
             // at 394, 4 pt past the screen, while the button ends at 380 and is not reported.
             auto button = checkButton("消息", {300, 100, 80, 36});
             auto count = checkLabel("99+", {70, -6, 24, 16}, 10);
             count->setBackgroundColor(ui::Color::fromHex(0xC62828));
             button->addSubview(count);
             root.addSubview(button);
         },
         Kind::OffScreen,
         "ui::Label",
         "99+",
         {370, 94, 24, 16}},
        {"a later colour run that cannot be read",
         [](ui::View& root) {
             // Only the second run has the faint colour, so a check that looked at the first run
             // alone would miss it. The finding carries the text of the whole label, not of the
             // unreadable run.
             auto label = checkLabel("", {16, 100, 200, 20});
             ui::TextAttributes faint;
             faint.foregroundColor = ui::Color::fromHex(0x2A2A3A);
             ui::AttributedString text("在线人数 ");
             text.append(ui::AttributedString("1234", faint));
             label->setAttributedText(text);
             root.addSubview(label);
         },
         Kind::LowContrast,
         "ui::Label",
         "在线人数 1234",
         {16, 100, 200, 20}},
        {"a 90 % opaque panel over a button's title",
         [](ui::View& root) {
             // At 90 % the title still shines through faintly, yet it counts as covered. The panel
             // spans y 90 to 160 and so takes in the whole button, 100 to 144.
             root.addSubview(checkButton("立即报名", {16, 100, 160, 44}));
             auto panel = std::make_shared<ui::View>(ui::Rect{0, 90, 390, 70});
             panel->setBackgroundColor(ui::Color::fromHex(0x1E1E2E).withAlphaComponent(0.9));
             root.addSubview(panel);
         },
         Kind::Covered,
         "ui::Button",
         "立即报名",
         {16, 100, 160, 44}},
        {"a glass panel over a button's title",
         [](ui::View& root) {
             // Same places as the panel before, but no background colour is set: the covering
             // comes from the effect view itself.
             root.addSubview(checkButton("立即报名", {16, 100, 160, 44}));
             auto glass = std::make_shared<ui::VisualEffectView>(ui::BlurEffect{ui::BlurStyle::SystemThinMaterialDark});
             glass->setFrame({0, 90, 390, 70});
             root.addSubview(glass);
         },
         Kind::Covered,
         "ui::Button",
         "立即报名",
         {16, 100, 160, 44}},
        {"a symbol that does not stand out from its tile",
         [](ui::View& root) {
             // The icon stands centred in its tile, (48 - 24) / 2 = 12, so its window frame starts
             // at 16 + 12 = 28 and 100 + 12 = 112. It has to be read against the tile, not the
             // page, and is named by its symbol.
             auto tile = std::make_shared<ui::View>(ui::Rect{16, 100, 48, 48});
             tile->setBackgroundColor(ui::Color::fromHex(0x3A3A4A));
             auto icon = std::make_shared<ui::ImageView>(ui::Rect{12, 12, 24, 24});
             icon->setImage(ui::Image::systemName("star.fill"));
             icon->setTintColor(ui::Color::fromHex(0x5A5A6A));
             tile->addSubview(icon);
             root.addSubview(tile);
         },
         Kind::LowContrast,
         "ui::ImageView",
         "star.fill",
         {28, 112, 24, 24}},
        {"a segment's title that cannot be read",
         [](ui::View& root) {
             // Two segments share 200 pt, so the second starts at 16 + 100 = 116. The faint colour
             // applies to the normal state only and segment 0 is selected in white, so the finding
             // must name the second title with that segment's frame, not the whole control.
             auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"推荐", "领取优惠券"});
             segments->setFrame({16, 100, 200, 32});
             segments->setSelectedSegmentIndex(0);
             ui::TextAttributes faint;
             faint.foregroundColor = ui::Color::fromHex(0x2A2A3A);
             segments->setTitleTextAttributes(faint, ui::ControlState::Normal);
             ui::TextAttributes selected;
             selected.foregroundColor = ui::Color::white();
             segments->setTitleTextAttributes(selected, ui::ControlState::Selected);
             root.addSubview(segments);
         },
         Kind::LowContrast,
         "ui::SegmentedControl",
         "领取优惠券",
         {116, 100, 100, 32}},
        {"a row of segments half under the navigation bar",
         [](ui::View& root) {
             // The control spans y 80 to 112 and the bar ends at 98, hiding 18 of its 32 pt. With
             // the whole row affected, the finding has the control's frame and both titles joined
             // by a slash.
             auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"推荐", "关注"});
             segments->setFrame({16, 80, 358, 32});
             segments->setSelectedSegmentIndex(0);
             root.addSubview(segments);
             root.addSubview(bar({0, 0, 390, 98}));
         },
         Kind::Covered,
         "ui::SegmentedControl",
         "推荐 / 关注",
         {16, 80, 358, 32}},
        {"the last button of a list that no scrolling brings out from under the tab bar",
         [](ui::View& root) {
             // The list can scroll by 1500 - 744 = 756 at most, which brings the button from 1550
             // up to 794. It then ends at 838, still inside the bar's 761 to 844. The reported
             // frame is the one at rest.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 744});
             list->setContentSize({390, 1500});
             list->addSubview(checkButton("提交举报", {20, 1450, 350, 44}));
             root.addSubview(list);
             root.addSubview(bar({0, 761, 390, 83}));
         },
         Kind::Covered,
         "ui::Button",
         "提交举报",
         {20, 1550, 350, 44}},
        {"a title past the end of its list's content",
         [](ui::View& root) {
             // The content ends at 1000 and the label starts at 1100, so no scroll position brings
             // it into view. In the window that is 100 + 1100 = 1200.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 600});
             list->setContentSize({390, 1000});
             list->addSubview(checkLabel("S35赛季打野上分思路总结", {16, 1100, 200, 20}));
             root.addSubview(list);
         },
         Kind::OffScreen,
         "ui::Label",
         "S35赛季打野上分思路总结",
         {16, 1200, 200, 20}},
        {"an amount shrunk below the smallest size",
         [](ui::View& root) {
             // Shrinking may go down to 0.3 x 20 = 6 pt, so the amount fits the 50 pt instead of
             // being cut. What remains to report is the tiny type.
             auto amount = checkLabel("¥12345678.90", {16, 100, 50, 24}, 20);
             amount->setAdjustsFontSizeToFitWidth(true);
             amount->setMinimumScaleFactor(0.3);
             root.addSubview(amount);
         },
         Kind::SmallText,
         "ui::Label",
         "¥12345678.90",
         {16, 100, 50, 24}},
        {"white text half on the light part of a picture",
         [](ui::View& root) {
             // The picture turns light at x = 136, and eleven characters from x = 24 run to about
             // 189. The text starts on the dark half and loses its contrast on the way, so looking
             // at its beginning is not enough.
             root.addSubview(halfLightPicture({16, 90, 240, 40}));
             root.addSubview(checkLabel("巅峰排位冲国服赛季开启", {24, 100, 220, 20}));
         },
         Kind::LowContrast,
         "ui::Label",
         "巅峰排位冲国服赛季开启",
         {24, 100, 220, 20}},
        {"a tile's title in the tile's own colour",
         [](ui::View& root) {
             // The tile is a button with an empty title, and the label inside takes that button's
             // background colour. The contrast must be measured against the nearest surface behind
             // the text; against the dark page the result would be another one.
             auto tile = checkButton("", {16, 100, 100, 80});
             auto title = checkLabel("每日签到", {10, 50, 80, 20});
             title->setTextColor(ui::Color::fromHex(0x6C3CE0));
             tile->addSubview(title);
             root.addSubview(tile);
         },
         Kind::LowContrast,
         "ui::Label",
         "每日签到",
         {26, 150, 80, 20}},
        {"an amount cut in the middle",
         [](ui::View& root) {
             // The dots replace digits inside the amount while both ends stay visible, so what is
             // left could pass for a whole text. An amount is therefore not given the tolerance
             // for long content.
             auto amount = checkLabel("¥98765430.99", {16, 100, 80, 20});
             amount->setLineBreakMode(ui::LineBreakMode::ByTruncatingMiddle);
             root.addSubview(amount);
         },
         Kind::CutText,
         "ui::Label",
         "¥98765430.99",
         {16, 100, 80, 20}},
        {"a text box cutting its last line in two",
         [](ui::View& root) {
             // The 60 pt are a plain number, not worked out from the line height as in
             // boxHeightFor, and the lower edge runs through a line. The same box with fading
             // switched on is accepted.
             root.addSubview(textBox(longAnswer, {16, 100, 358, 60}));
         },
         Kind::CutText,
         "ui::TextView",
         longAnswer,
         {16, 100, 358, 60}},
        {"a title on a see-through bar over a card's text in the list under it, at rest",
         [](ui::View& root) {
             // The behaviour Never keeps the list from adding insets of its own, so the card's
             // text rests at y = 100, right under the bar's title at 88 + 14 = 102. At 35 % the
             // bar lets the text below show through, and the two mix. The same screen with an
             // opaque bar is no finding.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 390, 844});
             list->setContentSize({390, 2000});
             list->setContentInsetAdjustmentBehavior(ui::ScrollView::ContentInsetAdjustmentBehavior::Never);
             list->addSubview(checkLabel("账户余额", {16, 100, 120, 24}));
             root.addSubview(list);
             auto seeThrough = std::make_shared<ui::View>(ui::Rect{0, 88, 390, 44});
             seeThrough->setBackgroundColor(ui::Color::fromHex(0x1E1E2E).withAlphaComponent(0.35));
             seeThrough->addSubview(checkLabel("我的钱包", {20, 14, 120, 24}));
             root.addSubview(seeThrough);
         },
         Kind::Overlap,
         "ui::Label",
         "我的钱包",
         {20, 102, 120, 24}},
        {"a product's name slipped 5 pt up into its picture",
         [](ui::View& root) {
             // The picture ends at 100 + 160 = 260 and the name starts at 255. Text wholly on a
             // picture is taken as a caption and text below it as a name; this one straddles the
             // edge.
             root.addSubview(productPicture({16, 100, 160, 160}));
             root.addSubview(checkLabel("机械键盘RGB版", {16, 255, 160, 20}));
         },
         Kind::Overlap,
         "ui::Label",
         "机械键盘RGB版",
         {16, 255, 160, 20}},
        {"a send button 28 pt over an empty message box",
         [](ui::View& root) {
             // The box ends at 16 + 300 = 316 and the button starts at 288, which gives the 28 pt.
             // The button is reported, as the view lying on top.
             root.addSubview(messageBox({16, 760, 300, 40}));
             root.addSubview(checkButton("发送", {288, 760, 86, 40}));
         },
         Kind::Overlap,
         "ui::Button",
         "发送",
         {288, 760, 86, 40}},
        {"a text box that ends between two lines and hides the rest without a fade",
         [twoLines](ui::View& root) {
             // The second line is shown whole and nothing of the third, so no half line tells the
             // reader that more follows. Without a fade the hidden text is a fault although no
             // letter is cut.
             root.addSubview(textBox(longAnswer, {16, 100, 358, twoLines}));
         },
         Kind::CutText,
         "ui::TextView",
         longAnswer,
         {16, 100, 358, twoLines}},
        {"a text box that fades its bottom edge where only blank lines are drawn",
         [](ui::View& root) {
             // The box shows three lines and the answer starts on the fifth. The fade is switched
             // on but falls on empty lines, where it cannot be seen, so it does not excuse the
             // hidden text.
             auto box = textBox("\n\n\n\n" + longAnswer, {16, 100, 358, linesBox(3)});
             box->setFadesClippedText(true);
             root.addSubview(box);
         },
         Kind::CutText,
         "ui::TextView",
         "\n\n\n\n" + longAnswer,
         {16, 100, 358, linesBox(3)}},
        {"the last button of a page that scrolling brings only partly out from under the tab bar",
         [](ui::View& root) {
             // The bottom inset lengthens the scroll to 1500 + 66 - 744 = 822. The button then
             // rests at 728 to 772 and the bar starts at 761, so 11 of its 44 pt stay hidden.
             // Never matters here: an automatic inset added to the 66 would change the sum.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 744});
             list->setContentSize({390, 1500});
             list->setContentInsetAdjustmentBehavior(ui::ScrollView::ContentInsetAdjustmentBehavior::Never);
             list->setContentInset({0, 0, 66, 0});
             list->addSubview(checkButton("检查更新", {20, 1450, 350, 44}));
             root.addSubview(list);
             root.addSubview(bar({0, 761, 390, 83}));
         },
         Kind::Covered,
         "ui::Button",
         "检查更新",
         {20, 1550, 350, 44}},
        {"a button of 20 x 20 pt that shows only a symbol, in a strip 24 pt high that cuts its touches",
         [](ui::View& root) {
             // The strip starts at 58 and the button 2 pt below that, so it sits at y = 60 in the
             // window. The same symbol at the same place directly on the page is accepted; the
             // difference is the low parent, which leaves no room around the button for a finger.
             auto strip = std::make_shared<ui::View>(ui::Rect{0, 58, 390, 24});
             strip->addSubview(symbolButton("xmark", {354, 2, 20, 20}));
             root.addSubview(strip);
         },
         Kind::SmallTarget,
         "ui::Button",
         "xmark",
         {354, 60, 20, 20}},
        {"a capsule whose rounded ends cut into its title",
         [](ui::View& root) {
             // The frame is 2 pt wider than the title, so a test of widths alone would pass it.
             // The round ends, with a radius of 11, take the corners away.
             root.addSubview(capsule("领取", {300, 100, 34, 22}));
         },
         Kind::CutText,
         "ui::Button",
         "领取",
         {300, 100, 34, 22}},
        {"an amount wrapped inside itself across lines",
         [](ui::View& root) {
             // The amount alone is wider than the 150 pt, so a line has to break inside the
             // number. Lines are unlimited and 100 pt of height is plenty, which leaves the split
             // number as the only fault.
             auto amount = checkLabel("满¥10000000000000000000.00可用", {16, 100, 150, 100});
             amount->setNumberOfLines(0);
             root.addSubview(amount);
         },
         Kind::CutText,
         "ui::Label",
         "满¥10000000000000000000.00可用",
         {16, 100, 150, 100}},
    };
}

// googletest creates a new fixture for each test, so screens do not carry over between tests.
// Within a test the cases share this harness and its window, and anything added to the window
// directly has to be taken out again.
class LayoutCheckTest : public ::testing::Test {
protected:
    ScreenHarness harness;
};

TEST_F(LayoutCheckTest, ACleanScreenReportsNothing) {
    harness.show(cleanScreen());
    const auto findings = harness.layoutFindings();
    // Each finding becomes a failure of its own, so a run that goes wrong names every fault and
    // not just the first.
    for (const auto& f : findings) ADD_FAILURE() << f.describe();
    EXPECT_TRUE(findings.empty());
}

TEST_F(LayoutCheckTest, EachFaultIsReportedWithClassTextAndFrame) {
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        auto root = darkScreen();
        // The views are added before the page is shown, so the harness gets the complete tree.
        c.build(*root);
        harness.show(root);
        const auto findings = harness.layoutFindings();
        // Every break is told, each on its own: one missed does not hide the next.
        EXPECT_EQ(findings.size(), 1u) << [&] {
            // googletest evaluates the streamed message only when the comparison fails, so this
            // list is not built for cases that pass.
            std::string all;
            for (const auto& f : findings) all += "\n  " + f.describe();
            return all;
        }();
        // front() on an empty vector would be undefined, and an ASSERT here would end the test and
        // skip the remaining cases.
        if (findings.size() != 1) continue;
        const LayoutFinding& f = findings.front();
        EXPECT_EQ(f.kind, c.kind) << f.describe();
        // Here the class field holds the constraint's name, so a part of it is looked for
        // ("width"), and the comparison of text and frame is left out.
        if (c.kind == Kind::BrokenConstraint) {
            EXPECT_NE(f.viewClass.find(c.viewClass), std::string::npos) << f.describe();
            continue;
        }
        EXPECT_EQ(f.viewClass, c.viewClass) << f.describe();
        EXPECT_EQ(f.text, c.text) << f.describe();
        EXPECT_EQ(f.frame, c.frame) << f.describe();
        // Passes trivially for cases without text, since an empty string is found in any string.
        EXPECT_NE(f.describe().find(c.text), std::string::npos);
    }
}

TEST_F(LayoutCheckTest, TheContrastCheckReadsThePictureItIsGiven) {
    // A picture drawn already (the snapshot's, at its own scale) stands in for the check's own
    // drawing: the same findings at three pixels per point, and what the picture shows is what
    // the text is read against.
    for (const FaultCase& c : faultCases()) {
        // Only contrast is judged from the picture, so the other kinds would show nothing about
        // the picture handed in.
        if (c.kind != Kind::LowContrast) continue;
        SCOPED_TRACE(c.name);
        auto root = darkScreen();
        c.build(*root);
        harness.show(root);
        // Drawn after the screen is shown, at three pixels per point: 390 x 844 pt give 1170 x
        // 2532 pixels. The scale handed on with the picture has to be the same 3, or points would
        // be looked up at the wrong pixels.
        const ui::PixelBuffer drawn = ui::renderPixels(harness.window(), 3);
        const auto findings = checkLayoutUnfiltered(harness.window(), DrawnWindow{drawn, 3});
        EXPECT_EQ(findings.size(), 1u);
        if (findings.size() != 1) continue;
        EXPECT_EQ(findings.front().kind, Kind::LowContrast) << findings.front().describe();
        EXPECT_EQ(findings.front().text, c.text);
    }
    harness.show(cleanScreen());
    const ui::PixelBuffer drawn = ui::renderPixels(harness.window(), 3);
    EXPECT_TRUE(checkLayoutUnfiltered(harness.window(), DrawnWindow{drawn, 3}).empty());
    // A white picture in place of the dark screen: its light texts now stand on white.
    ui::PixelBuffer white(drawn.width(), drawn.height());
    // Each pixel is four bytes, alpha included, so filling them all with 255 gives opaque white.
    // The buffer takes the size of the real picture and so still matches the window.
    std::fill(white.bytes().begin(), white.bytes().end(), std::uint8_t{255});
    const auto findings = checkLayoutUnfiltered(harness.window(), DrawnWindow{white, 3});
    EXPECT_FALSE(findings.empty());
    // Frames, clipping and wording are read from the views, which have not changed, so contrast is
    // the only kind allowed to appear.
    for (const LayoutFinding& f : findings) EXPECT_EQ(f.kind, Kind::LowContrast) << f.describe();
}

TEST_F(LayoutCheckTest, WhatDrawsNothingAndWhatReadsWellAreNoFindings) {
    // Many of these differ from a fault case in one detail, such as an inset, a fade or a few
    // points of distance. When a rule changes, look at such a pair together: one side has to
    // report and the other has to stay silent.
    const std::pair<const char*, std::function<void(ui::View&)>> cases[] = {
        {"page control without pages", [](ui::View& root) { pageDots(root, 0); }},
        {"page control hiding its only page", [](ui::View& root) { pageDots(root, 1)->setHidesForSinglePage(true); }},
        {"mark in its symbol's own tint",
         [](ui::View& root) { badge(root, ui::Color::fromHex(0xFFC107), ui::Color::fromHex(0xFFC107)); }},
        {"a list's rows passing under a button floating over it",
         [](ui::View& root) {
             // The row at rest spans y 740 to 760, under the button's 730 to 786. With 3000 pt of
             // content it can be scrolled clear, so this passing contact does not count.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 744});
             list->setContentSize({390, 3000});
             list->addSubview(checkLabel("12800人在看", {280, 640, 100, 20}));
             root.addSubview(list);
             root.addSubview(checkButton("开播", {314, 730, 56, 56}));
         }},
        {"a list that bounces with its refresh control above the rows",
         [](ui::View& root) {
             // The content is shorter than the list, 300 against 744, and the refresh control
             // waits above the first row. Being out of sight there is its normal state and must
             // not count as off screen.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 744});
             list->setContentSize({390, 300});
             list->setRefreshControl(std::make_shared<ui::RefreshControl>());
             list->addSubview(checkLabel("第1行", {16, 20, 200, 20}));
             root.addSubview(list);
         }},
        {"a list's last button that scrolls up from under the tab bar",
         [](ui::View& root) {
             // The 83 pt inset equals the bar's height. The scroll reaches at least 1500 + 83 -
             // 744 = 839, which lifts the button to 711 and its lower edge to 755, clear of the
             // bar at 761.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 744});
             list->setContentSize({390, 1500});
             list->setContentInset({0, 0, 83, 0});
             list->addSubview(checkButton("提交举报", {20, 1450, 350, 44}));
             root.addSubview(list);
             root.addSubview(bar({0, 761, 390, 83}));
         }},
        {"the older rows of a list turned upside down (a chat), above it until scrolled to",
         [](ui::View& root) {
             // The list is mirrored top to bottom and each row is mirrored back, so the text
             // stands upright while the order runs upwards. The row at 450 lies past the 400 pt
             // viewport, which after the mirroring means above the list. It is inside the 1000 pt
             // of content, so scrolling reaches it.
             const auto upsideDown = ui::AffineTransform::makeScale(1, -1);
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 400});
             list->setContentSize({390, 1000});
             list->setTransform(upsideDown);
             for (double y : {10.0, 450.0}) {
                 auto row = checkLabel("第23条", {16, y, 200, 20});
                 row->setTransform(upsideDown);
                 list->addSubview(row);
             }
             root.addSubview(list);
         }},
        {"a text box that fades the edge its text runs on past",
         [](ui::View& root) {
             // The box of the cut-line case with only the fade added: the fade tells the reader
             // that the text goes on.
             auto box = textBox(longAnswer, {16, 100, 358, 60});
             box->setFadesClippedText(true);
             root.addSubview(box);
         }},
        {"a text box whose bottom edge falls on the blank line between two paragraphs",
         [](ui::View& root) {
             // Four lines show a paragraph, a blank, a paragraph and a blank. The fade falls on
             // that last blank, but unlike the box of blank lines only, real text is shown above
             // it, so this is accepted.
             auto box = textBox(dayPlan, {16, 100, 358, linesBox(4)});
             box->setFadesClippedText(true);
             root.addSubview(box);
         }},
        {"a long title cut after its figure",
         [](ui::View& root) {
             // The text is longer than 150 pt, but its number stands near the start and is shown
             // whole. The cut falls in the words after it, which is ordinary truncation of long
             // content.
             root.addSubview(checkLabel("第12345场 巅峰对决之夜精彩回放合集", {16, 100, 150, 20}));
         }},
        {"white text on the dark part of a picture",
         [](ui::View& root) {
             // Three characters from x = 24 end near 69, well before the picture turns light at
             // 136. The label's own frame, up to 104, stays on the dark half as well.
             root.addSubview(halfLightPicture({16, 90, 240, 40}));
             root.addSubview(checkLabel("排位赛", {24, 100, 80, 20}));
         }},
        {"a tile's title that reads on its tile",
         [](ui::View& root) {
             auto tile = checkButton("", {16, 100, 100, 80});
             tile->addSubview(checkLabel("每日签到", {10, 50, 80, 20}));
             root.addSubview(tile);
         }},
        {"a title on an opaque bar over a card's text in the list under it",
         [](ui::View& root) {
             // Same frames as the see-through bar among the faults. The opaque bar hides the
             // card's text, so nothing mixes with the title, and the text can be scrolled out from
             // under it.
             auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 390, 844});
             list->setContentSize({390, 2000});
             list->setContentInsetAdjustmentBehavior(ui::ScrollView::ContentInsetAdjustmentBehavior::Never);
             list->addSubview(checkLabel("账户余额", {16, 100, 120, 24}));
             root.addSubview(list);
             auto opaque = bar({0, 88, 390, 44});
             opaque->addSubview(checkLabel("我的钱包", {20, 14, 120, 24}));
             root.addSubview(opaque);
         }},
        {"a product's name beside its picture, and a caption wholly on it",
         [](ui::View& root) {
             // The name starts at 262, 2 pt below the picture's end at 260. The caption lies
             // entirely inside the picture, so no edge runs through either text.
             root.addSubview(productPicture({16, 100, 160, 160}));
             root.addSubview(checkLabel("机械键盘RGB版", {16, 262, 160, 20}));
             root.addSubview(checkLabel("新品", {24, 108, 60, 20}));
         }},
        {"a title on a card laid over the foot of a banner picture",
         [](ui::View& root) {
             // The picture ends at 310 and the title spans 286 + 16 = 302 to 334, so by frames
             // alone the edge crosses it. The opaque card lies between them, and the title is read
             // on the card.
             root.addSubview(productPicture({0, 90, 390, 220}));
             auto card = bar({16, 286, 358, 124});
             card->addSubview(checkLabel("王者荣耀", {16, 16, 200, 32}, 22));
             root.addSubview(card);
         }},
        {"a send button beside a message box that leaves it room",
         [](ui::View& root) {
             // The box ends at 16 + 264 = 280, which leaves 8 pt before the button at 288.
             root.addSubview(messageBox({16, 760, 264, 40}));
             root.addSubview(checkButton("发送", {288, 760, 86, 40}));
         }},
        {"a text box that shows its text whole",
         [](ui::View& root) {
             // The answer wraps to about four lines at this width, so room for six shows it to the
             // end even though the height leaves out the lower inset.
             root.addSubview(textBox(longAnswer, {16, 100, 358, boxHeightFor(longAnswer, 358, 6)}));
         }},
        {"a button of 20 x 20 pt that shows only a symbol, with room around it to take a finger",
         [](ui::View& root) { root.addSubview(symbolButton("xmark", {354, 60, 20, 20})); }},
        {"a 20 pt symbol button 8 pt from the screen's edge, whose edge cuts no room from a finger",
         [](ui::View& root) { root.addSubview(symbolButton("ellipsis", {362, 60, 20, 20})); }},
        {"a 44 pt button around a 24 pt symbol",
         [](ui::View& root) {
             // The second image replaces the one set by symbolButton, this time with a size of 24.
             // The frame, not the symbol, is what a finger can hit.
             auto close = symbolButton("xmark", {330, 48, 44, 44});
             close->setImage(ui::Image::systemName("xmark", 24));
             root.addSubview(close);
         }},
        {"a capsule with room for its title",
         [](ui::View& root) { root.addSubview(capsule("领取", {300, 100, 56, 28})); }},
        {"an amount that wraps only between figures",
         [](ui::View& root) {
             // The space between the two amounts gives the line a place to break, and each amount
             // is narrower than 120 pt, so no number is split.
             auto amount = checkLabel("满¥1000.00可用 减¥200.00", {16, 100, 120, 100});
             amount->setNumberOfLines(0);
             root.addSubview(amount);
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        auto root = darkScreen();
        build(*root);
        harness.show(root);
        for (const auto& f : harness.layoutFindings()) ADD_FAILURE() << f.describe();
    }
}

TEST_F(LayoutCheckTest, TextUnderASheetOrTheDimmingOfOneIsNotReadAgainstIt) {
    // One view laid over the page, in window coordinates. A case lists them from back to front, as
    // the dimming has to come before the sheet that stands on it.
    struct Cover {
        ui::Rect frame;
        ui::Color colour;
    };
    const std::pair<const char*, std::vector<Cover>> cases[] = {
        {"a light sheet", {{{0, 50, 390, 794}, ui::Color::fromHex(0x42CAE2)}}},
        {"an action sheet over part of it, on the dimming",
         {{{0, 0, 390, 844}, ui::Color::black().withAlphaComponent(0.4)},
          {{8, 66, 374, 300}, ui::Color::fromHex(0x2E2E2E)}}},
    };
    for (const auto& [name, covers] : cases) {
        SCOPED_TRACE(name);
        auto root = darkScreen();
        // The grey reads on the dark page but would not on the light sheet. A finding here would
        // mean that the text was measured against what lies in front of it instead of what lies
        // behind it.
        auto faint = checkLabel("订单号: QV20267", {16, 60, 200, 24});
        faint->setTextColor(ui::Color::fromHex(0x78909C));
        root->addSubview(faint);
        harness.show(root);
        auto layer = std::make_shared<ui::View>(harness.window().bounds());
        for (const Cover& cover : covers) {
            auto view = std::make_shared<ui::View>(cover.frame);
            view->setBackgroundColor(cover.colour);
            layer->addSubview(view);
        }
        // The layer goes into the window beside the shown page and not into the page, as a
        // presented sheet would. That is why it is added after show() and sized to the window's
        // bounds.
        harness.window().addSubview(layer);
        for (const auto& f : harness.layoutFindings()) ADD_FAILURE() << f.describe();
        // The window outlives this round of the loop, so a layer left in it would lie over the
        // next case's page.
        layer->removeFromSuperview();
    }
}

TEST_F(LayoutCheckTest, AToastOrAPanelOverTheScreenIsAnOverlayWhoseOwnTextsAreStillChecked) {
    // The button is the same in each case, and the view over it covers it fully. The identifier
    // decides whether that view counts as an overlay, which excuses the covered button, or as a
    // plain part of the page, which does not.
    struct Case {
        const char* name;
        const char* identifier; // of the view laid over the start button
        const char* ownText;    // what the view itself shows
        ui::Rect ownTextFrame;
        std::vector<Kind> findings; // expected, in order
    };
    const Case cases[] = {
        {"an error toast", "toast.error", "推流失败", {120, 750, 150, 24}, {}},
        {"the gift panel sliding up over the room", "liveGiftPanel", "送礼物", {16, 740, 100, 24}, {}},
        {"a plain card is no overlay", "", "送礼物", {16, 740, 100, 24}, {Kind::Covered}},
        {"a toast whose own text is cut", "toast.info", "与服务器的连接已断开", {120, 750, 40, 24}, {Kind::CutText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = darkScreen();
        root->addSubview(checkButton("开始直播", {20, 740, 350, 50}));
        auto over = std::make_shared<ui::View>(ui::Rect{0, 720, 390, 124});
        over->setAccessibilityIdentifier(c.identifier);
        over->setBackgroundColor(ui::Color::fromHex(0x151B28));
        // The table gives window coordinates, while the label needs those of its parent, which
        // starts at y = 720: 750 becomes 30.
        auto own = checkLabel(c.ownText, {c.ownTextFrame.origin.x, c.ownTextFrame.origin.y - 720,
                                          c.ownTextFrame.size.width, c.ownTextFrame.size.height});
        over->addSubview(own);
        root->addSubview(over);
        harness.show(root);
        std::vector<Kind> kinds;
        std::string all;
        for (const auto& f : harness.layoutFindings()) {
            kinds.push_back(f.kind);
            all += "\n  " + f.describe();
        }
        // Compares order and number as well as kinds. The cut toast must give its own CutText and
        // nothing for the button beneath it.
        EXPECT_EQ(kinds, c.findings) << all;
    }
}

TEST_F(LayoutCheckTest, AnAssertionFailsOnceForEveryFinding) {
    // Two unrelated faults, with the label added first; the messages are expected in that order.
    auto root = darkScreen();
    root->addSubview(checkLabel("410篇", {40, 100, 20, 20}));
    root->addSubview(checkButton("拒绝", {350, 200, 80, 36}));
    harness.show(root);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The failures it raises go into `failures` and do not fail this test. The reporter lives
        // only in this block, because the checks further down must report normally again.
        harness.expectLegibleLayout("topic tiles");
    }
    // Stops the test if the number is wrong, since the results are then fetched by index.
    ASSERT_EQ(failures.size(), 2);
    // The failure is not fatal, so the code calling the assertion goes on and the second finding
    // is reported too.
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find("topic tiles: cut text: ui::Label \"410篇\" at (40, 100, 20 x 20)"),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message())
                  .find("topic tiles: off screen: ui::Button \"拒绝\" at (350, 200, 80 x 36)"),
              std::string::npos)
        << failures.GetTestPartResult(1).message();
}

TEST_F(LayoutCheckTest, LatinWordsPassOnlyAsCodesOrListedNames) {
    // `word` is the word expected to be reported, or nullopt when the text passes. Where several
    // would qualify the first one counts: "Server" is given for a text that also holds "returned",
    // "Not" and "Found".
    struct Case {
        const char* text;
        std::optional<std::string> word;
    };
    const Case cases[] = {
        {"取消", std::nullopt},
        {"Cancel", "Cancel"},
        {"直播中 live", "live"},
        {"(Server returned 404 Not Found)", "Server"},
        {"推流地址 rtmp://127.0.0.1/live", "rtmp"},
        {"CS2 竞技模式", std::nullopt}, // a code: letters with digits
        {"S35赛季打野上分思路总结", std::nullopt},
        {"1080P 高清", std::nullopt},
        {"A组 第1轮", std::nullopt},   // one capital letter: a mark or a group
        {"开通VIP会员", std::nullopt}, // listed
        {"绑定Steam账号", std::nullopt},
        {"vip", "vip"}, // listed words are matched as written
        {"¥ 68.00", std::nullopt},
        {"扫一扫，登录QuenvaroPC端", std::nullopt},                                     // listed words written together
        {"绑定邮箱 night.walker@example.com", std::nullopt},                            // an address is the user's
        {"回调地址 http://127.0.0.1:38917/steam/callback 与 Steam 一致", std::nullopt}, // a web address
        {"见 https://example.com/help 或 support", "support"},
        {"联系 support 获取帮助", "support"},
    };
    for (const Case& c : cases) {
        // The rule is called directly on each text, so no screen is shown and layout plays no
        // part.
        EXPECT_EQ(testsupport::untranslatedWord(c.text), c.word) << c.text;
    }
}

TEST_F(LayoutCheckTest, EveryPictureIsCheckedWhereverItIsWritten) {
    // The folder is not created here, so the files found at the end also show that writing a
    // snapshot makes the folders it needs.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orv-layout-check-" + std::to_string(::getpid()));
    auto root = darkScreen();
    root->addSubview(checkLabel("Cancel", {16, 100, 100, 20}));
    harness.show(root);
    auto lone = checkLabel("Members", {0, 0, 120, 20});
    // This label has no dark page behind it. Without a background of its own its white text could
    // give a contrast finding besides the wording one, and the count below would be off.
    lone->setBackgroundColor(ui::Color::fromHex(0x0D0D1A));

    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Returns true although the check reports a fault: the picture is written either way, and
        // the finding arrives as a separate failure.
        EXPECT_TRUE(harness.snapshot(folder / "01-signed-in.png", 1));         // a walk's absolute folder
        EXPECT_TRUE(ScreenHarness::snapshotOf(*lone, folder / "lone.png", 1)); // a view in no window
    }
    // One failure for each picture, in the order they were taken. The file name at the head of the
    // message tells which picture it belongs to.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find("01-signed-in.png: untranslated word: ui::Label \"Cancel\""),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_NE(
        std::string(failures.GetTestPartResult(1).message()).find("lone.png: untranslated word: ui::Label \"Members\""),
        std::string::npos)
        << failures.GetTestPartResult(1).message();
    EXPECT_TRUE(std::filesystem::exists(folder / "01-signed-in.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "lone.png"));
    EXPECT_EQ(lone->superview(), nullptr) << "taken out of the picture's window again";
    std::filesystem::remove_all(folder);
}

// Builds one label that can be seen and six that cannot, each for a different reason: hidden,
// clear, off the screen, without height, clipped by its parent, and covered.
TEST_F(LayoutCheckTest, ShowsCountsOnlyTextDrawnWhereAUserSeesIt) {
    auto root = darkScreen();
    root->addSubview(checkLabel("看得见", {16, 100, 200, 20}));
    auto hidden = checkLabel("藏起来", {16, 130, 200, 20});
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto clear = checkLabel("透明", {16, 160, 200, 20});
    clear->setAlpha(0);
    root->addSubview(clear);
    // Starts at x = 500, past the 390 pt page, and no scroll view could bring it in.
    root->addSubview(checkLabel("屏幕外", {500, 190, 100, 20}));
    root->addSubview(checkLabel("没有高度", {16, 220, 200, 0}));
    auto folded = std::make_shared<ui::View>(ui::Rect{16, 250, 200, 0});
    // The label is 20 pt high in a parent of height 0. Without clipping it would be drawn outside
    // the parent and be visible after all.
    folded->setClipsToBounds(true);
    folded->addSubview(checkLabel("折叠", {0, 0, 200, 20}));
    root->addSubview(folded);
    root->addSubview(checkLabel("被盖住", {16, 280, 200, 20}));
    // Spans y 270 to 310 and is added after the label at 280 to 300, so it hides it completely.
    auto cover = std::make_shared<ui::View>(ui::Rect{0, 270, 390, 40});
    cover->setBackgroundColor(ui::Color::black());
    root->addSubview(cover);
    harness.show(root);

    EXPECT_TRUE(harness.shows("看得见"));
    for (const char* unseen : {"藏起来", "透明", "屏幕外", "没有高度", "折叠", "被盖住"}) {
        EXPECT_FALSE(harness.shows(unseen)) << unseen;
    }
    // findByText still finds what is merely not hidden, for tapping and reading.
    EXPECT_NE(harness.findByText("被盖住"), nullptr);
}

TEST_F(LayoutCheckTest, TruncationIsAcceptedOnlyForLongContentThatStillShowsAPart) {
    // `finding` tells whether the text at this width must be reported. Each text is used at two
    // widths, so the pair shows where acceptance turns.
    struct Case {
        const char* text;
        double width;
        bool finding;
    };
    // At 15 pt the sixteen-character name needs about 240 pt: 150 still shows more than half of
    // it, 40 about two characters. The total needs roughly 90 pt, so it is cut at 60 and fits at
    // 120.
    const Case cases[] = {
        {"一个非常非常非常非常长的用户昵称", 150, false}, // long content, six characters and more shown
        {"一个非常非常非常非常长的用户昵称", 40, true},   // long content, but hardly any of it shown
        {"合计: 100金币", 60, true},                      // a short fixed text is never cut
        {"合计: 100金币", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.width));
        auto root = darkScreen();
        root->addSubview(checkLabel(c.text, {16, 100, c.width, 20}));
        harness.show(root);
        // Only the presence of a finding is compared. The kind and frame for cut text are covered
        // by the table of faults.
        EXPECT_EQ(!harness.layoutFindings().empty(), c.finding);
    }
}

} // namespace
