/*
 * Builds the parts of a chat page and arranges them around the keyboard. A screen creates its
 * input and send button here, styles its table, and hands all of them to layOutConversation, which
 * stacks them under a header. Rows come from makeMessageRow, and scrollToBottom brings the newest
 * one into view after the table has its rows. Several sizes depend on each other across these
 * functions, so the control styling and the layout constraints must change together.
 */
#include "Views/AI/AssistantChat.h"

#include "Constants/AppColors.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

namespace AssistantChat {

std::shared_ptr<ui::TextView> makeMessageInput() {
    auto input = std::make_shared<ui::TextView>();
    input->setFont(ui::Font::systemFont(16));
    input->setBackgroundColor(ui::Color::systemGray5());
    input->layer().setCornerRadius(12);
    // layOutConversation fixes the input at 40 points high, so the 8 point insets leave 40 - 8 - 8
    // = 24 points for a line of 16 point text.
    input->setTextContainerInset({8, 12, 8, 12});
    input->setScrollEnabled(false);
    return input;
}

std::shared_ptr<ui::Button> makeSendButton() {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName("paperplane.fill"));
    button->setBackgroundColor(AppColors::primaryDark());
    button->setTintColor(ui::Color::white());
    // Half of the 40 by 40 size that layOutConversation gives the button, which makes it a circle.
    button->layer().setCornerRadius(20);
    return button;
}

void styleConversation(ui::TableView& tableView) {
    tableView.setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    // Rows size themselves from their content; a fixed height would cut off messages that wrap,
    // since makeMessageRow sets no line limit.
    tableView.setRowHeight(ui::TableView::automaticDimension);
}

std::shared_ptr<ui::TableViewCell> makeMessageRow(const std::string& reuseIdentifier, const std::string& content,
                                                  bool fromUser, bool failed) {
    // The style must follow `failed`: the mark below goes into detailTextLabel, which a Subtitle
    // row has and a Default row lacks.
    auto cell = std::make_shared<ui::TableViewCell>(
        failed ? ui::TableViewCell::Style::Subtitle : ui::TableViewCell::Style::Default, reuseIdentifier);
    const ui::TextAlignment alignment = fromUser ? ui::TextAlignment::Right : ui::TextAlignment::Left;
    ui::Label& label = *cell->textLabel();
    label.setText(content);
    label.setNumberOfLines(0);
    // The failure mark reuses this alignment, so it sits on the same side as its message.
    label.setTextAlignment(alignment);
    label.setTextColor(fromUser ? ui::Color::systemBlue() : ui::Color::label());
    if (failed) {
        ui::Label& mark = *cell->detailTextLabel();
        mark.setText(failedMark);
        mark.setTextAlignment(alignment);
        mark.setTextColor(failedMarkColor());
    }
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    return cell;
}

ui::Color failedMarkColor() { return ui::Color::dynamic(ui::Color::fromHex(0xD70015), ui::Color::fromHex(0xFF6961)); }

// The first colour is for the light appearance, the second for the dark. The system orange is
// itself dynamic, so it is resolved to its dark shade before being used as the dark half.
ui::Color answerMarkColor() {
    return ui::Color::dynamic(ui::Color::fromHex(0xA85400),
                              ui::Color::systemOrange().resolved(ui::UserInterfaceStyle::Dark));
}

std::shared_ptr<ui::Label> makeConversationHint(const std::string& text) {
    auto hint = std::make_shared<ui::Label>();
    hint->setText(text);
    hint->setFont(ui::Font::systemFont(15));
    hint->setTextColor(ui::Color::secondaryLabel());
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setNumberOfLines(0);
    return hint;
}

void scrollToBottom(ui::TableView& tableView, std::size_t count) {
    // With no rows the index below would be -1, which names no row.
    if (count == 0) return;
    // Self-sizing rows have their real heights only after layout, so pending layout is finished
    // before the scroll target is worked out. For a count of 5 the target is row 4 of section 0.
    tableView.layoutIfNeeded();
    tableView.scrollToRow({0, static_cast<int>(count) - 1}, ui::TableView::ScrollPosition::Bottom, true);
}

void layOutConversation(ui::ViewController& screen, const std::shared_ptr<ui::View>& header,
                        const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<ui::TextView>& input,
                        const std::shared_ptr<ui::Button>& sendButton) {
    ui::View& root = *screen.view();
    auto inputRow = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{input, sendButton});
    inputRow->setAxis(ui::LayoutAxis::Horizontal);
    inputRow->setSpacing(8);
    // At the row's minimum height of 44, centring leaves (44 - 40) / 2 = 2 points above and below
    // each 40 point control.
    inputRow->setAlignment(ui::StackView::Alignment::Center);
    // The row leaves the round send button a finger's room: 44 pt high, and 2 pt past its far
    // side (a view cuts the touches of what it holds to itself).
    inputRow->setLayoutMargins({0, 0, 0, 2});
    // A stack view ignores its layout margins unless this is set, and the 2 points beside the
    // button would be lost.
    inputRow->setLayoutMarginsRelativeArrangement(true);
    auto column = AssistantForm::makeColumn({header, tableView, inputRow}, 8);
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(column);
    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    // Held in a variable because keepAbove needs this very constraint to raise the column's foot;
    // the other edges stay put.
    auto bottom = column->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -16);
    ui::LayoutConstraint::activate({
        column->topAnchor().constraintEqualTo(safeArea.topAnchor(), 16),
        column->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        column->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        bottom,
        inputRow->heightAnchor().constraintGreaterThanOrEqualToConstant(44),
        input->heightAnchor().constraintEqualToConstant(40),
        sendButton->widthAnchor().constraintEqualToConstant(40),
        sendButton->heightAnchor().constraintEqualToConstant(40),
    });
    KeyboardAvoidance::keepAbove(screen, bottom);
}

} // namespace AssistantChat
