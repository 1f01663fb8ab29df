/*
 * Runs a chat in which typed text and the quick-action buttons end in the same send. Each question
 * is stored in messages, shown at once and posted, and its answer is appended when it arrives; a
 * failure marks the question's own row instead. The table draws from messages, so a change to that
 * list becomes visible through reloadData, and scrolling comes after the reload.
 */
#include "Views/AI/AIGeneralAssistantViewController.h"

#include <algorithm>
#include <map>

#include "Constants/AppColors.h"
#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantChat.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/TableViewCell.h"

using AIGeneralAssistant::AssistantMessage;

namespace {

constexpr const char* assistantPath = "/ai-tools/copywriting/generate";
constexpr const char* assistantType = "AI助手";
constexpr const char* assistantGreeting = "你好！我是全能 AI 助手，有什么可以帮你的吗？";

// Keys must equal the titles in quickActions character for character, since a tapped button is
// recognised by its title alone: "写一首诗" sends "写一首关于春天的诗". An action added there without an entry
// here gives a button that does nothing.
const std::map<std::string, std::string>& quickPrompts() {
    static const std::map<std::string, std::string> prompts = {
        {"天气查询", "今天天气怎么样？"},
        {"日程提醒", "提醒我明天上午9点开会"},
        {"翻译文本", "翻译：Hello, how are you?"},
        {"写一首诗", "写一首关于春天的诗"},
    };
    return prompts;
}

struct AssistantResponse {
    std::string content;
};

Decoded<AssistantResponse> readAssistantResponse(JsonObjectReader& r) {
    AssistantResponse response;
    r.required("content", response.content);
    return r.finish(std::move(response));
}

} // namespace

AIGeneralAssistantViewController::AIGeneralAssistantViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      inputTextView(AssistantChat::makeMessageInput()),
      sendButton(AssistantChat::makeSendButton()),
      quickActionStack(std::make_shared<ui::StackView>()),
      quickActions{{"天气查询", "cloud.sun.fill"},
                   {"日程提醒", "calendar"},
                   {"翻译文本", "globe"},
                   {"写一首诗", "pencil.and.scribble"}} {}

AIGeneralAssistantViewController::~AIGeneralAssistantViewController() = default;

void AIGeneralAssistantViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIGeneralAssistantViewController::setupViews() {
    setTitle("AI 助手");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    quickActionStack->setAxis(ui::LayoutAxis::Horizontal);
    quickActionStack->setSpacing(8);
    // Equal widths after the gaps are taken off: in a row 344 points wide, three gaps of 8 leave
    // 320, which is 80 for each of the four buttons.
    quickActionStack->setDistribution(ui::StackView::Distribution::FillEqually);
    for (const auto& [title, symbol] : quickActions) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
        button->setTitle(title);
        button->setImage(ui::Image::systemName(symbol));
        button->setTintColor(ui::Color::white());
        button->setTitleColor(ui::Color::white());
        button->setBackgroundColor(AppColors::primaryDark());
        button->layer().setCornerRadius(10);
        button->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
        // The downcast to Button holds because this handler is attached only to the buttons made
        // in this loop.
        button->addTarget(
            weak_from_this(), [this](ui::Control& control) { quickActionTapped(static_cast<ui::Button&>(control)); },
            ui::ControlEvent::TouchUpInside);
        quickActionStack->addArrangedSubview(button);
    }

    // The table gets weak pointers, as this screen owns the table and a strong one back would keep
    // both alive. shared_from_this also needs an owner to exist already, so this cannot move into
    // the constructor.
    auto self = std::static_pointer_cast<AIGeneralAssistantViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    AssistantChat::styleConversation(*tableView);

    sendButton->addTarget(
        weak_from_this(), [this](ui::Control&) { sendMessage(); }, ui::ControlEvent::TouchUpInside);

    AssistantChat::layOutConversation(*this, quickActionStack, tableView, inputTextView, sendButton);
    quickActionStack->heightAnchor().constraintEqualToConstant(44)->setActive(true);

    // The greeting is a local row like any other and is not sent to the back end.
    appendMessage("assistant", assistantGreeting);
}

void AIGeneralAssistantViewController::quickActionTapped(ui::Button& button) {
    const std::optional<std::string> title = button.title(ui::ControlState::Normal);
    if (!title) return;
    const auto prompt = quickPrompts().find(*title);
    if (prompt == quickPrompts().end()) return;
    // The prompt goes as it is; a draft being typed stays in the input.
    send(prompt->second);
}

void AIGeneralAssistantViewController::sendMessage() {
    const std::string text = inputTextView->text();
    if (text.empty()) return;
    // The text was copied above, so the input can be emptied before sending. After a failure the
    // question remains in its row and is not put back here.
    inputTextView->setText("");
    send(text);
}

// The request carries this one text and none of the earlier rows, so the back end gets no
// conversation history from here. A further question may be sent while an answer is awaited, and
// answers are appended in the order they arrive.
void AIGeneralAssistantViewController::send(const std::string& text) {
    const core::UUID question = appendMessage("user", text);
    // Must precede the scroll: after the greeting and a first question messages holds two rows,
    // but the table has not taken in the second until it reloads.
    tableView->reloadData();
    scrollToBottom();

    NetworkService::request<AssistantResponse>(
        assistantPath, "POST", Params{{"type", assistantType}, {"context", text}}, readAssistantResponse,
        whileAlive(*this, [this, question](const Result<AssistantResponse>& result) {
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

// Only stores the message; reloading and scrolling are left to the caller. The id is returned by
// value and so outlasts any growth of the vector, where a reference or pointer to the row could be
// left dangling.
core::UUID AIGeneralAssistantViewController::appendMessage(const std::string& role, const std::string& content) {
    messages.push_back({core::UUID::random(), role, content, core::Date::now()});
    return messages.back().id;
}

// Finds the question by id, because other questions and answers may have been added below it since
// it was sent.
void AIGeneralAssistantViewController::markFailed(const core::UUID& question) {
    const auto row = std::find_if(messages.begin(), messages.end(),
                                  [&](const AssistantMessage& message) { return message.id == question; });
    // An id that matches no row changes nothing, and the table is not reloaded.
    if (row == messages.end()) return;
    row->failed = true;
    tableView->reloadData();
}

void AIGeneralAssistantViewController::scrollToBottom() { AssistantChat::scrollToBottom(*tableView, messages.size()); }

// The section is ignored, so the count is right only for a table with a single section.
int AIGeneralAssistantViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(messages.size());
}

std::shared_ptr<ui::TableViewCell> AIGeneralAssistantViewController::cellForRowAt(ui::TableView&,
                                                                                  ui::IndexPath indexPath) {
    const AssistantMessage* message = ListBinding::row(messages, indexPath.row);
    // The table has to be given a cell even for an index that messages does not hold, so an empty
    // row, not styled as the user's, stands in.
    if (!message) return AssistantChat::makeMessageRow(cellIdentifier, "", false);
    return AssistantChat::makeMessageRow(cellIdentifier, message->content, message->role == "user", message->failed);
}
