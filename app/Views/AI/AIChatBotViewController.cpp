/*
 * Runs a chat in which questions may overlap, keeping late replies out of a conversation they do
 * not belong to. A send adds the question's row at once, then either posts it to the open session
 * or queues it while openSession asks for one; the session's reply flushes the queue. Each request
 * remembers the conversation counter at its start, and a reply whose number no longer matches is
 * ignored. Rows change in messages first, and the table is reloaded afterwards.
 */
#include "Views/AI/AIChatBotViewController.h"

#include <algorithm>
#include <utility>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantChat.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableViewCell.h"

using AIChatBot::ChatBotMessage;

namespace {

constexpr const char* companionCreatePath = "/ai-tools/companion/session/create";
// Matched by position with companionTypes, so both lists must keep the same length and order: the
// segment at index 2 greets as 文学创作 and opens its session with writer.
const std::vector<std::string> companionTitles = {"客服小智", "游戏达人", "文学创作"};
const std::vector<std::string> companionTypes = {"customer_service", "game_expert", "writer"};

struct CompanionSessionResponse {
    int64_t id = 0;
};

Decoded<CompanionSessionResponse> readCompanionSessionResponse(JsonObjectReader& r) {
    CompanionSessionResponse response;
    r.required("id", response.id);
    return r.finish(std::move(response));
}

struct ChatBotResponse {
    std::string content;
};

Decoded<ChatBotResponse> readChatBotResponse(JsonObjectReader& r) {
    ChatBotResponse response;
    r.required("content", response.content);
    return r.finish(std::move(response));
}

std::string companionMessagePath(int64_t session) {
    return "/ai-tools/companion/session/" + std::to_string(session) + "/message";
}

} // namespace

AIChatBotViewController::AIChatBotViewController()
    : characterSegmented(AssistantForm::makeOptions(companionTitles)),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      inputTextView(AssistantChat::makeMessageInput()),
      sendButton(AssistantChat::makeSendButton()),
      emptyHint(AssistantChat::makeConversationHint("选好聊天伙伴，发一条消息开始聊天吧")) {}

AIChatBotViewController::~AIChatBotViewController() = default;

void AIChatBotViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIChatBotViewController::setupViews() {
    setTitle("AI 聊天");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    characterSegmented->addTarget(
        weak_from_this(), [this](ui::Control&) { characterChanged(); }, ui::ControlEvent::ValueChanged);

    // shared_from_this works only once a shared pointer owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller owns the table,
    // and strong ones would keep both alive.
    auto self = std::static_pointer_cast<AIChatBotViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    AssistantChat::styleConversation(*tableView);
    tableView->setBackgroundView(emptyHint);

    sendButton->addTarget(
        weak_from_this(), [this](ui::Control&) { sendMessage(); }, ui::ControlEvent::TouchUpInside);

    AssistantChat::layOutConversation(*this, characterSegmented, tableView, inputTextView, sendButton);
}

// The new companion gets a conversation of its own: a session of its own at its first send, and
// none of what the earlier conversation still has on its way.
void AIChatBotViewController::characterChanged() {
    const int index = characterSegmented->selectedSegmentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= companionTitles.size()) return;
    // Makes each reply still on its way fail its asked comparison, so neither a late session id
    // nor a late answer can enter the new conversation.
    ++conversation;
    sessionId.reset();
    // Must be emptied along with the session, for sendMessage opens a session only when its
    // question is the first in the queue. With one old entry left, the next question would make
    // the size 2 and wait for a session that was never asked for.
    waitingForSession.clear();
    messages.clear();
    tableView->reloadData();
    appendMessage("assistant",
                  "你好！我是" + companionTitles[static_cast<std::size_t>(index)] + "，有什么可以帮你的吗？");
    tableView->reloadData();
}

void AIChatBotViewController::sendMessage() {
    const std::string text = inputTextView->text();
    const std::optional<std::string> companion = AssistantForm::selectedValue(*characterSegmented, companionTypes);
    if (text.empty() || !companion) return;
    // The row's id goes along with the request, so that a failure can mark this question even
    // after other rows have been added.
    const core::UUID question = appendMessage("user", text);
    inputTextView->setText("");
    tableView->reloadData();
    scrollToBottom();

    if (sessionId) {
        sendCompanionMessage(text, *sessionId, question);
        return;
    }
    // One session a conversation: a question sent while it is being opened waits for it.
    waitingForSession.push_back({text, question});
    // Question A makes the size 1 and asks for the session; B, sent before the reply, makes it 2
    // and only waits.
    if (waitingForSession.size() == 1) openSession(*companion);
}

void AIChatBotViewController::openSession(const std::string& companion) {
    NetworkService::request<CompanionSessionResponse>(
        companionCreatePath, "POST", Params{{"companion_type", companion}}, readCompanionSessionResponse,
        whileAlive(*this, [this, asked = conversation](const Result<CompanionSessionResponse>& result) {
            if (asked != conversation) return;
            // Taken out before either outcome is handled: after a failure the queue is empty, so
            // the next question counts as the first again and gets a new attempt at opening.
            const std::vector<WaitingMessage> waiting = std::exchange(waitingForSession, {});
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                for (const WaitingMessage& message : waiting) markFailed(message.question);
                return;
            }
            sessionId = result->id;
            for (const WaitingMessage& message : waiting)
                sendCompanionMessage(message.text, result->id, message.question);
        }));
}

void AIChatBotViewController::sendCompanionMessage(const std::string& text, int64_t session,
                                                   const core::UUID& question) {
    NetworkService::request<ChatBotResponse>(
        companionMessagePath(session), "POST", Params{{"content", text}}, readChatBotResponse,
        whileAlive(*this, [this, question, asked = conversation](const Result<ChatBotResponse>& result) {
            if (asked != conversation) return;
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                markFailed(question);
                return;
            }
            appendMessage("assistant", result->content);
            tableView->reloadData();
            scrollToBottom();
        }));
}

// Leaves the table's rows as they are: callers reload it, and scroll where they need to. The
// greeting comes through here too, and its id is not used.
core::UUID AIChatBotViewController::appendMessage(const std::string& role, const std::string& content) {
    messages.push_back({core::UUID::random(), role, content, core::Date::now()});
    emptyHint->setHidden(true);
    return messages.back().id;
}

// The question's row says it was not sent.
void AIChatBotViewController::markFailed(const core::UUID& question) {
    const auto row = std::find_if(messages.begin(), messages.end(),
                                  [&](const ChatBotMessage& message) { return message.id == question; });
    if (row == messages.end()) return;
    row->failed = true;
    tableView->reloadData();
}

void AIChatBotViewController::scrollToBottom() { AssistantChat::scrollToBottom(*tableView, messages.size()); }

int AIChatBotViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages.size()); }

std::shared_ptr<ui::TableViewCell> AIChatBotViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const ChatBotMessage* message = ListBinding::row(messages, indexPath.row);
    // An index without a message still has to yield a cell, so it gets an empty row that is not
    // styled as the user's.
    if (!message) return AssistantChat::makeMessageRow(cellIdentifier, "", false);
    return AssistantChat::makeMessageRow(cellIdentifier, message->content, message->role == "user", message->failed);
}
