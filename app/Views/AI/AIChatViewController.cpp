/*
 * Runs a customer-service chat that needs a session before the first question and takes one
 * question at a time. Loading the view starts the session; sendMessage then posts to it and adds
 * the answer when it comes. Two flags steer this: isCreatingSession keeps a send from starting a
 * second session while one is being opened, and isAIResponding holds back further sends until the
 * reply. Messages are only appended, which lets a reply find its question by index.
 */
#include "Views/AI/AIChatViewController.h"

#include <cmath>
#include <utility>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantChat.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/TableViewCell.h"

namespace {

constexpr const char* serviceSessionPath = "/ai-tools/customer-service/session/create";
constexpr const char* serviceMessagePath = "/ai-tools/customer-service/message/send";
constexpr const char* sessionPendingMessage = "客服会话创建中，请稍后重试";
constexpr const char* welcomeHint = "您好，请描述您遇到的问题";

struct CustomerServiceSessionResponse {
    int64_t id = 0;
};

Decoded<CustomerServiceSessionResponse> readCustomerServiceSessionResponse(JsonObjectReader& r) {
    CustomerServiceSessionResponse response;
    r.required("id", response.id);
    return r.finish(std::move(response));
}

struct AIMessageResponse {
    std::string content;
};

Decoded<AIMessageResponse> readAIMessageResponse(JsonObjectReader& r) {
    AIMessageResponse response;
    r.required("content", response.content);
    return r.finish(std::move(response));
}

// The quoted Z is a plain letter in the pattern, so the formatter has to be set to GMT for it to
// be true: 08:30 in a zone eight hours ahead comes out as 00:30 with Z. The POSIX locale keeps the
// user's regional settings from changing the format.
std::string internetDateTime(core::Date date) {
    core::DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ss'Z'", core::Locale::posix());
    formatter.setTimeZone(core::TimeZone::gmt());
    return formatter.format(date);
}

} // namespace

AIChatViewController::AIChatViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      inputTextField(AssistantForm::makeTextField("输入消息...")),
      sendButton(AssistantForm::makeActionButton("发送", 8)),
      emptyHint(AssistantChat::makeConversationHint(welcomeHint)),
      errorView(std::make_shared<ErrorView>()) {}

AIChatViewController::~AIChatViewController() = default;

// The order matters: setupViews attaches load to its views and its retry, and loadHistory sends
// its request through load.
void AIChatViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadHistory();
}

void AIChatViewController::setupViews() {
    setTitle("AI 助手");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // The table and the field get weak pointers, because the controller owns both and strong ones
    // would form a cycle. A shared pointer must already own the controller here.
    auto self = std::static_pointer_cast<AIChatViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setKeyboardDismissMode(ui::ScrollView::KeyboardDismissMode::OnDrag);
    tableView->setBackgroundView(emptyHint);
    inputTextField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    sendButton->addTarget(
        weak_from_this(), [this](ui::Control&) { sendMessage(); }, ui::ControlEvent::TouchUpInside);

    auto inputRow = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{inputTextField, sendButton});
    inputRow->setAxis(ui::LayoutAxis::Horizontal);
    inputRow->setSpacing(8);
    inputRow->setAlignment(ui::StackView::Alignment::Center);
    for (const auto& item : std::initializer_list<std::shared_ptr<ui::View>>{tableView, inputRow}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(item);
    }
    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    // Held by name because keepAbove needs this very constraint as well. The table's bottom is
    // tied to the row's top, so the table gives way when the row moves up.
    auto bottom = inputRow->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -8);
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(safeArea.topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(inputRow->topAnchor(), -8),
        inputRow->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        inputRow->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        bottom,
        inputTextField->heightAnchor().constraintEqualToConstant(40),
        sendButton->widthAnchor().constraintEqualToConstant(60),
        sendButton->heightAnchor().constraintEqualToConstant(40),
    });
    KeyboardAvoidance::keepAbove(*this, bottom);

    // A session that could not be started says why in the conversation's place, with a retry; the
    // field keeps what is typed, and sending it starts the session again too.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {errorView});
    // An open session counts as content even with no messages yet, and so do messages without a
    // session. The retry runs the same loadHistory as the first load.
    load.attach(*this,
                {.reload = [this] { loadHistory(); },
                 .hasContent = [this] { return sessionId.has_value() || !messages.empty(); }},
                {.errorView = errorView,
                 .content = {tableView},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true});
}

// Fetches no earlier messages: it asks for a new session. The flag goes up before the request and
// comes down in both handlers, so after a failure sendMessage sees that nothing is under way and
// may start again.
void AIChatViewController::loadHistory() {
    isCreatingSession = true;
    NetworkService::request<CustomerServiceSessionResponse>(
        serviceSessionPath, "POST", Params{{"category", "other"}}, readCustomerServiceSessionResponse,
        load.read(
            ScreenReads::pageChannel,
            [this](CustomerServiceSessionResponse session) {
                isCreatingSession = false;
                sessionId = session.id;
            },
            [this](const NetworkError&) { isCreatingSession = false; }));
}

bool AIChatViewController::shouldReturn(ui::TextField&) {
    sendMessage();
    return true;
}

void AIChatViewController::sendMessage() {
    const std::string text = inputTextField->text();
    // Returns before the field is cleared, so a text entered while an answer is awaited stays
    // there.
    if (text.empty() || isAIResponding) return;
    if (!sessionId) {
        // The question stays in the field until there is a session to put it to.
        Toast::showInfo(sessionPendingMessage, *view());
        // With a request already out, the toast is all that happens; after a failed one, this
        // starts a new session request, but the question itself has to be sent again by hand.
        if (!isCreatingSession) loadHistory();
        return;
    }
    inputTextField->setText("");
    appendMessage("user", text);
    // Taken right after the append: with three messages before it, the question is the fourth and
    // sits at index 3.
    const std::size_t question = messages.size() - 1;
    tableView->reloadData();
    scrollToBottom();
    // Set before the request, so that a reply handled at once could not clear it first and leave
    // later sends blocked.
    isAIResponding = true;

    NetworkService::request<AIMessageResponse>(
        serviceMessagePath, "POST", Params{{"session_id", *sessionId}, {"content", text}}, readAIMessageResponse,
        whileAlive(*this, [this, question](const Result<AIMessageResponse>& result) {
            // Cleared ahead of the failure branch, whose early return would otherwise leave the
            // chat unable to send.
            isAIResponding = false;
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                // The conversation only grows: the question is still at its place.
                if (question < messages.size()) {
                    messages[question].failed = true;
                    tableView->reloadData();
                }
                return;
            }
            appendMessage("ai", result->content);
            tableView->reloadData();
            scrollToBottom();
        }));
}

void AIChatViewController::appendMessage(const std::string& role, const std::string& content) {
    const core::Date now = core::Date::now();
    // Whole milliseconds since 1970, rounded down: 12.3456 seconds give 12345. Two messages in the
    // same millisecond would get the same number, so it cannot serve to tell rows apart.
    const auto milliseconds = static_cast<int64_t>(std::floor(now.timeIntervalSince1970 * 1000));
    messages.push_back({milliseconds, role, content, internetDateTime(now)});
    emptyHint->setHidden(true);
}

void AIChatViewController::scrollToBottom() { AssistantChat::scrollToBottom(*tableView, messages.size()); }

int AIChatViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages.size()); }

// Builds a new cell on each call rather than reusing one, so no text or colour of another row has
// to be reset.
std::shared_ptr<ui::TableViewCell> AIChatViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, cellIdentifier);
    const ChatMessage* message = ListBinding::row(messages, indexPath.row);
    if (!message) return cell;
    const bool fromUser = message->role == "user";
    cell->textLabel()->setText(message->content);
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Left);
    // Only questions get marked as failed, so this label can name the user without looking at the
    // role.
    if (message->failed) {
        cell->detailTextLabel()->setText(std::string("我 · ") + AssistantChat::failedMark);
        cell->detailTextLabel()->setTextColor(AssistantChat::failedMarkColor());
    } else {
        cell->detailTextLabel()->setText(fromUser ? "我" : "AI");
        cell->detailTextLabel()->setTextColor(fromUser ? ui::Color::systemBlue() : AssistantChat::answerMarkColor());
    }
    return cell;
}
