/*
 * Runs one conversation's chat screen: it reads a page of messages, sorts them newest first, and
 * draws them in a table flipped upside down above an input bar. Reads and sends both pass through
 * `load`, which is attached before the first request. A stored reply to a send is put at the front
 * of `messages`, the same vector a read replaces whole, and the table is reloaded after either
 * change. `isSending` holds back a second send until the first has answered.
 */
#include "Views/Messages/ChatViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Messages/ChatMessageBubbleCell.h"
#include "Views/Messages/ChatOrder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"

using Chat::ChatMessageBubbleCell;

namespace {
// A list and every row drawn upside down: row 0 at the bottom, rows right side up.
const ui::AffineTransform upsideDown = ui::AffineTransform::makeScale(1, -1);
} // namespace

// Only creates the views; they are put together in viewDidLoad(), when the root view exists and a
// shared_ptr owns the controller.
ChatViewController::ChatViewController(int64_t conversationId, std::string partnerName)
    : conversationId(conversationId),
      partnerName(std::move(partnerName)),
      tableView(std::make_shared<ui::TableView>()),
      inputContainer(std::make_shared<ui::View>()),
      inputFieldBackground(std::make_shared<ui::View>()),
      inputTextField(std::make_shared<ui::TextField>()),
      sendButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

ChatViewController::~ChatViewController() = default;

void ChatViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Layout comes first, as the binding is given the table and the error view that it places; the
    // first read comes last, as it goes through the binding.
    setupUI();
    setupKeyboardNotifications();
    // Messages that could not be had say why in the list's place; the bar stays.
    load.attach(*this, {.reload = [this] { loadMessages(); }, .hasContent = [this] { return messagesShown; }},
                {.errorView = errorView, .content = {tableView}, .errorSaysWhy = true, .readAgainWhenShown = true});
    loadMessages();
}

// ---- Layout ------------------------------------------------------------------------------------

void ChatViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle(partnerName);
    // The list hangs from the input bar, so the bar goes in first.
    setupInputBar();
    setupTableView();
}

void ChatViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setAllowsSelection(false);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    // Row heights come from each bubble's constraints; the 60 below is only an estimate for rows
    // not yet measured.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(60);
    tableView->setTransform(upsideDown);
    tableView->registerClass<ChatMessageBubbleCell>(ChatMessageBubbleCell::reuseIdentifier);
    // shared_from_this() needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller owns the table,
    // and strong ones would keep both alive in a cycle.
    auto self = std::static_pointer_cast<ChatViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setAccessibilityIdentifier("chat.messages");
    // Behind the input bar, which rises over the list with the keyboard.
    root.insertSubview(tableView, 0);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(inputContainer->snp().top);
    });
    PlaceholderStack::centreOver(root, *tableView, {errorView});
}

void ChatViewController::setupInputBar() {
    ui::View& root = *view();
    inputContainer->setBackgroundColor(AppColors::darkSurface());
    root.addSubview(inputContainer);
    inputContainer->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
        make.height.equalTo(inputBarHeight);
    });

    inputFieldBackground->setBackgroundColor(AppColors::deepSpaceBlack());
    inputFieldBackground->layer().setCornerRadius(20);
    inputFieldBackground->layer().setBorderWidth(1);
    inputFieldBackground->layer().setBorderColor(AppColors::border());
    inputContainer->addSubview(inputFieldBackground);

    inputTextField->setPlaceholder("输入消息...");
    ui::TextAttributes placeholderLook;
    placeholderLook.foregroundColor = AppColors::textTertiary();
    // Built from the placeholder set above, so that text has to be set first.
    inputTextField->setAttributedPlaceholder(ui::AttributedString(inputTextField->placeholder(), placeholderLook));
    inputTextField->setTextColor(AppColors::textPrimary());
    inputTextField->setFont(AppFonts::body());
    inputTextField->setAccessibilityIdentifier("chat.input");
    inputFieldBackground->addSubview(inputTextField);

    sendButton->setImage(ui::Image::systemName("paperplane.fill"));
    sendButton->setTintColor(AppColors::cyberCyan());
    sendButton->setAccessibilityIdentifier("chat.send");
    inputContainer->addSubview(sendButton);

    sendButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{44, 44});
    });
    inputFieldBackground->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        // The button has a fixed size and the field's background takes the width that is left,
        // ending 12 before the button.
        make.trailing.equalTo(sendButton->snp().leading).offset(-12);
        make.centerY.equalToSuperview();
        make.height.equalTo(40);
    });
    inputTextField->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });

    // The controller owns the button, so the button's target is held weakly to avoid a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    sendButton->addTarget(
        weakSelf, [this](ui::Control&) { sendMessage(); }, ui::ControlEvent::TouchUpInside);
}

void ChatViewController::setupKeyboardNotifications() {
    KeyboardAvoidance::follow(
        *this,
        [this](double height) {
            // A keyboard height of 300 moves the bar up by 300. The move is a transform and leaves
            // the constraints as they are, so the list is not shortened by it and has to make room
            // through its insets.
            inputContainer->setTransform(height > 0 ? ui::AffineTransform::makeTranslation(0, -height)
                                                    : ui::AffineTransform::identity());
            // The list is flipped: its top inset keeps the newest messages clear of the raised bar.
            tableView->setContentInset({height, 0, height, 0});
        },
        keyboardAnimationDuration);
}

// ---- Data --------------------------------------------------------------------------------------

void ChatViewController::loadMessages() {
    // Asks for page 1 of 50. The answer replaces the whole list and is not merged into it.
    NetworkService::getMessages(conversationId, 1, 50, load.read([this](std::vector<MessageItem> page) {
        messages = std::move(page);
        // The current time is taken once for the whole sort, so messages without a time all
        // compare as equal in time and fall back to their ids; a clock read in each comparison
        // could give a contradictory order.
        Chat::sortNewestFirst(messages, core::Date::now());
        // Set for an empty page too: a conversation with no messages still counts as having been
        // read.
        messagesShown = true;
        tableView->reloadData();
    }));
}

void ChatViewController::sendMessage() {
    // A copy, because the field is cleared before the request goes out; the callback keeps its own
    // copy to restore after a failure.
    const std::string text = inputTextField->text();
    // One message on its way at a time; blanks are sent as typed.
    if (text.empty() || isSending) return;
    // Set before the request starts, so a second tap returns at the check above. The callback
    // clears it before looking at the result, so a failed send can be tried again.
    isSending = true;
    inputTextField->setText("");
    inputTextField->resignFirstResponder();
    LoadingView::show(*view());
    NetworkService::sendMessage(conversationId, text, load.writeThenReadAgain([this, text](Result<MessageItem> result) {
        isSending = false;
        LoadingView::hide(*view());
        if (!result) {
            Toast::showError(result.error().localizedDescription(), *view());
            // The message is not lost: it goes back into the field unless the user typed anew.
            if (inputTextField->text().empty()) inputTextField->setText(text);
            return;
        }
        // A read answered meanwhile may hold it already.
        if (std::none_of(messages.begin(), messages.end(),
                         [&](const MessageItem& shown) { return shown.id == result->id; }))
            messages.insert(messages.begin(), std::move(*result));
        tableView->reloadData();
    }));
}

// The section is ignored: all messages belong to a single one.
int ChatViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages.size()); }

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // The cast holds because ChatMessageBubbleCell is the class registered under this identifier.
    auto cell = std::static_pointer_cast<ChatMessageBubbleCell>(
        table.dequeueReusableCell(ChatMessageBubbleCell::reuseIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The sign is tested on the original row, as a negative one turns into a huge value when cast
    // to size_t. A row outside the list still gets a cell, but not a configured one.
    if (indexPath.row >= 0 && row < messages.size()) cell->configure(messages[row]);
    // The second flip cancels the table's: -1 times -1 is 1, so the text reads upright while the
    // order of rows stays reversed.
    cell->setTransform(upsideDown);
    return cell;
}
