/*
 * Runs a one-to-one chat: a request for the conversation yields its id, the id allows the history
 * to be read, and the history fills an upside-down table. Sending puts a temporary message in the
 * list at once and settles it when the answer comes. Reads and sends share one load binding, which
 * must be attached before the first request, and one message vector kept newest first. Messages
 * with a negative id are those still waiting for their answer; the history and send paths both
 * rely on that mark.
 */
#include "Views/Messages/ChatDetailViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Messages.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/FailureWords.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Messages/ChatInputBar.h"
#include "Views/Messages/ChatMessageCell.h"
#include "Views/Messages/ChatOrder.h"
#include "Views/Messages/SignedInUser.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"

using ChatDetail::ChatInputBar;
using ChatDetail::ChatMessage;
using ChatDetail::ChatMessageCell;

namespace {
// A list and every row drawn upside down: row 0 at the bottom, rows right side up.
const ui::AffineTransform flipped = ui::AffineTransform::makeScale(1, -1);
} // namespace

ChatDetailViewController::ChatDetailViewController(int64_t userId, std::string username)
    : userId(userId),
      username(std::move(username)),
      tableView(std::make_shared<ui::TableView>()),
      inputBar(std::make_shared<ChatInputBar>()),
      errorView(std::make_shared<ErrorView>()) {}

ChatDetailViewController::~ChatDetailViewController() = default;

void ChatDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Comes after setupUI because the keyboard handler updates constraints that are made there.
    setupKeyboardObservers();
    // A conversation or history that could not be had says why in the list's place; the bar
    // stays, so that a message can still be written.
    load.attach(*this, {.reload = [this] { reload(); }, .hasContent = [this] { return historyShown; }},
                {.errorView = errorView,
                 .content = {tableView},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    createOrGetConversation();
}

// Asked anew on each call and not kept, so a message is judged by whoever is signed in when it is
// converted or sent.
int64_t ChatDetailViewController::currentUserId() const { return Chat::signedInUserId(); }

// ---- Layout ------------------------------------------------------------------------------------

void ChatDetailViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle(username);
    setupNavigationBar();
    setupTableView();
    setupInputBar();
}

void ChatDetailViewController::setupNavigationBar() {
    navigationItem().setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::Image::systemName("ellipsis"), ui::BarButtonItem::Style::Plain,
                                            whileAlive(*this, [this] { moreTapped(); })));
}

void ChatDetailViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setTransform(flipped);
    tableView->registerClass<ChatMessageCell>(ChatMessageCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    // Only a starting guess for rows not measured yet; the real height comes from each cell's own
    // constraints.
    tableView->setEstimatedRowHeight(60);
    auto self = std::static_pointer_cast<ChatDetailViewController>(shared_from_this());
    // Weak, because the controller owns the table and a strong pointer back would form a cycle.
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setAccessibilityIdentifier("chatDetail.messages");
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview();
        // Leaves exactly the bar's height free above the safe area's bottom edge, where
        // setupInputBar places the bar.
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-inputBarHeight);
    });
    PlaceholderStack::centreOver(root, *tableView, {errorView});
}

void ChatDetailViewController::setupInputBar() {
    ui::View& root = *view();
    root.addSubview(inputBar);
    inputBar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
        make.height.equalTo(inputBarHeight);
    });
    inputBar->onSend = whileAlive(*this, [this](const std::string& text) { sendMessage(text); });
}

void ChatDetailViewController::setupKeyboardObservers() {
    // Both offsets are reckoned from the safe area and not from the last position, so repeated
    // calls do not add up. A height of 300 puts the bar's bottom at -300 and the list's at -360,
    // which keeps the 60 points between them; a height of 0 restores the layout made at setup.
    KeyboardAvoidance::follow(
        *this,
        [this](double height) {
            ui::View& root = *view();
            inputBar->snp().updateConstraints([&](ui::ConstraintMaker& make) {
                make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-height);
            });
            // The list ends where the bar starts, so its newest message (drawn at its bottom)
            // stays in sight above the raised bar.
            tableView->snp().updateConstraints([&](ui::ConstraintMaker& make) {
                make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-inputBarHeight - height);
            });
            // Applies the changed constraints now and not at the next layout pass; within an
            // animation, this is what makes the move animate.
            root.layoutIfNeeded();
        },
        keyboardAnimationDuration);
}

// ---- Conversation and messages -----------------------------------------------------------------

void ChatDetailViewController::createOrGetConversation() {
    // Without a conversation there is nothing to load or send to: the failure page's retry, the
    // screen shown again and the next send ask again (a send not while one is out).
    NetworkService::createOrGetConversation(userId, load.read("conversation", [this](ConversationItem conversation) {
        // The id has to be stored before loadData runs, since loadData returns at once without
        // one.
        conversationId = conversation.id;
        loadData();
    }));
}

void ChatDetailViewController::loadData() {
    if (!conversationId) return;
    NetworkService::getMessages(*conversationId, 1, 50,
                                load.read([this](std::vector<MessageItem> items) { showHistory(items); }));
}

void ChatDetailViewController::reload() {
    // Resumes the chain where it stopped: a successful conversation request goes on to loadData by
    // itself, so one call is enough in either case.
    if (conversationId) loadData();
    else createOrGetConversation();
}

void ChatDetailViewController::showHistory(const std::vector<MessageItem>& items) {
    // Messages still on their way are not in the history yet: they stay, newest, until they are
    // answered.
    std::vector<ChatMessage> onTheirWay;
    // An id below 0 marks a message without an answer yet. This holds as long as nextTemporaryId
    // gives negative ids and stored messages do not have them. They are copied out before the
    // clear below, which would lose them.
    for (const ChatMessage& message : messages)
        if (message.id < 0) onTheirWay.push_back(message);
    messages.clear();
    for (const MessageItem& item : items)
        messages.push_back(ChatDetail::convertToChatMessage(item, userId, currentUserId()));
    Chat::sortNewestFirst(messages, core::Date::now());
    // Only the history is sorted; the waiting messages go in front in the order they had. Waiting
    // -2, -1 and history 9, 8 give -2, -1, 9, 8.
    messages.insert(messages.begin(), onTheirWay.begin(), onTheirWay.end());
    // Set for an empty history too, so a conversation without messages still counts as content for
    // the load binding.
    historyShown = true;
    tableView->reloadData();
}

// Shows the message before the back end has it, then settles it by its temporary id. On success
// the stored copy takes its place; on failure it is removed and its text offered again. Without a
// conversation nothing is listed and the field is not cleared, so the text stays there to be sent
// again.
void ChatDetailViewController::sendMessage(const std::string& text) {
    if (!conversationId) {
        Toast::showError("会话未初始化", *view());
        // The name must match the one createOrGetConversation gives its read; otherwise this test
        // would miss a request still out and a second one would start.
        if (!load.isReading("conversation")) createOrGetConversation();
        return;
    }
    ChatMessage pending;
    pending.id = ChatDetail::nextTemporaryId();
    pending.senderId = currentUserId();
    pending.receiverId = userId;
    pending.content = text;
    pending.type = ChatDetail::ChatMessageType::text;
    pending.isFromMe = true;
    pending.createdAt = core::Date::now();
    // The front of the vector is row 0, which the flipped table draws at the bottom.
    messages.insert(messages.begin(), pending);
    tableView->reloadData();
    inputBar->clearText();

    // The stored message outranks a history read before it, which is read again after it.
    NetworkService::sendMessage(
        *conversationId, text,
        load.writeThenReadAgain([this, text, pendingId = pending.id](Result<MessageItem> result) {
            // The message is found again by id because the vector may have changed while the
            // request was out: showHistory rebuilds it and another send shifts it, so a kept index
            // or iterator would not hold.
            const auto isPending = [pendingId](const ChatMessage& message) { return message.id == pendingId; };
            if (!result) {
                Toast::showError(messageAfter("发送失败: ", result.error()), *view());
                std::erase_if(messages, isPending);
                tableView->reloadData();
                // The message is not lost: it goes back into the field unless the user typed anew.
                if (inputBar->textField->text().empty()) inputBar->textField->setText(text);
                return;
            }
            ChatMessage stored = ChatDetail::convertToChatMessage(*result, userId, currentUserId());
            const auto found = std::find_if(messages.begin(), messages.end(), isPending);
            // A history read may already have brought the stored message while the temporary one
            // was kept beside it. Both look-ups run before messages is changed, so the iterator
            // found above is still valid when it is used.
            const bool listed = std::any_of(messages.begin(), messages.end(),
                                            [&stored](const ChatMessage& message) { return message.id == stored.id; });
            // With temporary -1 and stored 42, the list -1, 41 becomes 42, 41 by replacement in
            // place. If 42 is already there, -1, 42, 41 becomes 42, 41 by dropping the temporary
            // one, which avoids a duplicate. With neither in the list, the stored message goes in
            // front as the newest.
            if (listed) std::erase_if(messages, isPending);
            else if (found != messages.end()) *found = std::move(stored);
            else messages.insert(messages.begin(), std::move(stored));
            tableView->reloadData();
        }));
}

// ---- Menu and keyboard -------------------------------------------------------------------------

void ChatDetailViewController::moreTapped() {
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // Shared by the two actions below, each of which holds its own copy. Outside a navigation
    // stack it does nothing.
    auto push = whileAlive(*this, [this](std::shared_ptr<ui::ViewController> screen) {
        if (ui::NavigationController* navigation = navigationController())
            navigation->pushViewController(std::move(screen), true);
    });
    // Copied so that the actions carry the id by value and need no access to the controller.
    const int64_t partner = userId;
    sheet->addAction(
        ui::AlertAction::make("查看个人资料", ui::AlertActionStyle::Default, [push, partner](ui::AlertAction&) mutable {
            push(Screens::makeOtherUserProfile(partner));
        }));
    sheet->addAction(
        ui::AlertAction::make("举报", ui::AlertActionStyle::Destructive, [push, partner](ui::AlertAction&) mutable {
            push(Screens::makeReportContent(ReportContentType::user, partner));
        }));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(sheet, true);
}

// ---- Table -------------------------------------------------------------------------------------

int ChatDetailViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages.size()); }

std::shared_ptr<ui::TableViewCell> ChatDetailViewController::cellForRowAt(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    // The cast is unchecked: it relies on setupTableView registering ChatMessageCell under this
    // same identifier.
    auto cell = std::static_pointer_cast<ChatMessageCell>(
        table.dequeueReusableCell(ChatMessageCell::reuseIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the messages leaves the cell unconfigured instead of reading past the vector.
    if (indexPath.row >= 0 && row < messages.size()) cell->configure(messages[row]);
    // The table's mirroring and the cell's cancel out, -1 times -1 being 1, so the text stands
    // upright. Without this line the row would be drawn upside down.
    cell->setTransform(flipped);
    return cell;
}
